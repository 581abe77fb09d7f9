// The text service: fonts made from a logical-font record, the installed family list, and the three
// ways of getting glyphs onto pixels (bi-level text out, ABC widths with 65-level grey bitmaps, text
// metrics). Every text is CP932 bytes; a character code is a single byte (< 0x100) or the two bytes of
// a two-byte character as (lead << 8) | trail.
//
// Coordinates are device pixels, y down. A glyph's advance is one integer, the same in text out, ABC
// widths and glyph metrics, so that text measured one way lines up with text drawn another way.
// All of it is for the GUI thread; calls are serialised internally, so a stray call from another
// thread is safe but not fast.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct DeviceContext;  // src/platform/gdi.h

// A logical font: the request from which a font is made. The layout is the 60-byte record the
// engine's own style records embed (so a style record holding one keeps its size word).
struct LogFont {
  std::int32_t height;       // > 0: cell height (ascent + descent); < 0: em height; 0: a default
  std::int32_t width;        // 0: natural; else the width of the average half-width character
  std::int32_t escapement;   // tenths of a degree; only 0 is drawn as asked
  std::int32_t orientation;  // likewise
  std::int32_t weight;       // 100..900; 600 and above is bold
  std::uint8_t italic;       // non-zero: italic
  std::uint8_t underline;    // non-zero: underlined text out
  std::uint8_t strike_out;   // non-zero: struck-out text out
  std::uint8_t charset;      // 128 is the Japanese character set; every face here is Japanese-capable
  std::uint8_t out_precision;
  std::uint8_t clip_precision;
  std::uint8_t quality;
  std::uint8_t pitch_and_family;
  char face_name[32];  // CP932, NUL-terminated (at most 31 bytes); empty means the default face
};
static_assert(sizeof(LogFont) == 60);
static_assert(offsetof(LogFont, weight) == 16);
static_assert(offsetof(LogFont, italic) == 20);
static_assert(offsetof(LogFont, pitch_and_family) == 27);
static_assert(offsetof(LogFont, face_name) == 28);

inline constexpr std::uint8_t kJapaneseCharset = 128;
inline constexpr std::int32_t kWeightNormal = 400;
inline constexpr std::int32_t kWeightBold = 700;

// Copies a CP932 face name into the record, cut to 31 bytes without splitting a two-byte character.
// A null name leaves the record as it is.
void logfont_set_face(LogFont* lf, const char* face);

// Font metrics of a font, pixels.
struct TextMetrics {
  int height;            // ascent + descent: the cell height (equals a positive requested height)
  int ascent;            // cell top to baseline
  int descent;           // baseline to cell bottom
  int internal_leading;  // height minus the em
  int external_leading;
  int ave_char_width;  // width of the average half-width character
  int max_char_width;
  int weight;
  int overhang;
  std::uint8_t italic, underlined, struck_out, pitch_and_family, charset;
};

// ABC widths of a character: the black box starts a pixels right of the pen (may be negative), is b
// pixels wide (at least 1, also for blanks), and the pen then moves c more; a + b + c is the advance.
struct AbcWidths {
  int a;
  int b;
  int c;
};

// Metrics of a grey glyph bitmap. The black box is at least 1 x 1 (a blank glyph reports 1 x 1 and
// has no bitmap). origin_x: left of the box from the pen; origin_y: top of the box above the
// baseline (rows below the baseline are negative). cell_inc_x is the advance.
struct GlyphMetrics {
  int black_box_x;
  int black_box_y;
  int origin_x;
  int origin_y;
  int cell_inc_x;
  int cell_inc_y;
};

// A font object made from a LogFont; owned by the caller, freed with font_destroy.
struct Font;

// Never null for a valid record (a missing or unsuitable face falls back to the default Japanese
// face); null only when memory runs out or lf is null. Cheap: faces, sizes and glyphs are cached
// across font objects, so making a font per drawn string costs a lookup.
Font* font_create(const LogFont* lf);
// false (and nothing freed) while the font is selected into a device context.
bool font_destroy(Font* font);
// The record the font was made from.
const LogFont* font_logfont(const Font* font);
// The family actually used for the glyphs (UTF-8), for diagnostics and tests.
std::string font_resolved_family(const Font* font);

// The installed families, as the face names a LogFont may carry (CP932), in a stable order: the
// virtual faces standing for the usual Windows Japanese faces first, then every scalable family.
inline constexpr std::uint32_t kFontTypeScalable = 4;
// Calls proc once per family with a LogFont holding the face name, until proc returns 0.
// Returns the last value proc returned (1 when there were no families).
using FontFamilyProc = int (*)(const LogFont* lf, std::uint32_t font_type, void* user);
int enum_font_families(FontFamilyProc proc, void* user);
std::vector<std::string> font_families();

// --- drawing and measuring in the font selected into a device context -------------------------

// Draws len bytes of s at (x, y) as the alignment of the context says (by default (x, y) is the top
// left of the first cell and the baseline is y + ascent): bi-level glyphs in the text colour, the
// pen advancing by each glyph's advance, clipped to the context's pixels; in the opaque background
// mode the cells are first filled with the background colour. false when the context has no pixels
// or no font can be had; a text partly or wholly outside the pixels is no failure.
bool text_out(DeviceContext* dc, int x, int y, const char* s, int len);
// Total advance of len bytes of s.
int text_extent(DeviceContext* dc, const char* s, int len);
// ABC widths of the codes first..last into out[0..last-first]. false only for a null argument or
// last < first.
bool get_char_abc_widths(DeviceContext* dc, std::uint32_t first, std::uint32_t last, AbcWidths* out);
// The glyph of code as 65-level grey (0..64): rows top-down, each row padded to a multiple of 4
// bytes. With a null buffer (or size 0) only the size is returned; else the bitmap is written when
// size suffices. Returns the size in bytes (0 for a blank glyph), or kGlyphError when the buffer is
// too small or an argument is null. The identity transformation only.
inline constexpr std::uint32_t kGlyphError = 0xFFFFFFFFu;
std::uint32_t get_glyph_gray8(DeviceContext* dc, std::uint32_t code, GlyphMetrics* gm, std::uint32_t size,
                              void* buffer);
bool get_text_metrics(DeviceContext* dc, TextMetrics* tm);

}  // namespace plat
