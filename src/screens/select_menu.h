// The choice menu over the game screen. Not built yet: it never opens.
#pragma once
class SelectMenu {
 public:
  virtual ~SelectMenu() = default;
  void close() {}
  void open(int) {}
  void set_choice(int, const char*) {}
  int active = 0;
};
extern SelectMenu g_select_menu;
