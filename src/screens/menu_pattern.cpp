/*
 * Gives the menu screens their hit regions, display-mode keys, selection state and yes/no box. A
 * screen calls begin_pass first, acts on the code it returns, and passes a code it does not handle
 * to follow_cursor. The box is composed once by open, and each draw_hover then starts from the
 * copy kept in the sheet, so open must come first.
 */
#include "screens/menu_pattern.h"

#include "core/input.h"
#include "core/settings.h"
#include "graphics/raster_surface.h"
#include "screens/screen_host.h"

// A raster operation fails only for a surface without pixels, which it leaves as it was: the boxes
// draw on regardless (a missing sheet was told when it was loaded).
namespace {
constexpr int kKeyF = 70;
constexpr int kKeyW = 87;

constexpr Rect kBox{0, 0, 240, 130};
constexpr int kBoxMaskY = 130;
constexpr int kBoxX = 280, kBoxY = 235;
constexpr int kStripX = 288, kStripY = 264;
constexpr int kStripWidth = 224, kStripHeight = 30;
// Right of the 240-pixel box and above the highlights at y 260, so the copy covers none of the
// pieces drawn from here.
constexpr int kKeptX = 260;  // where the drawn box is kept in the sheet (y 0)
constexpr Rect kYesLit{72, 260, 144, 294};
constexpr Rect kNoLit{72, 294, 144, 328};
constexpr u32 kDarken = 0x88888888;

}  // namespace

void register_controls(InputManager& input, const MenuControl* controls, int count) {
  input.deactivate_all();
  for (int i = 0; i < count; ++i) {
    const Rect& r = controls[i].rect;
    input.set_region(controls[i].id, r.left, r.top, r.width(), r.height());
  }
}

int display_mode_key(ScreenHost& host, int code) {
  if (code == kKeyF) {
    g_settings.block.set_fullscreen(1);
    host.enter_fullscreen();
    host.center_window();
    return 1;
  }
  if (code == kKeyW) {
    g_settings.block.set_fullscreen(0);
    host.restore_display_mode();
    host.center_window();
    return 1;
  }
  return 0;
}

int MenuHover::begin_pass(InputManager& input, bool* moved) {
  input.tick();
  *moved = input.cursor_moved() != 0;
  if (*moved) {
    previous = hovered;
    // A moved cursor replaces the keyboard selection; a resting one leaves it alone.
    hovered = keyboard = input.hit_test();
  }
  return input.get_code();
}

void MenuHover::follow_cursor(InputManager& input) {
  if (keyboard < 0) {
    hovered = keyboard = input.hit_test();
  } else {
    previous = keyboard;
  }
}

void YesNoBox::open(RasterSurface* screen, RasterSurface* sheet, int strip_y, InputManager& input) const {
  if (screen && sheet) {
    (void)screen->mul_colour(kDarken, nullptr);
    (void)screen->blit_mask_alpha(kBoxX, kBoxY, sheet, &kBox, sheet, 0, kBoxMaskY);
    Rect strip{kQuestionX, strip_y, kQuestionX + kStripWidth, strip_y + kStripHeight};
    (void)screen->blit(kStripX, kStripY, sheet, &strip);
    // Read back from the screen, so the copy includes the question and the darkened picture behind
    // the box, and a plain blit can restore it.
    Rect drawn{kBoxX, kBoxY, kBoxX + kBox.width(), kBoxY + kBox.height()};
    (void)sheet->blit(kKeptX, 0, screen, &drawn);
  }
  // Registered even when the drawing was skipped, so the question can still be answered.
  const MenuControl buttons[] = {{yes_id, kYesRegion}, {no_id, kNoRegion}};
  register_controls(input, buttons, 2);
}

void YesNoBox::draw_hover(RasterSurface* screen, RasterSurface* sheet, int hovered) const {
  if (!screen || !sheet) return;
  // Both buttons lie inside the box, so restoring it also removes the former highlight.
  Rect kept{kKeptX, 0, kKeptX + kBox.width(), kBox.height()};
  (void)screen->blit(kBoxX, kBoxY, sheet, &kept);
  if (hovered == yes_id) (void)screen->blit(kYesRegion.left, kYesRegion.top, sheet, &kYesLit);
  if (hovered == no_id) (void)screen->blit(kNoRegion.left, kNoRegion.top, sheet, &kNoLit);
}
