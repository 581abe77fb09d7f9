/*
 * Carries out the steps of one message line in a fixed order on a target object, and supplies the
 * target that hands each step to the program's global objects. The speaker name filled in by the
 * backlog step is what the last step uses to start the lip flap, so those two cannot change
 * places.
 */
#include "app/app_message_road.h"

#include "app/application.h"
#include "graphics/game_overlay.h"
#include "scenario/define_data.h"
#include "scenario/interpreter_host.h"
#include "scenario/opcodes.h"
#include "text/message_window.h"

void run_message_road(u8 opcode, const char* voice, const char* name, const char* text,
                      MessageRoadTarget& t) {
  t.stop_mouth_anims();
  // The expanded speaker name, empty for an aside (a text in "（"): it starts the lip flap.
  char speaker[MessageWindow::kOutNameSize] = {};
  t.push_backlog(voice, name, text, speaker);
  t.show_message(0);
  t.restart_reveal();
  const Op op = static_cast<Op>(opcode);
  if (op == Op::kMessageVoiceName || op == Op::kMessageVoice) {
    // In skip mode the voice is neither started nor stopped here. A voiced opcode without a name
    // string passes an empty name, never null.
    if (!t.skip_mode()) t.play_voice(voice ? voice : "");
  } else {
    t.stop_voice();
  }
  // Opcode 0xE8 carries a voice but no speaker, so it starts no lip flap. For an aside the call is
  // still made, with an empty speaker.
  if (name && (op == Op::kMessageVoiceName || op == Op::kMessageName)) t.start_kuti_for_speaker(speaker);
}

void AppMessageRoadTarget::stop_mouth_anims() { g_overlay.stop_mouth_anims(); }
void AppMessageRoadTarget::push_backlog(const char* voice, const char* name, const char* text,
                                        char* out_name) {
  g_message_window.push_backlog(voice, name, text, out_name);
}
void AppMessageRoadTarget::show_message(int entry) { (void)g_message_window.show_message(entry); }
void AppMessageRoadTarget::restart_reveal() { g_message_window.restart_reveal(); }
void AppMessageRoadTarget::play_voice(const char* name) { g_app.play_voice(name); }
void AppMessageRoadTarget::stop_voice() { g_app.stop_voice(); }
void AppMessageRoadTarget::start_kuti_for_speaker(const char* speaker) {
  g_define_data.start_kuti_for_speaker(speaker);
}
int AppMessageRoadTarget::skip_mode() { return g_app.current_scene_mode() == game_mode::kSkip ? 1 : 0; }
