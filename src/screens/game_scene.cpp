/*
 * Drives the reading screen as two nested state machines. step() picks the work of a frame from
 * sub_state (loading, registering regions, reading, timed wait, backlog, yes/no box, event wait),
 * and while reading, reading() picks it from mode. The input passes reveal text glyph by glyph and
 * hand control to the script with run_script, which can leave a new mode, wait or menu behind.
 * Paths that come back from a box, the backlog or another screen pass through kRegions, so that
 * the hit regions are registered again before reading goes on.
 */
#include "screens/game_scene.h"

#include "core/input.h"
#include "core/settings.h"
#include "core/system_texts.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "scenario/game_state.h"
#include "screens/screen_host.h"
#include "screens/select_menu.h"
#include "text/message_window.h"

namespace {

namespace key {
// kLeft and kRight are the mouse buttons, which arrive in the same code stream as the keys; the
// arrow keys are kArrowLeft and kArrowRight.
constexpr int kLeft = 1, kRight = 2, kEnter = 13, kCtrl = 17, kEsc = 27, kSpace = 32;
constexpr int kArrowLeft = 37, kUp = 38, kArrowRight = 39, kDown = 40;
constexpr int kA = 65, kC = 67, kF = 70, kL = 76, kP = 80, kQ = 81, kR = 82, kS = 83, kV = 86, kW = 87;
constexpr int kWheelForward = 275, kWheelBackward = 276, kDrag = 277;
// The lowercase twins released beside C, S and L when a hand-off leaves the screen.
constexpr int kLowerC = 99, kLowerS = 115, kLowerL = 108;
}  // namespace key

// The buttons stand in one row: button id 3 starts at 198 + 66 * 3 = 396 and ends at 460, which
// leaves a gap of 2 pixels before button 4.
constexpr int kButtonX = 198, kButtonStep = 66, kButtonY = 457, kButtonW = 64, kButtonH = 18;
constexpr int kConfigScene = 7, kSaveLoadScene = 8, kTrainerScene = 10;
// Two pairs of screens share a scene and differ only in the start page: configuration and sound
// settings in scene 7, save and load in scene 8.
constexpr int kStartPageFirst = 0, kStartPageSecond = 1;
constexpr int kTransitionSoft = 20;
// A setting of 50, for example, waits 50 * 40 = 2000 ms after the message is complete.
constexpr u32 kAutoWaitUnit = 40;     // ms per step of the auto-wait setting
constexpr u32 kMovieStopPause = 10;   // ms after stopping a movie wait
constexpr int kRevealBound = 100000;  // glyphs of one message at most, a guard for "at once"

// Settings bytes of the current sound-level group the ambient levels come from.
constexpr int kAmbientLevel1 = 47, kAmbientLevel2 = 48, kAmbientLevel3 = 49, kAmbientMute3 = 69;
// Read in auto mode only: with the master level at 0 or muted, auto mode does not wait for the
// voice to end.
constexpr int kMasterLevel = 37, kMasterMute = 38;

// The modes that survive the kLoad step. Another mode set while sub_state is kLoad is replaced by
// Normal there.
bool is_wait_mode(int v) {
  return v == GameSceneMode::KeyWaitMovie || v == GameSceneMode::CutMovie || v == GameSceneMode::KeyWait ||
         v == GameSceneMode::Trainer || v == GameSceneMode::EventWait;
}

bool is_choice_region(int id) {
  return id >= SelectMenu::kFirstRegion && id < SelectMenu::kFirstRegion + SelectMenu::kMaxChoices;
}

// The offset goes straight into the byte array without a range check, so pass only the offsets
// named above.
u8 settings_byte(int offset) { return g_settings.block.bytes[offset]; }

}  // namespace

GameScene::GameScene(ScreenHost& host) : host_(host) {}

// The box sheet stays with the display device, which deletes it with every other surface it made;
// the screen may outlive both the device and its host.
GameScene::~GameScene() = default;

// Only marks the screen for loading; the work is done by the kLoad case of the next step(). A wait
// meant for the new run has to be set after this call, since the remembered one is cleared here.
void GameScene::reset() {
  sub_state = kLoad;
  wait_mode_since_reset = 0;
}

// The order of the tests matters: pause and resume come first, then whatever else arrives during a
// pause, and only then an ordinary mode change.
void GameScene::set_mode(int v) {
  if (sub_state == kLoad && is_wait_mode(v)) wait_mode_since_reset = v;
  if (v == GameSceneMode::ClickPause) {
    // Auto and Skip run through click marks without stopping. The test is a range, so a mode value
    // placed between the two would ignore the marks as well.
    if (mode >= GameSceneMode::Auto && mode <= GameSceneMode::Skip) return;
    // A second click mark before the resume (a message revealed at once passes every mark) keeps
    // the mode the first one paused; saving the pause itself would leave the message paused after
    // its last glyph.
    if (mode == GameSceneMode::ClickPause) return;
    saved_mode = mode;
    mode = GameSceneMode::ClickPause;
    return;
  }
  if (v == GameSceneMode::ClickResume) {
    if (mode == GameSceneMode::ClickPause) mode = saved_mode;
    return;
  }
  // During a click pause a further value only ends the pause: the saved mode comes back and v
  // itself is dropped. Paused out of Normal, a call with KeyWait leaves Normal. Keep ends the
  // pause too, because it is tested after this.
  if (mode == GameSceneMode::ClickPause) {
    mode = saved_mode;
    return;
  }
  if (v == GameSceneMode::Keep) return;
  mode = v;
}

void GameScene::reset_hover() { reset_hover_ids(); }

// --- timers ---------------------------------------------------------------------------------

bool GameScene::wait_pending() {
  // A deadline equal to the current time counts as passed. Asking has a side effect: a passed
  // deadline is set to 0, which stands for no wait.
  if (host_.wait_deadline() > host_.now()) return true;
  host_.set_wait_deadline(0);
  return false;
}

void GameScene::present(const Rect* rect) {
  if (DisplayDevice* d = host_.display()) d->present(rect);
}

// reveal_step returns 1 while the message has more to show, so the loop ends with the message
// complete. Nothing is presented here; the callers do that with the rectangle they need.
void GameScene::reveal_all() {
  RasterSurface* screen = host_.screen();
  for (int n = 0; n < kRevealBound && g_message_window.reveal_step(screen, 0, 0) == 1; ++n) {
  }
}

// Sets the time of the next glyph. A delay of 1, from either source, means the whole message at
// once, and then no new deadline is set. The player's speed 1 therefore wins over a longer
// glyph_delay.
void GameScene::arm_glyph_timer() {
  if (g_settings.block.text_speed() == 1 || glyph_delay == 1) {
    reveal_all();
    present(&g_message_window.text_rect);
    return;
  }
  // A glyph_delay other than 0 replaces the speed from the settings: with glyph_delay 0 and speed
  // 30 the next glyph comes after 30 ms, with glyph_delay 80 after 80 ms.
  u32 delay =
      glyph_delay != 0 ? static_cast<u32>(glyph_delay) : static_cast<u32>(g_settings.block.text_speed());
  glyph_deadline = host_.now() + delay;
}

// A deadline of 0 is due at once, which is how advance() and start_skip() cancel a running delay.
bool GameScene::glyph_due() const { return glyph_deadline <= host_.now(); }

// Callers test auto_armed first. Arming on each frame would push the deadline ahead of the clock
// and the message would never be left.
void GameScene::arm_auto_timer() {
  auto_deadline = host_.now() + static_cast<u32>(g_settings.block.auto_wait()) * kAutoWaitUnit;
  auto_armed = 1;
}

// Disarms when it fires, so that the next message gets a full wait of its own. The timer must be
// armed before this is asked; otherwise an old deadline decides.
bool GameScene::auto_due() {
  if (auto_deadline > host_.now()) return false;
  auto_armed = 0;
  return true;
}

// One press does one of two things: it completes a message still being revealed, or, when the
// message is complete, stops the voice and runs the script. The test itself reveals a step. With
// the window hidden nothing happens, so no text goes by unseen.
void GameScene::advance() {
  if (!g_message_window.visible) return;
  if (g_message_window.reveal_step(host_.screen(), 0, 0) == 1) {
    glyph_deadline = 0;
    reveal_all();
    present(&g_message_window.text_rect);
    return;
  }
  host_.stop_voice();
  host_.run_script();
}

// The mode is set even when the message is still being revealed; auto_input() then carries on from
// there.
void GameScene::start_auto() {
  shown_entry = 0;
  mode = GameSceneMode::Auto;
  if (g_message_window.reveal_step(host_.screen(), 0, 0) != 0) return;
  if (!auto_armed) arm_auto_timer();
  // A timer armed just above is due here only with a wait of 0, but one left armed by an earlier
  // auto run may have passed already, and then the script goes on at once.
  if (!host_.is_playing(kVoiceChannel) && auto_due()) {
    present(nullptr);
    host_.run_script();
  }
}

// Asked after handle_input(), which may just have opened a box, switched the scene or run the
// script into a menu or a wait. Testing again here keeps the buttons from being drawn over the
// result.
bool GameScene::buttons_active() {
  if (mode == GameSceneMode::KeyWaitMovie || mode == GameSceneMode::KeyWait ||
      mode == GameSceneMode::Trainer || mode == GameSceneMode::EventWait)
    return false;
  if (sub_state == kLoad || sub_state == kQuitBox || sub_state == kTitleBox || sub_state == kEventWaitState)
    return false;
  if (host_.current_scene() != scene_index::kGame) return false;
  if (g_select_menu.active) return false;
  return !wait_pending();
}

// Runs every frame, so the ambient channels drop while a voice plays and return to their own
// levels once it ends, without an event for either. Level changes made in the settings are picked
// up the same way.
void GameScene::duck_ambient() {
  if (host_.is_playing(kVoiceChannel)) {
    int level = settings_byte(kAmbientMute3) == 1 ? 0 : settings_byte(kAmbientLevel3);
    if (host_.is_playing(kAmbientChannelA)) host_.set_channel_volume(kAmbientChannelA, level, nullptr);
    if (host_.is_playing(kAmbientChannelB)) host_.set_channel_volume(kAmbientChannelB, level, nullptr);
  } else {
    host_.set_channel_volume(kAmbientChannelA, settings_byte(kAmbientLevel1), nullptr);
    host_.set_channel_volume(kAmbientChannelB, settings_byte(kAmbientLevel2), nullptr);
  }
}

// --- the frame --------------------------------------------------------------------------------

void GameScene::register_buttons() {
  MenuControl buttons[kButtonCount];
  int n = 0;
  // In a replay the buttons with ids below kConfigButton are not registered unless a menu is open.
  // The others keep their ids and places, since x is computed from the id and not from the array
  // position n.
  int first = host_.replay_mode() == 1 && !g_select_menu.active ? kConfigButton : 0;
  for (int id = first; id < kButtonCount; ++id) {
    int x = kButtonX + kButtonStep * id;
    buttons[n++] = {id, Rect{x, kButtonY, x + kButtonW, kButtonY + kButtonH}};
  }
  register_controls(g_input, buttons, n);
  if (g_select_menu.active) g_select_menu.register_regions();
}

// The common end of most reading frames. The scene is tested first because an input pass may
// already have switched to another screen, which this one must not draw over.
int GameScene::frame_end() {
  duck_ambient();
  if (host_.current_scene() == scene_index::kGame) {
    g_overlay.draw_wait_cursor();
    g_overlay.draw_volume_bars();
    g_overlay.draw_quick_notice();
    g_overlay.draw_full_anims();
    g_overlay.draw_blink_anims();
    // The script's weather, over everything, while the game runs it (or lets it run out).
    if (g_game_state.env_effect != 0 || g_effects.no_spawn) g_effects.draw_over_screen();
    present(nullptr);
  }
  return 0;
}

int GameScene::step() {
  // Whatever this step draws or keeps of the screen starts from the picture without the particles
  // of the last frame.
  g_effects.put_back();
  switch (sub_state) {
    case kLoad: {
      // Created on the first load and kept for later ones. Without a display the pointer stays
      // null and the next kLoad tries again.
      if (!box_sheet) {
        if (DisplayDevice* d = host_.display()) {
          box_sheet = d->create_raster_surface(surface_kind::kHeap);
          if (box_sheet) host_.load_image(box_sheet, "p_MsgBox20");
        }
      }
      g_message_window.set_default_font(g_settings.block.font_name());
      g_message_window.apply_text_colours();
      i32 style = g_settings.block.window_style();
      // A stored style outside 0..4 is ignored and the window keeps the one it has.
      if (style >= 0 && style <= 4) g_message_window.style = style;
      sub_state = kRegions;
      // A wait the script set before this first step (the title runs it before switching here)
      // stays; otherwise reading starts.
      mode = wait_mode_since_reset ? wait_mode_since_reset : GameSceneMode::Normal;
      wait_mode_since_reset = 0;
      // In a replay the first run of the script starts here. Mode and sub-state are settled before
      // it, so that a mode the script sets is not overwritten.
      if (host_.replay_mode() == 1) host_.run_script();
      return 1;
    }
    case kRegions:
      reset_hover();
      register_buttons();
      sub_state = kReading;
      return 1;
    case kReading: return reading();
    case kTimedWait:
      // reading() does not run during a timed wait, so movies and music have to be served here.
      host_.poll_movies();
      host_.feed_bgm();
      if (wait_pending()) return frame_end();
      host_.set_waiting(0);
      // The sub-state is restored before the script runs. If the script starts another wait, the
      // next lines go straight back to kTimedWait, and saved_sub_state still holds the state to
      // return to.
      sub_state = saved_sub_state;
      host_.run_script();
      if (wait_pending()) {
        sub_state = kTimedWait;
        return 0;
      }
      return frame_end();
    case kBacklogOpen:
      g_message_window.backlog_open();
      g_message_window.backlog_draw_rows(0);
      sub_state = kBacklogView;
      return 1;
    case kBacklogView:
      backlog_input();
      // backlog_input() may have closed the view. The controls are then left out, or they would be
      // drawn over the message screen just brought back.
      if (sub_state == kBacklogView) {
        g_message_window.backlog_draw_controls(host_.screen(), hovered, keyboard, previous_hovered);
        if (host_.current_scene() == scene_index::kGame) present(nullptr);
      }
      duck_ambient();
      return 0;
    case kQuitBox:
    case kTitleBox:
      box_input();
      if (host_.current_scene() == scene_index::kGame) {
        g_overlay.draw_volume_bars();
        g_overlay.draw_quick_notice();
        present(nullptr);
      }
      return 0;
    case kEventWaitState: {
      // A left click on one of the script's event regions ends the wait: local flag 0 takes the
      // region's id and the script runs on (the script preset the flag to -1).
      g_input.tick();
      if (g_input.get_code() == key::kLeft) {
        int id = g_input.hit_test();
        if (id >= 0) {
          g_input.consume();
          host_.set_local_flag(0, id);
          mode = GameSceneMode::Normal;
          // Back through kRegions, which registers the button strip for reading again. Mode and
          // sub-state are set before run_script, so a new wait set by the script stays in force.
          sub_state = kRegions;
          host_.run_script();
          return 0;
        }
      }
      return frame_end();
    }
    default: return frame_end();
  }
}

int GameScene::reading() {
  // Tested before movies and timers: a click pause accepts only its own keys and leaves timed
  // waits untouched.
  if (mode == GameSceneMode::ClickPause) {
    click_pause_input();
    return frame_end();
  }
  int movie = host_.poll_movies();
  switch (mode) {
    case GameSceneMode::KeyWaitMovie:
    case GameSceneMode::CutMovie:
      g_input.tick();
      // Keeps waiting only while the movie plays and no code has come. A key and the movie's
      // natural end both take the path below.
      if (!g_input.has_code() && movie == 1) break;
      host_.stop_all_movies(-1);
      host_.release_scene_movie();
      host_.sleep(kMovieStopPause);
      // The mode is cleared before the script runs; the other way round, a wait the script asks
      // for next would be lost.
      mode = GameSceneMode::Normal;
      host_.run_script();
      break;
    case GameSceneMode::Auto:
      if (wait_pending()) {
        // mode stays Auto during the wait, so auto reading goes on by itself when kTimedWait
        // returns here.
        saved_sub_state = kReading;
        sub_state = kTimedWait;
        return 0;
      }
      // Auto mode itself ends a timed wait whose deadline has passed: leaving Auto later must not
      // take the wait up again and run the script once more.
      host_.set_waiting(0);
      choice_or_input(1, 0);
      break;
    case GameSceneMode::KeyWait:
      g_input.tick();
      if (g_input.has_code()) {
        mode = GameSceneMode::Normal;
        host_.run_script();
      }
      break;
    case GameSceneMode::Loaded:
      shown_entry = 0;
      mode = GameSceneMode::Normal;
      return 1;
    case GameSceneMode::EventWait:
      host_.register_event_regions();
      sub_state = kEventWaitState;
      return 0;
    case GameSceneMode::Trainer:
      // Scene 10 holds no screen in this program: then the hand-over comes back at once and the
      // script runs on, instead of the driver stepping an empty scene until the window closes.
      if (Scene* trainer = host_.get_scene(kTrainerScene)) {
        host_.set_scene(kTrainerScene);
        trainer->set_mode(scene_index::kGame);
      }
      // Takes effect when this screen is stepped again: the TrainerReturn case then runs the
      // script on.
      mode = GameSceneMode::TrainerReturn;
      sub_state = kRegions;
      g_input.consume();
      return 0;
    case GameSceneMode::TrainerReturn:
      sub_state = kRegions;
      host_.run_script();
      mode = GameSceneMode::Normal;
      return 0;
    default:
      // waiting() is tested as well because a deadline may already have passed while the flag is
      // still set. kTimedWait must then still run to clear the flag and continue the script.
      if (wait_pending() || host_.waiting()) {
        saved_sub_state = kReading;
        sub_state = kTimedWait;
        return 0;
      }
      choice_or_input(0, mode == GameSceneMode::Skip ? 1 : 0);
      break;
  }
  return frame_end();
}

// An open menu takes the input instead of the text. The two flags reach draw_buttons to mark the
// auto and skip buttons; over a menu both are passed as 0.
void GameScene::choice_or_input(int auto_flag, int skip_flag) {
  RasterSurface* screen = host_.screen();
  if (g_select_menu.active) {
    choice_input();
    // choice_input() may have opened a yes/no box, and drawing the menu now would cover it.
    if (sub_state != kQuitBox && sub_state != kTitleBox) {
      g_select_menu.draw_with_background(screen, hovered);
      g_message_window.draw_buttons(screen, hovered, keyboard, previous_hovered, 0, 0);
    }
    return;
  }
  handle_input();
  if (buttons_active())
    g_message_window.draw_buttons(screen, hovered, keyboard, previous_hovered, auto_flag, skip_flag);
}

// --- input passes -----------------------------------------------------------------------------

void GameScene::begin_reading_pass(bool pause) {
  // Remembers the button that was effectively selected, by mouse or by keyboard, before the new
  // hit test replaces it. A button under the pointer then cancels the keyboard selection.
  previous_hovered = hovered != -1 ? hovered : keyboard;
  if (pause) host_.sleep(0);
  g_input.tick();
  hovered = g_input.hit_test();
  if (hovered != -1) keyboard = -1;
}

// Copies a keyboard selection into hovered when the mouse is on nothing, so that the drawing code
// finds the selected button in one place.
void GameScene::end_pass() {
  if (hovered == -1 && keyboard != -1) hovered = keyboard;
}

// The message comes back complete: its reveal is restarted and run to the end at once, so a hidden
// message is not spelled out a second time.
void GameScene::show_window_again() {
  g_message_window.toggle_visible(host_.screen());
  g_message_window.restart_reveal(nullptr);
  reveal_all();
  present(&g_message_window.text_rect);
}

void GameScene::toggle_window() {
  if (g_message_window.visible) {
    g_message_window.toggle_visible(host_.screen());
  } else {
    show_window_again();
  }
}

void GameScene::handle_input() {
  if (mode == GameSceneMode::Auto) {
    auto_input();
    return;
  }
  begin_reading_pass(true);
  if (mode == GameSceneMode::Skip) {
    // Each skip pass completes one message and runs the script once, so the speed follows the
    // frame rate. With the window hidden, skipping stands still until a key ends it.
    if (g_message_window.visible) {
      reveal_all();
      present(&g_message_window.window_rect);
      host_.run_script();
    }
    // Asked after the script has run, so it judges the message just reached and stops the skip
    // there.
    if (host_.unread_stop() == 1) {
      mode = GameSceneMode::Normal;
    } else if (g_input.has_code() && !wait_pending()) {
      mode = GameSceneMode::Normal;
    }
    end_pass();
    return;
  }

  bool visible = g_message_window.visible != 0;
  int code = g_input.get_code();
  switch (code) {
    case 0:
      if (glyph_due()) {
        if (g_message_window.reveal_step(host_.screen(), 0, 0) == 1) {
          arm_glyph_timer();
        } else if (mode == GameSceneMode::Normal && g_input.has_code()) {
          // A code held while the window is inactive (a latched Ctrl) reads as none.
          host_.run_script();
        }
      }
      break;
    case key::kLeft: {
      // The first click on a hidden window only brings it back; it neither presses a button nor
      // moves the text on.
      if (!visible) {
        show_window_again();
        break;
      }
      int target = hovered != -1 ? hovered : keyboard;
      switch (target) {
        case kSaveButton: save_screen_then(&GameScene::open_save); break;
        case kLoadButton: save_screen_then(&GameScene::open_load); break;
        case kConfigButton: save_screen_then(&GameScene::open_config); break;
        case kSoundButton: save_screen_then(&GameScene::open_sound_config); break;
        case kSkipButton: mode = GameSceneMode::Skip; break;
        case kAutoButton: start_auto(); break;
        case kVoiceButton:
          g_message_window.replay_voice(shown_entry);
          g_input.consume();
          break;
        case kBacklogButton:
          sub_state = kBacklogOpen;
          host_.save_screen();
          g_input.consume();
          reset_hover_ids();
          break;
        case kTitleButton: open_title_box(); break;
        default:
          shown_entry = 0;
          advance();
          g_input.consume();
          break;
      }
      break;
    }
    case key::kRight:
    case key::kSpace:
      if (movie_playing()) break;
      toggle_window();
      break;
    // Unlike advance(), one press both completes the message and runs the script.
    case key::kCtrl:
      shown_entry = 0;
      if (visible) {
        reveal_all();
        present(&g_message_window.text_rect);
        host_.stop_voice();
        host_.run_script();
      }
      g_input.consume();
      break;
    case key::kUp:
    case key::kWheelForward:
      // The rows of a hidden window would draw nothing: the view opens only over a shown one.
      if (visible) {
        sub_state = kBacklogOpen;
        host_.save_screen();
      }
      break;
    case key::kA:
      if (visible) start_auto();
      break;
    case key::kC:
      if (visible) save_screen_then(&GameScene::open_config);
      break;
    case key::kP:
      if (visible) start_skip();
      break;
    case key::kS:
      if (visible) save_screen_then(&GameScene::open_save);
      break;
    case key::kV:
      if (visible) save_screen_then(&GameScene::open_sound_config);
      break;
    // Has a case of its own because the default below would take a drag as a key and move the text
    // on.
    case key::kDrag: break;
    // Enter and the other keys without a case end up here and act like a click on the text.
    default:
      if (shared_key(code, visible)) break;
      shown_entry = 0;
      advance();
      g_input.consume();
      break;
  }
  end_pass();
}

// Keys that reading and an open menu treat alike. True means the key is used up, even when L does
// nothing because the window is hidden; false lets the caller apply its own default. Auto mode
// does not come through here.
bool GameScene::shared_key(int code, bool visible) {
  switch (code) {
    case key::kEsc:
      open_quit_box();
      g_input.consume();
      return true;
    case key::kL:
      if (visible) save_screen_then(&GameScene::open_load);
      return true;
    case key::kQ:
      host_.save_screen();
      open_title_box();
      g_input.consume();
      return true;
    case key::kR:
      g_message_window.replay_voice(shown_entry);
      g_input.consume();
      return true;
    case key::kF:
    case key::kW: display_mode_key(host_, code); return true;
    default: return false;
  }
}

// The picture has to be saved before the hand-off, while the game screen is still the current one.
void GameScene::save_screen_then(void (GameScene::*open)()) {
  host_.save_screen();
  (this->*open)();
}

void GameScene::start_skip() {
  shown_entry = 0;
  glyph_deadline = 0;
  mode = GameSceneMode::Skip;
}

// The menu stays active, so kRegions registers its choices again when the player comes back.
void GameScene::choice_config() {
  mode = GameSceneMode::Normal;
  host_.save_screen();
  open_config();
  g_input.consume();
  reset_hover_ids();
}

bool GameScene::movie_playing() { return host_.poll_movies() == 1; }

void GameScene::auto_input() {
  begin_reading_pass(false);
  int code = g_input.get_code();
  switch (code) {
    case 0:
      if (glyph_due()) {
        if (g_message_window.reveal_step(host_.screen(), 0, 0) == 1) {
          arm_glyph_timer();
          break;
        }
        // The wait starts when the text is complete, not when the voice ends, so the two run side
        // by side. With a wait of 2000 ms and 3000 ms of voice left, the script goes on after 3000
        // ms; with 1000 ms of voice left, after 2000 ms.
        if (!auto_armed) arm_auto_timer();
        bool voice_heard = settings_byte(kMasterLevel) != 0 && settings_byte(kMasterMute) != 1;
        if (voice_heard && host_.is_playing(kVoiceChannel)) break;
        if (auto_due()) host_.run_script();
      }
      break;
    case key::kLeft:
    case key::kEnter: {
      int target = hovered != -1 ? hovered : keyboard;
      if (target == kSkipButton) {
        mode = GameSceneMode::Skip;
      } else if (target == kAutoButton) {
        mode = GameSceneMode::Normal;
      } else {
        advance();
        mode = GameSceneMode::Normal;
      }
      break;
    }
    case key::kCtrl:
    case key::kA: mode = GameSceneMode::Normal; break;
    case key::kRight:
    case key::kSpace:
      if (!movie_playing()) toggle_window();
      mode = GameSceneMode::Normal;
      break;
    case key::kC:
    case key::kV:
      mode = GameSceneMode::Normal;
      host_.save_screen();
      if (code == key::kC)
        open_config();
      else
        open_sound_config();
      g_input.consume();
      break;
    case key::kL:
    case key::kS:
      host_.save_screen();
      if (code == key::kL)
        open_load();
      else
        open_save();
      mode = GameSceneMode::Normal;
      g_input.consume();
      break;
    case key::kF:
    case key::kW: display_mode_key(host_, code); break;
    case key::kP:
      glyph_deadline = 0;
      mode = GameSceneMode::Skip;
      break;
    case key::kWheelForward:
    case key::kWheelBackward:
      mode = GameSceneMode::Normal;
      g_input.consume();
      break;
    default:
      // Esc, Q and R included: in auto mode every other key reads as "go on".
      advance();
      mode = GameSceneMode::Normal;
      break;
  }
  end_pass();
}

// A button under the pointer is not a choice and sets keyboard to -1; the choice region
// kFirstRegion + 2 sets it to 2.
void GameScene::choice_hover() {
  previous_hovered = hovered;
  // A second tick in this pass: a code that came with the move is dropped (Ctrl excepted).
  g_input.tick();
  hovered = g_input.hit_test();
  keyboard = is_choice_region(hovered) ? hovered - SelectMenu::kFirstRegion : -1;
}

// Here keyboard is a row of the menu counted from 0, while hovered is a region id; in the reading
// pass both hold button ids. For this reason end_pass() is not called: it would copy a row number
// into hovered and select a button.
void GameScene::choice_input() {
  g_input.tick();
  if (g_input.cursor_moved()) {
    choice_hover();
    g_overlay.forget_wait_cursor();
    return;
  }
  bool visible = g_message_window.visible != 0;
  int count = g_select_menu.count();
  int code = g_input.get_code();
  // Looks at the pointer only while no row is selected, so a mouse at rest does not take the
  // selection away from the arrow keys.
  auto follow = [&] {
    if (keyboard == -1) {
      hovered = g_input.hit_test();
      keyboard = is_choice_region(hovered) ? hovered - SelectMenu::kFirstRegion : -1;
    }
  };
  switch (code) {
    case 0: follow(); break;
    case key::kLeft:
    case key::kEnter: {
      if (code == key::kLeft) {
        // A click takes what is under the pointer now, not the row last reached with the arrow
        // keys. Enter skips this and keeps that row.
        hovered = g_input.hit_test();
        keyboard = is_choice_region(hovered) ? hovered - SelectMenu::kFirstRegion : -1;
        // A menu taken while the window is hidden: the click shows the window first.
        if (!visible) {
          show_window_again();
          break;
        }
      }
      if (!visible) break;
      int target = hovered != -1 ? hovered : (keyboard == -1 ? -1 : keyboard + SelectMenu::kFirstRegion);
      switch (target) {
        case kSaveButton:
          host_.save_screen();
          open_save();
          mode = GameSceneMode::Normal;
          g_input.consume();
          break;
        case kLoadButton: open_load(); break;
        case kConfigButton: choice_config(); break;
        case kSoundButton:
          mode = GameSceneMode::Normal;
          host_.save_screen();
          open_sound_config();
          g_input.consume();
          break;
        // Neither can be started while a choice is open, so the click is ignored.
        case kSkipButton:
        case kAutoButton: break;
        case kTitleButton: open_title_box(); break;
        default:
          // The id range allows kMaxChoices regions, but only the first count of them belong to
          // offered choices.
          if (is_choice_region(target) && target - SelectMenu::kFirstRegion < count)
            take_choice(target - SelectMenu::kFirstRegion);
          else
            shown_entry = 0;
          break;
      }
      break;
    }
    case key::kUp:
      previous_hovered = keyboard;
      // Wraps at the top: with 3 choices, no selection (-1) and row 0 both go to row 2, and row 2
      // goes to row 1.
      keyboard = (keyboard <= 0 || keyboard >= count) ? count - 1 : keyboard - 1;
      hovered = keyboard + SelectMenu::kFirstRegion;
      break;
    case key::kDown:
      previous_hovered = keyboard;
      // Wraps at the bottom: with 3 choices, row 2 goes to row 0, and -1 becomes row 0 too.
      keyboard = keyboard >= count - 1 ? 0 : keyboard + 1;
      hovered = keyboard + SelectMenu::kFirstRegion;
      break;
    case key::kRight:
    case key::kSpace:
      // The window hidden over an open menu comes back with the keys that bring it back while
      // reading; the menu itself cannot be hidden.
      if (!visible && !movie_playing()) show_window_again();
      break;
    case key::kC:
      if (visible) choice_config();
      break;
    case key::kS:
      if (visible) {
        host_.save_screen();
        open_save();
        mode = GameSceneMode::Normal;
        g_input.consume();
      }
      break;
    case key::kV:
      mode = GameSceneMode::Normal;
      host_.save_screen();
      open_sound_config();
      g_input.consume();
      break;
    default:
      if (shared_key(code, visible)) break;
      shown_entry = 0;
      follow();
      break;
  }
  g_overlay.forget_wait_cursor();
}

// i counts from 0 and the script's cases from 1, so the first choice runs to case 1. Skip and auto
// go on after a choice only if their settings allow it. The text is read before close(), while the
// menu still holds it, and the hover ids are reset because they may name a region that is gone.
void GameScene::take_choice(int i) {
  if (g_settings.block.skip_after_choice() == 0 && mode == GameSceneMode::Skip) mode = GameSceneMode::Normal;
  if (g_settings.block.auto_after_choice() == 0 && mode == GameSceneMode::Auto) mode = GameSceneMode::Normal;
  g_message_window.set_current_entry(nullptr, message_text::kChoiceName, g_select_menu.choice(i).text);
  host_.run_to_case(i + 1);
  // The plates leave the screen with the menu: the lines behind the choice stand on the picture
  // the choice was offered over, until the script draws another.
  g_select_menu.put_back(host_.screen());
  g_select_menu.close();
  host_.run_script();
  reset_hover_ids();
  g_input.consume();
}

void GameScene::click_pause_input() {
  g_input.tick();
  int code = g_input.get_code();
  bool visible = g_message_window.visible != 0;
  switch (code) {
    case 0: break;
    case key::kC:
      if (visible) open_config();
      break;
    case key::kP:
      if (visible) start_skip();
      break;
    case key::kF:
    case key::kW: display_mode_key(host_, code); break;
    default:
      // Straight back to reading (not through set_mode, which would restore the paused mode).
      mode = GameSceneMode::Normal;
      g_overlay.hide_wait_cursor(host_.screen());
      break;
  }
}

// --- backlog view -----------------------------------------------------------------------------

void GameScene::scroll_older() {
  // backlog_top is 0 at the newest end and stops at backlog_count - 3, so that three entries
  // remain in view: with 10 entries the last top is 7, and with 3 or fewer it stays 0.
  MessageWindow& w = g_message_window;
  if (w.backlog_top + 1 < w.backlog_count - 2) ++w.backlog_top;
}

void GameScene::scroll_newer() {
  MessageWindow& w = g_message_window;
  if (w.backlog_top > 0) --w.backlog_top;
}

void GameScene::backlog_input() {
  previous_hovered = hovered != -1 ? hovered : keyboard;
  g_input.tick();
  if (g_input.cursor_moved()) {
    previous_hovered = hovered;
    // A move of the mouse sets both ids, so a keyboard selection does not outlive it, and the rest
    // of the pass is skipped.
    hovered = keyboard = g_input.hit_test();
    end_pass();
    return;
  }
  int code = g_input.get_code();
  auto redraw = [] {
    g_message_window.backlog_draw_rows(0);
    g_input.consume();
  };
  switch (code) {
    case key::kLeft: {
      if (g_message_window.visible != 1) break;
      int target = hovered != -1 ? hovered : keyboard;
      switch (target) {
        // The outer buttons 0 and 3 move by a page of three entries, 1 and 2 by a single one. The
        // limits are checked on every step, so a page near the end simply stops there.
        case 0:
          for (int n = 0; n < 3; ++n) scroll_older();
          redraw();
          break;
        case 1:
          scroll_older();
          redraw();
          break;
        case 2:
          scroll_newer();
          redraw();
          break;
        case 3:
          for (int n = 0; n < 3; ++n) scroll_newer();
          redraw();
          break;
        case 4:
        case 5:
        case 6: g_message_window.backlog_voice(target); break;
        case 7:
          close_backlog();
          g_input.consume();
          break;
        default: break;
      }
      break;
    }
    case key::kRight:
    case key::kEsc:
    case key::kArrowRight:
      close_backlog();
      g_input.consume();
      break;
    case key::kUp:
    case key::kWheelForward:
      scroll_older();
      redraw();
      break;
    case key::kDown:
    case key::kWheelBackward:
      scroll_newer();
      redraw();
      break;
    case key::kF:
    case key::kW: display_mode_key(host_, code); break;
    default: break;
  }
  end_pass();
}

// Fades to a freshly composed message screen, then goes through kRegions to register the reading
// buttons again.
void GameScene::close_backlog() {
  g_message_window.reset_text_rect();
  g_transition.run(host_.compose_message_screen(), kTransitionSoft, nullptr, nullptr, nullptr);
  sub_state = kRegions;
}

// --- yes/no boxes -----------------------------------------------------------------------------

void GameScene::open_box(int sub, int strip_y) {
  // Saved before the box is drawn, so the kept picture does not contain it.
  host_.save_screen();
  g_overlay.forget_wait_cursor();
  RasterSurface* screen = host_.screen();
  hovered = -1;
  g_input.consume();
  sub_state = sub;
  box_.open(screen, box_sheet, strip_y, g_input);
  hovered = -1;
  g_input.consume();
  // The backgrounds are taken after the box is on the screen, because the volume bars and the
  // notice are drawn over it while it is open. Taken earlier, restoring them would erase parts of
  // the box.
  g_overlay.save_under_volume_bars(screen);
  g_overlay.save_under_quick_notice(screen);
}

// In a replay the box asks a different question, since its yes leads to the memory screen instead
// of the title.
void GameScene::open_title_box() {
  open_box(kTitleBox, host_.replay_mode() == 1 ? kMemoryQuestionY : kTitleQuestionY);
}

void GameScene::open_quit_box() { open_box(kQuitBox, kQuitQuestionY); }

void GameScene::draw_box_hover(int hovered_region) {
  box_.draw_hover(host_.screen(), box_sheet, hovered_region);
}

void GameScene::close_box() {
  sub_state = kRegions;
  RasterSurface* composed = host_.compose_message_screen();
  g_transition.run(composed, kTransitionSoft, nullptr, nullptr, nullptr);
  g_input.consume();
  // The saved backgrounds still hold pieces of the box and have to be replaced from the picture
  // without it.
  g_overlay.save_under_volume_bars(composed);
  g_overlay.save_under_quick_notice(composed);
}

void GameScene::box_input() {
  // The hover state is copied into a local helper and back, so the ids are current before the code
  // is handled.
  MenuHover h{hovered, keyboard, previous_hovered};
  bool moved = false;
  int code = h.begin_pass(g_input, &moved);
  hovered = h.hovered;
  keyboard = h.keyboard;
  previous_hovered = h.previous;
  if (moved && hovered != previous_hovered) draw_box_hover(hovered);
  switch (code) {
    case key::kLeft:
    case key::kEnter:
      if (hovered == kYes) {
        if (sub_state == kQuitBox) {
          host_.set_scene(scene_index::kQuit);
        } else {
          host_.stop_all_movies(-1);
          host_.release_scene_movie();
          g_overlay.stop_blink_anim(-1);
          g_effects.stop();
          g_select_menu.close();
          // Leaves the screen as reset() would: the next entry starts with kLoad. Movies,
          // animations, effects and the menu are ended first, so that nothing of the abandoned
          // scene shows up in the next run.
          sub_state = kLoad;
          wait_mode_since_reset = 0;
          shown_entry = 0;
          if (host_.replay_mode() == 1) {
            mode = GameSceneMode::Normal;
            host_.set_scene(scene_index::kMemory);
          } else {
            host_.set_scene(scene_index::kTitle);
          }
        }
        g_input.consume();
      } else if (hovered == kNo) {
        close_box();
      }
      break;
    case key::kRight:
    case key::kEsc: close_box(); break;
    case key::kArrowLeft:
    case key::kUp:
    case key::kArrowRight:
    case key::kDown:
      // With only two answers every arrow key does the same and steps to the next one. hovered
      // follows, so that Enter acts on the answer selected here.
      previous_hovered = keyboard;
      keyboard = box_.next(keyboard);
      hovered = keyboard;
      draw_box_hover(hovered);
      break;
    case key::kF:
    case key::kW: display_mode_key(host_, code); break;
    default:
      if (moved) break;
      if (keyboard == -1) {
        hovered = keyboard = g_input.hit_test();
        if (hovered != previous_hovered) draw_box_hover(hovered);
      } else {
        // Keeps the selection made with the arrows: the pointer is not tested until the mouse
        // moves.
        previous_hovered = keyboard;
      }
      break;
  }
}

// --- hand-offs --------------------------------------------------------------------------------

void GameScene::hand_off(int scene, int page) {
  // The movie is ended before the switch. kGame is passed on as the place to return to, the page
  // chooses the half of a shared screen, and kRegions makes this screen register its buttons again
  // on return.
  host_.end_scene_movie();
  host_.set_scene(scene);
  if (Scene* current = host_.get_scene(host_.current_scene())) current->set_mode(scene_index::kGame);
  if (Scene* target = host_.get_scene(scene)) target->set_start_page(page);
  sub_state = kRegions;
}

void GameScene::open_config() {
  hand_off(kConfigScene, kStartPageFirst);
  if (g_select_menu.active) shown_entry = 0;
  g_input.release(key::kLowerC);
  g_input.release(key::kC);
}

void GameScene::open_sound_config() {
  hand_off(kConfigScene, kStartPageSecond);
  if (g_select_menu.active) shown_entry = 0;
  g_input.release(key::kLowerC);
  g_input.release(key::kC);
}

void GameScene::open_save() {
  // A replay has no save screen: the key is released and reading simply continues.
  if (host_.replay_mode() != 1) hand_off(kSaveLoadScene, kStartPageFirst);
  g_input.release(key::kLowerS);
  g_input.release(key::kS);
}

void GameScene::open_load() {
  if (host_.replay_mode() != 1) {
    // Saves the picture itself, so the load button of an open menu can call this directly without
    // save_screen_then().
    host_.save_screen();
    hand_off(kSaveLoadScene, kStartPageSecond);
  }
  g_input.release(key::kLowerL);
  g_input.release(key::kL);
}
