// The demo's painted art: scenery drawn procedurally (skies, hills, a town, a room, night with
// stars), rounded button plates with Japanese captions in the default face, and the pages of the
// screens with their headings. Pixels are 0x00RRGGBB words (bytes B, G, R, X in memory).
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/text.h"

namespace demo_paint {

using u32 = std::uint32_t;

inline u32 mix(u32 a, u32 b, double t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  u32 out = 0;
  for (int s = 0; s < 24; s += 8) {
    const double va = (a >> s) & 0xFF, vb = (b >> s) & 0xFF;
    out |= static_cast<u32>(va + (vb - va) * t + 0.5) << s;
  }
  return out;
}

// A small deterministic generator (the same picture on every build).
struct Random {
  u32 state;
  u32 next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<u32>(n)) : 0; }
};

class Painter {
 public:
  Painter(u32* pixels, int width, int height, int pitch) : p_(pixels), w_(width), h_(height), pitch_(pitch) {
    plat::PixelTarget t{pixels, width, height, pitch * 4, 32};
    dc_ = plat::dc_create(t);
    if (dc_) plat::dc_set_bk_mode(dc_, plat::kBkTransparent);
  }
  ~Painter() {
    if (dc_) plat::dc_destroy(dc_);
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void put(int x, int y, u32 c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) p_[y * pitch_ + x] = c;
  }
  u32 at(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ ? p_[y * pitch_ + x] : 0; }
  void blend(int x, int y, u32 c, double t) { put(x, y, mix(at(x, y), c, t)); }

  void gradient(int x0, int y0, int x1, int y1, u32 top, u32 bottom) {
    for (int y = y0; y < y1; ++y) {
      const u32 c = mix(top, bottom, y1 - y0 > 1 ? static_cast<double>(y - y0) / (y1 - y0 - 1) : 0);
      for (int x = x0; x < x1; ++x) put(x, y, c);
    }
  }
  // Inside test of a rounded rectangle (right and bottom exclusive).
  static bool inside_rounded(int x, int y, int x0, int y0, int x1, int y1, int r) {
    if (x < x0 || y < y0 || x >= x1 || y >= y1) return false;
    const int cx = x < x0 + r ? x0 + r : x >= x1 - r ? x1 - r - 1 : x;
    const int cy = y < y0 + r ? y0 + r : y >= y1 - r ? y1 - r - 1 : y;
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
  }
  // A rounded rectangle filled with a vertical gradient, with a one-pixel border; alpha blends
  // the body over what is there (1: opaque).
  void rounded(int x0, int y0, int x1, int y1, int r, u32 top, u32 bottom, u32 border, double alpha = 1.0) {
    for (int y = y0; y < y1; ++y) {
      const u32 c = mix(top, bottom, y1 - y0 > 1 ? static_cast<double>(y - y0) / (y1 - y0 - 1) : 0);
      for (int x = x0; x < x1; ++x) {
        if (!inside_rounded(x, y, x0, y0, x1, y1, r)) continue;
        const bool edge = !inside_rounded(x, y, x0 + 1, y0 + 1, x1 - 1, y1 - 1, r > 1 ? r - 1 : 0);
        if (edge)
          put(x, y, border);
        else
          blend(x, y, c, alpha);
      }
    }
  }
  void disc(int cx, int cy, int r, u32 c, double alpha = 1.0) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        const double d = std::sqrt(static_cast<double>((x - cx) * (x - cx) + (y - cy) * (y - cy)));
        if (d <= r) blend(x, y, c, alpha * (d > r - 1.5 ? (r - d) / 1.5 : 1.0));
      }
  }
  void ellipse(int cx, int cy, int rx, int ry, u32 c) {
    for (int y = cy - ry; y <= cy + ry; ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        const double dx = static_cast<double>(x - cx) / rx, dy = static_cast<double>(y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) put(x, y, c);
      }
  }

  // UTF-8 text in the default Japanese face, `size` pixels high, bold when asked. centre: x is the
  // middle of the text. A soft shadow one pixel down and right when shadow is not 0xFFFFFFFF.
  void text(int x, int y, const std::string& utf8, int size, u32 rgb, bool centre, u32 shadow = 0xFFFFFFFFu,
            bool bold = true) {
    const std::string s = plat::utf8_to_cp932(utf8);
    plat::Font* font = select_font(size, bold);
    if (!font || s.empty()) return release_font(font);
    const int len = static_cast<int>(s.size());
    if (centre) x -= plat::text_extent(dc_, s.data(), len) / 2;
    if (shadow != 0xFFFFFFFFu) {
      plat::dc_set_text_colour(dc_, colorref(shadow));
      plat::text_out(dc_, x + 2, y + 2, s.data(), len);
    }
    plat::dc_set_text_colour(dc_, colorref(rgb));
    plat::text_out(dc_, x, y, s.data(), len);
    release_font(font);
  }
  // The width of the text at that size.
  int extent(const std::string& utf8, int size, bool bold = true) {
    const std::string s = plat::utf8_to_cp932(utf8);
    plat::Font* font = select_font(size, bold);
    const int w = font ? plat::text_extent(dc_, s.data(), static_cast<int>(s.size())) : 0;
    release_font(font);
    return w;
  }
  // The same, one character under another, centred on cx from y down.
  void vertical(int cx, int y, const std::string& utf8, int size, u32 rgb, u32 shadow) {
    for (size_t i = 0; i < utf8.size();) {
      const unsigned char b = static_cast<unsigned char>(utf8[i]);
      const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      text(cx, y, utf8.substr(i, n), size, rgb, true, shadow);
      y += size + 2;
      i += n;
    }
  }

  // --- scenery -----------------------------------------------------------------------------
  void stars(int x0, int y0, int x1, int y1, u32 seed) {
    Random r{seed};
    for (int k = 0; k < (x1 - x0) * (y1 - y0) / 900; ++k) {
      const int x = x0 + r.below(x1 - x0), y = y0 + r.below(y1 - y0);
      const double t = 0.4 + r.below(60) / 100.0;
      blend(x, y, 0xFFFFF0, t);
      if (r.below(8) == 0) {
        blend(x + 1, y, 0xFFFFF0, t / 2);
        blend(x - 1, y, 0xFFFFF0, t / 2);
        blend(x, y + 1, 0xFFFFF0, t / 2);
        blend(x, y - 1, 0xFFFFF0, t / 2);
      }
    }
  }
  // A ridge of hills: the ground under base - amplitude sin(...), shaded down to `low`.
  void hills(int x0, int y0, int x1, int y1, int base, int amplitude, double freq, double phase, u32 top, u32 low) {
    for (int x = x0; x < x1; ++x) {
      const double u = (x - x0) * freq + phase;
      const int h = base - static_cast<int>(amplitude * (0.6 * std::sin(u) + 0.4 * std::sin(u * 2.3 + 1.1)));
      for (int y = h < y0 ? y0 : h; y < y1; ++y) put(x, y, mix(top, low, static_cast<double>(y - h) / (y1 - h + 1)));
    }
  }
  // A town's silhouettes standing on `ground`, with lit windows when lit.
  void town(int x0, int x1, int ground, u32 colour, bool lit, u32 seed) {
    Random r{seed};
    for (int x = x0; x < x1;) {
      const int w = 30 + r.below(50), h = 40 + r.below(120);
      for (int y = ground - h; y < ground; ++y)
        for (int xx = x; xx < x + w && xx < x1; ++xx) put(xx, y, colour);
      if (r.below(3) == 0) {  // a pointed roof
        for (int k = 0; k < w / 2; ++k)
          for (int xx = x + k; xx < x + w - k && xx < x1; ++xx) put(xx, ground - h - k, colour);
      }
      for (int wy = ground - h + 10; wy < ground - 12; wy += 18)
        for (int wx = x + 6; wx + 6 < x + w; wx += 14)
          if (r.below(lit ? 2 : 5) == 0)
            for (int yy = 0; yy < 8; ++yy)
              for (int xx = 0; xx < 6; ++xx) put(wx + xx, wy + yy, lit ? 0xF8D878 : mix(colour, 0xA0B8D0, 0.5));
      x += w + r.below(6);
    }
  }
  // A room: walls, a floor, a window onto `sky_top`..`sky_bottom` and a shelf.
  void room(int x0, int y0, int x1, int y1, u32 wall, u32 sky_top, u32 sky_bottom, bool night) {
    const int floor_y = y0 + (y1 - y0) * 3 / 4;
    gradient(x0, y0, x1, floor_y, mix(wall, 0xFFFFFF, 0.15), wall);
    gradient(x0, floor_y, x1, y1, 0x8A5A3A, 0x5A3622);
    for (int x = x0; x < x1; x += 60) gradient(x, floor_y, x + 2, y1, 0x6A4028, 0x4A2A18);
    const int wx0 = x0 + 470, wy0 = y0 + 90, wx1 = x0 + 710, wy1 = y0 + 330;
    gradient(wx0, wy0, wx1, wy1, sky_top, sky_bottom);
    if (night) {
      stars(wx0, wy0, wx1, wy1 - 40, 77);
      disc(wx0 + 170, wy0 + 60, 22, 0xFFF4C8);
    }
    hills(wx0, wy0, wx1, wy1, wy1 - 30, 14, 0.03, 0.5, night ? 0x20304A : 0x6A9A5A, night ? 0x101828 : 0x3A6A3A);
    for (int t = 0; t < 8; ++t) {  // frame and cross bars
      gradient(wx0 - 8 + t, wy0 - 8, wx0 - 7 + t, wy1 + 8, 0xF0E8DC, 0xD0C4B4);
      gradient(wx1 + t, wy0 - 8, wx1 + 1 + t, wy1 + 8, 0xF0E8DC, 0xD0C4B4);
      gradient(wx0 - 8, wy0 - 8 + t, wx1 + 8, wy0 - 7 + t, 0xF0E8DC, 0xF0E8DC);
      gradient(wx0 - 8, wy1 + t, wx1 + 8, wy1 + 1 + t, 0xD0C4B4, 0xD0C4B4);
    }
    gradient((wx0 + wx1) / 2 - 3, wy0, (wx0 + wx1) / 2 + 3, wy1, 0xE8E0D4, 0xD0C4B4);
    gradient(wx0, (wy0 + wy1) / 2 - 3, wx1, (wy0 + wy1) / 2 + 3, 0xE8E0D4, 0xE8E0D4);
    rounded(x0 + 80, y0 + 180, x0 + 330, y0 + 200, 4, 0x9A6A44, 0x7A4A2C, 0x5A3620);  // a shelf
    const u32 books[] = {0xB04A4A, 0x4A6AB0, 0x5A9A5A, 0xC09A40, 0x8A5AA0};
    for (int k = 0; k < 9; ++k) {
      const int bx = x0 + 92 + 24 * k, bh = 40 + (k * 7) % 18;
      rounded(bx, y0 + 180 - bh, bx + 20, y0 + 181, 2, books[k % 5], mix(books[k % 5], 0, 0.3), mix(books[k % 5], 0, 0.5));
    }
  }

 private:
  // The default face at `size` pixels, selected into the context; null without a context.
  plat::Font* select_font(int size, bool bold) {
    if (!dc_) return nullptr;
    plat::LogFont lf{};
    lf.height = size;
    lf.weight = bold ? plat::kWeightBold : plat::kWeightNormal;
    lf.charset = plat::kJapaneseCharset;
    plat::Font* font = plat::font_create(&lf);
    if (font) plat::dc_select_font(dc_, font);
    return font;
  }
  void release_font(plat::Font* font) {
    if (!font) return;
    plat::dc_select_font(dc_, nullptr);
    plat::font_destroy(font);
  }
  static u32 colorref(u32 rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }
  u32* p_;
  int w_, h_, pitch_;
  plat::DeviceContext* dc_ = nullptr;
};

}  // namespace demo_paint
