// The title menu (scene 1): the title picture with nine vertical buttons (new game, load, CG
// gallery, recollection, music room, configuration, sound configuration, series, quit) over the
// title music, and a yes/no box before quitting. Every other screen comes back here with
// set_scene(1); a button that leaves sets the return sub-state, so coming back stops leftover
// sounds, restarts the title music and shows the picture again.
//
// Region ids: 0..8 the buttons, button i at (357 - 43i, 365), 40 x 210 (0 at the right); 9 yes
// and 10 no in the quit box. The sheet "p_menu" holds the picture in its top 800 x 600 and the
// highlighted buttons in rows 810..1019, button i in columns 320 - 40i .. 359 - 40i.
// GUI thread only.
#pragma once
#include "core/scene.h"
#include "screens/menu_pattern.h"
#include "screens/screen_parts.h"

class RasterSurface;
class ScreenHost;

class TitleScene : public Scene {
 public:
  static constexpr int kFirstEntry = 0, kReturn = 1, kMenu = 31, kQuitBox = 32;
  static constexpr int kButtons = 9;
  static constexpr int kNewGame = 0, kLoad = 1, kCgGallery = 2, kMemory = 3, kMusicRoom = 4, kConfig = 5,
                       kSoundConfig = 6, kSeries = 7, kQuit = 8;
  static constexpr int kYes = 9, kNo = 10;
  static constexpr int kQuitQuestionY = 320;
  static constexpr int kTitleTrack = 5;

  // Not owned; it outlives the screen.
  explicit TitleScene(ScreenHost& host) : host_(host) {}
  // The surfaces stay with the display device, which deletes every surface it still holds.
  ~TitleScene() override;

  void reset() override { sub_state = kFirstEntry; }
  void release() override;
  int step() override;

  void handle_input();
  void handle_box_input();
  void open_load();
  void open_config();
  void open_sound_config();
  void open_quit_box();
  void register_regions();
  // The button area from the clean picture, then the highlight of button `hovered` (0..8).
  void draw_menu(RasterSurface* target, int hovered_button);
  // x of button i on the screen.
  static int button_x(int i) { return 357 - 43 * i; }

  int hovered = -1;
  int selected = -1;
  int previous = -1;
  int sub_state = kFirstEntry;
  ScreenSheet menu_sheet;
  ScreenSheet work;
  ScreenSheet box_sheet;

 private:
  void show_menu();
  void action(int id);
  // set_scene(n) and a fresh start of screen n; false (nothing happens) when the program has no
  // screen n.
  bool open_screen(int n);
  // The configuration screen on its system (0) or sound (1) page.
  void open_config_page(int page);
  void clear_selection() { hovered = selected = previous = -1; }
  void stop_music();

  ScreenHost& host_;
  YesNoBox box_{kYes, kNo};
};
