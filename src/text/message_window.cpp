// The message window object: its surfaces, the skin composed over the picture under it, the
// buttons and the auto / skip indicators.
#include "text/message_window.h"

#include <cstdio>
#include <new>
#include <string>

#include "core/settings.h"
#include "core/system_texts.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "text/font_list.h"
#include "text/font_style.h"

namespace {

// Bands of a style sheet (rows; every band is 800 wide).
constexpr int kArtTop = 136;
constexpr int kArtMaskTop = 292;
constexpr int kBackMaskTop = 448;
constexpr int kButtonsTop = 604;
// The nine 18-row button cells fill rows 604 to 765, so this band starts at 604 + 9 * 18 = 766,
// and the work band follows at 766 + 156 = 922. compose_skin uses both as scratch space in the
// sheet itself, so whatever a loaded sheet has there is overwritten.
constexpr int kScaledMaskTop = 766;
constexpr int kWorkTop = 922;
constexpr int kBandHeight = 156;
constexpr int kButtonHeight = 18;
constexpr int kButtonCount = 9;
constexpr int kButtonStep = 66;

// At 96 x 64 this is larger than the 88 x 36 frame drawn at its top left corner, so the save taken
// of it covers the whole frame.
constexpr Rect kIndicatorArea{700, 20, 796, 84};
constexpr int kIndicatorWidth = 88;
constexpr int kIndicatorHeight = 36;
// The four auto frames come first in the sheet: 4 * 36 = 144 rows.
constexpr int kSkipRows = 144;
constexpr u32 kAutoPeriod = 400;
constexpr u32 kSkipPeriod = 300;

Rect band(int top) { return Rect{0, top, 800, top + kBandHeight}; }

}  // namespace

MessageWindow::MessageWindow() {
  fonts[0].assign(kDefaultFaceName);
  reset_font();
}

MessageWindow::~MessageWindow() {
  // The device may be gone at exit; it deletes the surfaces it still holds when it shuts down.
  free_lists();
  if (measuring_dc_) plat::dc_destroy(measuring_dc_);
}

// cursor_ and cell_ point into the cell list, so they are cleared together with its head; left
// alone they would point at freed cells.
void MessageWindow::free_lists() {
  clear_backlog();
  free_runs(first_run_);
  free_glyphs(first_cell_);
  first_run_ = nullptr;
  first_cell_ = nullptr;
  cursor_ = nullptr;
  cell_ = nullptr;
}

// Red 0x12, green 0x34 and blue 0x56 give 0x563412. The record's level is not carried over.
u32 MessageWindow::colourref(const ColourRecord& c) {
  return static_cast<u32>(c.red) | static_cast<u32>(c.green) << 8 | static_cast<u32>(c.blue) << 16;
}

// Keeps host_ from ever being null, which is why the other methods call through it unchecked.
void MessageWindow::set_host(MessageWindowHost* host) { host_ = host ? host : &quiet_host_; }

void MessageWindow::free_runs(TextRun* from) {
  while (from) {
    // The link is read before the delete, because the node may not be touched afterwards.
    TextRun* next = from->next;
    delete from;
    from = next;
  }
}

void MessageWindow::free_glyphs(GlyphCell* from) {
  while (from) {
    GlyphCell* next = from->next;
    delete from;
    from = next;
  }
}

void MessageWindow::fatal_memory(int place) {
  char box[128];
  std::snprintf(box, sizeof box, "%02d:%s", place, message_text::kOutOfMemory);
  host_->message_box(box, false);
  plat::exit_process(0);
}

// ---------------------------------------------------------------------------------------------
// Start-up and release

RasterSurface* MessageWindow::make(int kind, int width, int height) {
  if (!device_) return nullptr;
  RasterSurface* s = device_->create_raster_surface(kind);
  // A surface that cannot be sized stays without pixels: drawing from it draws nothing.
  if (s && width > 0) (void)s->create(width, height);
  return s;
}

void MessageWindow::make_surfaces() {
  device_ = host_->display();
  // Without a display the surface pointers stay null, and the drawing methods below test for that.
  if (!device_) return;
  for (RasterSurface*& s : sheets_) s = make(surface_kind::kHeap, 0, 0);
  saved_background_ = make(surface_kind::kHeap, window_rect.width(), window_rect.height());
  composed_ = make(surface_kind::kHeap, window_rect.width(), window_rect.height());
  backlog_sheet_ = make(surface_kind::kHeap, 0, 0);
  backlog_image_ = make(surface_kind::kHeap, 800, 600);
  layer_ = make(surface_kind::kDib, kLayerWidth, kLayerHeight);
  shadow_colour_surface_ = make(surface_kind::kHeap, 100, 100);
  text_colour_surface_ = make(surface_kind::kHeap, 100, 100);
  indicator_sheet_ = make(surface_kind::kHeap, 0, 0);
  indicator_save_ = make(surface_kind::kHeap, kIndicatorArea.width(), kIndicatorArea.height());
  if (sheets_[0]) host_->load_image(sheets_[0], "p_message");
  if (backlog_sheet_) host_->load_image(backlog_sheet_, "p_message_log");
  if (indicator_sheet_) host_->load_image(indicator_sheet_, "p_as_icon");
  if (layer_) (void)layer_->fill_rect(layer_fill_, nullptr);
  fill_colour(text_colour_surface_, 0xFFFFFFFF);
  fill_colour(shadow_colour_surface_, 0xFF444444);
}

void MessageWindow::release_surfaces() {
  RasterSurface** all[] = {&sheets_[0],
                           &sheets_[1],
                           &sheets_[2],
                           &sheets_[3],
                           &sheets_[4],
                           &saved_background_,
                           &composed_,
                           &backlog_sheet_,
                           &backlog_image_,
                           &layer_,
                           &shadow_colour_surface_,
                           &text_colour_surface_,
                           &indicator_sheet_,
                           &indicator_save_};
  // A layout font still selected into the layer's own context has to come out before the layer is
  // destroyed, or layout_dc_ would be left naming a context whose surface is gone. If layout_dc_
  // is some other context, it is left alone.
  if (layout_dc_ && layer_ && layout_dc_ == layer_->get_dc()) {
    release_font();
    layout_dc_ = nullptr;
  }
  for (RasterSurface** s : all) {
    if (*s && device_) device_->destroy_surface(*s);
    *s = nullptr;
  }
  device_ = nullptr;
}

int MessageWindow::init() {
  // Lets init run a second time without leaking the lists and surfaces of the first.
  release();
  // Chosen before make_surfaces, which fills the layer with it: opaque black for anti-aliased
  // text, magenta otherwise.
  layer_fill_ = host_->text_antialias() == 1 ? 0xFF000000 : 0xFFFF00FF;
  make_surfaces();
  // The braces zero the record, so valid is 0 and the list starts out empty while its head node
  // already exists. The same holds for the first cell.
  first_run_ = new (std::nothrow) TextRun{};
  if (!first_run_) fatal_memory(1);
  first_cell_ = new (std::nothrow) GlyphCell{};
  if (!first_cell_) fatal_memory(2);
  cursor_ = nullptr;
  italic_ = 0;
  collect_installed_fonts();
  read_font_settings();
  reset_font();
  // make_surfaces has just filled the two colour surfaces with these colours, apart from the top
  // byte, so the records agree with the pixels.
  filled_text_colour_ = kDefaultTextColour;
  filled_shadow_colour_ = kDefaultShadowColour;
  style = 0;
  return 1;
}

void MessageWindow::release() {
  release_surfaces();
  free_lists();
}

// ---------------------------------------------------------------------------------------------
// Skin

void MessageWindow::draw_frame(Surface* target) {
  if (!target) return;
  const Rect w = window_rect;
  // Nothing is painted on the target here; redraw does that. The target must not show the window
  // yet, or the saved background would contain the window and hiding it would paint it again.
  // composed_ needs a fresh copy of the picture before the skin is blended in, since composing
  // twice on one copy would lay the skin over itself.
  if (saved_background_) (void)saved_background_->blit(0, 0, target, &w);
  if (composed_) (void)composed_->blit(0, 0, target, &w);
  if (indicator_save_) (void)indicator_save_->blit(0, 0, target, &kIndicatorArea);
  compose_skin();
}

// Works in three stages: the back mask is scaled by the window level into the scaled-mask band,
// the art is blended over the picture through its own mask, and black is then blended through the
// scaled mask to darken the picture. The work band serves first as the grey source and then as the
// black one, so the order of the fills matters.
void MessageWindow::compose_skin() {
  const int n = (style >= 0 && style <= 4) ? style : 0;
  RasterSurface* s = sheets_[n];
  if (!s || !composed_) return;
  // A level of 128 fills the work band with 0x808080, so the back mask keeps about half its
  // strength; at level 0 the scaled mask is black.
  const u8 level = g_settings_block.colour(colour_index::kWindow).level;
  const Rect work = band(kWorkTop), scaled = band(kScaledMaskTop), art = band(kArtTop);
  (void)s->fill_rect(0xFFFFFF, &work);
  (void)s->fill_rect(static_cast<u32>(level) * 0x010101u, &work);
  (void)s->fill_rect(0x000000, &scaled);
  (void)s->blit_mask_alpha(0, kScaledMaskTop, s, &work, s, 0, kBackMaskTop);
  (void)composed_->blit_mask_alpha(0, 0, s, &art, s, 0, kArtMaskTop);
  (void)s->fill_rect(0x000000, &work);
  (void)composed_->blit_mask_alpha(0, 0, s, &work, s, 0, kScaledMaskTop);
}

StatusCode MessageWindow::redraw(Surface* target) {
  // Only a null target means the screen. A target of another surface type fails the cast and
  // returns kMissingArgument.
  RasterSurface* t = target ? dynamic_cast<RasterSurface*>(target) : host_->screen();
  if (!t || !composed_) return status::kMissingArgument;
  return t->blit(window_rect.left, window_rect.top, composed_, nullptr);
}

void MessageWindow::restart_reveal(Surface* target) {
  // The cursor goes back even if the redraw fails, since its status is not passed on.
  cursor_ = first_cell_;
  redraw(target);
}

void MessageWindow::toggle_visible(Surface* target) {
  if (visible) {
    auto* t = dynamic_cast<RasterSurface*>(target);
    if (t && saved_background_) (void)t->blit(window_rect.left, window_rect.top, saved_background_, nullptr);
    // The flag drops even when there was no raster target or saved picture to restore from.
    visible = 0;
  } else {
    visible = 1;
  }
}

void MessageWindow::apply_text_colours() {
  text_colour_ = colourref(g_settings_block.colour(colour_index::kText));
  shadow_colour_ = colourref(g_settings_block.colour(colour_index::kTextShadow));
  fill_colour(text_colour_surface_, text_colour_);
  fill_colour(shadow_colour_surface_, shadow_colour_);
  // Kept in step with the two fills above, so that these fields still name what the surfaces hold.
  filled_text_colour_ = text_colour_;
  filled_shadow_colour_ = shadow_colour_;
}

// ---------------------------------------------------------------------------------------------
// Buttons and indicators

void MessageWindow::draw_indicator(RasterSurface* target, int first_row, u32 period) {
  const u32 now = plat::time_ms();
  // The signed difference keeps the test right when the 32-bit clock wraps: now 0x10 against a
  // deadline of 0xFFFFFFF0 gives 32, which is past due. A late call still moves on by one frame
  // only.
  if (static_cast<i32>(now - indicator_deadline_) > 0) {
    indicator_frame_ = (indicator_frame_ + 1) % 4;
    indicator_deadline_ = now + period;
  }
  // Skip frame 2 starts at row 144 + 2 * 36 = 216. Its mask lies beside it, 88 pixels to the
  // right.
  const int top = first_row + kIndicatorHeight * indicator_frame_;
  const Rect r{0, top, kIndicatorWidth, top + kIndicatorHeight};
  (void)target->blit_mask_alpha(kIndicatorArea.left, kIndicatorArea.top, indicator_sheet_, &r,
                                indicator_sheet_, kIndicatorWidth, top);
}

void MessageWindow::draw_buttons(Surface* target_surface, int hovered, int, int, int auto_mode,
                                 int skip_mode) {
  auto* target = dynamic_cast<RasterSurface*>(target_surface);
  if (!visible || !target) return;
  const int n = (style >= 0 && style <= 4) ? style : 0;
  RasterSurface* s = sheets_[n];
  if (composed_) {
    // Rows 13 to 31 are the strip's place inside the composed window: 457 - 444 = 13, plus a
    // button height of 18. Copying them first wipes the highlight of an earlier call.
    const Rect strip{button_strip.left, 13, button_strip.right, 31};
    (void)target->blit(button_strip.left, button_strip.top, composed_, &strip);
  }
  for (int i = 0; i < kButtonCount && s; ++i) {
    // Each sheet row holds the normal image, the hot image and then their masks, 64 pixels apart.
    // Button 3 when hovered reads row 604 + 54 = 658 at x 64 with its mask at x 192, and lands at
    // screen x 198 + 198 = 396. A hovered value outside 0 to 8 highlights nothing.
    const bool hot = i == hovered;
    const int top = kButtonsTop + kButtonHeight * i;
    const Rect cell{hot ? 64 : 0, top, hot ? 128 : 64, top + kButtonHeight};
    (void)target->blit_mask_alpha(button_strip.left + kButtonStep * i, button_strip.top, s, &cell, s,
                                  hot ? 192 : 128, top);
  }
  const bool skip_shown = skip_mode == 1 && host_->select_menu_active() != 1;
  // Requiring the sheet here lets draw_indicator use it without a test of its own.
  const bool up = indicator_sheet_ && (auto_mode == 1 || skip_shown);
  // The save is put back only over an indicator of the last call. Without one, the picture may
  // have changed since the save was taken (a picture drawn without the window's frame, or none
  // shown yet), and the save would put an old picture back: it is taken afresh instead, just
  // before an indicator covers the area.
  if (indicator_save_) {
    if (indicator_up_)
      (void)target->blit(kIndicatorArea.left, kIndicatorArea.top, indicator_save_, nullptr);
    else if (up)
      (void)indicator_save_->blit(0, 0, target, &kIndicatorArea);
  }
  // Stored only now because the branch above needs the value of the previous call.
  indicator_up_ = up;
  if (!up) return;
  if (auto_mode == 1) draw_indicator(target, 0, kAutoPeriod);
  // With both modes on, skip is drawn over auto at the same place, and the two share one frame
  // counter and deadline.
  if (skip_shown) draw_indicator(target, kSkipRows, kSkipPeriod);
}
