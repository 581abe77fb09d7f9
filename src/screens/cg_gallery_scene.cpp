/*
 * Runs the CG gallery as a state machine on sub_state: a page is composed and shown by a
 * transition, page input runs until a seen CG is chosen, and the viewer then steps through the
 * seen CGs until it returns to the page holding the last one viewed. The work surface has two
 * roles, clean background behind the page and image buffer of the viewer, so it is remade and
 * refilled on the way back. The members page and selected carry the position between the two, and
 * the seen flags in g_settings decide what can be opened.
 */
#include "screens/cg_gallery_scene.h"

#include <cstdio>

#include "core/input.h"
#include "core/rect.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "scenario/define_data.h"
#include "screens/screen_host.h"
#include "screens/thumbnail_grid.h"

namespace {
using namespace thumbnail_grid;

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kKeyEnter = 13, kKeyEsc = 27;
constexpr int kPageUp = 33, kPageDown = 34;
constexpr int kEnterEffect = 20, kBackEffect = 10;

// The cells span 59..741 by 143..531, so this area includes a few pixels around them for the
// frames.
constexpr Rect kThumbArea{56, 136, 746, 536};
constexpr int kHoveredRowsTop = 360;
constexpr DigitFont kDigits{Rect{160, 600, 176, 625}, 0, 660, 16};

int button_x(int j) { return 227 + 40 * (j % 10); }
int button_y(int j) { return 59 + 35 * (j / 10); }

// With 30 CGs, page 2 starts at CG 24, so its cells 0 to 5 pass and cell 6 (CG 30) does not.
bool cell_holds_cg(int cell, int page, int count) {
  return cell >= 0 && cell < CgGalleryScene::kCells && CgGalleryScene::kCells * page + cell < count;
}

int last_cell(int k, int page, int count) {
  for (int i = CgGalleryScene::kCells - 1; i >= 0; --i)
    if (cell_holds_cg(i, page, count)) return i;
  return k;
}
}  // namespace

// Cells lie four to a row, so vertical moves there change k by 4; page buttons lie ten to a row,
// so 12..17 and 22..27 are linked by 10. Ids 28 to 30 have no region, yet Left from return (31)
// passes through them.
int cg_gallery_move(int key, int k, int page, int count) {
  switch (key) {
    case kLeft:
      if (k < 0) return CgGalleryScene::kReturn;
      if (k == 0) return last_cell(k, page, count);
      if (k == 12) return 27;
      return k - 1;
    case kUp:
      if (k >= 0 && k <= 3) return 22;
      if (k >= 4 && k <= 11) return k - 4;
      if (k >= 12 && k <= 21) return CgGalleryScene::kReturn;
      if (k >= 22 && k <= 27) return k - 10;
      if (k >= 28 && k <= 30) return k - 4;
      if (k == CgGalleryScene::kReturn) return last_cell(k, page, count);
      return 0;
    case kRight:
      if (k >= CgGalleryScene::kReturn) return 0;
      if (k == 27) return 12;
      if (k == 11) return 0;
      // With 30 CGs on page 2, Right from cell 5 goes to 0, because cell 6 holds no CG.
      if (k >= 1 && k <= 10) return cell_holds_cg(k + 1, page, count) ? k + 1 : 0;
      return k + 1;
    case kDown:
      if (k >= 8 && k <= 11) return CgGalleryScene::kReturn;
      if (k == CgGalleryScene::kReturn) return 12;
      if (k >= 12 && k <= 17) return k + 10;
      if ((k >= 18 && k <= 27) || k < 0 || k > CgGalleryScene::kReturn) return 0;
      // 0..7 and 28..30: the cell below, or return when there is none or it holds no CG.
      return cell_holds_cg(k + 4, page, count) ? k + 4 : CgGalleryScene::kReturn;
    default: return k;
  }
}

CgGalleryScene::~CgGalleryScene() = default;

void CgGalleryScene::release() {
  // show_selected() hands the work surface to the full animations, so they are stopped before that
  // surface is released.
  g_overlay.stop_full_anims();
  for (ScreenSheet* s : {&work, &page_sheet, &thumb_sheet}) s->release(host_);
}

int CgGalleryScene::count() const {
  const int n = g_define_data.cg_name_count();
  // The clamp keeps CG numbers formed from this count within the range of the seen flags.
  return n < 0 ? 0 : (n > SettingsBlock::kCgCount ? SettingsBlock::kCgCount : n);
}

bool CgGalleryScene::holds_cg(int cell) const { return cell_holds_cg(cell, page, count()); }

int CgGalleryScene::seen_cg(int cell) const {
  if (!holds_cg(cell)) return -1;
  const int n = kCells * page + cell;
  return g_settings.block.cg_seen(n) == 1 ? n : -1;
}

void CgGalleryScene::load_parts() {
  work.make(host_, 800, 600);
  page_sheet.load(host_, "p_cg");
  copy_page(work.get(), page_sheet.get());
}

void CgGalleryScene::register_regions() {
  g_input.deactivate_all();
  register_cells(g_input, kCells);
  const int pages = page_count(count());
  // 30 CGs give three pages and so the regions 12 to 14; the buttons of other pages get none.
  for (int j = 0; j < kPageButtons && j < pages; ++j)
    (void)g_input.set_region(kFirstPageButton + j, button_x(j), button_y(j), 40, 30);
  register_return(g_input, kReturn);
}

void CgGalleryScene::load_thumbnails() {
  char name[16];
  // Page 0 loads "p_cgtn01". The modulo keeps the number to two digits, so the name fits the
  // buffer.
  std::snprintf(name, sizeof name, "p_cgtn%02d", (page + 1) % 100);
  thumb_sheet.load(host_, name);
}

void CgGalleryScene::draw_thumbs(RasterSurface* target, int hovered_id) {
  if (!target) return;
  copy_sprite(target, work.get(), kThumbArea, kThumbArea.left, kThumbArea.top);
  RasterSurface* sheet = page_sheet.get();
  for (int i = 0; i < kCells; ++i) {
    if (!holds_cg(i)) continue;
    if (seen_cg(i) >= 0)
      draw_thumb(target, thumb_sheet.get(), i, 0);
    else
      draw_locked(target, sheet, i);
  }
  // Frames are drawn in a second pass, after the thumbnails. A hovered_id of -1 matches no cell,
  // so every CG on the page gets its normal frame.
  for (int i = 0; i < kCells; ++i)
    if (holds_cg(i) && i != hovered_id) draw_frame(target, sheet, i, false);
}

void CgGalleryScene::draw_page_buttons(RasterSurface* target) {
  if (page >= 0 && page < kPageMarks) {
    const int j = page;
    copy_sprite(target, page_sheet.get(), Rect{536, 600 + 30 * j, 566, 630 + 30 * j}, button_x(j),
                button_y(j));
  }
  draw_digits(target, page_sheet.get(), kDigits, page + 1, 2, 660, 94, 17);
}

void CgGalleryScene::change_page() {
  const int pages = page_count(count());
  // The remainder of a negative number is negative in C++, hence the second step: with 3 pages,
  // page -1 gives -1, then 2. page_count() is at least 1, so there is no division by zero.
  page = ((page % pages) + pages) % pages;
  load_thumbnails();
  draw_page_buttons(host_.screen());
}

void CgGalleryScene::draw_page(RasterSurface* target, int hovered_id) {
  if (!target) return;
  // The page is rebuilt from the clean background on each call, which removes the previous hover
  // piece; the current one is drawn last, on top.
  copy_page(target, work.get());
  draw_thumbs(target, hovered_id);
  draw_page_buttons(target);
  RasterSurface* sheet = page_sheet.get();
  if (hovered_id >= 0 && hovered_id < kCells) {
    if (seen_cg(hovered_id) >= 0) draw_thumb(target, thumb_sheet.get(), hovered_id, kHoveredRowsTop);
    if (holds_cg(hovered_id)) draw_frame(target, sheet, hovered_id, true);
  } else if (hovered_id >= kFirstPageButton && hovered_id < kFirstPageButton + kPageMarks) {
    const int j = hovered_id - kFirstPageButton;
    copy_sprite(target, sheet, Rect{496, 600 + 30 * j, 536, 630 + 30 * j}, button_x(j), button_y(j));
  } else if (hovered_id == kReturn) {
    draw_return(target, sheet);
  }
}

void CgGalleryScene::redraw() { draw_page(host_.screen(), hover.hovered); }

void CgGalleryScene::leave() {
  host_.set_scene(scene_index::kTitle);
  host_.fade_out_bgm(1);
  // The next entry has to go through kLoad, because step() releases the sheets once the scene has
  // changed.
  sub_state = kLoad;
}

void CgGalleryScene::click() {
  const int id = hover.hovered;
  if (id >= 0 && id < kCells) {
    const int n = seen_cg(id);
    // A locked or empty cell gives -1, and the click is ignored.
    if (n < 0) return;
    selected = n;
    sub_state = kShowSelected;
    g_input.deactivate_all();
  } else if (id >= kFirstPageButton && id < kReturn) {
    // Buttons of pages that do not exist are not registered; the keyboard can still select them,
    // and then the click does nothing.
    const int j = id - kFirstPageButton;
    if (j >= page_count(count())) return;
    page = j;
    change_page();
  } else if (id == kReturn) {
    leave();
  }
}

int CgGalleryScene::move(int key, int k) const { return cg_gallery_move(key, k, page, count()); }

int CgGalleryScene::next_seen() const {
  const int n = count();
  for (int i = selected + 1; i < n; ++i)
    if (g_settings.block.cg_seen(i) == 1) return i;
  // The wrapped search includes selected itself, so with a single seen CG the result is that CG
  // again. With 2, 5 and 9 seen and 9 selected, it is 2.
  for (int i = 0; i < n && i <= selected; ++i)
    if (g_settings.block.cg_seen(i) == 1) return i;
  return -1;
}

int CgGalleryScene::previous_seen() const {
  const int n = count();
  for (int i = selected - 1; i >= 0; --i)
    if (i < n && g_settings.block.cg_seen(i) == 1) return i;
  // Unlike next_seen(), this stops short of selected, so a lone seen CG gives -1 and the viewer
  // stays as it is.
  for (int i = n - 1; i > selected; --i)
    if (g_settings.block.cg_seen(i) == 1) return i;
  return -1;
}

void CgGalleryScene::show_selected() {
  g_effects.reset();
  RasterSurface* w = work.get();
  if (!w || selected < 0 || selected >= count()) return;
  // The CG is loaded into the work surface and shown by the transition before its full animations
  // start on that surface.
  const char* name = g_define_data.cg_name(selected).c_str();
  (void)host_.load_image(w, name);
  (void)g_transition.run(w, kEnterEffect, nullptr, nullptr, nullptr);
  g_define_data.start_full_group(name, w);
}

void CgGalleryScene::viewer_input() {
  g_input.tick();
  if (g_input.cursor_moved()) hover.hovered = g_input.hit_test();
  const int code = g_input.get_code();
  switch (code) {
    case input_code::kLeftButton:
    case kKeyEnter:
    case kPageDown:
    case kRight:
    case kDown:
    case input_code::kWheelBackward: {
      const int n = next_seen();
      if (n >= 0) selected = n;
      sub_state = kShowSelected;
      break;
    }
    case kPageUp:
    case kLeft:
    case kUp:
    case input_code::kWheelForward: {
      const int n = previous_seen();
      if (n >= 0) {
        selected = n;
        sub_state = kShowSelected;
      }
      break;
    }
    case input_code::kRightButton:
    case kKeyEsc:
      sub_state = kBackFromViewer;
      // The gallery reopens on the page of the CG last viewed: CG 27 gives page 2.
      page = selected / kCells;
      break;
    default: display_mode_key(host_, code); break;
  }
  g_input.consume();
}

int CgGalleryScene::step() {
  switch (sub_state) {
    case kLoad: load_parts(); [[fallthrough]];
    case kEnter:
      register_regions();
      load_thumbnails();
      // The whole page is drawn onto the work surface so that the transition can show it complete.
      draw_thumbs(work.get(), -1);
      draw_page_buttons(work.get());
      (void)g_transition.run(work.get(), kEnterEffect, nullptr, nullptr, nullptr);
      // The clean background goes back at once. draw_page() starts from this surface, so
      // thumbnails left here would show through after a page change.
      copy_page(work.get(), page_sheet.get());
      hover.reset();
      sub_state = kPage;
      host_.clear_pending_bgm();
      host_.stop_bgm();
      break;
    case kBackFromViewer:
      // The viewer's animations end with it, and a CG of another size left the work resized.
      g_overlay.stop_full_anims();
      work.make(host_, 800, 600);
      copy_page(work.get(), page_sheet.get());
      register_regions();
      load_thumbnails();
      draw_thumbs(work.get(), -1);
      draw_page_buttons(work.get());
      (void)g_transition.run(work.get(), kBackEffect, nullptr, nullptr, nullptr);
      copy_page(work.get(), page_sheet.get());
      hover.reset();
      sub_state = kPage;
      break;
    case kShowSelected:
      show_selected();
      sub_state = kViewer;
      break;
    case kViewer:
      viewer_input();
      g_overlay.draw_full_anims();
      break;
    // page_input() receives this object as its PageActions, through which it reaches click(),
    // move(), redraw() and the other page actions.
    case kPage: page_input(host_, g_input, hover, &page, page_count(count()), *this); break;
    default: break;
  }
  // Tested after the sub-state has run, since leave() may have changed the scene during this same
  // step.
  if (host_.current_scene() != scene_index::kCgGallery) release();
  if (DisplayDevice* display = host_.display()) (void)display->present_all();
  return 0;
}
