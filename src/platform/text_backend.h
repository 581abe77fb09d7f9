// The seam under the text service (font.h): a backend turns a logical font into a sized font that
// hands out one glyph record per character code. Text out, ABC widths, grey bitmaps and text metrics
// are all computed from these records, so a backend cannot give two paths different advances.
// The real backend is FreeType with fontconfig; tests of text layout install the fixed-metric fake
// (font_fake.h) with ScopedTextBackend.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"

namespace plat {

// One glyph of one sized font. Box coordinates as GlyphMetrics: left from the pen, top above the
// baseline. A blank glyph has a 1 x 1 box at (0, 0) and no pixels.
struct GlyphImage {
  int advance = 0;
  int left = 0;
  int top = 0;
  int width = 1;
  int height = 1;
  bool blank = true;
  std::vector<std::uint8_t> gray;  // width x height levels 0..64, rows top-down, unpadded
  std::vector<std::uint8_t> mono;  // width x height, 1 where text out sets the pixel (may be
                                   // empty until glyph_with_mask is asked)
};

// Metrics of a sized font, pixels; underline and strike-out lines as the top row of the line
// below the baseline (negative: above) and a thickness of at least 1.
struct SizedFontMetrics {
  int ascent = 0;
  int descent = 0;
  int em = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
  int underline_offset = 1;
  int underline_thickness = 1;
  int strike_offset = 0;
  int strike_thickness = 1;
  int weight = kWeightNormal;
  bool italic = false;
};

class SizedFont {
 public:
  virtual ~SizedFont() = default;
  virtual const SizedFontMetrics& metrics() const = 0;
  // The record of a code; never null. Valid until the next glyph call on this sized font (a full
  // cache is emptied before a new glyph is made); the service holds its lock across both.
  virtual const GlyphImage* glyph(std::uint32_t code) = 0;
  // The same record with its bi-level mask filled in (text out asks for this one).
  virtual const GlyphImage* glyph_with_mask(std::uint32_t code) { return glyph(code); }
  virtual std::string family() const = 0;  // UTF-8
};

// Every text-out call passes through record_text_out before it is drawn (the fake keeps a log).
struct TextOutRecord {
  int x = 0, y = 0;  // as passed
  std::string text;  // the bytes drawn
  std::uint32_t colour = 0;
  LogFont font{};  // the selected font's record (zero when none)
};

class TextBackend {
 public:
  virtual ~TextBackend() = default;
  // Face names (CP932) in the order the family list reports them.
  virtual std::vector<std::string> families() = 0;
  // Null only when memory runs out.
  virtual std::shared_ptr<SizedFont> open(const LogFont& lf) = 0;
  virtual void record_text_out(const TextOutRecord&) {}
};

// The backend in use (the FreeType one unless another is installed).
TextBackend& text_backend();
// Installs a backend for the lifetime of the object (tests); the previous one comes back after.
// Fonts made under one backend must be destroyed before it is uninstalled.
class ScopedTextBackend {
 public:
  explicit ScopedTextBackend(TextBackend* backend);
  ~ScopedTextBackend();
  ScopedTextBackend(const ScopedTextBackend&) = delete;
  ScopedTextBackend& operator=(const ScopedTextBackend&) = delete;

 private:
  TextBackend* previous_;
};

// The FreeType backend's view of which family each name resolves to (UTF-8 family), for tests and
// the diagnostics of the settings screen.
std::string resolve_face_family(const char* face_cp932);

}  // namespace plat
