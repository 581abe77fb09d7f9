// A rectangle in pixels: {left, top, right, bottom}, right and bottom exclusive. An empty or
// inverted rectangle (right <= left or bottom <= top) covers no pixel.
#pragma once

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool empty() const { return right <= left || bottom <= top; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};
