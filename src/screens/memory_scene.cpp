/*
 * Loads, draws and runs the gallery page, and prepares a replay. The work sheet holds the bare
 * page that the drawing methods copy from to erase what they drew before; enter briefly composes
 * the whole page on it for the transition and then restores it. In the page state, step passes
 * this object to page_input as its set of actions, so clicks, arrow moves and redraws come back
 * through the overrides here. Leaving and replaying change the scene and set the load state, and
 * the same step then frees the sheets.
 */
#include "screens/memory_scene.h"

#include <cstdio>

#include "core/input.h"
#include "core/rect.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "scenario/compiled_scenario.h"
#include "scenario/define_data.h"
#include "scenario/flag_window.h"
#include "scenario/game_state.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"
#include "screens/game_scene.h"
#include "screens/screen_host.h"
#include "screens/thumbnail_grid.h"
#include "text/message_window.h"

namespace {
using namespace thumbnail_grid;

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kEnterEffect = 20;

constexpr Rect kCellArea{70, 103, 730, 573};
constexpr int kCaptionX = 60, kCaptionY = 414, kCaptionW = 680, kCaptionH = 140;
constexpr int kHoveredRowsTop = 240;
constexpr DigitFont kDigits{Rect{160, 600, 176, 625}, 0, 660, 16};
constexpr u32 kBlack = 0;

int button_x(int j) { return 227 + 40 * j; }
constexpr int kButtonY = 59;

// The last page may be partly filled: with 13 scenes, page 1 offers cells 0 to 4 (scenes 8 to 12),
// and cell 5 would be scene 13, which is refused.
bool cell_offered(int cell, int page, int count) {
  return cell >= 0 && cell < MemoryScene::kCells && MemoryScene::kCells * page + cell < count;
}

int last_cell(int k, int page, int count) {
  for (int i = MemoryScene::kCells - 1; i >= 0; --i)
    if (cell_offered(i, page, count)) return i;
  return k;
}

// The recorded background as the replay's picture (as the script's CgFull sets it); a scene
// recorded without one starts from black.
void set_recorded_background(const char* name) {
  if (name[0]) g_scenario.set_background(name);
  // Written for an empty name too, so the name of an earlier background does not stay in the game
  // state.
  std::snprintf(g_game_state.background_name, sizeof g_game_state.background_name, "%s", name);
}
}  // namespace

// Ids 0 to 3 are the upper row of cells, 4 to 7 the lower, 8 to 11 the page buttons and 13 the
// return button. Left and Right keep 8 to 11 as a ring of their own.
int memory_move(int key, int k, int page, int count) {
  switch (key) {
    case kLeft:
      if (k == 0) return last_cell(k, page, count);
      if (k == 8) return 11;
      if (k == MemoryScene::kReturn) return k;
      return k - 1;
    case kUp:
      if (k >= 0 && k <= 3) return 8;
      if (k >= 4 && k <= 7) return k - 4;
      if (k >= 8 && k <= 12) return MemoryScene::kReturn;
      if (k == MemoryScene::kReturn) return last_cell(k, page, count);
      return 0;
    case kRight:
      if (k >= 8 && k <= 10) return k + 1;
      if (k == 11) return 8;
      if (k == MemoryScene::kReturn) return k;
      // Without this case, 7 + 1 would lead from the last cell into the page buttons.
      if (k == 7) return 0;
      // Right wraps at the last offered cell: with 13 scenes on page 1, cell 4 leads to 0 because
      // cell 5 has no scene.
      if (k + 1 >= 0 && k + 1 < MemoryScene::kCells && !cell_offered(k + 1, page, count)) return 0;
      return k + 1;
    case kDown:
      // With 13 scenes on page 1, Down from cell 0 reaches cell 4, but from cell 1 it goes to the
      // return button, since cell 5 is not offered.
      if (k >= 0 && k <= 3) return cell_offered(k + 4, page, count) ? k + 4 : MemoryScene::kReturn;
      if (k >= 4 && k <= 7) return MemoryScene::kReturn;
      if (k == MemoryScene::kReturn) return 8;
      return 0;
    default: return k;
  }
}

int replay_position_ok(u32 position, u32 code_end) {
  return position >= compiled::kCodeStart && position < code_end ? 1 : 0;
}

MemoryScene::~MemoryScene() = default;

void MemoryScene::release() {
  for (ScreenSheet* s : {&work, &page_sheet, &thumb_sheet, &caption_sheet}) s->release(host_);
}

int MemoryScene::count() const { return g_define_data.memory_text_count(); }

bool MemoryScene::offered(int cell) const { return cell_offered(cell, page, count()); }

// The cell range is tested before the scene number is formed: id -1 on page 1 would otherwise ask
// for scene 7, which belongs to page 0.
bool MemoryScene::reached(int cell) const {
  return cell >= 0 && cell < kCells && g_settings.block.scene_reached(scene_of(cell)) == 1;
}

void MemoryScene::load_parts() {
  work.make(host_, 800, 600);
  page_sheet.load(host_, "p_memory");
  caption_sheet.load(host_, "p_memoryB");
  copy_page(work.get(), page_sheet.get());
}

// The cells are registered without regard to how many scenes the page offers, so click and
// draw_page test the cell themselves.
void MemoryScene::register_regions() {
  g_input.deactivate_all();
  register_cells(g_input, kCells);
  for (int j = 0; j < kPages; ++j)
    (void)g_input.set_region(kFirstPageButton + j, button_x(j), kButtonY, 40, 30);
  register_return(g_input, kReturn);
}

void MemoryScene::load_thumbnails() {
  char name[16];
  // Page 0 gives "p_metn01". The remainder keeps the number short enough for the buffer.
  std::snprintf(name, sizeof name, "p_metn%02d", (page + 1) % 100);
  thumb_sheet.load(host_, name);
}

void MemoryScene::draw_cells(RasterSurface* target) {
  if (!target) return;
  // Erases the former thumbnails and frames, which works because work holds the bare page. In
  // enter the target is work itself, still bare at that point.
  copy_sprite(target, work.get(), kCellArea, kCellArea.left, kCellArea.top);
  RasterSurface* sheet = page_sheet.get();
  for (int i = 0; i < kCells; ++i) {
    if (reached(i))
      draw_thumb(target, thumb_sheet.get(), i, 0);
    else if (offered(i))
      draw_locked(target, sheet, i);
    draw_frame(target, sheet, i, false);
  }
}

// Draws the current page's button and leaves the others as they are on the target. A button lit
// for the page before goes dark when draw_page copies the bare page again.
void MemoryScene::draw_page_buttons(RasterSurface* target) {
  copy_sprite(target, page_sheet.get(), Rect{536, 600 + 30 * page, 566, 630 + 30 * page}, button_x(page),
              kButtonY);
  draw_digits(target, page_sheet.get(), kDigits, (page + 1) % 10, 1, 677, 94, 17);
}

void MemoryScene::change_page() {
  // The remainder of a negative number is negative in C++, hence the added kPages: -1 becomes 3,
  // and 4 becomes 0.
  page = ((page % kPages) + kPages) % kPages;
  load_thumbnails();
  draw_page_buttons(host_.screen());
}

void MemoryScene::draw_page(RasterSurface* target, int hovered_id) {
  if (!target) return;
  // Starting from the bare page removes the former highlight and caption, so no record of the last
  // hover is needed.
  copy_page(target, work.get());
  draw_cells(target);
  draw_page_buttons(target);
  RasterSurface* sheet = page_sheet.get();
  if (hovered_id >= 0 && hovered_id < kCells) {
    if (reached(hovered_id)) {
      draw_thumb(target, thumb_sheet.get(), hovered_id, kHoveredRowsTop);
      const int e = scene_of(hovered_id);
      // Scene 13 has its caption in column 1, row 3, at (680, 420) of the sheet.
      const int cx = kCaptionW * (e / 10), cy = kCaptionH * (e % 10);
      copy_sprite(target, caption_sheet.get(), Rect{cx, cy, cx + kCaptionW, cy + kCaptionH}, kCaptionX,
                  kCaptionY);
    }
    if (offered(hovered_id)) draw_frame(target, sheet, hovered_id, true);
  } else if (hovered_id >= kFirstPageButton && hovered_id <= 12) {
    const int j = hovered_id - kFirstPageButton;
    copy_sprite(target, sheet, Rect{496, 600 + 30 * j, 536, 630 + 30 * j}, button_x(j), kButtonY);
  } else if (hovered_id == kReturn) {
    draw_return(target, sheet);
  }
}

void MemoryScene::redraw() {
  draw_cells(host_.screen());
  draw_page(host_.screen(), hover.hovered);
}

void MemoryScene::leave() {
  host_.set_scene(scene_index::kTitle);
  host_.fade_out_bgm(1);
  sub_state = kLoad;
}

int MemoryScene::replay(int e) {
  const u32 start = g_settings.block.scene_start(e);
  // Tested before the first change, so a refused position leaves the gallery running as it was.
  if (!replay_position_ok(start, g_scenario.code_end())) return 0;
  char background[SettingsBlock::kSceneNameSize + 1];
  (void)g_settings.block.scene_background(e, background, sizeof background);

  g_save_data.clear_current();
  if (RasterSurface* screen = host_.screen()) {
    g_overlay.save_under_volume_bars(screen);
    g_overlay.save_under_quick_notice(screen);
  }
  g_game_state.op_position = start;
  if (RasterSurface* scene = host_.scene_surface()) (void)scene->fill_rect(kBlack, nullptr);
  g_scenario.clear_background();
  (void)g_scenario.jump(start);
  set_recorded_background(background);
  // Track 0 stands for no recorded music: what is playing fades out and the sound text is left
  // alone.
  if (const int track = g_settings.block.scene_bgm(e); track != 0) {
    host_.play_bgm(track, 1);
    char text[16];
    std::snprintf(text, sizeof text, "%d", track);
    g_flag_window.set_sound_text(0, text);
  } else {
    host_.fade_out_bgm(3);
  }
  host_.clear_backlog();
  // The replay's first lines stand on the recorded picture, not on the gallery's page.
  g_scenario.show_scene(kEnterEffect);
  host_.set_replay_mode(1);
  host_.set_scene(scene_index::kGame);
  host_.reset_current_scene();
  // The mode follows the reset, so the reset cannot overwrite the entry value.
  if (Scene* game = host_.get_scene(scene_index::kGame)) game->set_mode(GameSceneMode::FromReplay);
  // The sheets are freed once the scene has changed, so the next visit has to load them again.
  sub_state = kLoad;
  host_.refresh_flag_window();
  return 1;
}

void MemoryScene::click() {
  const int id = hover.hovered;
  if (id >= 0 && id < kCells) {
    if (reached(id)) (void)replay(scene_of(id));
  } else if (id >= kFirstPageButton && id <= 12) {
    page = id - kFirstPageButton;
    change_page();
  } else if (id == kReturn) {
    leave();
  }
}

int MemoryScene::move(int key, int k) const { return memory_move(key, k, page, count()); }

void MemoryScene::enter() {
  register_regions();
  load_thumbnails();
  draw_cells(work.get());
  draw_page_buttons(work.get());
  draw_page(work.get(), -1);
  (void)g_transition.run(work.get(), kEnterEffect, nullptr, nullptr, nullptr);
  // Back to the bare page: otherwise the first page's thumbnails and lit button would show through
  // on later pages.
  copy_page(work.get(), page_sheet.get());
  hover.reset();
  sub_state = kPage;
  // Whatever a replay left running ends here: sounds, music, movies, animations and weather.
  host_.stop_se_a();
  host_.stop_se_b();
  // Both ends are included: twelve channels, 0x50000 to 0x100000.
  for (int h = kAmbientFirst; h <= kAmbientLast; h += kAmbientStep) host_.stop_channel(h);
  host_.stop_voice();
  host_.clear_pending_bgm();
  host_.stop_bgm();
  host_.stop_all_movies(-1);
  host_.release_scene_movie();
  g_overlay.stop_blink_anim(-1);
  g_overlay.stop_full_anims();
  g_effects.stop();
}

int MemoryScene::step() {
  switch (sub_state) {
    case kLoad:
      load_parts();
      enter();
      break;
    // Enters again without load_parts, so the sheets must still be held.
    case kEnter: enter(); break;
    case kPage: page_input(host_, g_input, hover, &page, kPages, *this); break;
    default: break;
  }
  // Checked after the input, so page_input runs to its end with the sheets in place even when a
  // click or the return button has changed the scene.
  if (host_.current_scene() != scene_index::kMemory) release();
  if (DisplayDevice* display = host_.display()) (void)display->present_all();
  return 0;
}
