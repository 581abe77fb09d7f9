// Presenting pictures in the game window, and what the engine needs to know of the display.
//
// There is one game window. Coordinates are the window's logical 800x600 client pixels, which are
// the pixels of the presented picture. GUI thread only.
#pragma once
#include <cstdint>

namespace plat {

// Names a window to the engine; 0 names none.
using WindowId = std::uint32_t;

// Right and bottom exclusive.
struct PresentRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Copies `rect` of a picture to the same place in the game window. The picture is `width` x
// `height` pixels, rows `pitch_bytes` apart, top-down; 32 bits per pixel are bytes B, G, R, X (the
// fourth byte is ignored), 16 bits per pixel are RGB555 words. The caller keeps `rect` inside the
// picture. False when nothing could be shown (no window, or a depth the window cannot show).
bool window_present(const void* pixels, int pitch_bytes, int width, int height, int bits_per_pixel,
                    const PresentRect& rect);

// Bits per pixel of the desktop display (24 or 32 on a Linux desktop; never below 24 there).
int desktop_bits_per_pixel();

}  // namespace plat
