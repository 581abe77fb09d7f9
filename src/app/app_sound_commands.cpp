/*
 * Carries out the script's sound instructions by turning operands into calls on a
 * SoundCommandTarget. Names of looping sounds are also kept in g_game_state, and the flag viewer's
 * sound fields are updated beside the music and ambient calls. The two-argument entry point
 * supplies the program's own target, which forwards to g_app and g_flag_window.
 */
#include "app/app_sound_commands.h"

#include <iterator>
#include <string>

#include "app/app_interpreter_host.h"
#include "app/application.h"
#include "core/string.h"
#include "core/system_texts.h"
#include "platform/desktop.h"
#include "scenario/flag_window.h"
#include "scenario/game_state.h"
#include "scenario/opcodes.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"

namespace {

// The pitches of SoundEffectPitchDefault's presets 0..4, in Hz; any other preset clears the pitch.
constexpr int kPitchPresets[] = {30000, 34000, 38000, 50000, 100000};

// Channels count from 1, so channel 1 gives the first handle and channel 12 lies eleven steps on:
// 0x50000 and 0x100000 in the application's numbering.
int ambient_handle(int channel) {
  return SaveData::kAmbientHandle1 + (channel - 1) * SaveData::kAmbientHandleStep;
}

// The caller must have checked the channel, since channel - 1 indexes the name table unguarded.
// Name, sound and viewer text are cleared together so that the three stay in agreement.
void stop_ambient(int channel, SoundCommandTarget& t) {
  g_game_state.ambient_names[channel - 1][0] = '\0';
  t.stop_channel(ambient_handle(channel));
  t.set_sound_text(channel, " ");
}

// The operand's value is a reference to a script text, which is looked up first and then resolved
// to the final string.
const char* resolved(const Operand& o) { return g_scenario.resolve_string_arg(g_scenario.text_at(o.value)); }

}  // namespace

bool perform_sound_command(u8 opcode, const Operands& ops, SoundCommandTarget& t) {
  GameState& gs = g_game_state;
  // The meaning depends on the opcode: track, time, channel, pitch or text reference. Being
  // unsigned, a negative operand becomes a huge number and fails the upper-bound checks below.
  const u32 a = ops.op[0].value;
  switch (static_cast<Op>(opcode)) {
    case Op::kMusicPlay:
      t.play_bgm(static_cast<int>(a), 1);
      t.set_sound_text(0, std::to_string(a).c_str());
      return true;
    case Op::kMusicStop:
      t.stop_bgm();
      t.set_sound_text(0, " ");
      return true;
    case Op::kMusicStopFade: {
      // Milliseconds become whole seconds, rounded down but at least 1: 2500 gives 2 and 400 gives
      // 1. The viewer's music text is left as it was.
      const int seconds = static_cast<int>(a / 1000);
      t.fade_out_bgm(seconds < 1 ? 1 : seconds);
      return true;
    }
    case Op::kSoundEffectPlay:
      // Skip mode drops one-shot effects only; loops still start, because they go on sounding
      // after the skip.
      if (!t.skip_mode()) t.play_se(resolved(ops.op[0]), 0);
      return true;
    case Op::kSoundEffectPlayLoop:
      // The name is stored first and played from the stored copy, so the game state and the
      // channel use the same text.
      copy_text_field(gs.loop_se_name, GameState::kNameSize, resolved(ops.op[0]));
      t.play_se(gs.loop_se_name, 1);
      return true;
    case Op::kSoundEffectPlayLoopStop:
      gs.loop_se_name[0] = '\0';
      t.stop_se_b();
      return true;
    case Op::kSoundEffectPlayLoopABCD: {
      // Guards the channel - 1 index below. A bad channel shows a box and still counts as handled,
      // so the result is true.
      if (a < 1 || a > static_cast<u32>(GameState::kAmbientChannels)) {
        t.system_box(sound_text::kAmbientBadChannel);
        return true;
      }
      const int channel = static_cast<int>(a);
      char* name = gs.ambient_names[channel - 1];
      copy_text_field(name, GameState::kNameSize, resolved(ops.op[1]));
      t.play_ambient(name, ambient_handle(channel));
      t.set_sound_text(channel, name);
      return true;
    }
    case Op::kSoundEffectPlayLoopStopABCD:
      if (a < 1 || a > static_cast<u32>(GameState::kAmbientChannels))
        t.system_box(sound_text::kAmbientBadStop);
      else
        stop_ambient(static_cast<int>(a), t);
      return true;
    case Op::kSoundEffectPlayLoopStopABCDALL:
      for (int channel = 1; channel <= GameState::kAmbientChannels; ++channel) stop_ambient(channel, t);
      return true;
    // Only stores the pitch; the application spends it in apply_pending_frequency.
    case Op::kSoundEffectPitch: t.set_pending_frequency(static_cast<int>(a)); return true;
    case Op::kSoundEffectPitchDefault:
      // Preset 2 gives 38000 Hz; preset 5 is past the table and gives -1, the value that means no
      // pitch is pending.
      t.set_pending_frequency(a < std::size(kPitchPresets) ? kPitchPresets[a] : -1);
      return true;
    default: return false;
  }
}

bool perform_sound_command(u8 opcode, const Operands& ops) {
  // Built on the first call and reused; it has no fields, so nothing carries over between
  // instructions.
  static AppSoundCommandTarget program;
  return perform_sound_command(opcode, ops, program);
}

void AppSoundCommandTarget::play_bgm(int track, int loop) { g_app.play_bgm(track, loop); }
void AppSoundCommandTarget::stop_bgm() { g_app.stop_bgm(); }
void AppSoundCommandTarget::fade_out_bgm(int seconds) { g_app.fade_out_bgm(seconds); }
void AppSoundCommandTarget::play_se(const char* name, int loop) { g_app.play_se(name, loop); }
void AppSoundCommandTarget::stop_se_b() { g_app.stop_se_b(); }
void AppSoundCommandTarget::play_ambient(const char* name, int handle) { g_app.play_ambient(name, handle); }
void AppSoundCommandTarget::stop_channel(int handle) { g_app.stop_channel(handle); }
void AppSoundCommandTarget::set_sound_text(int field, const char* text) {
  g_flag_window.set_sound_text(field, text);
}
void AppSoundCommandTarget::set_pending_frequency(int hz) { g_app.pending_frequency = hz; }
void AppSoundCommandTarget::system_box(const char* text) {
  plat::message_box(text, sound_text::kAmbientCaption, plat::BoxIcon::None);
}
// Asks the current screen for its mode at each call; with no current screen the mode is 0.
int AppSoundCommandTarget::skip_mode() { return g_app.current_scene_mode() == game_mode::kSkip ? 1 : 0; }
