/*
 * Runs the title menu as a small state machine: step() looks at sub_state and either shows the
 * menu, reads its input or reads the quit box's input, then presents the screen. The two entry
 * states put up the picture, start the title track and hand over to kMenu. Mouse and keys meet in
 * action() or in the open_ methods, which switch the host to another scene and leave kReturn
 * behind, so that the next step on this scene rebuilds the menu. hovered, selected and previous
 * are shared by the menu and the box, with -1 for nothing.
 */
#include "screens/title_scene.h"

#include "core/input.h"
#include "core/rect.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "scenario/save_data.h"
#include "screens/game_scene.h"
#include "screens/screen_host.h"

namespace {
constexpr int kKeyEnter = 13, kKeyEsc = 27;
constexpr int kArrowFirst = 37, kArrowLast = 40;
constexpr int kKeyC = 67, kKeyL = 76, kKeyV = 86;
// The lower-case codes are the ASCII letters of the three shortcuts. The openers release both
// forms of their letter.
constexpr int kLowerC = 99, kLowerL = 108, kLowerV = 118;
constexpr int kPageUp = 33, kPageDown = 34;
constexpr int kEnterEffect = 20;
constexpr int kButtonTop = 365, kButtonWidth = 40, kButtonHeight = 210;
constexpr int kLitTop = 810;
// Spans the whole row of buttons: button 8 starts at 357 - 43 * 8 = 13, button 0 ends at 357 + 40
// = 397, and the rows run from 365 to 365 + 210 = 575.
constexpr Rect kButtonArea{13, 365, 397, 575};
// Twelve channel handles, 0x50000, 0x60000 and so on up to and including 0x100000.
constexpr int kAmbientFirst = 0x50000, kAmbientLast = 0x100000, kAmbientStep = 0x10000;
constexpr int kLoadPage = 1;
constexpr int kSystemPage = 0, kSoundPage = 1;
}  // namespace

TitleScene::~TitleScene() = default;

void TitleScene::release() {
  for (ScreenSheet* s : {&menu_sheet, &work, &box_sheet}) s->release(host_);
}

void TitleScene::stop_music() {
  host_.clear_pending_bgm();
  host_.stop_bgm();
}

// Chooses the regions by sub_state, so both entry states set kMenu before calling it. The old
// regions are switched off first because the box and the buttons use different ids.
void TitleScene::register_regions() {
  g_input.deactivate_all();
  if (sub_state == kQuitBox) {
    (void)g_input.set_region(kYes, YesNoBox::kYesRegion.left, YesNoBox::kYesRegion.top,
                             YesNoBox::kYesRegion.width(), YesNoBox::kYesRegion.height());
    (void)g_input.set_region(kNo, YesNoBox::kNoRegion.left, YesNoBox::kNoRegion.top,
                             YesNoBox::kNoRegion.width(), YesNoBox::kNoRegion.height());
    return;
  }
  for (int i = 0; i < kButtons; ++i)
    (void)g_input.set_region(i, button_x(i), kButtonTop, kButtonWidth, kButtonHeight);
}

void TitleScene::draw_menu(RasterSurface* target, int hovered_button) {
  if (!target) return;
  // Restoring the whole row wipes the former highlight without having to know which button had it.
  copy_sprite(target, work.get(), kButtonArea, kButtonArea.left, kButtonArea.top);
  if (hovered_button >= 0 && hovered_button < kButtons) {
    const int left = 320 - 40 * hovered_button;
    copy_sprite(target, menu_sheet.get(), Rect{left, kLitTop, left + kButtonWidth, kLitTop + kButtonHeight},
                button_x(hovered_button), kButtonTop);
  }
}

void TitleScene::show_menu() {
  RasterSurface* w = work.get();
  copy_page(w, menu_sheet.get());
  draw_menu(w, -1);
  (void)g_transition.run(w, kEnterEffect, nullptr, nullptr, nullptr);
  // Whatever the transition leaves in `work`, the plain picture is put back, since draw_menu()
  // takes its background from there on each later step.
  copy_page(w, menu_sheet.get());
  // The overlay gets the finished picture, so this stands after the last copy.
  if (w) {
    g_overlay.save_under_volume_bars(w);
    g_overlay.save_under_quick_notice(w);
  }
}

// Does one state's work per call. An entry state does not read the menu's input itself; that
// begins with the next call.
int TitleScene::step() {
  switch (sub_state) {
    case kFirstEntry:
      g_input.consume();
      stop_music();
      // reset() sends the scene through this state again. `work` answers for the three sheets, and
      // if it is still made nothing is loaded a second time.
      if (!work.made()) {
        work.make(host_, 800, 600);
        menu_sheet.load(host_, "p_menu");
        box_sheet.load(host_, "p_MsgBox20");
      }
      show_menu();
      host_.set_replay_mode(0);
      sub_state = kMenu;
      register_regions();
      clear_selection();
      host_.stop_se_a();
      host_.stop_se_b();
      host_.stop_voice();
      host_.play_bgm(kTitleTrack, 1);
      break;
    // Coming back loads no sheets but has more to silence than a first entry: the ambient channels
    // are stopped as well, and the backlog is emptied.
    case kReturn:
      stop_music();
      g_input.consume();
      show_menu();
      sub_state = kMenu;
      host_.stop_se_a();
      host_.stop_se_b();
      for (int h = kAmbientFirst; h <= kAmbientLast; h += kAmbientStep) host_.stop_channel(h);
      host_.stop_voice();
      host_.play_bgm(kTitleTrack, 1);
      host_.set_replay_mode(0);
      register_regions();
      clear_selection();
      host_.clear_backlog();
      break;
    case kMenu:
      handle_input();
      // The input may just have opened the quit box or another scene. Drawing regardless would
      // paint the buttons over it.
      if (sub_state == kMenu) draw_menu(host_.screen(), hovered);
      break;
    case kQuitBox: handle_box_input(); break;
    default: break;
  }
  if (DisplayDevice* display = host_.display()) (void)display->present_all();
  return 0;
}

// The order matters: the cursor's move is taken first, then a single input code is acted on, and
// last a resting cursor may pick up a button.
void TitleScene::handle_input() {
  g_input.tick();
  // A click that comes with a move acts on the button the move led to.
  const bool moved = g_input.cursor_moved() != 0;
  if (moved) hovered = selected = g_input.hit_test();
  const int code = g_input.get_code();
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    action(hovered);
  } else if (code == kKeyEsc) {
    open_quit_box();
  } else if (code >= kArrowFirst && code <= kArrowLast) {
    // No key moves the selection: the arrows only keep it.
    previous = hovered = selected;
  } else if (code == kKeyC) {
    open_config();
  } else if (code == kKeyV) {
    open_sound_config();
  } else if (code == kKeyL) {
    open_load();
    g_input.consume();
  } else {
    display_mode_key(host_, code);
  }
  // Goes on only with a resting cursor, no selection and the menu still in charge. This finds the
  // button under a cursor that has not moved since clear_selection(), for instance after coming
  // back from another screen.
  if (moved || selected >= 0 || sub_state != kMenu) return;
  hovered = selected = g_input.hit_test();
}

// The scene is looked up before anything changes, so a missing one leaves the title running as it
// was.
bool TitleScene::open_screen(int n) {
  if (!host_.get_scene(n)) return false;
  host_.set_scene(n);
  host_.reset_current_scene();
  sub_state = kReturn;
  return true;
}

// Takes the region id under the cursor. An id of -1, a click beside the buttons, falls to the
// default and does nothing.
void TitleScene::action(int id) {
  switch (id) {
    case kNewGame:
      // Checked before the music stops, so that without a game scene the title simply plays on.
      if (!host_.get_scene(scene_index::kGame)) return;
      stop_music();
      host_.set_scene(scene_index::kGame);
      host_.reset_current_scene();
      if (Scene* game = host_.get_scene(scene_index::kGame)) game->set_mode(GameSceneMode::Normal);
      sub_state = kReturn;
      // The current save data is emptied before the script restarts, so the new game does not
      // begin with the values of an earlier one.
      g_save_data.clear_current();
      host_.refresh_flag_window();
      host_.restart_script();
      host_.run_script();
      break;
    case kLoad:
      open_load();
      g_input.consume();
      break;
    case kCgGallery: open_screen(scene_index::kCgGallery); break;
    case kMemory: open_screen(scene_index::kMemory); break;
    case kMusicRoom: open_screen(scene_index::kMusicRoom); break;
    case kConfig: open_config(); break;
    case kSoundConfig: open_sound_config(); break;
    case kSeries: open_screen(scene_index::kSeries); break;
    case kQuit: open_quit_box(); break;
    case kYes: host_.set_scene(scene_index::kQuit); return;
    case kNo:
      // Going through kReturn makes the next step draw the full picture again, which removes the
      // box; the title track starts over too.
      sub_state = kReturn;
      clear_selection();
      g_input.consume();
      return;
    default: return;
  }
  // With the quit box open, the selection belongs to the box's handler and is left alone here.
  if (sub_state != kQuitBox) clear_selection();
}

// Unlike open_screen() this does not reset the scene: it hands it a mode and a start page instead.
void TitleScene::open_load() {
  Scene* screen = host_.get_scene(scene_index::kSaveLoad);
  if (!screen) return;
  sub_state = kReturn;
  host_.set_scene(scene_index::kSaveLoad);
  screen->set_mode(scene_index::kTitle);
  screen->set_start_page(kLoadPage);
  g_input.release(kLowerL);
  g_input.release(kKeyL);
}

void TitleScene::open_config() { open_config_page(kSystemPage); }

void TitleScene::open_sound_config() { open_config_page(kSoundPage); }

// Both configuration shortcuts end here. The scene is looked up first, so when it is missing the
// music goes on and sub_state stays kMenu.
void TitleScene::open_config_page(int page) {
  Scene* screen = host_.get_scene(scene_index::kConfig);
  if (!screen) return;
  // The sound page plays its own tests: the title music stops first.
  if (page == kSoundPage) stop_music();
  host_.set_scene(scene_index::kConfig);
  screen->set_mode(scene_index::kTitle);
  screen->set_start_page(page);
  sub_state = kReturn;
  // The key that opened the page is let go of, in both cases.
  g_input.release(page == kSoundPage ? kLowerV : kLowerC);
  g_input.release(page == kSoundPage ? kKeyV : kKeyC);
}

void TitleScene::open_quit_box() {
  sub_state = kQuitBox;
  box_.open(host_.screen(), box_sheet.get(), kQuitQuestionY, g_input);
  // With nothing hovered, Enter answers neither yes nor no until the cursor or an arrow key has
  // chosen.
  hovered = -1;
  // The click or key that opened the box must not be read again as an answer to it.
  g_input.consume();
}

// Follows the same order as handle_input(), but redraws the highlight here itself, since step()
// draws nothing for the box.
void TitleScene::handle_box_input() {
  g_input.tick();
  const bool moved = g_input.cursor_moved() != 0;
  if (moved) {
    previous = hovered;
    hovered = selected = g_input.hit_test();
    if (hovered != previous) box_.draw_hover(host_.screen(), box_sheet.get(), hovered);
  }
  const int code = g_input.get_code();
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    // Just the two box ids may pass: action() would take 0..8 as menu buttons.
    if (hovered == kYes || hovered == kNo) action(hovered);
  } else if (code == input_code::kRightButton || code == kKeyEsc) {
    // Closes the box in the same way as the answer no.
    sub_state = kReturn;
    clear_selection();
    g_input.consume();
  } else if (code >= kArrowFirst && code <= kArrowLast) {
    // The arrows move between the answers, and hovered follows so that Enter acts on the one shown
    // lit.
    selected = box_.next(selected);
    hovered = selected;
    box_.draw_hover(host_.screen(), box_sheet.get(), hovered);
  } else if (code == kPageUp || code == kPageDown || code == input_code::kWheelForward ||
             code == input_code::kWheelBackward) {
    box_.draw_hover(host_.screen(), box_sheet.get(), hovered);
  } else if (!display_mode_key(host_, code) && !moved && code != 0) {
    // Reached by a code that neither the branches above nor display_mode_key() took, with the
    // cursor at rest. Without a selection the answer under the cursor is picked up.
    if (selected < 0) {
      previous = hovered;
      hovered = selected = g_input.hit_test();
      if (hovered != previous) box_.draw_hover(host_.screen(), box_sheet.get(), hovered);
    } else {
      previous = selected;
    }
  }
}
