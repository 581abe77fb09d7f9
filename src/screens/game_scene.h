// The reading screen (scene 3). It holds no script logic: it runs the interpreter whenever the
// current wait has ended and does all the waiting itself: the glyph-by-glyph reveal, auto mode,
// skipping, the script's timed waits, key and movie waits, the choice menu, the backlog view and
// two yes/no boxes (back to the title or the recollection gallery, and quit). The interpreter,
// the message window and the save data tell it what to wait for through set_mode.
//
// Times are milliseconds of the host's clock, compared unsigned. Region ids: 0 to 8 the window's
// buttons, 12 to 17 the choices, 20 and 21 the boxes' yes and no, 0 to 7 again in the backlog
// view. GUI thread only; the interpreter, the transitions and the movies may dispatch window
// messages inside a step, so the pending input code can change between two reads of one step.
#pragma once
#include "core/rect.h"
#include "core/scene.h"
#include "core/types.h"
#include "screens/menu_pattern.h"

class RasterSurface;
class ScreenHost;

// The values of GameScene::mode and of the argument of set_mode.
struct GameSceneMode {
  static constexpr int Normal = 1;
  static constexpr int FromLoad = 2;  // entry value of a load from the title
  static constexpr int Auto = 3;
  static constexpr int Skip = 6;
  static constexpr int FromReplay = 7;  // entry value of a recollection replay
  static constexpr int KeyWaitMovie = 8;
  static constexpr int CutMovie = 9;  // the same wait as 8
  static constexpr int KeyWait = 11;
  static constexpr int ClickPause = 12;   // the reveal stopped at a click-wait mark
  static constexpr int ClickResume = 13;  // argument only
  static constexpr int Keep = 14;         // argument only
  static constexpr int Trainer = 15;      // hand over to scene 10
  static constexpr int TrainerReturn = 16;
  static constexpr int Loaded = 17;  // a slot was loaded: show its message, then Normal
  static constexpr int EventWait = 18;
};

class GameScene : public Scene {
 public:
  // Sub-states of step.
  static constexpr int kLoad = 0;
  static constexpr int kRegions = 1;
  static constexpr int kReading = 2;
  static constexpr int kTimedWait = 3;
  static constexpr int kBacklogOpen = 7;
  static constexpr int kBacklogView = 8;
  static constexpr int kQuitBox = 10;
  static constexpr int kTitleBox = 11;
  static constexpr int kEventWaitState = 12;

  // Window buttons: region id i at (198 + 66 i, 457), 64 x 18.
  static constexpr int kButtonCount = 9;
  static constexpr int kSaveButton = 0, kLoadButton = 1, kConfigButton = 2, kSoundButton = 3;
  static constexpr int kSkipButton = 4, kAutoButton = 5, kVoiceButton = 6, kBacklogButton = 7;
  static constexpr int kTitleButton = 8;
  static constexpr int kYes = 20, kNo = 21;

  // Strips of the box sheet "p_MsgBox20" (their tops; x 144, 224 x 30).
  static constexpr int kTitleQuestionY = 260;
  static constexpr int kMemoryQuestionY = 290;
  static constexpr int kQuitQuestionY = 320;

  // Sound channels whose levels the frame follows.
  static constexpr int kVoiceChannel = 0x10000;
  static constexpr int kAmbientChannelA = 0x50000;
  static constexpr int kAmbientChannelB = 0x60000;

  // Not owned; it outlives the screen.
  explicit GameScene(ScreenHost& host);
  ~GameScene() override;

  void reset() override;
  void release() override {}  // the box sheet is made once and kept for the whole run
  int step() override;
  int get_mode() override { return mode; }
  void set_mode(int v) override;
  void reset_hover() override;
  void set_glyph_delay(int ms) override { glyph_delay = ms; }
  void set_shown_entry(int n) override { shown_entry = n; }

  // The input pass of reading (Skip and the other modes); Auto's pass in Auto mode.
  void handle_input();
  void auto_input();
  void choice_input();
  void choice_hover();
  void click_pause_input();
  void backlog_input();
  void close_backlog();
  void open_title_box();
  void open_quit_box();
  void box_input();
  void draw_box_hover(int hovered_region);
  void open_config();
  void open_sound_config();
  void open_save();
  void open_load();
  void advance();
  void start_auto();
  void arm_glyph_timer();
  bool glyph_due() const;
  void arm_auto_timer();
  bool auto_due();
  bool buttons_active();
  void duck_ambient();

  int sub_state = kLoad;
  int saved_sub_state = 0;
  int mode = 0;
  int saved_mode = 0;
  int shown_entry = 0;  // backlog entry shown in the window; 0 is the current message
  int hovered = -1;
  int keyboard = -1;
  int previous_hovered = -1;
  u32 auto_deadline = 0;
  int auto_armed = 0;
  u32 glyph_deadline = 0;
  int glyph_delay = 0;  // ms per glyph of the current message; 0: the settings' speed, 1: at once
  RasterSurface* box_sheet = nullptr;  // "p_MsgBox20", made by the host's display device
  // The wait mode the script set while the screen waited for its load (a new game runs the
  // script before this screen's first step), which the load keeps; 0 for none.
  int wait_mode_since_reset = 0;

 private:
  int frame_end();
  int reading();
  void choice_or_input(int auto_flag, int skip_flag);
  bool wait_pending();
  bool movie_playing();
  void present(const Rect* rect);
  void reveal_all();
  void show_window_again();
  void toggle_window();
  void take_choice(int i);
  void open_box(int sub, int strip_y);
  void close_box();
  void hand_off(int scene, int page);
  void begin_reading_pass(bool pause);
  void end_pass();
  void reset_hover_ids() { hovered = keyboard = previous_hovered = -1; }
  void scroll_older();
  void scroll_newer();
  void register_buttons();
  // The rows the reading and the choice passes share (Esc, L, Q, R, F, W); false for other codes.
  bool shared_key(int code, bool visible);
  void start_skip();
  // The screen kept on work surface 0, then a hand-off or a box.
  void save_screen_then(void (GameScene::*open)());
  void choice_config();

  ScreenHost& host_;
  YesNoBox box_{kYes, kNo};
};
