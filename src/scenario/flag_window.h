// The debug flag viewer of the developer launches. Not built yet: nothing is shown.
#pragma once
class FlagWindow {
 public:
  virtual ~FlagWindow() = default;
  void init() {}
  void refresh_all() {}
  void delete_brush() {}
};
extern FlagWindow g_flag_window;
