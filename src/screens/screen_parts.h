// The drawing pieces the menu screens share beside menu_pattern.h (display-mode keys, hover
// selection, yes/no box): a sheet, that is an image part held on a raster surface of the host's
// display; sprite copies out of a sheet; digit strings drawn through a sheet's digit masks; and
// the page keys of the paged screens. Coordinates are pixels of the 800x600 screen and of the
// sheet; rectangles are {left, top, right, bottom}, right and bottom exclusive. GUI thread only.
#pragma once
#include "core/rect.h"
#include "core/types.h"

class RasterSurface;
class ScreenHost;
class Surface;

// A raster surface made by the host's display the first time it is needed and handed back by
// release (or by the display's shutdown). It either holds a picture part (load) or is sized as a
// work surface (make). Without a display nothing is made and every call gives 0.
class ScreenSheet {
 public:
  // Makes the surface when needed and loads part `name` into it: 1, or 0 when the part is missing
  // (the host has told the user; the surface is then left without pixels).
  int load(ScreenHost& host, const char* name);
  // Makes the surface when needed and sizes it w x h afresh (pixels not cleared): 1 or 0.
  int make(ScreenHost& host, int w, int h);
  // Gives the surface back to the display that made it.
  void release(ScreenHost& host);
  RasterSurface* get() const { return surface_; }
  bool made() const { return surface_ != nullptr; }

 private:
  bool ensure(ScreenHost& host);
  RasterSurface* surface_ = nullptr;
};

// The top-left 800x600 of `sheet` (a screen's background) over the whole of `target`.
void copy_page(RasterSurface* target, Surface* sheet);
// sheet (src) copied to (x, y) of target. Either surface null: nothing.
void copy_sprite(RasterSurface* target, Surface* sheet, const Rect& src, int x, int y);

// Digits drawn as a colour patch through per-digit masks of the same sheet: digit d's mask is the
// patch-sized cell at (mask_x + d x cell_width, mask_y).
struct DigitFont {
  Rect patch;      // the colour every digit is painted in
  int mask_x = 0;  // mask of digit 0
  int mask_y = 0;
  int cell_width = 0;
};
// `count` digits of value (leading zeros, the value taken modulo 10^count, negative as 0), the
// first at (x, y), each `advance` pixels right of the one before.
void draw_digits(RasterSurface* target, Surface* sheet, const DigitFont& font, int value, int count, int x,
                 int y, int advance);

// Paged screens: PageUp (33) and wheel forward (275) go one page back, PageDown (34) and wheel
// backward (276) one page on, both wrapping within page_count. True when `code` was a page key.
bool page_key(int code, int page_count, int* page);
