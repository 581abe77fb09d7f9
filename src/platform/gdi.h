// Drawing contexts over engine-owned pixels (the stand-in for a memory device context with a DIB
// section selected into it). The text service draws through one of these; a surface of a DIB kind
// owns one for its lifetime.
#pragma once
#include <cstdint>

namespace plat {

// Pixels owned by the caller. 32 bits per pixel: bytes B, G, R, X. 16 bits per pixel: RGB555.
struct PixelTarget {
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch_bytes = 0;
  int bits_per_pixel = 32;
};

struct DeviceContext;  // opaque; owned by the caller of dc_create

// Null when the target is unusable (no pixels, a size below 1, an unsupported depth, a pitch
// shorter than a row or not a multiple of the pixel size).
DeviceContext* dc_create(const PixelTarget& target);
// A context without pixels, for listing families and measuring text (text out draws nothing).
DeviceContext* dc_create_measuring();
// Deselects the context's font (the font itself stays the caller's).
void dc_destroy(DeviceContext* dc);

struct Font;  // src/platform/font.h

// Text state of a context. A new context has no font selected (the text calls then use the default
// face at 16 pixels), text colour 0x000000, background colour 0xFFFFFF, opaque background and
// alignment top-left. Colours are COLORREF values (red in the low byte).
// Selects a font (null: back to none); returns the font selected before.
Font* dc_select_font(DeviceContext* dc, Font* font);
Font* dc_selected_font(const DeviceContext* dc);
std::uint32_t dc_set_text_colour(DeviceContext* dc, std::uint32_t colour);  // returns the previous
std::uint32_t dc_set_bk_colour(DeviceContext* dc, std::uint32_t colour);
inline constexpr int kBkTransparent = 1;          // only glyph pixels are written
inline constexpr int kBkOpaque = 2;               // the cells are filled with the background colour first
int dc_set_bk_mode(DeviceContext* dc, int mode);  // previous mode, 0 for an unknown mode (kept)
// Alignment bits: horizontally left (0), right (2) or centre (6) on x; vertically top (0),
// bottom (8) or baseline (24) on y. Updating a current position is not offered.
inline constexpr std::uint32_t kAlignLeft = 0, kAlignRight = 2, kAlignCenter = 6;
inline constexpr std::uint32_t kAlignTop = 0, kAlignBottom = 8, kAlignBaseline = 24;
inline constexpr std::uint32_t kAlignError = 0xFFFFFFFFu;
std::uint32_t dc_set_text_align(DeviceContext* dc, std::uint32_t align);  // previous, or kAlignError
// The context's pixels (null pixels for a measuring context).
PixelTarget dc_target(const DeviceContext* dc);

}  // namespace plat
