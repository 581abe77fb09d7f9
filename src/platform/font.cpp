// The text service over a backend: font objects, text out, ABC widths, grey bitmaps and text
// metrics, all computed from the backend's per-code glyph records.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/text_internal.h"

namespace plat {

// Turns a device context into a sized font, then measures or draws by asking that font for one
// glyph record per character code. Measuring and drawing split CP932 bytes through the same walker
// and add up the same advances, so their widths agree. The installed backend and the fallback font
// are shared state; the functions that use them hold one lock for the whole call. Created fonts
// keep the sized font of the backend that was current when they were made, while the fallback font
// follows the current backend.
TextBackend& freetype_text_backend();  // font_freetype.cpp

namespace {

// Null means the FreeType backend is in use; ScopedTextBackend changes this under the text lock.
TextBackend* g_installed = nullptr;

// The font used by a context with none selected: the default face, 16 pixels, as a context's
// stock font would be.
struct DefaultFont {
  // The backend that opened `sized`, kept to notice when another one has been installed since.
  TextBackend* backend = nullptr;
  std::shared_ptr<SizedFont> sized;
};
DefaultFont& default_font() {
  static DefaultFont* d = new DefaultFont;  // never destroyed, like the lock below
  return *d;
}

LogFont stock_logfont() {
  LogFont lf{};
  lf.height = 16;
  lf.weight = kWeightNormal;
  lf.charset = kJapaneseCharset;
  return lf;
}

// Call with text_lock held and use the result only while holding it: the raw pointer does not keep
// the font alive, and a change of backend can replace the default font. Null when the default font
// cannot be opened.
SizedFont* font_of(DeviceContext* dc) {
  if (dc && dc->font && dc->font->sized) return dc->font->sized.get();
  TextBackend& backend = text_backend();
  DefaultFont& d = default_font();
  // An empty `sized` also leads here, so a failed open is tried again on the next call.
  if (d.backend != &backend || !d.sized) {
    d.sized = backend.open(stock_logfont());
    d.backend = &backend;
  }
  return d.sized.get();
}

// Walks CP932 bytes as the engine splits characters: a lead byte takes the next byte along
// unless the text ends there or the next byte is NUL.
template <typename F>
void for_each_code(const char* s, int len, F&& f) {
  // Read as unsigned, since a lead byte in a signed char would be negative and spoil the code
  // built from it.
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  for (int i = 0; i < len;) {
    std::uint32_t code = p[i];
    // Bytes 82 A0 give the one code 0x82A0; bytes 41 82 with len 2 give 0x41 and then 0x82 alone,
    // without reading past the end.
    if (text_is_lead(p[i]) && i + 1 < len && p[i + 1] != 0) {
      code = (code << 8) | p[i + 1];
      i += 2;
    } else {
      i += 1;
    }
    f(code);
  }
}

struct Painter {
  const PixelTarget& t;
  std::uint32_t colour;  // COLORREF

  // Clips each pixel by itself, so callers may pass any coordinates.
  void put(long long x, long long y) const {
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
    auto* row = static_cast<unsigned char*>(t.pixels) + static_cast<std::ptrdiff_t>(y) * t.pitch_bytes;
    const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    if (t.bits_per_pixel == 32) {
      // A COLORREF holds red in its low byte while the pixel holds blue there, so the channels
      // swap ends: 0x000000FF becomes 0x00FF0000.
      reinterpret_cast<std::uint32_t*>(row)[x] = (r << 16) | (g << 8) | b;  // fourth byte 0
    } else {
      // Any depth other than 32 is written as 16-bit 5-5-5: full red, 255 >> 3 = 31, lands as
      // 0x7C00.
      reinterpret_cast<std::uint16_t*>(row)[x] =
          static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
  }

  // The right and bottom edges are exclusive. Clamping before the loops keeps a very long text
  // from costing time for its part outside the target.
  void fill(long long x0, long long y0, long long x1, long long y1) const {
    x0 = std::max<long long>(x0, 0);
    y0 = std::max<long long>(y0, 0);
    x1 = std::min<long long>(x1, t.width);
    y1 = std::min<long long>(y1, t.height);
    for (long long y = y0; y < y1; ++y)
      for (long long x = x0; x < x1; ++x) put(x, y);
  }
};

}  // namespace

std::recursive_mutex& text_lock() {
  // Never destroyed: static objects of the engine destroy their fonts after every function-local
  // static of this file would be gone.
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

TextBackend& text_backend() { return g_installed ? *g_installed : freetype_text_backend(); }

// Scopes nest through previous_, so they must end in the reverse order of their creation.
ScopedTextBackend::ScopedTextBackend(TextBackend* backend) {
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  previous_ = g_installed;
  g_installed = backend;
}

ScopedTextBackend::~ScopedTextBackend() {
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  DefaultFont& d = default_font();
  // The default font opened by the outgoing backend is dropped here. Otherwise a later backend at
  // the same address would match the stored pointer and inherit a font it never opened.
  if (d.backend == g_installed) {
    d.sized.reset();
    d.backend = nullptr;
  }
  g_installed = previous_;
}

void logfont_set_face(LogFont* lf, const char* face) {
  if (!lf || !face) return;
  const auto* p = reinterpret_cast<const unsigned char*>(face);
  std::size_t n = 0;
  while (p[n] != 0) {
    std::size_t step = (text_is_lead(p[n]) && p[n + 1] != 0) ? 2 : 1;
    // One byte stays free for the NUL: after 30 single bytes a two-byte character would need 32,
    // so the name ends at 30.
    if (n + step > sizeof(lf->face_name) - 1) break;
    n += step;
  }
  // Clearing the whole field supplies the terminator and removes the tail of a longer earlier
  // name.
  std::memset(lf->face_name, 0, sizeof(lf->face_name));
  std::memcpy(lf->face_name, face, n);
}

Font* font_create(const LogFont* lf) {
  if (!lf) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  auto* font = new (std::nothrow) Font;
  if (!font) return nullptr;
  font->lf = *lf;
  // The caller's record may fill all 32 bytes, so the copy is terminated by force.
  font->lf.face_name[sizeof(font->lf.face_name) - 1] = 0;
  font->backend = &text_backend();
  font->sized = font->backend->open(font->lf);
  if (!font->sized) {
    delete font;
    return nullptr;
  }
  return font;
}

bool font_destroy(Font* font) {
  if (!font) return false;
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  // A context still points to a selected font, so deleting it here would leave that pointer
  // dangling.
  if (font->selections > 0) return false;
  delete font;
  return true;
}

const LogFont* font_logfont(const Font* font) { return font ? &font->lf : nullptr; }

std::string font_resolved_family(const Font* font) {
  if (!font || !font->sized) return {};
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  return font->sized->family();
}

int enum_font_families(FontFamilyProc proc, void* user) {
  if (!proc) return 0;
  // The names are copied and the lock is released before proc runs, so proc is not called under
  // the lock.
  std::vector<std::string> names = font_families();
  int result = 1;
  for (const std::string& name : names) {
    // Lives for one round only; proc must copy what it wants to keep.
    LogFont lf{};
    lf.weight = kWeightNormal;
    lf.charset = kJapaneseCharset;
    logfont_set_face(&lf, name.c_str());
    result = proc(&lf, kFontTypeScalable, user);
    if (result == 0) break;
  }
  return result;
}

std::vector<std::string> font_families() {
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  return text_backend().families();
}

int text_extent(DeviceContext* dc, const char* s, int len) {
  if (!s || len <= 0) return 0;
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  SizedFont* font = font_of(dc);
  if (!font) return 0;
  // Summed in 64 bits and clamped at the end, so a huge text cannot wrap to a wrong sign.
  long long total = 0;
  for_each_code(s, len, [&](std::uint32_t code) { total += font->glyph(code)->advance; });
  return static_cast<int>(std::clamp<long long>(total, -0x7FFFFFFF, 0x7FFFFFFF));
}

bool text_out(DeviceContext* dc, int x, int y, const char* s, int len) {
  if (!dc || !s || len < 0) return false;
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  SizedFont* font = font_of(dc);
  if (!font) return false;

  // Recorded before the check for pixels, so a context without any still leaves a record although
  // the call returns false.
  TextOutRecord record;
  record.x = x;
  record.y = y;
  record.text.assign(s, static_cast<std::size_t>(len));
  record.colour = dc->text_colour;
  if (dc->font) record.font = dc->font->lf;
  text_backend().record_text_out(record);
  if (!dc->target.pixels) return false;

  const SizedFontMetrics& m = font->metrics();
  // The full width is needed before the first glyph is drawn, both for right and centred alignment
  // and for the background.
  long long total = 0;
  for_each_code(s, len, [&](std::uint32_t code) { total += font->glyph(code)->advance; });

  long long pen = x;
  // With x = 100 and a total of 50, right alignment starts at 50, centred at 75, any other at 100.
  if ((dc->align & 6u) == kAlignRight) pen -= total;
  if ((dc->align & 6u) == kAlignCenter) pen -= total / 2;
  // With y = 100, ascent 14 and descent 2, the baseline is 114 by default, 100 for baseline and 98
  // for bottom alignment.
  long long baseline = static_cast<long long>(y) + m.ascent;
  if ((dc->align & 24u) == kAlignBaseline) baseline = y;
  if ((dc->align & 24u) == kAlignBottom) baseline = static_cast<long long>(y) - m.descent;
  const long long start = pen;

  // All cells are filled before any glyph is drawn; filling cell by cell would erase parts of a
  // glyph that reach into the next cell.
  if (dc->bk_mode == kBkOpaque) {
    Painter{dc->target, dc->bk_colour}.fill(start, baseline - m.ascent, start + total, baseline + m.descent);
  }
  const Painter ink{dc->target, dc->text_colour};
  const PixelTarget& t = dc->target;
  for_each_code(s, len, [&](std::uint32_t code) {
    const GlyphImage* g = font->glyph_with_mask(code);
    if (!g->blank && !g->mono.empty()) {
      // `top` counts upwards from the baseline while y grows downwards, hence the subtraction.
      const long long gx = pen + g->left, gy = baseline - g->top;
      // Skip glyphs wholly outside before touching their pixels.
      if (gx < t.width && gy < t.height && gx + g->width > 0 && gy + g->height > 0) {
        for (int row = 0; row < g->height; ++row) {
          const std::uint8_t* bits = g->mono.data() + static_cast<std::size_t>(row) * g->width;
          for (int col = 0; col < g->width; ++col)
            if (bits[col]) ink.put(gx + col, gy + row);
        }
      }
    }
    // Blank glyphs move the pen too, so after the loop it stands at start + total, where underline
    // and strike-out end.
    pen += g->advance;
  });
  const LogFont* lf = dc->font ? &dc->font->lf : nullptr;
  if (lf && lf->underline)
    ink.fill(start, baseline + m.underline_offset, pen,
             baseline + m.underline_offset + m.underline_thickness);
  if (lf && lf->strike_out)
    ink.fill(start, baseline + m.strike_offset, pen, baseline + m.strike_offset + m.strike_thickness);
  return true;
}

bool get_char_abc_widths(DeviceContext* dc, std::uint32_t first, std::uint32_t last, AbcWidths* out) {
  if (!out || last < first) return false;
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  SizedFont* font = font_of(dc);
  if (!font) return false;
  // The end test sits at the bottom because `code <= last` would never turn false for last =
  // 0xFFFFFFFF. `out` must hold last - first + 1 entries.
  for (std::uint32_t code = first;; ++code) {
    const GlyphImage* g = font->glyph(code);
    AbcWidths& abc = out[code - first];
    abc.a = g->blank ? 0 : g->left;
    abc.b = g->blank ? 1 : g->width;
    // Taking c as the remainder keeps a + b + c equal to the advance: a blank of advance 8 gives
    // 0, 1, 7. It is negative when the box reaches past the advance.
    abc.c = g->advance - abc.a - abc.b;
    if (code == last) break;
  }
  return true;
}

std::uint32_t get_glyph_gray8(DeviceContext* dc, std::uint32_t code, GlyphMetrics* gm, std::uint32_t size,
                              void* buffer) {
  if (!gm) return kGlyphError;
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  SizedFont* font = font_of(dc);
  if (!font) return kGlyphError;
  const GlyphImage* g = font->glyph(code);
  gm->cell_inc_x = g->advance;
  gm->cell_inc_y = 0;
  if (g->blank || g->gray.empty()) {
    *gm = GlyphMetrics{1, 1, 0, 0, g->advance, 0};
    return 0;
  }
  *gm = GlyphMetrics{g->width, g->height, g->left, g->top, g->advance, 0};
  // Rows are rounded up to 4 bytes: a glyph 5 wide and 10 high has pitch 8 and needs 80 bytes.
  const std::uint32_t pitch = (static_cast<std::uint32_t>(g->width) + 3u) & ~3u;
  const std::uint32_t needed = pitch * static_cast<std::uint32_t>(g->height);
  // The metrics are already filled in, so a caller can ask for size and metrics first and come
  // back with a buffer.
  if (!buffer || size == 0) return needed;
  if (size < needed) return kGlyphError;
  auto* dst = static_cast<std::uint8_t*>(buffer);
  for (int row = 0; row < g->height; ++row) {
    std::uint8_t* line = dst + static_cast<std::size_t>(row) * pitch;
    std::memcpy(line, g->gray.data() + static_cast<std::size_t>(row) * g->width,
                static_cast<std::size_t>(g->width));
    // The source rows are packed without padding, so the extra bytes of each output row are zeroed
    // here.
    std::memset(line + g->width, 0, pitch - static_cast<std::uint32_t>(g->width));
  }
  return needed;
}

bool get_text_metrics(DeviceContext* dc, TextMetrics* tm) {
  if (!tm) return false;
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  SizedFont* font = font_of(dc);
  if (!font) return false;
  const SizedFontMetrics& m = font->metrics();
  // The style fields below come from the request, not from the opened face; without a selected
  // font the stock record stands in.
  const LogFont lf = (dc && dc->font) ? dc->font->lf : stock_logfont();
  *tm = TextMetrics{};
  tm->ascent = m.ascent;
  tm->descent = m.descent;
  tm->height = m.ascent + m.descent;
  tm->internal_leading = std::max(0, tm->height - m.em);
  tm->external_leading = 0;
  tm->ave_char_width = m.ave_char_width;
  tm->max_char_width = m.max_char_width;
  // A weight of zero or less is reported as normal.
  tm->weight = lf.weight > 0 ? lf.weight : kWeightNormal;
  tm->overhang = 0;
  tm->italic = lf.italic ? 1 : 0;
  tm->underlined = lf.underline ? 1 : 0;
  tm->struck_out = lf.strike_out ? 1 : 0;
  tm->pitch_and_family = lf.pitch_and_family;
  tm->charset = kJapaneseCharset;
  return true;
}

}  // namespace plat
