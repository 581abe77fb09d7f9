/*
 * Makes drawing contexts over pixels the caller owns, or over none, and keeps the text state
 * stored in them. The setters store a new value and return the one before, so a caller can put it
 * back later. Selecting a font also moves a count kept in the font itself, and dc_destroy goes
 * through the same path, so the counts match the living contexts.
 */
#include <new>

#include "platform/gdi.h"
#include "platform/text_internal.h"

namespace plat {

DeviceContext* dc_create(const PixelTarget& target) {
  if (!target.pixels || target.width < 1 || target.height < 1) return nullptr;
  if (target.bits_per_pixel != 32 && target.bits_per_pixel != 16) return nullptr;
  // At 32 bits a width of 100 needs a pitch of at least 400; 402 is refused because it is no
  // multiple of 4.
  const int bytes = target.bits_per_pixel / 8;
  // Rows are written as whole pixels: a short or misaligned pitch would write outside the rows.
  if (target.pitch_bytes / bytes < target.width || target.pitch_bytes % bytes != 0) return nullptr;
  if (reinterpret_cast<std::uintptr_t>(target.pixels) % static_cast<std::uintptr_t>(bytes) != 0)
    return nullptr;
  auto* dc = new (std::nothrow) DeviceContext;
  if (dc) dc->target = target;
  return dc;
}

DeviceContext* dc_create_measuring() { return new (std::nothrow) DeviceContext; }

void dc_destroy(DeviceContext* dc) {
  if (!dc) return;
  dc_select_font(dc, nullptr);
  delete dc;
}

Font* dc_select_font(DeviceContext* dc, Font* font) {
  if (!dc) return nullptr;
  // The selection counts belong to fonts that several contexts may share, so they change under the
  // text lock.
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  Font* previous = dc->font;
  if (previous == font) return previous;
  if (previous) --previous->selections;
  if (font) ++font->selections;
  dc->font = font;
  return previous;
}

Font* dc_selected_font(const DeviceContext* dc) { return dc ? dc->font : nullptr; }

std::uint32_t dc_set_text_colour(DeviceContext* dc, std::uint32_t colour) {
  if (!dc) return 0;
  std::uint32_t previous = dc->text_colour;
  dc->text_colour = colour & 0xFFFFFFu;
  return previous;
}

std::uint32_t dc_set_bk_colour(DeviceContext* dc, std::uint32_t colour) {
  if (!dc) return 0;
  std::uint32_t previous = dc->bk_colour;
  dc->bk_colour = colour & 0xFFFFFFu;
  return previous;
}

int dc_set_bk_mode(DeviceContext* dc, int mode) {
  if (!dc || (mode != kBkTransparent && mode != kBkOpaque)) return 0;
  int previous = dc->bk_mode;
  dc->bk_mode = mode;
  return previous;
}

std::uint32_t dc_set_text_align(DeviceContext* dc, std::uint32_t align) {
  if (!dc) return kAlignError;
  // Two bits per axis leave one value without meaning on each: 4 horizontally and 16 vertically
  // are refused.
  const std::uint32_t h = align & 6u, v = align & 24u;
  const bool h_ok = h == kAlignLeft || h == kAlignRight || h == kAlignCenter;
  const bool v_ok = v == kAlignTop || v == kAlignBottom || v == kAlignBaseline;
  if ((align & ~30u) != 0 || !h_ok || !v_ok) return kAlignError;
  std::uint32_t previous = dc->align;
  dc->align = align;
  return previous;
}

PixelTarget dc_target(const DeviceContext* dc) { return dc ? dc->target : PixelTarget{}; }

}  // namespace plat
