// The configuration screen (scene 7), its system page: full screen or window, effects on or off,
// skipping of unread text, skipping after a choice, the text speed, auto wait and window opacity
// sliders, the message font list with its sample, defaults and "initialise data" (each behind a
// yes/no box), and the return to the screen it was opened from. Changes reach the settings file
// with its next save (the program writes it at exit); leaving gives the message window the chosen
// face and colours.
//
// Region ids: 0..7 the option buttons, 8 text speed, 9 auto wait, 22 window opacity, 31 return,
// 33 defaults, 34 initialise, 36 the sound page tab, 39..43 the five font rows, 44/45 the list's up
// and down; 49 yes and 48 no in a box. Coordinates are pixels of the 800x600 screen and of the sheet
// "p_config". GUI thread only.
#pragma once
#include "core/scene.h"
#include "screens/menu_pattern.h"
#include "screens/screen_parts.h"
#include "text/font_style.h"
#include "text/text_writer.h"

class RasterSurface;
class ScreenHost;

class ConfigScene : public Scene {
 public:
  static constexpr int kLoad = 0, kEnter = 1, kBuild = 2, kSystemPage = 3, kSoundPage = 4, kDefaultsBox = 7,
                       kInitialiseBox = 8, kResetBox = 10, kDrag = 12, kSoundDrag = 13;
  // Sound page: 50 master level, 51..59 the groups' levels, 60 master mute, 63..71 the groups'
  // mutes, 72..80 their looping tests, 90..94 the presets (94 the user's), 96 store the user's
  // preset, 97 reset; 35 the system page tab.
  static constexpr int kSystemTab = 35, kMasterSlider = 50, kMasterMute = 60, kFirstMute = 63,
                       kFirstTest = 72;
  static constexpr int kFirstPreset = 90, kStore = 96, kReset = 97;
  static constexpr int kGroups = 9;
  static constexpr int kResetQuestionY = 530;
  static constexpr int kTextSpeed = 8, kAutoWait = 9, kOpacity = 22;
  static constexpr int kReturn = 31, kDefaults = 33, kInitialise = 34, kSoundTab = 36;
  static constexpr int kFirstFontRow = 39, kFontRows = 5, kFontUp = 44, kFontDown = 45;
  static constexpr int kYes = 49, kNo = 48;
  static constexpr int kDefaultsQuestionY = 350, kInitialiseQuestionY = 380;
  static constexpr int kFaceSize = 100;

  // Not owned; it outlives the screen.
  explicit ConfigScene(ScreenHost& host) : host_(host) {}
  // The surfaces stay with the display device, which deletes every surface it still holds.
  ~ConfigScene() override;

  void reset() override { sub_state = kLoad; }
  // The sheets stay loaded between visits.
  void release() override {}
  int step() override;
  void set_mode(int scene) override { return_scene = scene; }
  void set_start_page(int page) override { start_page = page; }

  // Slider values at a point of the screen, and knob x for a value; pure. Outside the track a
  // click changes nothing (-1).
  static int text_speed_at(int x, int y);
  static int auto_wait_at(int x, int y);
  static int opacity_at(int x, int y);
  static int text_speed_knob(int v);
  static int auto_wait_knob(int v);
  // The font row shown at r (0..4) for list top `top` among `count` faces: a proper modulo; -1
  // when there is no face.
  static int font_index(int top, int r, int count);
  // Sound page level at a click: inside the track (x - start) / 256 x 100 truncated; left of it 0;
  // right of it or outside vertically 100.
  static int level_at(int slider, int x, int y);

  void click(int id);
  void drag_slider(int id);
  void leave();
  void stop_tests();
  void sound_test(int id, int set_volume);
  void silence_test(int id);

  int sub_state = kLoad;
  MenuHover hover;
  int return_scene = scene_index::kTitle;
  int start_page = 0;
  int font_top = 0;
  int shown_level = -1;  // window opacity the sample shows; -1 redraws it
  int font_changed = 0;
  int saved_bgm_track = 0;
  char chosen_face[kFaceSize] = {};
  ScreenSheet work;
  ScreenSheet page_sheet;
  ScreenSheet sound_sheet;  // "p_config2"
  ScreenSheet help_sheet;   // "p_config2b": the sound page's help strips
  ScreenSheet window_sheet;
  ScreenSheet box_sheet;
  ScreenSheet colour_surface;
  RasterSurface* text_mask = nullptr;  // 600 x 80 with a drawing context; grey coverage of a text
  TextWriter sample_writer;
  TextStyle sample_style{};
  int master_mute_copy = 0;
  int mute_copies[kGroups] = {};
  int test_on[kGroups] = {};

 private:
  void load_parts();
  void build_page();
  void register_regions();
  void draw_page(RasterSurface* target, int hovered_id, bool force);
  void draw_options(RasterSurface* target, int hovered_id);
  void draw_knobs(RasterSurface* target, int highlighted);
  void draw_font_list(RasterSurface* target);
  void draw_face(RasterSurface* target, const char* face, int height, int width, int x, int y,
                 const Rect& src);
  void draw_sample(RasterSurface* target, bool force);
  void handle_input();
  void box_input();
  void open_box(int sub, int strip_y);
  void scroll_fonts(int by);
  void pick_font(int row);
  // by -1 (Left): slower text, longer auto wait, a lighter window; +1 (Right) the other way.
  void adjust_slider(int id, int by);
  void set_slider(int id, int x, int y);
  void present();
  // The sound page.
  void build_sound_page();
  void show_sound_page();
  void register_sound_regions();
  void draw_sound_page(RasterSurface* target, int hovered_id);
  void sound_page_input();
  void sound_click(int id);
  void set_level(int slider, int x, int y, bool drag);
  void after_level(int slider);
  void reload_copies();
  void group_volume(int k);
  ScreenHost& host_;
  YesNoBox box_{kYes, kNo};
};
