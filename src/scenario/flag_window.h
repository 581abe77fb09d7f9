// The debug flag viewer of the developer launches. Not built yet: nothing is shown.
#pragma once
class FlagWindow {
 public:
  virtual ~FlagWindow() = default;
  void init() {}
  void refresh_all() {}
  void refresh_local() {}
  void refresh_global() {}
  void set_sound_text(int, const char*) {}
  void flag_changed(int, int) {}
  void delete_brush() {}
};
extern FlagWindow g_flag_window;
