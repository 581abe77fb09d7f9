// The message window. Not built yet: it shows no message; only its style is kept.
#pragma once
class MessageWindow {
 public:
  virtual ~MessageWindow() = default;
  int init() { return 1; }
  void release() {}
  void set_default_font(const char*) {}
  void clear_backlog() {}
  int style = 0;  // 0..4
};
extern MessageWindow g_message_window;
