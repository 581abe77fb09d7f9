// The road of one message line in normal mode, from the closing of the mouths to the lip flap,
// through a target that tests can replace. The interpreter has set the line's resume position and
// read mark before it comes here.
#pragma once
#include "core/types.h"

class MessageRoadTarget {
 public:
  virtual ~MessageRoadTarget() = default;
  virtual void stop_mouth_anims() = 0;
  // MessageWindow::push_backlog; *out_name (kOutNameSize bytes) takes the expanded speaker name,
  // empty for a line whose text opens with "（".
  virtual void push_backlog(const char* voice, const char* name, const char* text, char* out_name) = 0;
  virtual void show_message(int entry) = 0;
  virtual void restart_reveal() = 0;
  virtual void play_voice(const char* name) = 0;
  virtual void stop_voice() = 0;
  virtual void start_kuti_for_speaker(const char* speaker) = 0;
  virtual int skip_mode() = 0;
};

// g_overlay, g_message_window, g_app and g_define_data.
class AppMessageRoadTarget : public MessageRoadTarget {
 public:
  void stop_mouth_anims() override;
  void push_backlog(const char* voice, const char* name, const char* text, char* out_name) override;
  void show_message(int entry) override;
  void restart_reveal() override;
  void play_voice(const char* name) override;
  void stop_voice() override;
  void start_kuti_for_speaker(const char* speaker) override;
  int skip_mode() override;
};

// opcode 0xE6 (voice, name, text), 0xE7 (name, text), 0xE8 (voice, text) or 0xE9 (text); voice and
// name are null where the opcode has none.
void run_message_road(u8 opcode, const char* voice, const char* name, const char* text,
                      MessageRoadTarget& target);
