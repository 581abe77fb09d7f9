// The real text backend: families from fontconfig, glyphs from FreeType.
//
// Size rules (the ones the game's layouts were made with):
//  - a positive height is the cell: ascent + descent == height exactly. For a real face the em is
//    height x unitsPerEm / (winAscent + winDescent) and the ascent round(height x winAscent / sum);
//  - a virtual face (a Windows face name standing for the installed Japanese face) keeps the metrics
//    of the face it stands for: the em is the whole cell and the ascent 220/256 of it;
//  - width 0 is the natural width; any other width scales the glyphs so that a half-width character
//    is `width` wide (the natural half-width being half the em for every Japanese face), with a
//    non-square pixel size rather than a transformation, so hinting still applies.
// Every glyph is loaded once per sized font and kept: advance, black box, 65-level grey and a
// bi-level mask rendered from the same hinted outline, so all drawing paths share one advance.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/text.h"
#include "platform/text_backend.h"
#include "platform/text_internal.h"

namespace plat {
namespace {

// ---- the one table of face names ------------------------------------------------------------
// The default Japanese face: the first of these families that is installed (Debian's
// fonts-ipafont-gothic provides the first); failing all, any family with Japanese coverage, then
// any scalable family at all.
const char* const kDefaultFamilies[] = {
    "IPAGothic", "IPAPGothic", "VL Gothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "TakaoGothic"};

// Families that single glyphs missing from the Japanese faces are next looked for in.
const char* const kSymbolFamilies[] = {"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans"};

// Windows face names that game data and settings carry, each standing for an installed family (the
// first installed of its list, else the default face). Names are CP932.
struct VirtualFace {
  const char* name;
  const char* families[3];
};
const VirtualFace kVirtualFaces[] = {
    {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",
     {"IPAGothic", nullptr, nullptr}},  // ＭＳ ゴシック
    {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e",
     {"IPAPGothic", "IPAGothic", nullptr}},                                         // ＭＳ Ｐゴシック
    {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", {"IPAMincho", "IPAGothic", nullptr}},  // ＭＳ 明朝
    {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9",
     {"IPAPMincho", "IPAMincho", "IPAGothic"}},  // ＭＳ Ｐ明朝
    {"MS Gothic", {"IPAGothic", nullptr, nullptr}},
    {"MS UI Gothic", {"IPAPGothic", "IPAGothic", nullptr}},
};

// The Windows Japanese faces put the baseline 220/256 of the em below the cell top.
constexpr int kVirtualAscent = 220, kVirtualCell = 256;
constexpr int kDefaultHeight = 16;    // a height of 0
constexpr long long kMaxCell = 1000;  // pixels; larger requests are cut to it
// A message font of 20 pixels needs about 400 bytes a glyph, so the budget holds every character a
// game shows; only very large sizes ever empty a cache.
constexpr std::size_t kGlyphBudget = 4u << 20;  // bytes of bitmaps kept per sized font
constexpr std::size_t kMaxSizedFonts = 32;      // sized fonts kept while no font object uses them
constexpr std::size_t kMaxResolved = 1024;      // face-name resolutions kept
constexpr FT_Fixed kItalicShear = 0x3333;       // 0.2: x += 0.2 y, the usual simulated slant

struct FaceFile {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  int width = FC_WIDTH_NORMAL;
};

struct Family {
  std::string key;            // first family name, UTF-8
  std::string display_cp932;  // the reported name (Japanese when the family has one)
  std::vector<std::string> names_cp932;
  std::vector<FaceFile> faces;
  bool japanese = false;
};

// 256-level coverage to the 65 levels of a grey glyph, rounded: (v x 64 + 127) / 255, the
// division as (x 0x8081) >> 23 (exact below 2^16), which the compiler vectorises.
constexpr std::uint8_t grey65(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v * 64u + 127u) * 0x8081u) >> 23);
}
static_assert(grey65(0) == 0 && grey65(1) == 0 && grey65(2) == 1 && grey65(255) == 64 && grey65(129) == 32);

long long floor_div(long long v, long long d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }
long long ceil_div(long long v, long long d) { return -floor_div(-v, d); }

// One code point from UTF-8, or 0xFFFD when the text is not exactly one character.
std::uint32_t single_code_point(const std::string& s) {
  if (s.empty()) return 0xFFFD;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::uint32_t cp;
  std::size_t n;
  if (p[0] < 0x80) {
    cp = p[0];
    n = 1;
  } else if ((p[0] & 0xE0) == 0xC0) {
    cp = p[0] & 0x1F;
    n = 2;
  } else if ((p[0] & 0xF0) == 0xE0) {
    cp = p[0] & 0x0F;
    n = 3;
  } else if ((p[0] & 0xF8) == 0xF0) {
    cp = p[0] & 0x07;
    n = 4;
  } else {
    return 0xFFFD;
  }
  if (s.size() != n) return 0xFFFD;
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  return cp;
}

// What a character code stands for: a code point, a control (drawn as nothing with no advance),
// or no character (drawn as nothing with the advance of a blank of its width).
struct Decoded {
  enum Kind { kChar, kControl, kUnmapped } kind = kUnmapped;
  std::uint32_t cp = 0;
};

Decoded decode_code(std::uint32_t code) {
  if (code < 0x20 || code == 0x7F) return {Decoded::kControl, 0};
  if (code < 0x80) return {Decoded::kChar, code};
  if (code >= 0xA1 && code <= 0xDF) return {Decoded::kChar, 0xFF61 + (code - 0xA1)};
  if (code < 0x100 || code > 0xFFFF) return {};
  const auto lead = static_cast<unsigned char>(code >> 8), trail = static_cast<unsigned char>(code & 0xFF);
  if (!text_is_lead(lead) || trail < 0x40 || trail == 0x7F || trail > 0xFC) return {};
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  const std::uint32_t cp = single_code_point(cp932_to_utf8(std::string_view(bytes, 2)));
  // Private-use codes (user-defined characters) have no glyph in any installed face.
  if (cp == 0xFFFD || (cp >= 0xE000 && cp <= 0xF8FF)) return {};
  return {Decoded::kChar, cp};
}

// CP932 form of a UTF-8 name, or empty when it has none.
std::string to_cp932(const std::string& utf8) {
  std::string cp = utf8_to_cp932(utf8);
  if (cp.empty() || cp932_to_utf8(cp) != utf8) return {};
  return cp;
}

struct SizePlan {
  FT_F26Dot6 x26 = 64, y26 = 64;
  int ascent = 0, descent = 0;
  int bold_px = 0;
  bool italic = false;
};

class FreeTypeBackend;

class FtSizedFont final : public SizedFont {
 public:
  // find_face gives, for a code point the face lacks, another face that has it (or null).
  FtSizedFont(FT_Face face, std::function<FT_Face(std::uint32_t)> find_face, const SizePlan& plan,
              bool virtual_metrics, std::string family)
      : face_(face), find_face_(std::move(find_face)), plan_(plan), family_(std::move(family)) {
    if (face_ && !make_size(face_, &size_)) face_ = nullptr;
    int upem = 256;
    FT_Fixed x_scale = 0, y_scale = 0;
    if (face_) {
      upem = face_->units_per_EM;
      x_scale = size_->metrics.x_scale;
      y_scale = size_->metrics.y_scale;
    }
    auto px = [](long long units, FT_Fixed scale) {
      return static_cast<int>((FT_MulFix(units, scale) + 32) >> 6);
    };
    m_.ascent = plan_.ascent;
    m_.descent = plan_.descent;
    if (face_) {
      m_.em = virtual_metrics ? plan_.ascent + plan_.descent : size_->metrics.y_ppem;
      m_.ave_char_width = std::max(1, px(upem / 2, x_scale)) + plan_.bold_px;
      m_.max_char_width = std::max(1, px(face_->max_advance_width, x_scale)) + plan_.bold_px;
      blank_half_ = px(upem / 2, x_scale);
      blank_full_ = px(upem, x_scale);
      const int ul_thick = std::max(1, px(face_->underline_thickness, y_scale));
      const double ul_centre = -static_cast<double>(FT_MulFix(face_->underline_position, y_scale)) / 64.0;
      m_.underline_thickness = ul_thick;
      m_.underline_offset = static_cast<int>(std::lround(ul_centre - ul_thick / 2.0));
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
      if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        m_.strike_thickness = std::max(1, px(os2->yStrikeoutSize, y_scale));
        m_.strike_offset = -px(os2->yStrikeoutPosition, y_scale);
      } else {
        m_.strike_thickness = ul_thick;
        m_.strike_offset = -plan_.ascent / 3;
      }
    } else {
      const int em_px = static_cast<int>((plan_.x26 + 32) >> 6);
      m_.em = plan_.ascent + plan_.descent;
      blank_half_ = em_px / 2;
      blank_full_ = em_px;
      m_.ave_char_width = std::max(1, blank_half_) + plan_.bold_px;
      m_.max_char_width = std::max(1, blank_full_) + plan_.bold_px;
      m_.strike_offset = -plan_.ascent / 3;
    }
    // Keep both lines inside the cell, which is all a caller copies of a line of text.
    m_.underline_offset =
        std::clamp(m_.underline_offset, 0, std::max(0, m_.descent - m_.underline_thickness));
    m_.strike_offset = std::clamp(m_.strike_offset, -m_.ascent, 0);
  }

  ~FtSizedFont() override {
    if (size_) FT_Done_Size(size_);
    for (auto& [face, size] : other_sizes_)
      if (size) FT_Done_Size(size);
  }

  const SizedFontMetrics& metrics() const override { return m_; }
  std::string family() const override { return face_ ? family_ : std::string(); }

  const GlyphImage* glyph(std::uint32_t code) override { return &entry(code)->image; }

  // The bi-level mask is rendered on first use, from the same outline into the same box.
  const GlyphImage* glyph_with_mask(std::uint32_t code) override {
    Entry* e = entry(code);
    if (!e->image.blank && e->image.mono.empty()) {
      render_mask(e);
      bytes_ += e->image.mono.size();
    }
    return &e->image;
  }

 private:
  bool make_size(FT_Face face, FT_Size* out) const {
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0) return false;
    if (FT_Activate_Size(size) != 0 || FT_Set_Char_Size(face, plan_.x26, plan_.y26, 72, 72) != 0) {
      FT_Done_Size(size);
      return false;
    }
    *out = size;
    return true;
  }

  // A glyph and where it came from, so that its outline can be loaded again for the mask.
  struct Entry {
    GlyphImage image;
    FT_Face face = nullptr;  // the face the glyph comes from (null: none)
    FT_Size size = nullptr;
    FT_UInt index = 0;
    long long x0 = 0, y0 = 0, w = 0, h = 0;  // the rendered box before trimming
    long long c0 = 0, r0 = 0;                // where the trimmed box starts in it
  };

  Entry* entry(std::uint32_t code) {
    auto it = glyphs_.find(code);
    if (it != glyphs_.end()) return &it->second;
    if (bytes_ > kGlyphBudget) {
      glyphs_.clear();
      bytes_ = 0;
    }
    Entry e = build(code);
    bytes_ += e.image.gray.size() + sizeof(Entry) + 32;
    return &glyphs_.emplace(code, std::move(e)).first->second;
  }

  Entry blank(int advance) const {
    Entry e;
    e.image.advance = advance;
    return e;
  }

  Entry build(std::uint32_t code) {
    const Decoded d = decode_code(code);
    if (d.kind == Decoded::kControl) return blank(0);
    const bool wide = code >= 0x100;
    const std::uint32_t cp = d.kind == Decoded::kChar ? d.cp : (wide ? 0x3000u : 0x20u);
    Entry e;
    if (!load(cp, &e)) e = blank((wide ? blank_full_ : blank_half_) + plan_.bold_px);
    if (d.kind == Decoded::kUnmapped) e = blank(e.image.advance);
    return e;
  }

  // The glyph of cp from the face, else from the first face that has it (the default face
  // first); false when no installed face has it.
  bool load(std::uint32_t cp, Entry* e) {
    const FT_UInt own_index = face_ ? FT_Get_Char_Index(face_, cp) : 0;
    FT_Face face = own_index ? face_ : (find_face_ ? find_face_(cp) : nullptr);
    if (!face) return false;
    FT_Size size = size_;
    if (face != face_) {
      auto it = other_sizes_.find(face);
      if (it == other_sizes_.end()) {
        FT_Size made = nullptr;
        if (!make_size(face, &made)) made = nullptr;
        it = other_sizes_.emplace(face, made).first;
      }
      size = it->second;
    }
    if (!size) return false;
    e->face = face;
    e->size = size;
    e->index = face == face_ && own_index ? own_index : FT_Get_Char_Index(face, cp);
    return render_gray(e);
  }

  // Loads the hinted outline of the entry's glyph with the simulated styles applied; the advance
  // through *advance. Null when the glyph cannot be loaded or is no outline.
  FT_Outline* outline_of(const Entry& e, int* advance) const {
    FT_Face face = e.face;
    FT_Size size = e.size;
    if (!face || !size || FT_Activate_Size(size) != 0) return nullptr;
    if (FT_Load_Glyph(face, e.index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    *advance = static_cast<int>((slot->advance.x + 32) >> 6) + plan_.bold_px;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    FT_Outline* outline = &slot->outline;
    // Simulated bold grows the glyph to the right by bold_px, as overstriking would.
    if (plan_.bold_px > 0) FT_Outline_EmboldenXY(outline, plan_.bold_px * 64, 0);
    if (plan_.italic) {
      FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
      FT_Outline_Transform(outline, &shear);
    }
    return outline;
  }

  bool rasterise(FT_Outline* outline, const Entry& e, std::uint8_t* buffer, int pitch, bool gray) const {
    FT_Outline_Translate(outline, static_cast<FT_Pos>(-e.x0 * 64), static_cast<FT_Pos>(-e.y0 * 64));
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = static_cast<unsigned>(e.h);
    bitmap.width = static_cast<unsigned>(e.w);
    bitmap.pitch = pitch;
    bitmap.buffer = buffer;
    bitmap.num_grays = gray ? 256 : 2;
    bitmap.pixel_mode = gray ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
    FT_Library library = e.face->glyph->library;
    return FT_Outline_Get_Bitmap(library, outline, &bitmap) == 0;
  }

  bool render_gray(Entry* e) const {
    GlyphImage& g = e->image;
    g = GlyphImage{};
    g.advance = -1;
    FT_Outline* outline = outline_of(*e, &g.advance);
    if (!outline) return g.advance >= 0;  // loaded but no outline: a blank with its advance
    if (outline->n_points == 0) return true;
    // The control box holds the ink (off-curve points can only widen it); the rows and columns
    // without ink are trimmed below, so the glyph is the one the exact extent would give.
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    e->x0 = floor_div(box.xMin, 64);
    e->y0 = floor_div(box.yMin, 64);
    e->w = std::max<long long>(1, ceil_div(box.xMax, 64) - e->x0);
    e->h = std::max<long long>(1, ceil_div(box.yMax, 64) - e->y0);
    if (e->w > 8192 || e->h > 8192) return true;      // nothing sane to draw; keep the advance
    std::vector<std::uint8_t>& coverage = coverage_;  // kept between glyphs: no allocation per glyph
    coverage.assign(static_cast<std::size_t>(e->w * e->h), 0);
    if (!rasterise(outline, *e, coverage.data(), static_cast<int>(e->w), true)) return true;

    // The black box is the rows and columns that hold any ink: an edge the outline barely
    // touches would otherwise be a row of level 0. Coverage 0 and 1 are level 0.
    // (Whole rows at a time, without a branch per pixel: the columns with ink are collected, then
    // searched once.)
    std::vector<std::uint8_t>& column_ink = column_ink_;
    column_ink.assign(static_cast<std::size_t>(e->w), 0);
    long long r0 = e->h, r1 = -1, c0 = 0, c1 = e->w - 1;
    std::uint8_t* __restrict ink_of = column_ink.data();
    for (long long row = 0; row < e->h; ++row) {
      const std::uint8_t* __restrict line = coverage.data() + row * e->w;
      std::uint8_t any = 0;
      for (long long col = 0; col < e->w; ++col) {
        const std::uint8_t ink = line[col] > 1;
        ink_of[col] |= ink;
        any |= ink;
      }
      if (!any) continue;
      r0 = std::min(r0, row);
      r1 = row;
    }
    if (r1 >= 0) {
      while (!column_ink[static_cast<std::size_t>(c0)]) ++c0;
      while (!column_ink[static_cast<std::size_t>(c1)]) --c1;
    }
    if (r1 < 0) return true;  // no ink at this size: a blank with its advance
    const long long bw = c1 - c0 + 1, bh = r1 - r0 + 1;
    e->c0 = c0;
    e->r0 = r0;
    g.blank = false;
    g.left = static_cast<int>(e->x0 + c0);
    g.top = static_cast<int>(e->y0 + e->h - r0);
    g.width = static_cast<int>(bw);
    g.height = static_cast<int>(bh);
    g.gray.resize(static_cast<std::size_t>(bw * bh));
    for (long long row = 0; row < bh; ++row) {
      const std::uint8_t* from = coverage.data() + (row + r0) * e->w + c0;
      std::uint8_t* to = g.gray.data() + row * bw;
      for (long long col = 0; col < bw; ++col) to[col] = grey65(from[col]);
    }
    return true;
  }

  void render_mask(Entry* e) const {
    GlyphImage& g = e->image;
    g.mono.assign(g.gray.size(), 0);
    int advance = 0;
    FT_Outline* outline = outline_of(*e, &advance);
    const long long pitch = (e->w + 7) / 8;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(pitch * e->h), 0);
    if (!outline || !rasterise(outline, *e, bits.data(), static_cast<int>(pitch), false)) {
      // Cannot happen for an outline that rendered once; fall back to the grey at half coverage.
      for (std::size_t i = 0; i < g.gray.size(); ++i) g.mono[i] = g.gray[i] >= 32;
      return;
    }
    for (int row = 0; row < g.height; ++row)
      for (int col = 0; col < g.width; ++col) {
        const long long r = row + e->r0, c = col + e->c0;
        g.mono[static_cast<std::size_t>(row) * g.width + col] =
            (bits[static_cast<std::size_t>(r * pitch + c / 8)] >> (7 - c % 8)) & 1;
      }
  }

  FT_Face face_;
  std::function<FT_Face(std::uint32_t)> find_face_;
  std::map<FT_Face, FT_Size> other_sizes_;  // sizes of the faces single glyphs come from
  FT_Size size_ = nullptr;
  SizePlan plan_;
  std::string family_;
  SizedFontMetrics m_;
  int blank_half_ = 0, blank_full_ = 0;
  std::unordered_map<std::uint32_t, Entry> glyphs_;
  std::size_t bytes_ = 0;
  mutable std::vector<std::uint8_t> coverage_;    // the grey render of the glyph being built
  mutable std::vector<std::uint8_t> column_ink_;  // its columns holding ink (1) or not (0)
};

class FreeTypeBackend final : public TextBackend {
 public:
  std::vector<std::string> families() override {
    load();
    std::vector<std::string> out;
    if (default_) {
      for (const VirtualFace& v : kVirtualFaces) out.emplace_back(v.name);
    }
    for (const Family& f : families_) {
      if (f.display_cp932.empty()) continue;
      bool dup = false;
      for (const std::string& s : out) dup = dup || equal_nocase(s, f.display_cp932);
      if (!dup) out.push_back(f.display_cp932);
    }
    return out;
  }

  std::shared_ptr<SizedFont> open(const LogFont& lf) override {
    load();
    const Resolved r = resolve(lf);
    const bool want_bold = lf.weight >= 600, want_italic = lf.italic != 0;
    const bool synth_bold = r.face && want_bold && r.face->weight < FC_WEIGHT_DEMIBOLD;
    const bool synth_italic = r.face && want_italic && r.face->slant == FC_SLANT_ROMAN;
    const long long width = std::min<long long>(std::llabs(static_cast<long long>(lf.width)), kMaxCell);
    const auto key = std::make_tuple(r.face, r.virtual_metrics, lf.height, width, synth_bold, synth_italic);
    auto it = sizes_.find(key);
    if (it != sizes_.end()) return it->second;

    if (sizes_.size() >= kMaxSizedFonts) {
      for (auto i = sizes_.begin(); i != sizes_.end();)
        i = i->second.use_count() == 1 ? sizes_.erase(i) : std::next(i);
    }
    FT_Face face = r.face ? face_for(*r.face) : nullptr;
    const SizePlan plan = plan_size(face, lf.height, width, r.virtual_metrics, synth_bold, synth_italic);
    auto find_face = [this](std::uint32_t cp) { return face_with_glyph(cp); };
    const std::string family = r.family ? r.family->key : std::string();
    std::shared_ptr<SizedFont> sized(new (std::nothrow)
                                         FtSizedFont(face, find_face, plan, r.virtual_metrics, family));
    if (sized) sizes_.emplace(key, sized);
    return sized;
  }

  std::string resolve_family(const char* face) {
    load();
    LogFont lf{};
    logfont_set_face(&lf, face ? face : "");
    lf.weight = kWeightNormal;
    const Resolved r = resolve(lf);
    return r.family ? r.family->key : std::string();
  }

 private:
  struct Resolved {
    const Family* family = nullptr;
    const FaceFile* face = nullptr;
    bool virtual_metrics = true;
  };

  void load() {
    if (loaded_) return;
    loaded_ = true;
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, FC_LANG, nullptr);
    FcFontSet* set = nullptr;
    if (pattern && objects) {
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      set = FcFontList(config, pattern, objects);
    }
    std::map<std::string, Family> by_key;
    for (int i = 0; set && i < set->nfont; ++i) add_pattern(set->fonts[i], &by_key);
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);

    for (auto& [key, family] : by_key) {
      std::sort(family.faces.begin(), family.faces.end(), [](const FaceFile& a, const FaceFile& b) {
        return std::tie(a.file, a.index) < std::tie(b.file, b.index);
      });
      families_.push_back(std::move(family));
    }
    std::sort(families_.begin(), families_.end(), [](const Family& a, const Family& b) {
      return std::tie(a.display_cp932, a.key) < std::tie(b.display_cp932, b.key);
    });
    for (const char* name : kDefaultFamilies) {
      if ((default_ = find_key(name)) != nullptr) break;
    }
    for (std::size_t i = 0; !default_ && i < families_.size(); ++i)
      if (families_[i].japanese) default_ = &families_[i];
    if (!default_ && !families_.empty()) default_ = &families_[0];
  }

  static void add_pattern(FcPattern* p, std::map<std::string, Family>* by_key) {
    std::vector<std::string> names, langs;
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &s) == FcResultMatch; ++i)
      names.emplace_back(reinterpret_cast<const char*>(s));
    for (int i = 0; FcPatternGetString(p, FC_FAMILYLANG, i, &s) == FcResultMatch; ++i)
      langs.emplace_back(reinterpret_cast<const char*>(s));
    if (names.empty() || FcPatternGetString(p, FC_FILE, 0, &s) != FcResultMatch) return;
    FaceFile face;
    face.file = reinterpret_cast<const char*>(s);
    FcPatternGetInteger(p, FC_INDEX, 0, &face.index);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &face.weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &face.slant);
    FcPatternGetInteger(p, FC_WIDTH, 0, &face.width);

    Family& family = (*by_key)[names[0]];
    if (family.key.empty()) {
      family.key = names[0];
      std::string ja;
      for (std::size_t i = 0; i < names.size() && i < langs.size(); ++i)
        if (ja.empty() && langs[i].compare(0, 2, "ja") == 0) ja = names[i];
      if (!ja.empty()) family.display_cp932 = to_cp932(ja);
      for (const std::string& n : names) {
        std::string cp = to_cp932(n);
        if (cp.empty()) continue;
        if (family.display_cp932.empty()) family.display_cp932 = cp;
        family.names_cp932.push_back(cp);
      }
    }
    FcLangSet* langset = nullptr;
    if (FcPatternGetLangSet(p, FC_LANG, 0, &langset) == FcResultMatch &&
        FcLangSetHasLang(langset, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang)
      family.japanese = true;
    family.faces.push_back(std::move(face));
  }

  const Family* find_key(const char* key) const {
    for (const Family& f : families_)
      if (f.key == key) return &f;
    return nullptr;
  }

  const Family* find_name(const std::string& face) const {
    for (int want : {2, 1})
      for (const Family& f : families_)
        for (const std::string& n : f.names_cp932)
          if (face_name_match(n, face) == want) return &f;
    return nullptr;
  }

  const FaceFile* pick_face(const Family* family, bool bold, bool italic) const {
    if (!family || family->faces.empty()) return nullptr;
    const int want = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    const FaceFile* best = nullptr;
    int best_score = 0;
    for (const FaceFile& f : family->faces) {
      // Slant first, then normal width (condensed faces share a family name), then weight.
      const int score = std::abs(f.weight - want) + std::abs(f.width - FC_WIDTH_NORMAL) * 4 +
                        (((f.slant != FC_SLANT_ROMAN) != italic) ? 10000 : 0);
      if (!best || score < best_score) {
        best = &f;
        best_score = score;
      }
    }
    return best;
  }

  Resolved resolve(const LogFont& lf) {
    const std::string face(lf.face_name, strnlen(lf.face_name, sizeof(lf.face_name)));
    const bool bold = lf.weight >= 600, italic = lf.italic != 0;
    const auto key = std::make_tuple(face, bold, italic);
    auto it = resolved_.find(key);
    if (it != resolved_.end()) return it->second;

    Resolved r;
    const VirtualFace* virt = nullptr;
    for (const VirtualFace& v : kVirtualFaces)
      if (!face.empty() && equal_nocase(face, v.name)) virt = &v;
    if (virt) {
      for (const char* name : virt->families) {
        const Family* f = name ? find_key(name) : nullptr;
        if (f && f->japanese && has_japanese(pick_face(f, bold, italic))) {
          r.family = f;
          break;
        }
      }
    } else if (!face.empty()) {
      const Family* f = find_name(face);
      if (f && f->japanese && has_japanese(pick_face(f, bold, italic))) {
        r.family = f;
        r.virtual_metrics = false;
      }
    }
    if (!r.family) r.family = default_;
    r.face = pick_face(r.family, bold, italic);
    if (resolved_.size() >= kMaxResolved) resolved_.clear();
    resolved_.emplace(key, r);
    return r;
  }

  bool has_japanese(const FaceFile* f) {
    FT_Face face = f ? face_for(*f) : nullptr;
    return face && FT_Get_Char_Index(face, 0x3042) != 0;  // あ
  }

  FT_Face face_for(const FaceFile& f) {
    const std::string key = f.file + '#' + std::to_string(f.index);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (!library_ || FT_New_Face(library_, f.file.c_str(), f.index, &face) != 0 || !FT_IS_SCALABLE(face)) {
      if (face) FT_Done_Face(face);
      face = nullptr;
    }
    if (face && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
      FT_Done_Face(face);
      face = nullptr;
    }
    faces_.emplace(key, face);
    return face;
  }

  // The face single glyphs missing from a font are taken from: the default face, then the other
  // Japanese families, then a few common families with wide symbol coverage, then any family, each
  // in the list's order, so that the choice is the same on every run.
  FT_Face face_with_glyph(std::uint32_t cp) {
    auto it = glyph_faces_.find(cp);
    if (it != glyph_faces_.end()) return it->second;
    if (fallback_order_.empty()) {
      auto add = [this](const Family* f) {
        if (f && std::find(fallback_order_.begin(), fallback_order_.end(), f) == fallback_order_.end())
          fallback_order_.push_back(f);
      };
      add(default_);
      for (const Family& f : families_)
        if (f.japanese) add(&f);
      for (const char* key : kSymbolFamilies) add(find_key(key));
      for (const Family& f : families_) add(&f);
    }
    FT_Face found = nullptr;
    for (const Family* f : fallback_order_) {
      const FaceFile* file = pick_face(f, false, false);
      FT_Face face = file ? face_for(*file) : nullptr;
      if (face && FT_Get_Char_Index(face, cp) != 0) {
        found = face;
        break;
      }
    }
    if (glyph_faces_.size() >= kMaxResolved) glyph_faces_.clear();
    glyph_faces_.emplace(cp, found);
    return found;
  }

  static SizePlan plan_size(FT_Face face, std::int32_t height, long long width, bool virtual_metrics,
                            bool bold, bool italic) {
    long long upem = kVirtualCell, above = kVirtualAscent, below = kVirtualCell - kVirtualAscent;
    if (face && !virtual_metrics) {
      upem = face->units_per_EM;
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        above = os2->usWinAscent;
        below = os2->usWinDescent;
      } else if (face->ascender - face->descender > 0) {
        above = face->ascender;
        below = -face->descender;
      } else {
        above = upem * kVirtualAscent / kVirtualCell;
        below = upem - above;
      }
    }
    if (upem <= 0) upem = kVirtualCell;
    const long long total = above + below;
    long long h = height == 0 ? kDefaultHeight : height;
    long long cell, em26;
    SizePlan plan;
    if (h > 0) {
      cell = std::min(h, kMaxCell);
      em26 = (cell * 64 * upem + total / 2) / total;
    } else {
      const long long em = std::min(-h, kMaxCell);
      cell = std::max<long long>(1, (em * total + upem / 2) / upem);
      em26 = em * 64;
    }
    plan.ascent = static_cast<int>(std::min(cell, (cell * above + total / 2) / total));
    plan.descent = static_cast<int>(cell) - plan.ascent;
    plan.y26 = std::max<long long>(64, em26);
    plan.x26 = width == 0 ? plan.y26 : width * 2 * 64;
    const double em_px = static_cast<double>(plan.y26) / 64.0;
    plan.bold_px = bold ? std::max(1, static_cast<int>(std::lround(em_px / 32.0))) : 0;
    plan.italic = italic;
    return plan;
  }

  bool loaded_ = false;
  FT_Library library_ = nullptr;
  std::vector<Family> families_;
  const Family* default_ = nullptr;
  std::map<std::string, FT_Face> faces_;
  std::vector<const Family*> fallback_order_;
  std::unordered_map<std::uint32_t, FT_Face> glyph_faces_;
  std::map<std::tuple<std::string, bool, bool>, Resolved> resolved_;
  std::map<std::tuple<const FaceFile*, bool, std::int32_t, long long, bool, bool>, std::shared_ptr<SizedFont>>
      sizes_;
};

FreeTypeBackend& backend_instance() {
  // Never destroyed: fonts held by static objects may outlive every other static.
  static FreeTypeBackend* backend = new FreeTypeBackend;
  return *backend;
}

}  // namespace

TextBackend& freetype_text_backend() { return backend_instance(); }

int face_name_match(std::string_view name, std::string_view face) {
  if (face.empty()) return 0;
  if (equal_nocase(name, face)) return 2;
  if (face.size() < sizeof(LogFont{}.face_name) - 2 || name.size() <= face.size()) return 0;
  return equal_nocase(name.substr(0, face.size()), face) ? 1 : 0;
}

std::string resolve_face_family(const char* face_cp932) {
  std::lock_guard<std::recursive_mutex> hold(text_lock());
  return backend_instance().resolve_family(face_cp932);
}

}  // namespace plat
