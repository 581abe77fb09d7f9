// The message window. Not built yet: it shows no message; only its style is kept.
#pragma once
class MessageWindow {
 public:
  virtual ~MessageWindow() = default;
  int init() { return 1; }
  void release() {}
  void set_default_font(const char*) {}
  void clear_backlog() {}
  // The message line as backlog entry 0, its layout and the start of its reveal.
  void push_backlog(const char*, const char*, const char*) {}
  void show_message(int) {}
  void restart_reveal() {}
  int style = 0;  // 0..4
};
extern MessageWindow g_message_window;
