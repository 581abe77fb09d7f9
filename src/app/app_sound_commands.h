// The script's music, sound-effect, ambient-loop and pitch instructions, carried out on the
// application's sound front end through a target that tests can replace.
#pragma once
#include "core/types.h"
#include "scenario/interpreter_host.h"

// What the sound instructions call. The program's target forwards to g_app and g_flag_window.
class SoundCommandTarget {
 public:
  virtual ~SoundCommandTarget() = default;
  virtual void play_bgm(int track, int loop) = 0;
  virtual void stop_bgm() = 0;
  virtual void fade_out_bgm(int seconds) = 0;
  virtual void play_se(const char* name, int loop) = 0;
  virtual void stop_se_b() = 0;
  virtual void play_ambient(const char* name, int handle) = 0;
  virtual void stop_channel(int handle) = 0;
  // The flag viewer's sound field: 0 the music track, 1..12 the ambient channels.
  virtual void set_sound_text(int field, const char* text) = 0;
  virtual void set_pending_frequency(int hz) = 0;
  // A box with caption "SYSTEM".
  virtual void system_box(const char* text) = 0;
  virtual int skip_mode() = 0;
};

class AppSoundCommandTarget : public SoundCommandTarget {
 public:
  void play_bgm(int track, int loop) override;
  void stop_bgm() override;
  void fade_out_bgm(int seconds) override;
  void play_se(const char* name, int loop) override;
  void stop_se_b() override;
  void play_ambient(const char* name, int handle) override;
  void stop_channel(int handle) override;
  void set_sound_text(int field, const char* text) override;
  void set_pending_frequency(int hz) override;
  void system_box(const char* text) override;
  int skip_mode() override;
};

// MusicPlay, MusicStop, MusicStopFade, SoundEffectPlay, SoundEffectPlayLoop(Stop), the ambient
// channels and the pitch instructions (texts resolved through g_scenario; the game state's loop
// and ambient names kept). False for any other opcode.
bool perform_sound_command(u8 opcode, const Operands& ops, SoundCommandTarget& target);
