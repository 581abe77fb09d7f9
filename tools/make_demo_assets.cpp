// make_demo_assets: generates the demo game's pictures, sounds and movie frames into a game
// folder, through the engine's own picture codec and pack builder.
//
//   make_demo_assets <game folder> [<frames.rgb>]
//       cg/*.kzx      the screens' sheets at their minimum sizes, every region filled, framed and
//                     labelled with its number and name; masks are grey shapes on black; the
//                     backgrounds, character pictures (on the 0xFF00FF key) and event pictures
//       voice/        rusk_wave.pck with the voices and sound effects as ".eog" entries (RIFF WAVE
//                     PCM); one sound effect of the scenario lies only loose, as a ".wav" file,
//                     so that the game shows the voice folder's part of the lookup
//       bgm/NN.eog    short Ogg Vorbis tracks (00 the silent track)
//       frames.rgb    when named: raw 24-bit frames (red, green, blue) of the opening movie,
//                     kMovieFrames of kMovieWidth x kMovieHeight, for an encoder to turn into a
//                     movie at 25 frames a second
//   make_demo_assets --check <game folder>
//       loads every picture back through the codec and checks its size, its zero fourth bytes and
//       that only character pictures hold the key colour; the pack's directory and every entry's
//       header; the music files' Ogg Vorbis headers. One line per file.
//
// Exit status 0 on success, 1 on a failure (named on stderr), 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/pack_archive.h"
#include "demo_font.h"
#include "graphics/display_device.h"
#include "graphics/image_codec.h"
#include "graphics/surface.h"
#include "platform/file.h"
#include "platform/movie.h"
#include "platform/movie_overlay.h"
#include "vorbis_encoder.h"
#include "wave_writer.h"

namespace {

constexpr int kMovieWidth = 320;
constexpr int kMovieHeight = 240;
constexpr int kMovieFrames = 50;  // 2 s at 25 frames a second (the demo build's encoder call)
constexpr u32 kKeyColour = 0xFF00FF;  // the transparent key of character pictures
constexpr u32 kSoundRate = 22050;

// ---------------------------------------------------------------------------------------------
// The pictures

// ring_mask: a mask that covers only a 3-pixel border (a frame around a cell).
// digit_mask: the region's name (one digit) drawn white on black, as the number masks are read.
enum class Kind { art, hover, mask, ring_mask, digit_mask, work, background, character };

struct Region {
  int x0, y0, x1, y1;  // right and bottom exclusive
  Kind kind;
  std::string name;
};

struct Sheet {
  std::string name;
  int width, height;
  std::vector<Region> regions;
  void add(int x0, int y0, int x1, int y1, Kind k, std::string n) {
    regions.push_back({x0, y0, x1, y1, k, std::move(n)});
  }
};

std::string num(const char* head, int i) { return std::string(head) + std::to_string(i); }

// Pages with buttons shared by several screens: the page itself and the return hover.
Sheet page_sheet(const char* name, int width, int height) {
  Sheet s{name, width, height, {}};
  s.add(0, 0, 800, 600, Kind::art, std::string(name) + " page");
  return s;
}

void add_digit_masks(Sheet* s, int x, int y, int w, int h) {
  for (int d = 0; d < 10; ++d) s->add(x + w * d, y, x + w * (d + 1), y + h, Kind::digit_mask, std::to_string(d));
}

// Page buttons j = 0 .. count - 1: hover (x, y + 30j)-(x + 40, y + 30j + 30) and the current-page
// form `current_width` wide to its right.
void add_page_buttons(Sheet* s, int x, int y, int count, int current_width) {
  for (int j = 0; j < count; ++j) {
    s->add(x, y + 30 * j, x + 40, y + 30 * j + 30, Kind::hover, num("p", j));
    s->add(x + 40, y + 30 * j, x + 40 + current_width, y + 30 * j + 30, Kind::art, num("c", j));
  }
}

// Thumbnail pages: cols x rows cells of 160 x 120, then the hovered set below them.
Sheet thumbnail_sheet(const std::string& name, int cols, int rows) {
  Sheet s{name, 160 * cols, 240 * rows, {}};
  for (int set = 0; set < 2; ++set)
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const int y = 120 * (rows * set + r);
        s.add(160 * c, y, 160 * c + 160, y + 120, set ? Kind::hover : Kind::art, num(set ? "hover " : "thumb ", r * cols + c));
      }
  return s;
}

// The gallery-like pages ("p_cg", "p_memory"): digits, cells, frames and `pages` page buttons.
Sheet gallery_sheet(const char* name, int pages) {
  Sheet s = page_sheet(name, 800, 1177);
  s.add(160, 600, 176, 625, Kind::art, "col");
  s.add(112, 630, 224, 660, Kind::hover, "return");
  add_digit_masks(&s, 0, 660, 16, 25);
  s.add(0, 685, 160, 805, Kind::art, "locked");
  s.add(0, 805, 166, 931, Kind::art, "frame");
  s.add(166, 805, 332, 931, Kind::hover, "frame hover");
  s.add(0, 931, 160, 1051, Kind::mask, "locked mask");
  s.add(0, 1051, 166, 1177, Kind::ring_mask, "frame mask");
  add_page_buttons(&s, 496, 600, pages, 30);
  return s;
}

// The knob of the configuration pages and its mask, plain and highlighted.
void add_knob(Sheet* s) {
  s->add(744, 600, 751, 619, Kind::art, "");
  s->add(751, 600, 758, 619, Kind::mask, "");
  s->add(744, 619, 751, 638, Kind::hover, "");
  s->add(751, 619, 758, 638, Kind::mask, "");
}

std::vector<Sheet> sheets() {
  std::vector<Sheet> out;
  for (const char* n : {"plogo", "pwarn"}) {
    Sheet s{n, 800, 600, {}};
    s.add(0, 0, 800, 600, Kind::art, std::string(n) + " screen");
    out.push_back(s);
  }
  {
    Sheet s{"p_menu", 800, 1020, {}};
    s.add(0, 0, 800, 600, Kind::art, "title page");
    s.add(0, 600, 800, 810, Kind::work, "unused");
    for (int i = 0; i < 9; ++i) s.add(320 - 40 * i, 810, 360 - 40 * i, 1020, Kind::hover, num("btn", i));
    out.push_back(s);
  }
  {
    Sheet s{"p_message", 800, 1078, {}};
    s.add(0, 0, 800, 136, Kind::work, "unused");
    s.add(0, 136, 800, 292, Kind::art, "window");
    s.add(0, 292, 800, 448, Kind::mask, "window mask");
    s.add(0, 448, 800, 604, Kind::mask, "body mask");
    for (int b = 0; b < 9; ++b) {
      const int y = 604 + 18 * b;
      s.add(0, y, 64, y + 18, Kind::art, num("b", b));
      s.add(64, y, 128, y + 18, Kind::hover, num("h", b));
      s.add(128, y, 192, y + 18, Kind::mask, num("m", b));
      s.add(192, y, 256, y + 18, Kind::mask, num("hm", b));
    }
    s.add(0, 766, 800, 1078, Kind::work, "work areas");
    out.push_back(s);
  }
  {
    Sheet s{"p_message_log", 1728, 660, {}};
    s.add(0, 0, 800, 600, Kind::art, "backlog frame");
    s.add(928, 0, 1728, 600, Kind::mask, "frame mask");
    for (int i = 0; i < 4; ++i) {
      const int y = 145 + 79 * i;
      s.add(800, y, 832, y + 74, Kind::art, num("s", i));
      s.add(832, y, 864, y + 74, Kind::hover, num("h", i));
      s.add(864, y, 896, y + 74, Kind::mask, num("m", i));
      s.add(896, y, 928, y + 74, Kind::mask, num("m", i));
    }
    s.add(0, 600, 16, 616, Kind::art, "v");
    s.add(16, 600, 32, 616, Kind::mask, "");
    s.add(32, 600, 48, 616, Kind::mask, "");
    s.add(0, 630, 112, 660, Kind::art, "return");
    s.add(240, 600, 352, 630, Kind::mask, "return mask");
    s.add(112, 630, 224, 660, Kind::hover, "return hover");
    s.add(360, 600, 472, 630, Kind::mask, "hover mask");
    out.push_back(s);
  }
  {
    Sheet s{"p_as_icon", 176, 288, {}};
    for (int f = 0; f < 8; ++f) {
      const int y = 36 * f;
      s.add(0, y, 88, y + 36, f < 4 ? Kind::art : Kind::hover, num(f < 4 ? "auto" : "skip", f % 4));
      s.add(88, y, 176, y + 36, Kind::mask, "");
    }
    out.push_back(s);
  }
  {
    Sheet s{"anime_cursor", 64, 16, {}};
    s.add(0, 0, 16, 16, Kind::art, "0");
    s.add(16, 0, 32, 16, Kind::art, "1");
    s.add(32, 0, 48, 16, Kind::mask, "");
    s.add(48, 0, 64, 16, Kind::mask, "");
    out.push_back(s);
  }
  {
    Sheet s{"p_MsgBox20", 500, 560, {}};
    s.add(0, 0, 240, 130, Kind::art, "box");
    s.add(240, 0, 260, 130, Kind::work, "");
    s.add(260, 0, 500, 130, Kind::work, "run time");
    s.add(0, 130, 240, 260, Kind::mask, "box mask");
    s.add(72, 260, 144, 294, Kind::hover, "yes");
    s.add(72, 294, 144, 328, Kind::hover, "no");
    int k = 0;
    for (int y : {260, 290, 320, 350, 380, 410, 440, 470, 500, 530}) s.add(144, y, 368, y + 30, Kind::art, num("strip", k++));
    out.push_back(s);
  }
  {
    Sheet s{"p_select", 586, 280, {}};
    s.add(0, 0, 584, 56, Kind::art, "plate");
    s.add(0, 56, 584, 112, Kind::hover, "plate hover");
    s.add(0, 112, 584, 168, Kind::mask, "plate mask");
    s.add(0, 168, 586, 224, Kind::mask, "hover mask, blended plate");
    s.add(0, 224, 586, 280, Kind::mask, "blended mask");
    out.push_back(s);
  }
  {
    Sheet s{"ef_snow", 32, 32, {}};
    s.add(0, 0, 16, 16, Kind::mask, "");
    s.add(16, 0, 32, 16, Kind::art, "A");
    s.add(0, 16, 16, 32, Kind::mask, "");
    s.add(16, 16, 32, 32, Kind::art, "B");
    out.push_back(s);
  }
  {
    Sheet s{"p_roses", 64, 32, {}};
    for (int k = 0; k < 4; ++k) {
      s.add(16 * k, 0, 16 * k + 16, 16, Kind::art, std::to_string(k));
      s.add(16 * k, 16, 16 * k + 16, 32, Kind::mask, "");
    }
    out.push_back(s);
  }
  {
    Sheet s{"p_rosel", 96, 48, {}};
    for (int k = 0; k < 4; ++k) {
      s.add(24 * k, 0, 24 * k + 24, 24, Kind::art, std::to_string(k));
      s.add(24 * k, 24, 24 * k + 24, 48, Kind::mask, "");
    }
    out.push_back(s);
  }
  for (const char* n : {"p_load", "p_save"}) {
    Sheet s = page_sheet(n, 832, 1812);
    s.add(160, 600, 320, 630, Kind::hover, "tab");
    s.add(112, 630, 224, 660, Kind::hover, "return");
    s.add(152, 660, 304, 701, Kind::hover, "delete all");
    s.add(72, 701, 144, 712, Kind::hover, "delete");
    add_page_buttons(&s, 496, 600, 10, 40);
    add_digit_masks(&s, 0, 712, 10, 13);
    add_digit_masks(&s, 0, 725, 8, 13);
    add_digit_masks(&s, 0, 738, 12, 16);
    s.add(0, 754, 12, 770, Kind::art, "");
    for (int i = 0; i < 10; ++i) s.add(704, 600 + 50 * i, 832, 650 + 50 * i, Kind::hover, num("row", i));
    s.add(0, 1580, 600, 1696, Kind::art, "comment frame");
    s.add(0, 1696, 600, 1812, Kind::mask, "comment mask");
    out.push_back(s);
  }
  {
    Sheet s = page_sheet("p_music", 984, 1121);
    s.add(112, 630, 224, 660, Kind::hover, "return");
    s.add(152, 660, 304, 701, Kind::hover, "stop");
    for (int i = 0; i < 7; ++i) {
      s.add(328, 701 + 60 * i, 656, 761 + 60 * i, Kind::hover, num("track ", i + 1));
      s.add(656, 701 + 60 * i, 984, 761 + 60 * i, Kind::art, num("playing ", i + 1));
    }
    out.push_back(s);
  }
  {
    Sheet s = page_sheet("p_config", 800, 1022);
    s.add(192, 600, 384, 630, Kind::hover, "sound tab");
    s.add(112, 630, 224, 660, Kind::hover, "return");
    s.add(152, 660, 304, 701, Kind::hover, "defaults");
    s.add(152, 701, 304, 741, Kind::hover, "initialise");
    s.add(488, 660, 520, 692, Kind::hover, "up");
    s.add(488, 692, 520, 724, Kind::hover, "dn");
    add_knob(&s);
    const char* const options[] = {"full", "window", "fx on", "fx off", "skip on", "skip off", "stop", "go on"};
    for (int j = 0; j < 8; ++j) {
      s.add(136, 742 + 35 * j, 272, 777 + 35 * j, Kind::hover, options[j]);
      s.add(272, 742 + 35 * j, 408, 777 + 35 * j, Kind::art, options[j]);
    }
    out.push_back(s);
  }
  {
    Sheet s = page_sheet("p_config2", 800, 780);
    s.add(192, 600, 384, 630, Kind::hover, "system tab");
    s.add(112, 630, 224, 660, Kind::hover, "return");
    s.add(152, 660, 304, 701, Kind::hover, "reset");
    for (int j = 0; j < 5; ++j) s.add(496, 600 + 30 * j, 536, 630 + 30 * j, Kind::hover, num("p", j));
    s.add(528, 750, 600, 780, Kind::hover, "store");
    s.add(648, 600, 664, 616, Kind::art, "M");
    s.add(664, 600, 680, 616, Kind::hover, "M");
    for (int k = 0; k < 9; ++k) {
      const int y = 616 + 16 * k;
      s.add(616, y, 632, y + 16, Kind::hover, std::to_string(k));
      s.add(632, y, 648, y + 16, Kind::art, std::to_string(k));
      s.add(648, y, 664, y + 16, Kind::art, std::to_string(k));
      s.add(664, y, 680, y + 16, Kind::hover, std::to_string(k));
    }
    add_knob(&s);
    out.push_back(s);
  }
  {
    Sheet s{"p_config2b", 696, 570, {}};
    for (int r = 0; r < 19; ++r) s.add(0, 30 * r, 696, 30 * r + 30, Kind::art, num("help ", r));
    out.push_back(s);
  }
  out.push_back(gallery_sheet("p_cg", 19));
  out.push_back(thumbnail_sheet("p_cgtn01", 4, 3));
  out.push_back(thumbnail_sheet("p_cgtn02", 4, 3));
  out.push_back(gallery_sheet("p_memory", 4));
  {
    Sheet s{"p_memoryB", 680, 1400, {}};
    for (int e = 0; e < 10; ++e) s.add(0, 140 * e, 680, 140 * e + 140, Kind::art, num("scene ", e));
    out.push_back(s);
  }
  for (int n = 1; n <= 4; ++n) out.push_back(thumbnail_sheet(num("p_metn0", n), 4, 2));
  {
    // The series screen: the top page, the six hovered rows, the six covers.
    Sheet s = page_sheet("p_series", 1200, 1206);
    s.add(112, 630, 224, 660, Kind::hover, "return");
    for (int k = 0; k < 6; ++k) {
      s.add(464, 660 + 44 * k, 928, 704 + 44 * k, Kind::hover, num("row ", k + 1));
      s.add(200 * k, 924, 200 * k + 200, 1206, Kind::art, num("cover ", k + 1));
    }
    out.push_back(s);
  }
  {
    Sheet s{"p_seriesB", 720, 980, {}};
    for (int k = 0; k < 6; ++k) s.add(0, 140 + 140 * k, 720, 280 + 140 * k, Kind::art, num("about ", k + 1));
    out.push_back(s);
  }
  for (const char* n : {"p_series_corbel", "p_series_plinth", "p_series_quoin", "p_series_gusset", "p_series_lintel",
                        "p_series_marrow"}) {
    Sheet s = page_sheet(n, 824, 1905);
    s.add(112, 630, 224, 660, Kind::hover, "return");
    s.add(112, 660, 224, 690, Kind::hover, "return");
    for (int b = 0; b < 3; ++b) {
      s.add(344, 600 + 35 * b, 464, 635 + 35 * b, Kind::hover, num("b", b + 1));
      s.add(704, 600 + 35 * b, 824, 635 + 35 * b, Kind::hover, num("b", b + 1));
    }
    s.add(0, 705, 800, 1305, Kind::art, std::string(n) + " detail 1");
    s.add(0, 1305, 800, 1905, Kind::art, std::string(n) + " detail 2");
    out.push_back(s);
  }
  {
    // The ending's staff roll: 54 bands of 50 px at x 189..612, their masks 800 px to the right.
    Sheet s{"p_endstaff", 1413, 2700, {}};
    for (int b = 0; b < 54; ++b) {
      s.add(189, 50 * b, 613, 50 * b + 50, Kind::art, num("staff ", b));
      s.add(989, 50 * b, 1413, 50 * b + 50, Kind::mask, "");
    }
    out.push_back(s);
  }
  {
    Sheet s{"p_endlogo", 1600, 200, {}};
    s.add(200, 40, 600, 160, Kind::art, "the end");
    s.add(1000, 40, 1400, 160, Kind::mask, "");
    out.push_back(s);
  }
  for (const char* n : {"BG001E", "BG002Na", "BG003E", "BG005", "BG004", "BG006", "BG007E", "BG008Na", "BG010",
                        "BG011", "bgb"}) {
    Sheet s{n, 800, 600, {}};
    s.add(0, 0, 800, 600, Kind::background, n);
    out.push_back(s);
  }
  for (const char* n : {"ev_01", "ev_02"}) {
    Sheet s{n, 800, 600, {}};
    s.add(0, 0, 800, 600, Kind::background, std::string("event ") + n);
    out.push_back(s);
  }
  // Character pictures: the figure in the left half, its mask (white under the figure) in the right.
  for (const char* n : {"ch_lira_a", "ch_lira_b", "ch_tomas_a"}) {
    Sheet s{n, 800, 600, {}};
    s.add(0, 0, 400, 600, Kind::character, n);
    out.push_back(s);
  }
  return out;
}

// Region colours: none is the character key, and every channel stays below 0xF0 so that the
// highlighted forms (a fixed amount brighter) stay distinct.
constexpr u32 kPalette[] = {0x3C5A8C, 0x8C3C46, 0x3C8C5A, 0x8C7A3C, 0x6A3C8C, 0x3C7E8C, 0x8C5A3C, 0x5A8C3C};

u32 brighter(u32 c, int by) {
  u32 out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int v = static_cast<int>((c >> shift) & 0xFF) + by;
    out |= static_cast<u32>(v > 0xFF ? 0xFF : v) << shift;
  }
  return out;
}

class Canvas {
 public:
  Canvas(u32* pixels, int width, int height, int pitch) : p_(pixels), w_(width), h_(height), pitch_(pitch) {}
  void fill(int x0, int y0, int x1, int y1, u32 c) {
    clip(&x0, &y0, &x1, &y1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) p_[y * pitch_ + x] = c;
  }
  void frame(int x0, int y0, int x1, int y1, u32 c) {
    fill(x0, y0, x1, y0 + 1, c);
    fill(x0, y1 - 1, x1, y1, c);
    fill(x0, y0, x0 + 1, y1, c);
    fill(x1 - 1, y0, x1, y1, c);
  }
  void ellipse(int cx, int cy, int rx, int ry, u32 c) {
    for (int y = cy - ry; y <= cy + ry; ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        const double dx = static_cast<double>(x - cx) / rx, dy = static_cast<double>(y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) put(x, y, c);
      }
  }
  u32 at(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ ? p_[y * pitch_ + x] : 0; }
  // Text at (x, y) in cells of `scale` pixels, clipped to the box (x, y)-(right, bottom).
  void text(int x, int y, int right, int bottom, const std::string& s, int scale, u32 c) {
    for (char ch : s) {
      if (x + demo_font::kWidth * scale > right) return;
      if (const demo_font::Glyph* g = demo_font::find(ch))
        for (int r = 0; r < demo_font::kHeight; ++r)
          for (int b = 0; b < demo_font::kWidth; ++b)
            if (g->rows[r] & (0x10 >> b))
              for (int yy = 0; yy < scale; ++yy)
                for (int xx = 0; xx < scale; ++xx)
                  if (y + r * scale + yy < bottom) put(x + b * scale + xx, y + r * scale + yy, c);
      x += demo_font::kAdvance * scale;
    }
  }

 private:
  void put(int x, int y, u32 c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) p_[y * pitch_ + x] = c;
  }
  void clip(int* x0, int* y0, int* x1, int* y1) const {
    if (*x0 < 0) *x0 = 0;
    if (*y0 < 0) *y0 = 0;
    if (*x1 > w_) *x1 = w_;
    if (*y1 > h_) *y1 = h_;
  }
  u32* p_;
  int w_, h_, pitch_;
};

// The largest label scale (up to 4) at which "id name" fits the region; 0 when even 1 does not.
int label_scale(const Region& r, const std::string& label) {
  const int w = r.x1 - r.x0 - 4, h = r.y1 - r.y0 - 4;
  for (int scale = 4; scale >= 1; --scale)
    if (static_cast<int>(label.size()) * demo_font::kAdvance * scale <= w && demo_font::kHeight * scale <= h)
      return scale;
  return 0;
}

void draw_label(Canvas* c, const Region& r, const std::string& label, u32 colour) {
  int scale = label_scale(r, label);
  std::string text = label;
  if (scale == 0) {  // too narrow for the whole label: the number alone, if it fits
    text = label.substr(0, label.find(' '));
    scale = label_scale(r, text);
  }
  if (scale > 0) c->text(r.x0 + 2, r.y0 + 2, r.x1, r.y1, text, scale, colour);
}

void draw_background(Canvas* c, const Sheet& s, const Region& r, int index) {
  const u32 base = kPalette[(index + s.name.size()) % (sizeof kPalette / sizeof kPalette[0])];
  const int h = r.y1 - r.y0;
  for (int y = r.y0; y < r.y1; ++y) c->fill(r.x0, y, r.x1, y + 1, brighter(base, 80 * (y - r.y0) / h));
  for (int x = r.x0; x < r.x1; x += 100) c->fill(x, r.y0, x + 1, r.y1, brighter(base, 100));
  for (int y = r.y0; y < r.y1; y += 100) c->fill(r.x0, y, r.x1, y + 1, brighter(base, 100));
  c->text(r.x0 + 40, r.y0 + 40, r.x1, r.y1, r.name, 6, 0xF0F0F0);
  c->text(r.x0 + 40, r.y0 + 100, r.x1, r.y1,
          std::to_string(s.width) + "x" + std::to_string(s.height), 3, 0xE0E0E0);
}

// A figure on the key colour: head, body and the name on the body.
void draw_character(Canvas* c, const Region& r, int index) {
  c->fill(r.x0, r.y0, r.x1, r.y1, kKeyColour);
  const u32 body = kPalette[(index * 3 + 1) % (sizeof kPalette / sizeof kPalette[0])];
  const int cx = (r.x0 + r.x1) / 2;
  c->ellipse(cx, r.y0 + 150, 70, 85, 0xE8C8A8);
  c->ellipse(cx - 25, r.y0 + 140, 8, 10, 0x202020);
  c->ellipse(cx + 25, r.y0 + 140, 8, 10, 0x202020);
  c->fill(cx - 30, r.y0 + 190, cx + 30, r.y0 + 196, 0x803030);
  for (int y = r.y0 + 250; y < r.y1; ++y) {
    const int half = 60 + (y - r.y0 - 250) / 3;
    c->fill(cx - half, y, cx + half, y + 1, body);
  }
  c->text(cx - 100, r.y0 + 330, r.x1, r.y1, r.name, 3, 0xF0F0F0);
  // The mask beside the figure: white where it stands, black on the key.
  const int w = r.x1 - r.x0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) c->fill(x + w, y, x + w + 1, y + 1, c->at(x, y) == kKeyColour ? 0 : 0xFFFFFF);
}

void draw_sheet(Canvas* c, const Sheet& s) {
  c->fill(0, 0, s.width, s.height, 0x181818);
  for (size_t i = 0; i < s.regions.size(); ++i) {
    const Region& r = s.regions[i];
    const std::string label = std::to_string(i) + (r.name.empty() ? "" : " " + r.name);
    const u32 base = kPalette[i % (sizeof kPalette / sizeof kPalette[0])];
    switch (r.kind) {
      case Kind::background:
        draw_background(c, s, r, static_cast<int>(i));
        break;
      case Kind::character:
        draw_character(c, r, static_cast<int>(s.name.size()));
        break;
      case Kind::digit_mask: {
        c->fill(r.x0, r.y0, r.x1, r.y1, 0);
        const int scale = (r.y1 - r.y0) / demo_font::kHeight > 0 ? (r.y1 - r.y0) / demo_font::kHeight : 1;
        const int x = r.x0 + (r.x1 - r.x0 - demo_font::kWidth * scale) / 2;
        c->text(x > r.x0 ? x : r.x0, r.y0 + (r.y1 - r.y0 - demo_font::kHeight * scale) / 2, r.x1, r.y1, r.name,
                scale, 0xFFFFFF);
        break;
      }
      case Kind::mask:
        // A grey shape on zero: the region's inner part fully covers, the border is left clear.
        c->fill(r.x0, r.y0, r.x1, r.y1, 0);
        c->fill(r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1, 0xFFFFFF);
        draw_label(c, r, label, 0x808080);
        break;
      case Kind::ring_mask:
        c->fill(r.x0, r.y0, r.x1, r.y1, 0xFFFFFF);
        c->fill(r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3, 0);
        break;
      case Kind::art:
      case Kind::hover:
      case Kind::work: {
        const u32 fill = r.kind == Kind::hover ? brighter(base, 0x50) : r.kind == Kind::work ? 0x303030 : base;
        c->fill(r.x0, r.y0, r.x1, r.y1, fill);
        c->frame(r.x0, r.y0, r.x1, r.y1, r.kind == Kind::hover ? 0xF0F040 : 0xC0C0C0);
        draw_label(c, r, label, 0xF0F0F0);
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The sounds

struct Sound {
  const char* name;
  bool loose;  // written as a loose ".wav" file of the voice folder instead of a pack entry
  std::vector<demo_sound::Note> notes;
};

std::vector<Sound> sounds() {
  return {
      {"w001001a", false, {{523.25, 120}, {659.25, 120}, {783.99, 200}}},
      {"w001002a", false, {{659.25, 150}, {587.33, 150}, {523.25, 250}}},
      {"w001003b", false, {{196.00, 160}, {246.94, 160}, {293.66, 240}}},
      {"se_bell", false, {{1046.5, 400}}},
      {"se_step", true, {{110.0, 60}, {0, 90}, {110.0, 60}}},
      {"mx_se", false, {{880.0, 150}}},
      {"mx_wbgv", false, {{440.0, 300}}},
      {"mx_lse", false, {{330.0, 400}}},
      {"mx_lse_h", false, {{392.0, 400}}},
      {"mx_bgv_k", false, {{261.63, 300}}},
      {"mx_bgv_s", false, {{293.66, 300}}},
      {"w123456a", false, {{349.23, 200}, {440.0, 200}}},
      {"w123456b", false, {{220.0, 200}, {174.61, 200}}},
  };
}

struct Track {
  const char* name;
  std::vector<demo_sound::Note> notes;
};

std::vector<Track> tracks() {
  const double C = 261.63, D = 293.66, E = 329.63, F = 349.23, G = 392.00, A = 440.00, B = 493.88;
  return {
      {"00", {{0, 5000}}},  // the silent track, started at start-up
      {"01", {{C, 250}, {E, 250}, {G, 250}, {E, 250}, {C, 500}}},
      {"02", {{A, 250}, {G, 250}, {F, 250}, {E, 250}, {D, 500}}},
      {"03", {{E, 250}, {E, 250}, {F, 250}, {G, 250}, {G, 500}}},
      {"04", {{G, 400}, {E, 400}, {C, 700}}},
      {"05", {{C, 300}, {G, 300}, {A, 300}, {F, 300}, {C, 600}}},
      {"06", {{D, 250}, {F, 250}, {A, 250}, {B, 250}, {A, 500}}},
      {"07", {{C * 2, 300}, {B, 300}, {A, 300}, {G, 300}, {C, 800}}},
      {"99", {{A, 1000}}},
  };
}

bool write_bytes(const std::string& path, const void* data, size_t size) {
  MemoryFile f;
  if (size == 0 || size > 0xFFFFFFFFu || f.alloc(static_cast<u32>(size)) != status::kOk) return false;
  std::memcpy(f.data(), data, size);
  return f.save_file(path.c_str(), static_cast<u32>(size)) == status::kOk;
}

// Mono Ogg Vorbis of the samples, quality 0.1 (the tracks are plain tones; a fixed serial number
// keeps the file the same from build to build).
bool encode_vorbis(const std::vector<i16>& samples, std::vector<u8>* out) {
  return vorbis_encoder::encode(samples.data(), samples.size(), 1, kSoundRate, 0.1f, 0x56454C4D, out) &&
         !out->empty();
}

// ---------------------------------------------------------------------------------------------
// The movie: a bar sweeping across a gradient, with the frame number.

void write_movie_frame(int f, std::vector<u32>* scratch, u8* out) {
  std::vector<u32>& px = *scratch;
  px.assign(static_cast<size_t>(kMovieWidth) * kMovieHeight, 0);
  Canvas c(px.data(), kMovieWidth, kMovieHeight, kMovieWidth);
  for (int y = 0; y < kMovieHeight; ++y) c.fill(0, y, kMovieWidth, y + 1, brighter(0x203050, y / 3));
  const int x = f * (kMovieWidth - 40) / (kMovieFrames - 1);
  c.fill(x, 60, x + 40, 180, 0xE0A040);
  c.text(20, 20, kMovieWidth, kMovieHeight, "opening", 3, 0xF0F0F0);
  c.text(20, 200, kMovieWidth, kMovieHeight, num("frame ", f), 2, 0xF0F0F0);
  for (u32 p : px) {
    *out++ = static_cast<u8>(p >> 16);
    *out++ = static_cast<u8>(p >> 8);
    *out++ = static_cast<u8>(p);
  }
}

// ---------------------------------------------------------------------------------------------

int fail(const std::string& what) {
  std::fprintf(stderr, "make_demo_assets: %s\n", what.c_str());
  return 1;
}

struct Device {
  DisplayDevice32 device;
  bool start() {
    DisplayDescriptor desc;
    desc.size = kDisplayDescriptorSize;
    desc.width = 1;
    desc.height = 1;
    desc.depth = 24;
    return device.init(&desc) == status::kOk;
  }
};

int generate(const std::string& game, const char* frames_path) {
  Device dev;
  if (!dev.start()) return fail("cannot start the display device");
  KzxCodec codec;
  for (const Sheet& s : sheets()) {
    Surface* surface = dev.device.create_surface(surface_kind::kHeap);
    if (!surface || surface->create(s.width, s.height) != status::kOk) return fail("no surface for " + s.name);
    u32* pixels = static_cast<u32*>(surface->lock());
    if (!pixels) return fail("cannot lock the surface of " + s.name);
    Canvas canvas(pixels, s.width, s.height, surface->pitch());
    draw_sheet(&canvas, s);
    surface->unlock();
    const std::string path = game + "/cg/" + s.name + ".kzx";
    if (const StatusCode st = codec.save_file(path.c_str(), surface); st != status::kOk)
      return fail("cannot write " + path + ": " + std::string(status_name(st)));
    dev.device.destroy_surface(surface);
  }

  PackArchive pack;
  if (pack.begin_build(16) != status::kOk) return fail("cannot start the voice pack");
  std::vector<MemoryFile> entries(sounds().size());
  size_t k = 0;
  for (const Sound& s : sounds()) {
    const std::vector<u8> wave = demo_sound::riff_wave_pcm16(demo_sound::render_notes(s.notes, kSoundRate, 0.5), 1, kSoundRate);
    MemoryFile& m = entries[k++];
    if (wave.empty() || m.alloc(static_cast<u32>(wave.size())) != status::kOk) return fail(std::string("no sound ") + s.name);
    std::memcpy(m.data(), wave.data(), wave.size());
    if (s.loose) {
      if (!write_bytes(game + "/voice/" + s.name + ".wav", wave.data(), wave.size()))
        return fail(std::string("cannot write the voice ") + s.name);
    } else if (pack.add_memory_entry((std::string(s.name) + ".eog").c_str(), &m) != status::kOk) {
      return fail(std::string("cannot add ") + s.name + " to the pack");
    }
  }
  const std::string pack_path = game + "/voice/rusk_wave.pck";
  if (const StatusCode st = pack.write_all(pack_path.c_str()); st != status::kOk)
    return fail("cannot write " + pack_path + ": " + std::string(status_name(st)));

  for (const Track& t : tracks()) {
    std::vector<u8> ogg;
    if (!encode_vorbis(demo_sound::render_notes(t.notes, kSoundRate, 0.4), &ogg)) return fail(std::string("cannot encode track ") + t.name);
    if (!write_bytes(game + "/bgm/" + t.name + ".eog", ogg.data(), ogg.size()))
      return fail(std::string("cannot write track ") + t.name);
  }

  if (frames_path) {
    const size_t frame_bytes = static_cast<size_t>(kMovieWidth) * kMovieHeight * 3;
    std::vector<u8> frames(frame_bytes * kMovieFrames);
    std::vector<u32> scratch;
    for (int f = 0; f < kMovieFrames; ++f) write_movie_frame(f, &scratch, frames.data() + frame_bytes * f);
    if (!write_bytes(frames_path, frames.data(), frames.size())) return fail(std::string("cannot write ") + frames_path);
  }
  return 0;
}

// Why a file of the game folder could not be read, in words: missing, or what its reader said.
std::string why_unreadable(const std::string& path, StatusCode st) {
  if (!plat::file_exists(path)) return path + " is missing";
  switch (st) {
    case status::kEndOfData: return path + " is damaged (it ends early)";
    case status::kNotBmp: return path + " is not a game picture";
    case status::kPngFailed: return path + " is damaged (its picture data does not decode)";
    case status::kIoFailed: return path + " cannot be read";
    case status::kOpenFailed: return path + " cannot be opened";
    case status::kNoDirectory: return path + " is damaged (no pack directory)";
    default: return path + " cannot be read (" + status_name(st) + ")";
  }
}

// The opening movie opens through the engine's movie service and shows its first picture.
int check_movie(const std::string& path) {
  if (!plat::file_exists(path)) {
    std::fprintf(stderr, "make_demo_assets: movie: %s is missing\n", path.c_str());
    return 1;
  }
  plat::set_movie_decoding(plat::MovieDecoding::kInline);
  plat::Movie movie;
  const plat::MovieResult r = movie.open(path.c_str(), nullptr);
  if (r != plat::MovieResult::kOk || !movie.has_video()) {
    std::fprintf(stderr, "make_demo_assets: movie: %s does not play: %s\n", path.c_str(),
                 r != plat::MovieResult::kOk ? plat::movie_result_text(r) : "no picture stream");
    return 1;
  }
  movie.set_rect(0, 0, kMovieWidth, kMovieHeight);
  movie.set_visible(true);
  (void)movie.pause();  // cues the first picture
  plat::movie_overlays_advance();
  struct Seen {
    int count = 0, width = 0, height = 0;
  } seen;
  plat::movie_overlays_each(
      [](const plat::MovieOverlay& o, void* c) {
        auto* s = static_cast<Seen*>(c);
        ++s->count;
        s->width = o.width;
        s->height = o.height;
      },
      &seen);
  if (seen.count == 0) {
    std::fprintf(stderr, "make_demo_assets: movie: %s has no frames\n", path.c_str());
    return 1;
  }
  std::printf("movie opening.mpg %dx%d %lld ms\n", seen.width, seen.height,
              static_cast<long long>(movie.duration() / 10000));
  return 0;
}

int check(const std::string& game) {
  if (!plat::directory_exists(game)) return fail("the game folder " + game + " does not exist");
  Device dev;
  if (!dev.start()) return fail("cannot start the display device");
  KzxCodec codec;
  int bad = 0;
  Surface* surface = dev.device.create_surface(surface_kind::kHeap);
  if (!surface) return fail("no surface");
  for (const Sheet& s : sheets()) {
    const std::string path = game + "/cg/" + s.name + ".kzx";
    const StatusCode st = codec.load_file(surface, path.c_str());
    if (st != status::kOk) {
      std::fprintf(stderr, "make_demo_assets: picture %s: %s\n", s.name.c_str(), why_unreadable(path, st).c_str());
      ++bad;
      continue;
    }
    if (surface->width() != s.width || surface->height() != s.height) {
      std::fprintf(stderr, "make_demo_assets: picture %s: %dx%d, expected %dx%d\n", s.name.c_str(),
                   surface->width(), surface->height(), s.width, s.height);
      ++bad;
      continue;
    }
    // The fourth byte stays 0 (a mask word of 0 must leave its target alone), and the key colour
    // appears in the character pictures only, around the figure.
    const u32* px = static_cast<const u32*>(surface->lock());
    if (!px) {
      ++bad;
      continue;
    }
    long keyed = 0, alpha = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const u32 p = px[static_cast<size_t>(y) * surface->pitch() + x];
        keyed += (p & 0xFFFFFF) == kKeyColour;
        alpha += (p >> 24) != 0;
      }
    surface->unlock();
    const bool character = !s.regions.empty() && s.regions[0].kind == Kind::character;
    if (alpha != 0 || (character ? keyed == 0 || keyed == static_cast<long>(s.width) * s.height : keyed != 0)) {
      std::fprintf(stderr, "make_demo_assets: picture %s: %ld key pixels, %ld with a fourth byte\n", s.name.c_str(), keyed, alpha);
      ++bad;
      continue;
    }
    std::printf("picture %s %dx%d\n", s.name.c_str(), s.width, s.height);
  }

  PackArchive pack;
  const std::string pack_path = game + "/voice/rusk_wave.pck";
  if (const StatusCode st = pack.open(pack_path.c_str()); st != status::kOk) {
    std::fprintf(stderr, "make_demo_assets: voice pack: %s\n", why_unreadable(pack_path, st).c_str());
    ++bad;
  } else {
    for (const Sound& s : sounds()) {
      const std::string name = s.loose ? game + "/voice/" + s.name + ".wav" : std::string(s.name) + ".eog";
      MemoryFile m;
      const StatusCode st = s.loose ? m.load_file(name.c_str(), 0) : pack.load_entry(name.c_str(), &m);
      if (st != status::kOk || m.buffer_size() < demo_sound::kWaveHeaderBytes ||
          std::memcmp(m.data(), "RIFF", 4) != 0 || std::memcmp(m.data() + 8, "WAVEfmt ", 8) != 0) {
        std::fprintf(stderr, "make_demo_assets: %s %s missing or not RIFF WAVE\n",
                     s.loose ? "file" : "pack entry", name.c_str());
        ++bad;
        continue;
      }
      if (s.loose)
        std::printf("loose voice %s.wav %u\n", s.name, m.buffer_size());
      else
        std::printf("voice %s %u\n", name.c_str(), m.buffer_size());
    }
  }

  for (const Track& t : tracks()) {
    const std::string path = game + "/bgm/" + t.name + ".eog";
    MemoryFile m;
    // An Ogg page with the Vorbis identification header: "OggS", and at 28 the packet "\1vorbis".
    const StatusCode st = m.load_file(path.c_str(), 0);
    if (st != status::kOk) {
      std::fprintf(stderr, "make_demo_assets: music: %s\n", why_unreadable(path, st).c_str());
      ++bad;
      continue;
    }
    if (m.buffer_size() < 35 || std::memcmp(m.data(), "OggS", 4) != 0 || std::memcmp(m.data() + 28, "\x01vorbis", 7) != 0) {
      std::fprintf(stderr, "make_demo_assets: music: %s is not Ogg Vorbis\n", path.c_str());
      ++bad;
      continue;
    }
    std::printf("music %s.eog %u\n", t.name, m.buffer_size());
  }
  bad += check_movie(game + "/movie/opening.mpg");
  return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check(argv[2]);
  if (argc == 2 || argc == 3) {
    if (argv[1][0] == '-') return 2;
    return generate(argv[1], argc == 3 ? argv[2] : nullptr);
  }
  std::fprintf(stderr, "usage: make_demo_assets <game folder> [<frames.rgb>]\n       make_demo_assets --check <game folder>\n");
  return 2;
}
