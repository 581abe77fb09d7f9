#include "screens/thumbnail_grid.h"

#include "core/input.h"
#include "graphics/raster_surface.h"
#include "screens/menu_pattern.h"
#include "screens/screen_parts.h"

namespace thumbnail_grid {
namespace {
constexpr int kKeyEnter = 13, kKeyEsc = 27;
constexpr int kArrowFirst = 37, kArrowLast = 40;
constexpr int kCellW = 160, kCellH = 120;
constexpr Rect kLocked{0, 685, 160, 805};
constexpr int kLockedMaskY = 931;
constexpr Rect kFrame{0, 805, 166, 931}, kFrameLit{166, 805, 332, 931};
constexpr int kFrameMaskY = 1051;
constexpr int kFrameOutset = 3;
}  // namespace

Rect thumb_rect(int i, int top) {
  const int x = kCellW * (i % 4), y = top + kCellH * (i / 4);
  return Rect{x, y, x + kCellW, y + kCellH};
}

void register_cells(InputManager& input, int cells) {
  for (int i = 0; i < cells; ++i) (void)input.set_region(i, cell_x(i), cell_y(i), kCellW, kCellH);
}

void register_return(InputManager& input, int id) {
  (void)input.set_region(id, kReturnX, kReturnY, kReturnHover.width(), kReturnHover.height());
}

void draw_thumb(RasterSurface* target, Surface* thumbs, int cell, int set_top) {
  copy_sprite(target, thumbs, thumb_rect(cell, set_top), cell_x(cell), cell_y(cell));
}

void draw_locked(RasterSurface* target, RasterSurface* page_sheet, int cell) {
  if (!target || !page_sheet) return;
  (void)target->blit_mask_alpha(cell_x(cell), cell_y(cell), page_sheet, &kLocked, page_sheet, 0,
                                kLockedMaskY);
}

void draw_frame(RasterSurface* target, RasterSurface* page_sheet, int cell, bool lit) {
  if (!target || !page_sheet) return;
  (void)target->blit_mask_alpha(cell_x(cell) - kFrameOutset, cell_y(cell) - kFrameOutset, page_sheet,
                                lit ? &kFrameLit : &kFrame, page_sheet, 0, kFrameMaskY);
}

void draw_return(RasterSurface* target, Surface* page_sheet) {
  copy_sprite(target, page_sheet, kReturnHover, kReturnX, kReturnY);
}

void page_input(ScreenHost& host, InputManager& input, MenuHover& hover, int* page, int pages,
                PageActions& actions) {
  bool moved = false;
  const int old_hovered = hover.hovered;
  const int code = hover.begin_pass(input, &moved);
  if (moved && hover.hovered != old_hovered) actions.redraw();
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    actions.click();
    input.consume();
    if (actions.on_page()) actions.redraw();
  } else if (code == input_code::kRightButton || code == kKeyEsc) {
    input.consume();
    actions.leave();
  } else if (page_key(code, pages, page)) {
    actions.show_page();
    input.consume();
    actions.redraw();
  } else if (code >= kArrowFirst && code <= kArrowLast) {
    hover.previous = hover.keyboard;
    hover.keyboard = hover.hovered = actions.move(code, hover.keyboard);
    actions.redraw();
  } else if (!display_mode_key(host, code) && !moved) {
    hover.follow_cursor(input);
    if (hover.keyboard < 0 && hover.hovered != hover.previous) actions.redraw();
  }
}

}  // namespace thumbnail_grid
