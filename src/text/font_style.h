// The style records of the typesetter: FontStyle (the font, colours and effects one string is drawn
// with) and TextStyle (a FontStyle plus the pen, margins and line metrics of a whole text). Both are
// plain records copied by value and recognised by their leading size word; they never reach a file,
// so only the tag and the size are fixed.
#pragma once
#include <cstddef>

#include "core/types.h"
#include "platform/font.h"

// "ＭＳ ゴシック" in CP932: the face every text style starts with (the platform maps it onto an
// installed Japanese face).
inline constexpr char kDefaultFaceName[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

struct FontStyle {
  u16 size;  // kFontStyleSize, or the record is refused
  u16 reserved;
  plat::LogFont font;  // the logical font made for every draw
  u32 text_colour;     // COLORREF
  u32 shadow_colour;   // COLORREF
  u8 shadow;           // exactly 1: a drop shadow one pixel right and down; other values: none
  u8 double_strike;    // exactly 1: every string drawn twice, one pixel apart (the bold of this
                       // typesetter); other values: once
  u8 reserved2[2];
};
inline constexpr u16 kFontStyleSize = 76;
static_assert(sizeof(FontStyle) == kFontStyleSize);
static_assert(offsetof(FontStyle, font) == 4);
static_assert(offsetof(FontStyle, text_colour) == 64);
static_assert(offsetof(FontStyle, shadow_colour) == 68);
static_assert(offsetof(FontStyle, shadow) == 72);
static_assert(offsetof(FontStyle, double_strike) == 73);

// Pen, margins and line metrics are pixels of the writer's surface and wrap in 16 bits.
struct TextStyle {
  u16 size;  // kTextStyleSize, or the record is refused
  u16 reserved;
  FontStyle font_style;
  u32 background;    // COLORREF the surface is cleared with (and keyed out with by owners)
  u16 pen_x;         // left edge of the next character
  u16 pen_y;         // saved style: top of the first line; while rendering: bottom of the line
  u16 left_margin;   // pen x at the start of every line
  u16 right_margin;  // lines end before it
  u16 line_height;   // advance from one line to the next, without the gap
  u16 line_gap;      // added to every line advance
};
inline constexpr u16 kTextStyleSize = 96;
static_assert(sizeof(TextStyle) == kTextStyleSize);
static_assert(offsetof(TextStyle, font_style) == 4);
static_assert(offsetof(TextStyle, background) == 80);
static_assert(offsetof(TextStyle, pen_x) == 84);
static_assert(offsetof(TextStyle, pen_y) == 86);
static_assert(offsetof(TextStyle, left_margin) == 88);
static_assert(offsetof(TextStyle, right_margin) == 90);
static_assert(offsetof(TextStyle, line_height) == 92);
static_assert(offsetof(TextStyle, line_gap) == 94);
