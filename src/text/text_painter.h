// Draws one CP932 string at a point of a drawing context or of a DIB surface, in the font, colours
// and effects of the FontStyle record the painter owns: an optional one-pixel drop shadow and an
// optional double strike (the string drawn again one pixel to the right). (x, y) is the top left of
// the first character cell. Text out is bi-level, so the pixels written are exactly the text and
// shadow colours (fourth byte 0) and a magenta-keyed copy of the surface shows no fringes.
//
// The font is made and let go within every draw; nothing is kept between draws. GUI thread only.
#pragma once
#include "core/types.h"
#include "text/font_style.h"

namespace plat {
struct DeviceContext;
}
class Surface;

class TextPainter {
 public:
  TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;
  virtual ~TextPainter();

  // 3 for a null context or text. The draws, in order: shadow at (x+1, y+1) and, with double
  // strike, at (x+2, y+1); then text at (x+1, y) with double strike, and always at (x, y).
  // Failures of the text service are not reported: 0.
  virtual StatusCode draw_text(plat::DeviceContext* dc, int x, int y, const char* text);
  // 3 for a null surface or text; 23 when the surface has no drawing context (heap surfaces).
  virtual StatusCode draw_text_on_surface(Surface* surface, int x, int y, const char* text);
  // Fills *out with the defaults: 16 x 8 "ＭＳ ゴシック", white text, black shadow, no shadow,
  // double strike on. 3 for null.
  virtual StatusCode default_style(FontStyle* out);
  virtual void reset();
  // Copies the whole record (font, colours and flags); 3 for null, 8 for a size word other than 76
  // (the painter's record stays as it was).
  virtual StatusCode set_style(const FontStyle* style);
  // h > 1 also sets the width to h / 2; h < 1 changes nothing.
  virtual void set_height(int height);
  // Each of the two is stored only when above 0.
  virtual void set_cell(int width, int height);
  // At most 31 bytes are kept, cut before a split two-byte character; null changes nothing.
  virtual void set_face(const char* name);
  virtual void set_italic(u8 italic);
  virtual void set_double_strike(u8 on);
  virtual void set_shadow(u8 on);
  virtual void set_text_colour(u32 colour);
  virtual void set_shadow_colour(u32 colour);
  // The painter's own record, for edits in place.
  virtual FontStyle* style();

 private:
  FontStyle* style_;  // owned
};
