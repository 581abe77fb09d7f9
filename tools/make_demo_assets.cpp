// make_demo_assets: generates the demo game's pictures, sounds and movie frames into a game
// folder, through the engine's own picture codec and pack builder.
//
//   make_demo_assets [--labels] <game folder> [<frames.rgb> [<tune.wav>]]
//       cg/*.kzx      the screens' sheets at their minimum sizes: painted as a small game's art
//                     (scenery, rounded plates with Japanese captions at the places the screens
//                     show them, the title, the staff roll), or with --labels every region filled,
//                     framed and labelled with its number and name; masks are grey shapes on
//                     black; the backgrounds, character pictures (on the 0xFF00FF key) and event
//                     pictures
//       voice/        rusk_wave.pck with the voices, sound effects (a bell, a chime) and ambient
//                     loops (wind, birds, a fountain, a crowd) as ".eog" entries, RIFF WAVE PCM or
//                     Ogg Vorbis behind the "QBV" tag; one sound effect of the scenario (the
//                     footsteps) lies only loose, as a ".wav" file, so that the game shows the
//                     voice folder's part of the lookup. A voice is spoken when <game
//                     folder>/spoken/<name>.wav holds it (16-bit PCM, as a speech synthesiser
//                     writes it), else it is a short tone sequence
//       bgm/NN.eog    short Ogg Vorbis tunes, a melody over its chords' roots (00 the silent track)
//       frames.rgb    when named: raw 24-bit frames (red, green, blue) of the opening movie,
//                     kMovieFrames of kMovieWidth x kMovieHeight, for an encoder to turn into a
//                     movie at 25 frames a second: the hill at dawn with the game's name
//       tune.wav      when named: the movie's sound, a short tune as long as the movie (RIFF WAVE
//                     PCM, 44.1 kHz mono)
//   make_demo_assets --check <game folder>
//       loads every picture back through the codec and checks its size, its zero fourth bytes and
//       that only character pictures hold the key colour; the pack's directory and every entry's
//       header, every sound decoded by the engine's own readers (mono 16-bit PCM at 22050 Hz; a
//       tagged entry's size field equal to its decoded size) with its form and length; the music
//       files' Ogg Vorbis headers. One line per file.
//
// Exit status 0 on success, 1 on a failure (named on stderr), 2 on bad usage.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/pack_archive.h"
#include "demo_font.h"
#include "demo_paint.h"
#include "graphics/display_device.h"
#include "graphics/image_codec.h"
#include "graphics/surface.h"
#include "platform/file.h"
#include "platform/movie.h"
#include "platform/movie_overlay.h"
#include "vorbis_encoder.h"
#include "sound/sound_source.h"
#include "sound_synth.h"
#include "wave_writer.h"

namespace {

constexpr int kMovieWidth = 320;
constexpr int kMovieHeight = 240;
constexpr int kMovieFrames = 50;  // 2 s at 25 frames a second (the demo build's encoder call)
constexpr u32 kKeyColour = 0xFF00FF;  // the transparent key of character pictures
constexpr u32 kSoundRate = 22050;
constexpr u32 kTuneRate = 44100;  // the opening's sound, as the movie's MPEG audio takes it

// ---------------------------------------------------------------------------------------------
// The pictures

// ring_mask: a mask that covers only a 3-pixel border (a frame around a cell).
// digit_mask: the region's name (one digit) drawn white on black, as the number masks are read.
enum class Kind { art, hover, mask, ring_mask, digit_mask, work, background, character };

// A region's position in its sheet's list is the number printed on it and also selects its palette
// colour, so inserting one renumbers and recolours those behind it.
struct Region {
  int x0, y0, x1, y1;  // right and bottom exclusive
  Kind kind;
  std::string name;
};

// Regions are drawn in list order, so a later one covers an earlier one where they overlap. Parts
// of the sheet outside every region keep the plain ground colour.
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
  // Digits stand side by side from 0: with x = 0 and w = 10, digit 3 covers columns 30 to 39.
  for (int d = 0; d < 10; ++d) s->add(x + w * d, y, x + w * (d + 1), y + h, Kind::digit_mask, std::to_string(d));
}

// Page buttons j = 0 .. count - 1: hover (x, y + 30j)-(x + 40, y + 30j + 30) and the current-page
// form `current_width` wide to its right.
void add_page_buttons(Sheet* s, int x, int y, int count, int current_width) {
  // With x = 496, y = 600 and j = 2 the hover form is (496, 660)-(536, 690), and the current-page
  // form starts at x = 536.
  for (int j = 0; j < count; ++j) {
    s->add(x, y + 30 * j, x + 40, y + 30 * j + 30, Kind::hover, num("p", j));
    s->add(x + 40, y + 30 * j, x + 40 + current_width, y + 30 * j + 30, Kind::art, num("c", j));
  }
}

// Thumbnail pages: cols x rows cells of 160 x 120, then the hovered set below them.
Sheet thumbnail_sheet(const std::string& name, int cols, int rows) {
  // The height is 240 per row because each row of 120 appears twice, once plain and once hovered.
  Sheet s{name, 160 * cols, 240 * rows, {}};
  for (int set = 0; set < 2; ++set)
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // For 4 x 3 cells, the hovered cell in row 2, column 1 lies at y = 120 * (3 + 2) = 600 and
        // is named "hover 9".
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
  // Both sheets that call this are 800 wide and taller than 638, so the same coordinates fit each.
  // The mask lies directly right of its picture.
  s->add(744, 600, 751, 619, Kind::art, "");
  s->add(751, 600, 758, 619, Kind::mask, "");
  s->add(744, 619, 751, 638, Kind::hover, "");
  s->add(751, 619, 758, 638, Kind::mask, "");
}

// The event picture ev_03's full animation: the eyes of the figure at (500, 80), open and closed,
// as frames of this size at (0, 600) and below; the define file's record names the same numbers.
struct BlinkFrame {
  int x, y, w, h;
};
constexpr BlinkFrame kBlinkFrame{440, 210, 120, 40};
// ch_lira_a's parts for the define file's eye-blink and mouth records: where they lie on the figure
// (x, y, width, height); the closed eyes are kept at (0, 600), the closed and the open mouth at
// (120, 600) and (120, 620).
constexpr BlinkFrame kEyeStrip{140, 135, 120, 40};
constexpr BlinkFrame kMouthStrip{180, 190, 40, 20};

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
  for (const char* n : {"ev_01", "ev_02", "ev_03"}) {
    const bool blinks = std::strcmp(n, "ev_03") == 0;  // its eye frames lie below the picture
    Sheet s{n, 800, blinks ? 600 + 2 * kBlinkFrame.h : 600, {}};
    s.add(0, 0, 800, 600, Kind::background, std::string("event ") + n);
    if (blinks)
      for (int f = 0; f < 2; ++f)
        s.add(0, 600 + f * kBlinkFrame.h, kBlinkFrame.w, 600 + (f + 1) * kBlinkFrame.h, Kind::background,
              f == 0 ? "eyes open" : "eyes closed");
    out.push_back(s);
  }
  // A rule image for the rule wipe: levels 0 to 31 in its blue channel, rising from the middle out.
  {
    Sheet s{"rule_01", 800, 600, {}};
    s.add(0, 0, 800, 600, Kind::work, "rule");
    out.push_back(s);
  }
  // Character pictures: the figure in the left half, its mask (white under the figure) in the right.
  for (const char* n : {"ch_lira_a", "ch_lira_b", "ch_tomas_a"}) {
    // Lira's first pose carries her eye-blink and mouth frames in rows 600 and below.
    Sheet s{n, 800, std::strcmp(n, "ch_lira_a") == 0 ? 600 + kEyeStrip.h : 600, {}};
    s.add(0, 0, 400, 600, Kind::character, n);
    out.push_back(s);
  }
  return out;
}

// Region colours: none is the character key, and every channel stays below 0xF0 so that the
// highlighted forms (a fixed amount brighter) stay distinct.
constexpr u32 kPalette[] = {0x3C5A8C, 0x8C3C46, 0x3C8C5A, 0x8C7A3C, 0x6A3C8C, 0x3C7E8C, 0x8C5A3C, 0x5A8C3C};

// Each channel is raised by itself and stops at 0xFF, so no carry reaches its neighbour.
// brighter(0x3C5A8C, 0x50) gives 0x8CAADC. The fourth byte of the result is 0.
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
    // Ellipses and text reach the pixels only through this test, so they may run over the canvas
    // edge.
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
  // The 4 leaves two pixels on each side, matching the (+2, +2) at which draw_label starts. A
  // region 16 wide has 12 left for its label.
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
    // "12 return" becomes "12". A label without a space stays whole, because find then gives npos,
    // so the second try fails like the first and nothing is drawn.
    text = label.substr(0, label.find(' '));
    scale = label_scale(r, text);
  }
  if (scale > 0) c->text(r.x0 + 2, r.y0 + 2, r.x1, r.y1, text, scale, colour);
}

void draw_background(Canvas* c, const Sheet& s, const Region& r, int index) {
  // The length of the name is mixed in because these sheets have a single region, whose index is
  // 0. "BG005" has length 5 and takes palette entry 5.
  const u32 base = kPalette[(index + s.name.size()) % (sizeof kPalette / sizeof kPalette[0])];
  const int h = r.y1 - r.y0;
  // The gradient adds 0 at the top and 80 * 599 / 600 = 79 on the last of 600 rows. h cannot be 0
  // here, as the loop would then not run.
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

// A number mask: the region's name (one digit) white on black, as large as the region allows.
void draw_digit_mask(Canvas* c, const Region& r) {
  c->fill(r.x0, r.y0, r.x1, r.y1, 0);
  const int scale = (r.y1 - r.y0) / demo_font::kHeight > 0 ? (r.y1 - r.y0) / demo_font::kHeight : 1;
  const int x = r.x0 + (r.x1 - r.x0 - demo_font::kWidth * scale) / 2;
  c->text(x > r.x0 ? x : r.x0, r.y0 + (r.y1 - r.y0 - demo_font::kHeight * scale) / 2, r.x1, r.y1, r.name, scale,
          0xFFFFFF);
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
      case Kind::digit_mask:
        draw_digit_mask(c, r);
        break;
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
// The painted art (the default; --labels gives the labelled sheets above)

using demo_paint::mix;
using demo_paint::Painter;

bool g_labels = false;

bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}
bool starts_with(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }
int trailing_number(const std::string& s) {
  size_t i = s.size();
  while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
  return i < s.size() ? std::stoi(s.substr(i)) : -1;
}

// Colours of the screens' plates: a deep blue body and a warm lit form.
constexpr u32 kPlateTop = 0x3A4A78, kPlateBottom = 0x1E2848, kPlateEdge = 0xB8C8F0;
constexpr u32 kLitTop = 0xF8D890, kLitBottom = 0xD89848, kLitEdge = 0xFFF4D8;
constexpr u32 kInk = 0xF4F4FF, kLitInk = 0x402010, kShadow = 0x101020;

const char* const kTrackTitles[] = {"はじまりの朝", "石畳の町", "鐘の丘", "ひだまり", "タイトル", "星の夜", "エンディング"};
const char* const kSeriesTitles[] = {"コーベル", "プリンス", "クォイン", "ガセット", "リンテル", "マロウ"};
const char* const kConfigOptions[] = {"フルスクリーン", "ウィンドウ", "演出あり", "演出なし",
                                      "未読も飛ばす", "既読のみ", "選択肢で止める", "選択後も続ける"};
const char* const kTitleButtons[] = {"はじめから", "つづきから", "ＣＧ鑑賞", "回想", "音楽鑑賞",
                                     "環境設定", "音声設定", "シリーズ", "終了"};

// The five volume presets of the sound page, the last the player's own.
const char* const kPresetCaptions[] = {"1", "2", "3", "4", "Ｕ"};

// The caption of a button region of a sheet (UTF-8), empty where the region has none.
std::string caption(const Sheet& s, const Region& r) {
  const std::string& n = r.name;
  if (s.name == "p_config") {
    const char* const short_names[] = {"full", "window", "fx on", "fx off", "skip on", "skip off", "stop", "go on"};
    for (int j = 0; j < 8; ++j)
      if (n == short_names[j]) return kConfigOptions[j];
  }
  if (n == "return") return "戻る";
  if (n == "stop") return "停止";
  if (n == "delete all") return "全て削除";
  if (n == "delete") return "削除";
  if (n == "tab") return s.name == "p_save" ? "ロード" : "セーブ";
  if (n == "sound tab") return "音声設定";
  if (n == "system tab") return "システム設定";
  if (n == "defaults") return "標準に戻す";
  if (n == "initialise") return "初期化";
  if (n == "reset") return "リセット";
  if (n == "store") return "記憶";
  if (n == "up") return "＋";
  if (n == "dn") return "－";
  if (n == "yes") return "はい";
  if (n == "no") return "いいえ";
  if (starts_with(n, "track ")) {
    const int k = trailing_number(n);
    return (k < 10 ? "0" : "") + std::to_string(k) + "  " + kTrackTitles[(k - 1) % 7];
  }
  if (starts_with(n, "playing ")) return "♪ 再生中";
  if (starts_with(n, "row ") && s.name == "p_series") return kSeriesTitles[(trailing_number(n) - 1) % 6];
  if (starts_with(s.name, "p_series_") && n.size() == 2 && n[0] == 'b') {
    const char* const buttons[] = {"物語", "登場人物", "ウェブ"};
    return buttons[(trailing_number(n) + 2) % 3];
  }
  if (s.name == "p_config2" && n[0] == 'p' && n.size() == 2) return kPresetCaptions[trailing_number(n) % 5];
  if ((n[0] == 'p' || n[0] == 'c') && n.size() <= 3 && trailing_number(n) >= 0) return std::to_string(trailing_number(n) + 1);
  return "";
}

void plate(Painter* p, int x0, int y0, int x1, int y1, const std::string& text, bool lit) {
  const int h = y1 - y0, w = x1 - x0;
  const int radius = std::min(std::min(w, h) / 2, 10);
  p->rounded(x0, y0, x1, y1, radius, lit ? kLitTop : kPlateTop, lit ? kLitBottom : kPlateBottom, lit ? kLitEdge : kPlateEdge);
  if (text.empty()) return;
  int size = std::min(h - 8, 22);
  if (size < 9) size = std::min(h, 11);
  while (size > 9 && p->extent(text, size) > w - 10) --size;
  p->text((x0 + x1) / 2, y0 + (h - size) / 2, text, size, lit ? kLitInk : kInk, true, lit ? 0xFFFFFFFFu : kShadow);
}

// The current page's mark: a pale plate, unlike both the normal and the hovered look.
void current_plate(Painter* p, int x0, int y0, int x1, int y1, const std::string& text) {
  p->rounded(x0, y0, x1, y1, std::min(std::min(x1 - x0, y1 - y0) / 2, 10), 0xFFFFFF, 0xC8D4F0, 0xFFF4D8);
  int size = std::min(y1 - y0 - 8, 20);
  while (size > 9 && p->extent(text, size) > x1 - x0 - 10) --size;
  p->text((x0 + x1) / 2, y0 + (y1 - y0 - size) / 2, text, size, 0x202850, true);
}

// --- scenery ---------------------------------------------------------------------------------

enum class Sky { day, evening, night };

void sky(Painter* p, int x0, int y0, Sky s) {
  switch (s) {
    case Sky::day:
      p->gradient(x0, y0, x0 + 800, y0 + 420, 0x4A86D6, 0xCDE6F6);
      p->disc(x0 + 640, y0 + 110, 46, 0xFFF8E0, 0.9);
      for (int k = 0; k < 5; ++k) {  // clouds
        const int cx = x0 + 90 + 150 * k, cy = y0 + 80 + 37 * (k % 3);
        p->disc(cx, cy, 26, 0xFFFFFF, 0.8);
        p->disc(cx + 28, cy + 6, 20, 0xFFFFFF, 0.8);
        p->disc(cx - 26, cy + 8, 18, 0xFFFFFF, 0.8);
      }
      break;
    case Sky::evening:
      p->gradient(x0, y0, x0 + 800, y0 + 200, 0x3A3C7A, 0xB46A8A);
      p->gradient(x0, y0 + 200, x0 + 800, y0 + 420, 0xB46A8A, 0xF8B464);
      p->disc(x0 + 560, y0 + 360, 54, 0xFFE8A0, 0.95);
      break;
    case Sky::night:
      p->gradient(x0, y0, x0 + 800, y0 + 420, 0x070A22, 0x2A3466);
      p->stars(x0, y0, x0 + 800, y0 + 380, 1234);
      p->disc(x0 + 150, y0 + 100, 34, 0xFFF6CC);
      p->disc(x0 + 164, y0 + 92, 30, 0x0E1430);  // a crescent
      break;
  }
}

u32 ground_colour(Sky s, bool far) {
  if (s == Sky::day) return far ? 0x7AAA8A : 0x4A8A4A;
  if (s == Sky::evening) return far ? 0x7A5A78 : 0x4A3A4A;
  return far ? 0x1A2444 : 0x0E1428;
}

void paint_hills(Painter* p, int x0, int y0, Sky s, bool bell) {
  sky(p, x0, y0, s);
  p->hills(x0, y0, x0 + 800, y0 + 600, y0 + 380, 40, 0.008, 0.3, ground_colour(s, true), ground_colour(s, false));
  if (bell) {  // the bell tower on the hill
    const u32 c = s == Sky::night ? 0x202840 : 0x4A3038;
    for (int y = y0 + 250; y < y0 + 380; ++y) p->gradient(x0 + 380, y, x0 + 420, y + 1, c, c);
    for (int k = 0; k < 30; ++k) p->gradient(x0 + 370 + k, y0 + 250 - k, x0 + 430 - k, y0 + 251 - k, c, c);
    p->disc(x0 + 400, y0 + 285, 10, 0xE8C060);
  }
  p->hills(x0, y0, x0 + 800, y0 + 600, y0 + 470, 50, 0.011, 2.0, mix(ground_colour(s, false), 0xFFFFFF, 0.1),
           mix(ground_colour(s, false), 0, 0.4));
}

void paint_town(Painter* p, int x0, int y0, Sky s) {
  sky(p, x0, y0, s);
  p->hills(x0, y0, x0 + 800, y0 + 600, y0 + 360, 30, 0.01, 1.0, ground_colour(s, true), ground_colour(s, true));
  const u32 far = s == Sky::day ? 0x8A94B0 : s == Sky::evening ? 0x5A4262 : 0x161C36;
  const u32 near = s == Sky::day ? 0x6A6A84 : s == Sky::evening ? 0x3A2A40 : 0x0C1024;
  p->town(x0, x0 + 800, y0 + 420, far, s == Sky::night, 7);
  p->town(x0 - 20, x0 + 800, y0 + 480, near, s != Sky::day, 19);
  p->gradient(x0, y0 + 480, x0 + 800, y0 + 600, s == Sky::day ? 0xB0A898 : 0x50485A, s == Sky::day ? 0x807868 : 0x282434);
  for (int x = x0; x < x0 + 800; x += 40)  // the square's paving
    p->gradient(x, y0 + 480, x + 1, y0 + 600, 0x605848, 0x403830);
}

void paint_sea(Painter* p, int x0, int y0) {
  sky(p, x0, y0, Sky::day);
  p->gradient(x0, y0 + 380, x0 + 800, y0 + 600, 0x4A8AC8, 0x1A4A7A);
  demo_paint::Random r{99};
  for (int k = 0; k < 220; ++k) {
    const int x = x0 + r.below(800), y = y0 + 385 + r.below(210);
    p->gradient(x, y, x + 6 + r.below(14), y + 1, 0xE8F4FF, 0xE8F4FF);
  }
}

// One scene by its picture name (backgrounds, events and recorded scenes).
void paint_scene(Painter* p, int x0, int y0, const std::string& name) {
  if (name == "BG001E") paint_hills(p, x0, y0, Sky::evening, false);
  else if (name == "BG002Na") paint_town(p, x0, y0, Sky::night);
  else if (name == "BG003E") paint_town(p, x0, y0, Sky::evening);
  else if (name == "BG004") p->room(x0, y0, x0 + 800, y0 + 600, 0xD8C8A8, 0x5A96DA, 0xCDE6F6, false);
  else if (name == "BG005") paint_town(p, x0, y0, Sky::day);
  else if (name == "BG006") paint_hills(p, x0, y0, Sky::day, false);
  else if (name == "BG007E") paint_hills(p, x0, y0, Sky::evening, true);
  else if (name == "BG008Na") paint_hills(p, x0, y0, Sky::night, true);
  else if (name == "BG010") p->room(x0, y0, x0 + 800, y0 + 600, 0x6A6478, 0x070A22, 0x2A3466, true);
  else if (name == "BG011") paint_sea(p, x0, y0);
  else if (name == "bgb") p->gradient(x0, y0, x0 + 800, y0 + 600, 0x101020, 0x000000);
  else if (name == "ev_03") paint_sea(p, x0, y0);
  else paint_hills(p, x0, y0, Sky::day, false);
}

// A figure: hair, face, eyes, a smile and a dress. smile false: eyes closed (the second pose).
void paint_figure(Painter* p, int cx, int top, u32 hair, u32 dress, bool eyes_open, bool short_hair) {
  const u32 skin = 0xE8C8A8;  // the face's middle, (cx, top + 150), is skin: the scene tests look there
  if (!short_hair) p->ellipse(cx, top + 170, 92, 130, hair);  // long hair behind
  for (int y = top + 250; y < top + 600; ++y) {  // the dress, widening down
    const int half = 50 + (y - top - 250) * 2 / 5;
    p->gradient(cx - half, y, cx + half, y + 1, mix(dress, 0xFFFFFF, 0.15), mix(dress, 0, 0.25));
  }
  p->ellipse(cx, top + 248, 22, 16, skin);  // the neck
  p->ellipse(cx, top + 150, 72, 88, skin);
  p->ellipse(cx, top + 92, 80, 44, hair);  // fringe
  p->ellipse(cx - 62, top + 130, 16, 50, hair);
  p->ellipse(cx + 62, top + 130, 16, 50, hair);
  if (eyes_open) {
    for (int side : {-1, 1}) {
      p->ellipse(cx + side * 26, top + 152, 11, 14, 0x3A2A4A);
      p->ellipse(cx + side * 26, top + 155, 7, 9, mix(hair, 0x4060C0, 0.5));
      p->ellipse(cx + side * 23, top + 147, 3, 4, 0xFFFFFF);
    }
  } else {
    for (int side : {-1, 1})
      for (int k = -10; k <= 10; ++k) p->gradient(cx + side * 26 + k, top + 154 - (k * k) / 25, cx + side * 26 + k + 1, top + 157 - (k * k) / 25, 0x3A2A4A, 0x3A2A4A);
  }
  for (int side : {-1, 1}) p->disc(cx + side * 42, top + 180, 9, 0xF4A0A0, 0.5);  // blush
  for (int k = -12; k <= 12; ++k) p->gradient(cx + k, top + 196 + (144 - k * k) / 30, cx + k + 1, top + 199 + (144 - k * k) / 30, 0xB04848, 0xB04848);
  p->ellipse(cx, top + 262, 16, 8, 0xFFFFFF);  // collar
}

// Lira in an event picture: on the left in ev_01, on the right in the others; her eyes are open
// in ev_01 and ev_03 unless `closed`.
void paint_event_figure(Painter* p, const std::string& scene, bool closed = false) {
  const bool open = (scene == "ev_01" || scene == "ev_03") && !closed;
  paint_figure(p, scene == "ev_01" ? 300 : 500, 80, 0xC8604A, 0xD87890, open, false);
}

void paint_character(Painter* p, Canvas* c, const Region& r) {
  c->fill(r.x0, r.y0, r.x1, r.y1, kKeyColour);
  const int cx = (r.x0 + r.x1) / 2;
  if (r.name == "ch_tomas_a")
    paint_figure(p, cx, r.y0, 0x5A3A24, 0x3A6A8A, true, true);
  else
    paint_figure(p, cx, r.y0, 0xC8604A, r.name == "ch_lira_b" ? 0x8A5AA0 : 0xD87890, r.name != "ch_lira_b", false);
  const int w = r.x1 - r.x0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) c->fill(x + w, y, x + w + 1, y + 1, c->at(x, y) == kKeyColour ? 0 : 0xFFFFFF);
}

// The scene of a picture drawn 160 x 120 at (x, y): painted full size beside and averaged down.
void paint_thumbnail(Canvas* c, int x, int y, const std::string& scene, bool lit) {
  std::vector<u32> full(800 * 600);
  {
    Painter p(full.data(), 800, 600, 800);
    paint_scene(&p, 0, 0, scene);
    if (starts_with(scene, "ev_")) paint_event_figure(&p, scene);
  }
  for (int ty = 0; ty < 120; ++ty)
    for (int tx = 0; tx < 160; ++tx) {
      u32 sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 5; ++dy)
        for (int dx = 0; dx < 5; ++dx) {
          const u32 v = full[(ty * 5 + dy) * 800 + tx * 5 + dx];
          sum[0] += v & 0xFF, sum[1] += (v >> 8) & 0xFF, sum[2] += (v >> 16) & 0xFF;
        }
      u32 v = (sum[0] / 25) | ((sum[1] / 25) << 8) | ((sum[2] / 25) << 16);
      if (lit) v = mix(v, 0xFFFFFF, 0.25);
      c->fill(x + tx, y + ty, x + tx + 1, y + ty + 1, v);
    }
  const u32 edge = lit ? 0xFFE8A0 : 0xE0E0F0;
  c->frame(x, y, x + 160, y + 120, edge);
  if (lit) c->frame(x + 1, y + 1, x + 159, y + 119, edge);
}

// The CG names in the order of the gallery (the define file's), and the recorded scenes' pictures.
const char* const kCgOrder[] = {"ev_01", "ev_02", "BG001E", "BG002Na", "BG003E", "BG004", "BG005",
                                "BG006", "BG007E", "BG008Na", "BG010", "BG011", "bgb", "ev_03"};
const char* const kMemoryScenes[] = {"BG005", "ev_02", "BG004", "BG008Na", "ev_03", "BG006", "BG010", "BG011"};

// --- the screens' pages ---------------------------------------------------------------------

// A button drawn in its normal look on a page, at its screen place.
struct Face {
  int x0, y0, x1, y1;
  std::string text;
};

// A page: a soft painted backdrop, a heading and the normal buttons.
void paint_page(Painter* p, int x0, int y0, const std::string& heading, Sky s, const std::vector<Face>& faces) {
  paint_hills(p, x0, y0, s, false);
  p->rounded(x0 + 6, y0 + 6, x0 + 794, y0 + 594, 16, 0x10142C, 0x1A2040, 0x8090C0, 0.78);
  p->text(x0 + 28, y0 + 14, heading, 34, 0xFFF0D0, false, kShadow);
  for (const Face& f : faces) plate(p, x0 + f.x0, y0 + f.y0, x0 + f.x1, y0 + f.y1, f.text, false);
}

std::vector<Face> save_faces(bool save) {
  std::vector<Face> f = {{499, 6, 659, 36, save ? "ロード" : "セーブ"}, {671, 6, 783, 36, "戻る"},
                         {556, 47, 708, 88, "全て削除"}};
  for (int pg = 0; pg < 10; ++pg) f.push_back({140 + 40 * pg, 59, 180 + 40 * pg, 89, std::to_string(pg + 1)});
  for (int i = 0; i < 10; ++i) f.push_back({10, 95 + 50 * i, 138, 145 + 50 * i, ""});
  return f;
}

std::vector<Face> music_faces() {
  std::vector<Face> f = {{671, 6, 783, 36, "戻る"}, {556, 47, 708, 88, "停止"}};
  for (int i = 0; i < 7; ++i)
    f.push_back({56, 112 + 64 * i, 384, 172 + 64 * i, "0" + std::to_string(i + 1) + "  " + kTrackTitles[i]});
  return f;
}

std::vector<Face> config_faces() {
  std::vector<Face> f = {{671, 6, 783, 36, "戻る"}, {467, 6, 659, 36, "音声設定"}, {390, 47, 542, 88, "標準に戻す"},
                         {556, 47, 708, 88, "初期化"}, {691, 317, 723, 349, "＋"}, {691, 385, 723, 417, "－"}};
  const int xs[] = {71, 222}, ys[] = {138, 196, 282, 340};
  for (int j = 0; j < 8; ++j) f.push_back({xs[j % 2], ys[j / 2], xs[j % 2] + 136, ys[j / 2] + 35, kConfigOptions[j]});
  return f;
}

struct Rect4 {
  int x0, y0, x1, y1;
};

void paint_config_page(Painter* p, Canvas* c) {
  paint_page(p, 0, 0, "環境設定", Sky::day, config_faces());
  p->text(71, 119, "画面モード", 16, 0xE0E8FF, false, kShadow);
  p->text(71, 177, "演出", 16, 0xE0E8FF, false, kShadow);
  p->text(71, 263, "スキップ", 16, 0xE0E8FF, false, kShadow);
  p->text(71, 321, "選択肢のあと", 16, 0xE0E8FF, false, kShadow);
  p->text(432, 118, "文字の速さ", 18, 0xE0E8FF, false, kShadow);
  p->text(432, 162, "オートの待ち時間", 18, 0xE0E8FF, false, kShadow);
  p->text(101, 396, "ウィンドウの濃さ", 18, 0xE0E8FF, false, kShadow);
  p->text(410, 236, "フォント", 18, 0xE0E8FF, false, kShadow);
  for (const Rect4& t : {Rect4{432, 141, 698, 160}, Rect4{432, 183, 698, 202}, Rect4{98, 418, 364, 437}})
    p->rounded(t.x0, t.y0 + 6, t.x1, t.y1 - 6, 3, 0x0A0C1A, 0x303858, 0x8090C0);
  p->rounded(405, 258, 688, 440, 8, 0x0C1024, 0x141A34, 0x6070A0);  // the font list, its buttons to the right
  // Rows 444 to 599: the sample area's background.
  p->rounded(20, 446, 780, 592, 14, 0x1A2448, 0x0E1430, 0xA0B0E0);
  (void)c;
}

// The sound page's places on the screen: the nine groups' test and mute boxes (16 x 16) and
// sliders (256 x 19) by test number, the master's mute box and slider, the presets and the store
// button, and the help band the hovered control's strip is drawn over.
struct SoundGroup {
  const char* name;
  int test_x, test_y, mute_x, slider_x, slider_y;
};
const SoundGroup kSoundGroups[9] = {
    {"音楽", 219, 217, 315, 101, 242},       {"効果音", 219, 287, 315, 101, 312},
    {"環境音", 219, 357, 315, 101, 382},     {"ループ音１", 219, 427, 315, 101, 452},
    {"ループ音２", 219, 497, 315, 101, 522}, {"リラの声", 559, 173, 655, 441, 198},
    {"背景の声１", 559, 233, 655, 441, 258}, {"トマスの声", 559, 329, 655, 441, 354},
    {"背景の声２", 559, 389, 655, 441, 414},
};
constexpr int kMasterMuteX = 315, kMasterMuteY = 147, kMasterSliderY = 172;
constexpr Rect4 kHelpBand{57, 95, 673, 125};

// A 16 x 16 box of the sound page: look 0 normal, 1 hovered, 2 switched on. The glyph tells a
// test box ("♪") from a mute box ("×").
void sound_box(Painter* p, int x, int y, bool mute, int look) {
  const u32 top = look == 2 ? (mute ? 0xF8A090 : kLitTop) : look == 1 ? 0x7A8AC8 : kPlateTop;
  const u32 bottom = look == 2 ? (mute ? 0xC04838 : kLitBottom) : look == 1 ? 0x4A5A98 : kPlateBottom;
  p->rounded(x, y, x + 16, y + 16, 4, top, bottom, look == 0 ? kPlateEdge : 0xFFF4D8);
  p->text(x + 8, y + 1, mute ? "×" : "♪", 13, look == 2 ? kLitInk : kInk, true);
}

// The help band's own look, at (x, y) of the target; the page shows it with a hint.
void help_band(Painter* p, int x, int y, const std::string& text) {
  p->rounded(x, y + 1, x + 616, y + 29, 8, 0x20284C, 0x141A34, 0x6070A0);
  p->text(x + 14, y + 5, text, 18, kInk, false);
}

void paint_sound_page(Painter* p) {
  std::vector<Face> f = {{671, 6, 783, 36, "戻る"}, {467, 6, 659, 36, "システム設定"}, {556, 47, 708, 88, "リセット"},
                         {605, 485, 677, 515, "記憶"}};
  for (int j = 0; j < 5; ++j) f.push_back({405 + 40 * j, 485, 445 + 40 * j, 515, kPresetCaptions[j]});
  paint_page(p, 0, 0, "音声設定", Sky::evening, f);
  help_band(p, kHelpBand.x0, kHelpBand.y0, "項目にカーソルを合わせると、説明が出ます。");
  p->rounded(86, 136, 390, 552, 12, 0x0A0E22, 0x141A34, 0x50608C, 0.6);
  p->rounded(426, 136, 710, 444, 12, 0x0A0E22, 0x141A34, 0x50608C, 0.6);
  p->text(405, 462, "プリセット", 16, 0xE0E8FF, false, kShadow);
  const auto groove = [p](int x, int y) { p->rounded(x, y + 6, x + 263, y + 13, 3, 0x0A0C1A, 0x303858, 0x8090C0); };
  const auto legend = [p](int x, int y, const char* t) { p->text(x + 20, y, t, 14, 0xC8D0F0, false, kShadow); };
  p->text(101, kMasterMuteY - 3, "全体", 18, 0xFFF0D0, false, kShadow);
  sound_box(p, kMasterMuteX, kMasterMuteY, true, 0);
  legend(kMasterMuteX, kMasterMuteY, "消音");
  groove(101, kMasterSliderY);
  for (const SoundGroup& g : kSoundGroups) {
    p->text(g.slider_x, g.test_y - 3, g.name, 18, 0xE0E8FF, false, kShadow);
    sound_box(p, g.test_x, g.test_y, false, 0);
    legend(g.test_x, g.test_y, "試聴");
    sound_box(p, g.mute_x, g.test_y, true, 0);
    legend(g.mute_x, g.test_y, "消音");
    groove(g.slider_x, g.slider_y);
  }
}

// The help strips of the sound page, each 696 wide: the page's band with its text, over a copy of
// what the page shows to the band's right (the screen restores only the band when the hover goes).
void paint_help_strip(Painter* p, Canvas* c, const Region& r, const std::vector<u32>& sound_page) {
  const char* const help[19] = {
      "全体の音量です。すべての音に掛かります。", "音楽の音量です。", "効果音の音量です。", "環境音の音量です。",
      "ループ音１の音量です。", "ループ音２の音量です。", "リラの声の音量です。", "背景の声１の音量です。",
      "トマスの声の音量です。", "背景の声２の音量です。", "消音：押すたびに、音を消す・戻すを切り替えます。",
      "試聴：押すたびに、テストの音を鳴らす・止めるを切り替えます。", "プリセット１の音量にします。",
      "プリセット２の音量にします。", "プリセット３の音量にします。", "プリセット４の音量にします。",
      "Ｕ：記憶しておいた音量にします。", "記憶：今の音量をＵに記憶します。", "リセット：音量を初めの値に戻します。"};
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      c->fill(x, y, x + 1, y + 1, sound_page[(kHelpBand.y0 + y - r.y0) * 800 + kHelpBand.x0 + x - r.x0]);
  help_band(p, r.x0, r.y0, help[trailing_number(r.name) % 19]);
}

void paint_title(Painter* p) {
  paint_hills(p, 0, 0, Sky::evening, true);
  p->stars(0, 0, 800, 180, 555);
  p->text(590, 64, "ルスクの丘", 68, 0xFFF4D8, true, 0x402040);
  p->text(590, 150, "～ 鐘の鳴る町の物語 ～", 24, 0xFFE8C0, true, 0x402040);
  p->text(590, 540, "VELMORA  Ver.1.01", 16, 0xF0E0F0, true, 0x402040);
  for (int i = 0; i < 9; ++i) {
    const int x = 357 - 43 * i;
    p->rounded(x, 365, x + 40, 575, 12, 0x3A4A78, 0x1E2848, kPlateEdge, 0.85);
    p->vertical(x + 20, 378, kTitleButtons[i], 18, kInk, kShadow);
  }
}

void paint_title_lit(Painter* p, int i) {
  const int x = 320 - 40 * i;
  p->rounded(x, 810, x + 40, 1020, 12, kLitTop, kLitBottom, kLitEdge);
  p->vertical(x + 20, 823, kTitleButtons[i], 18, kLitInk, 0xFFFFFFFFu);
}

// Where a mask's art lies in the sheet, for masks drawn from their art: the staff roll's bands and
// the end logo (art 800 px to the left of its mask).
bool mask_from_art(const Sheet& s) { return s.name == "p_endstaff" || s.name == "p_endlogo"; }

// The staff roll's 54 bands as the ending lays them out: bands 0 to 22 are names (a name that
// stands under several headings is one band, shown again under each), 23 to 53 the headings in the
// order the roll reaches them; 35 to 44 are the cast, a part's name above its voice.
enum class Credit { name, heading, part };
struct StaffBand {
  const char* text;
  Credit kind;
};
const StaffBand kStaff[54] = {
    {"星野 灯", Credit::name},         {"白石 湊", Credit::name},       {"藤宮 ことり", Credit::name},
    {"柚木 まひる", Credit::name},     {"若葉 つむぎ", Credit::name},   {"小町 りん", Credit::name},
    {"丘野 みどり", Credit::name},     {"青井 さく", Credit::name},     {"楓 ちあき", Credit::name},
    {"岬 なぎさ", Credit::name},       {"桐生 ひなた", Credit::name},   {"三森 かえで", Credit::name},
    {"協力　アトリエ・ルスク", Credit::name}, {"鐘ヶ江 響", Credit::name}, {"すずね音工房", Credit::name},
    {"「丘の上の鐘」　歌　春風 るな", Credit::name}, {"黒川 透", Credit::name}, {"水野 葵", Credit::name},
    {"日向 陽介", Credit::name},       {"森 遥", Credit::name},         {"VELMORA 開発室", Credit::name},
    {"遊んでくれたあなた", Credit::name}, {"", Credit::name},
    {"原作・監督", Credit::heading},   {"シナリオ", Credit::heading},   {"キャラクターデザイン", Credit::heading},
    {"原画", Credit::heading},         {"彩色", Credit::heading},       {"背景", Credit::heading},
    {"グラフィック", Credit::heading}, {"音楽", Credit::heading},       {"演出", Credit::heading},
    {"効果音", Credit::heading},       {"スクリプト", Credit::heading}, {"声の出演", Credit::heading},
    {"リラ", Credit::part},            {"春風 るな", Credit::name},     {"トマス", Credit::part},
    {"秋山 陽太", Credit::name},       {"町の人", Credit::part},        {"夏目 そら", Credit::name},
    {"鐘守り", Credit::part},          {"冬木 しずく", Credit::name},   {"語り", Credit::part},
    {"月島 ひかる", Credit::name},     {"主題歌", Credit::heading},     {"プログラム", Credit::heading},
    {"制作", Credit::heading},         {"エンジン", Credit::heading},   {"テスト", Credit::heading},
    {"広報", Credit::heading},         {"ウェブ", Credit::heading},     {"プロデューサー", Credit::heading},
    {"スペシャルサンクス", Credit::heading},
};

// The yes/no box (drawn at (280, 235)): its buttons and its question line, in the box.
constexpr Rect4 kBoxYes{30, 72, 102, 106}, kBoxNo{138, 72, 210, 106};

// --- the galleries' and the series' pages ---------------------------------------------------

// The CG gallery's page count (its CG names by twelve, with the trailing empty page) and the
// recollection's four: the page buttons the screens answer.
constexpr int kCgPages = static_cast<int>(sizeof kCgOrder / sizeof kCgOrder[0]) / 12 + 1;
constexpr int kMemoryPages = 4;
int gallery_button_x(int j) { return 227 + 40 * (j % 10); }
int gallery_button_y(int j) { return 59 + 35 * (j / 10); }

// A page-number plate of the galleries: 30 wide at the left of its 40-pixel place. look 0 normal,
// 1 hovered, 2 the current page.
void page_plate(Painter* p, int x, int y, int j, int look) {
  if (look == 2) return current_plate(p, x, y, x + 30, y + 30, std::to_string(j + 1));
  plate(p, x, y, x + 30, y + 30, std::to_string(j + 1), look == 1);
}

void paint_gallery_page(Painter* p, bool cg) {
  paint_page(p, 0, 0, cg ? "ＣＧ鑑賞" : "回想", cg ? Sky::day : Sky::evening, {{671, 6, 783, 36, "戻る"}});
  const int pages = cg ? kCgPages : kMemoryPages;
  for (int j = 0; j < pages; ++j) page_plate(p, gallery_button_x(j), gallery_button_y(j), j, 0);
  p->text(cg ? 596 : 613, 97, "ページ", 16, 0xE0E8FF, false, kShadow);
  if (cg) {
    p->rounded(50, 130, 752, 542, 12, 0x0A0E22, 0x0A0E22, 0x6070A0);  // flat: empty cells look alike
    return;
  }
  p->rounded(50, 130, 752, 405, 12, 0x0A0E22, 0x0A0E22, 0x6070A0);
  // Under the hovered scene's caption (60, 414)-(740, 554): a hint.
  p->rounded(60, 414, 740, 554, 12, 0x10142C, 0x1A2040, 0x6070A0, 0.85);
  p->text(400, 470, "見た場面を選ぶと、もう一度見られます。", 20, 0xC8D0F0, true, kShadow);
}

const char* const kSeriesAbout[] = {"石の町の小さな工房を舞台にした、やさしい物語。", "海辺の台座に眠る像と、少女の夏。",
                                    "角の家に住む三姉妹の、にぎやかな毎日。", "仕立て屋の見習いが見つけた、古い地図の謎。",
                                    "まぐさ石の門をくぐると、そこは冬の国だった。", "骨董屋の奥で鳴る、不思議なオルゴール。"};
// The series titles in the order of their rows, by the part name of their pages.
int series_number(const std::string& part) {
  const char* const parts[] = {"p_series_corbel", "p_series_plinth", "p_series_quoin", "p_series_gusset", "p_series_lintel",
                               "p_series_marrow"};
  for (int k = 0; k < 6; ++k)
    if (part == parts[k]) return k;
  return 0;
}

void paint_cover(Painter* p, int x0, int y0, int k) {
  p->gradient(x0, y0, x0 + 200, y0 + 282, mix(0x4A5A9A, 0xC06A5A, k / 5.0), 0x101020);
  p->rounded(x0 + 10, y0 + 10, x0 + 190, y0 + 272, 8, 0x000000, 0x000000, 0xE0D0B0, 0.0);
  p->vertical(x0 + 100, y0 + 40, kSeriesTitles[k], 26, 0xFFF4D8, kShadow);
}

void paint_series_top(Painter* p) {
  std::vector<Face> f = {{671, 6, 783, 36, "戻る"}};
  for (int k = 0; k < 6; ++k) f.push_back({278, 112 + 48 * k, 742, 156 + 48 * k, kSeriesTitles[k]});
  paint_page(p, 0, 0, "シリーズ作品", Sky::night, f);
  // Where the hovered row's cover (59, 115) and description (60, 414) appear.
  p->rounded(59, 115, 259, 397, 8, 0x0A0E22, 0x141A34, 0x6070A0);
  p->text(159, 240, "？", 40, 0x505878, true);
  p->rounded(60, 414, 780, 554, 12, 0x10142C, 0x1A2040, 0x6070A0, 0.85);
  p->text(420, 470, "作品を選ぶと、紹介が出ます。", 20, 0xC8D0F0, true, kShadow);
}

// A series title's page (detail 0) or one of its two detail pages, at (0, y0) of its sheet. The
// bars at the top and the bottom, where the buttons are, look the same on every page of the
// title, so that one hover sprite serves both detail pages.
void paint_series_title(Painter* p, int k, int detail, int y0) {
  const std::vector<Face> f = {
      {671, 6, 783, 36, "戻る"}, {404, 539, 524, 574, "物語"}, {526, 539, 646, 574, "登場人物"}, {648, 539, 768, 574, "ウェブ"}};
  if (detail == 0) {
    paint_page(p, 0, y0, "シリーズ作品", Sky::evening, {});
    paint_cover(p, 60, y0 + 90, k);
    p->text(300, y0 + 100, std::string("シリーズ第") + std::to_string(k + 1) + "作", 20, 0xFFE8B0, false, kShadow);
    p->text(300, y0 + 140, kSeriesTitles[k], 40, kInk, false, kShadow);
    p->text(300, y0 + 210, kSeriesAbout[k], 18, kInk, false, kShadow);
    p->text(300, y0 + 250, "「物語」と「登場人物」で、くわしく紹介します。", 18, 0xC8D0F0, false, kShadow);
  } else {
    paint_scene(p, 0, y0, detail == 1 ? "BG006" : "BG011");
    p->gradient(0, y0, 800, y0 + 44, 0x1A2040, 0x10142C);
    p->gradient(0, y0 + 528, 800, y0 + 600, 0x1A2040, 0x10142C);
    p->text(28, y0 + 8, kSeriesTitles[k], 26, 0xFFF0D0, false, kShadow);
    p->rounded(40, y0 + 330, 760, y0 + 510, 14, 0x10142C, 0x1A2040, 0x8090C0, 0.8);
    p->text(400, y0 + 350, detail == 1 ? "物語" : "登場人物", 28, kInk, true, kShadow);
    p->text(400, y0 + 410, detail == 1 ? kSeriesAbout[k] : "主人公と、町の人々。", 20, kInk, true, kShadow);
  }
  for (const Face& b : f) plate(p, b.x0, y0 + b.y0, b.x1, y0 + b.y1, b.text, false);
}

// Where the screen shows a sprite of a sheet over its page, for the sprites whose corners let the
// page show through: the title's lit buttons, the configuration's options and buttons, the top
// buttons and page numbers of the save, load and music pages, the music room's tracks.
bool screen_place(const Sheet& s, const Region& r, int* x, int* y) {
  struct Place {
    int sx, sy, x, y;
  };
  std::vector<Place> places;
  if (s.name == "p_menu")
    for (int i = 0; i < 9; ++i) places.push_back({320 - 40 * i, 810, 357 - 43 * i, 365});
  if (s.name == "p_config") {
    const int xs[] = {71, 222}, ys[] = {138, 196, 282, 340};
    for (int j = 0; j < 8; ++j) {
      places.push_back({136, 742 + 35 * j, xs[j % 2], ys[j / 2]});
      places.push_back({272, 742 + 35 * j, xs[j % 2], ys[j / 2]});
    }
    places.insert(places.end(), {{112, 630, 671, 6}, {192, 600, 467, 6}, {152, 660, 390, 47}, {152, 701, 556, 47},
                                 {488, 660, 691, 317}, {488, 692, 691, 385}});
  }
  if (s.name == "p_config2") {
    places.insert(places.end(), {{112, 630, 671, 6}, {192, 600, 467, 6}, {152, 660, 556, 47}, {528, 750, 605, 485},
                                 {648, 600, kMasterMuteX, kMasterMuteY}, {664, 600, kMasterMuteX, kMasterMuteY}});
    for (int j = 0; j < 5; ++j) places.push_back({496, 600 + 30 * j, 405 + 40 * j, 485});
    for (int k = 0; k < 9; ++k) {
      const SoundGroup& g = kSoundGroups[k];
      const int y = 616 + 16 * k;
      places.insert(places.end(), {{616, y, g.test_x, g.test_y}, {632, y, g.test_x, g.test_y},
                                   {648, y, g.mute_x, g.test_y}, {664, y, g.mute_x, g.test_y}});
    }
  }
  if (s.name == "p_save" || s.name == "p_load") {
    places.insert(places.end(), {{160, 600, 499, 6}, {112, 630, 671, 6}, {152, 660, 556, 47}});
    for (int pg = 0; pg < 10; ++pg) {
      places.push_back({496, 600 + 30 * pg, 140 + 40 * pg, 59});
      places.push_back({536, 600 + 30 * pg, 140 + 40 * pg, 59});
    }
    for (int i = 0; i < 10; ++i) places.push_back({704, 600 + 50 * i, 10, 95 + 50 * i});
  }
  if (s.name == "p_music") {
    places.insert(places.end(), {{112, 630, 671, 6}, {152, 660, 556, 47}});
    for (int i = 0; i < 7; ++i) {
      places.push_back({328, 701 + 60 * i, 56, 112 + 64 * i});
      places.push_back({656, 701 + 60 * i, 56, 112 + 64 * i});
    }
  }
  if (s.name == "p_MsgBox20") {  // over the box itself, at (0, 0) of the sheet
    places.insert(places.end(), {{72, 260, kBoxYes.x0, kBoxYes.y0}, {72, 294, kBoxNo.x0, kBoxNo.y0}});
    for (int y : {260, 290, 320, 350, 380, 410, 440, 470, 500, 530}) places.push_back({144, y, 8, 29});
  }
  if (s.name == "p_cg" || s.name == "p_memory") {
    places.push_back({112, 630, 671, 6});
    for (int j = 0; j < (s.name == "p_cg" ? 19 : kMemoryPages); ++j) {
      places.push_back({496, 600 + 30 * j, gallery_button_x(j), gallery_button_y(j)});
      places.push_back({536, 600 + 30 * j, gallery_button_x(j), gallery_button_y(j)});
    }
  }
  if (s.name == "p_series") {
    places.push_back({112, 630, 671, 6});
    for (int k = 0; k < 6; ++k) places.push_back({464, 660 + 44 * k, 278, 112 + 48 * k});
  }
  if (starts_with(s.name, "p_series_")) {  // a title's page; its detail pages from row 705
    places.insert(places.end(), {{112, 630, 671, 6}, {112, 660, 671, 705 + 6}});
    for (int b = 0; b < 3; ++b) {
      places.push_back({344, 600 + 35 * b, 404 + 122 * b, 539});
      places.push_back({704, 600 + 35 * b, 404 + 122 * b, 705 + 539});
    }
  }
  for (const Place& pl : places)
    if (pl.sx == r.x0 && pl.sy == r.y0) {
      *x = pl.x;
      *y = pl.y;
      return true;
    }
  return false;
}

void paint_region(Painter* p, Canvas* c, const Sheet& s, const Region& r) {
  const std::string& n = r.name;
  const int w = r.x1 - r.x0, h = r.y1 - r.y0;
  switch (r.kind) {
    case Kind::background:
      if (n == "eyes open" || n == "eyes closed") {  // ev_03's frames: its eyes cut out of the whole picture
        std::vector<u32> full(800 * 600);
        Painter whole(full.data(), 800, 600, 800);
        paint_scene(&whole, 0, 0, s.name);
        paint_event_figure(&whole, s.name, n == "eyes closed");
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            c->fill(r.x0 + x, r.y0 + y, r.x0 + x + 1, r.y0 + y + 1, full[(kBlinkFrame.y + y) * 800 + kBlinkFrame.x + x]);
        return;
      }
      paint_scene(p, r.x0, r.y0, starts_with(n, "event ") ? n.substr(6) : n);
      if (starts_with(n, "event ")) paint_event_figure(p, n.substr(6));
      return;
    case Kind::character:
      paint_character(p, c, r);
      return;
    case Kind::digit_mask:
      draw_digit_mask(c, r);
      return;
    case Kind::ring_mask:
      c->fill(r.x0, r.y0, r.x1, r.y1, 0xFFFFFF);
      c->fill(r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3, 0);
      return;
    case Kind::mask:
      c->fill(r.x0, r.y0, r.x1, r.y1, 0);
      if (mask_from_art(s)) {
        for (int y = r.y0; y < r.y1; ++y)
          for (int x = r.x0; x < r.x1; ++x) {
            const u32 v = c->at(x - 800, y);
            const u32 m = std::max({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF});
            c->fill(x, y, x + 1, y + 1, m * 0x010101u);
          }
      } else if (n == "window mask") {
        p->rounded(r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4, 18, 0x707070, 0x707070, 0xFFFFFF);
        p->rounded(r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y0 + 40, 18, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
      } else if (s.name == "p_select") {  // the plates' own rounded shape
        p->rounded(r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2, 20, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
      } else if (n == "body mask") {
        p->rounded(r.x0 + 6, r.y0 + 6, r.x1 - 6, r.y1 - 6, 16, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
      } else {
        const int radius = std::min(std::min(w, h) / 2, 10);
        p->rounded(r.x0, r.y0, r.x1, r.y1, radius, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
      }
      return;
    case Kind::work:
      c->fill(r.x0, r.y0, r.x1, r.y1, 0x202020);
      return;
    case Kind::art:
    case Kind::hover:
      break;
  }
  const bool lit = r.kind == Kind::hover;
  int under_x = 0, under_y = 0;
  if (screen_place(s, r, &under_x, &under_y))  // the page under the sprite, for its round corners
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) c->fill(x, y, x + 1, y + 1, c->at(under_x + x - r.x0, under_y + y - r.y0));
  if (n == "plogo screen") {
    p->gradient(r.x0, r.y0, r.x1, r.y1, 0x000000, 0x141A38);
    p->stars(r.x0, r.y0, r.x1, r.y1, 4242);
    p->text(400, 240, "VELMORA", 72, 0xFFF4D8, true, 0x303860);
    p->text(400, 330, "ソフトウェア", 24, 0xC0C8F0, true);
    return;
  }
  if (n == "pwarn screen") {
    c->fill(r.x0, r.y0, r.x1, r.y1, 0xF8F6F0);
    p->text(400, 200, "ご注意", 36, 0x402020, true);
    p->text(400, 270, "この作品はエンジンのデモです。", 22, 0x303030, true, 0xFFFFFFFFu, false);
    p->text(400, 310, "登場する人物・団体は、すべて架空のものです。", 22, 0x303030, true, 0xFFFFFFFFu, false);
    return;
  }
  if (s.name == "p_menu" && n == "title page") return paint_title(p);
  if (s.name == "p_menu") return paint_title_lit(p, trailing_number(n));
  if (n == "p_save page" || n == "p_load page") {
    const bool save = s.name == "p_save";
    paint_page(p, r.x0, r.y0, save ? "セーブ" : "ロード", Sky::day, save_faces(save));
    // Where a used row's thumbnail (147, 98)-(787, 578) is shown while it is pointed at.
    p->rounded(147, 98, 787, 578, 12, 0x10142C, 0x1A2040, 0x6070A0, 0.6);
    p->text(467, 320, save ? "セーブする場所を選んでください。" : "ロードするデータを選んでください。", 20, 0xC8D0F0, true,
            kShadow);
    return;
  }
  if (n == "p_music page") return paint_page(p, r.x0, r.y0, "音楽鑑賞", Sky::night, music_faces());
  if (n == "p_config page") return paint_config_page(p, c);
  if (n == "p_config2 page") return paint_sound_page(p);
  if (n == "p_cg page" || n == "p_memory page") return paint_gallery_page(p, n == "p_cg page");
  if (n == "p_series page") return paint_series_top(p);
  if (ends_with(n, " page") && w == 800 && h == 600) return paint_series_title(p, series_number(s.name), 0, 0);
  if (ends_with(n, " detail 1") || ends_with(n, " detail 2"))
    return paint_series_title(p, series_number(s.name), ends_with(n, "1") ? 1 : 2, r.y0);
  if (starts_with(n, "playing ")) {  // the playing mark: green, unlike the hovered form
    p->rounded(r.x0, r.y0, r.x1, r.y1, 10, 0x8AE0B8, 0x3A9A78, 0xE8FFF4);
    p->text((r.x0 + r.x1) / 2, r.y0 + 19, caption(s, r), 22, 0x103828, true);
    return;
  }
  if (starts_with(n, "cover ")) return paint_cover(p, r.x0, r.y0, trailing_number(n) - 1);
  if (starts_with(n, "about ")) {
    p->rounded(r.x0, r.y0, r.x1, r.y1, 10, 0x1A2040, 0x10142C, 0x8090C0);
    p->text(r.x0 + 20, r.y0 + 20, kSeriesTitles[(trailing_number(n) - 1) % 6], 26, 0xFFF0D0, false, kShadow);
    p->text(r.x0 + 20, r.y0 + 70, kSeriesAbout[(trailing_number(n) - 1) % 6], 20, kInk, false, kShadow);
    return;
  }
  if (starts_with(n, "thumb ") || starts_with(n, "hover ")) {
    const int i = trailing_number(n);
    const int page = trailing_number(s.name) - 1;
    std::string scene;
    if (starts_with(s.name, "p_cgtn")) {
      const int k = page * 12 + i;
      if (k < static_cast<int>(sizeof kCgOrder / sizeof kCgOrder[0])) scene = kCgOrder[k];
    } else {
      scene = kMemoryScenes[(page * 8 + i) % 8];
    }
    if (scene.empty()) {
      c->fill(r.x0, r.y0, r.x1, r.y1, 0x101424);
      return;
    }
    return paint_thumbnail(c, r.x0, r.y0, scene, lit);
  }
  if (starts_with(n, "scene ")) {  // recollection captions
    p->rounded(r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4, 12, 0x1A2040, 0x10142C, 0x8090C0);
    const int e = trailing_number(n);
    const char* const titles[] = {"町の朝", "鐘の丘", "星の夜", "夕暮れの広場", "小さな部屋"};
    p->text(r.x0 + 24, r.y0 + 20, std::string("回想 ") + std::to_string(e + 1), 22, 0xFFE8B0, false, kShadow);
    p->text(r.x0 + 24, r.y0 + 60, titles[e % 5], 30, kInk, false, kShadow);
    return;
  }
  if (starts_with(n, "help ")) {
    static std::vector<u32> page;  // the sound page, painted once for all the strips
    if (page.empty()) {
      page.resize(800 * 600);
      Painter pp(page.data(), 800, 600, 800);
      paint_sound_page(&pp);
    }
    return paint_help_strip(p, c, r, page);
  }
  if (starts_with(n, "staff ")) {
    c->fill(r.x0, r.y0, r.x1, r.y1, 0);
    const StaffBand& band = kStaff[trailing_number(n) % 54];
    const bool name = band.kind == Credit::name;
    int size = name ? 28 : 20;
    while (size > 14 && p->extent(band.text, size) > w - 20) --size;
    const u32 colour = name ? 0xFFFFFF : band.kind == Credit::heading ? 0xB8C8F8 : 0xFFD8A0;
    p->text((r.x0 + r.x1) / 2, r.y0 + (name ? 10 : 18), band.text, size, colour, true);
    return;
  }
  if (n == "the end") {
    c->fill(r.x0, r.y0, r.x1, r.y1, 0);
    p->text((r.x0 + r.x1) / 2, r.y0 + 20, "ルスクの丘", 56, 0xFFF0D0, true);
    p->text((r.x0 + r.x1) / 2, r.y0 + 86, "おしまい", 24, 0xE0E0FF, true);
    return;
  }
  if (n == "window" && s.name == "p_message") {
    p->rounded(r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4, 18, 0x283868, 0x141C38, 0xE0E8FF);
    p->rounded(r.x0 + 8, r.y0 + 8, r.x1 - 8, r.y1 - 8, 15, 0x283868, 0x141C38, 0x8090C0);
    p->rounded(r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y0 + 40, 18, 0x4A5A98, 0x2A3868, 0xE0E8FF);
    return;
  }
  if (n == "backlog frame") {
    c->fill(r.x0, r.y0, r.x1, r.y1, 0x0A0E22);
    p->rounded(r.x0 + 20, r.y0 + 20, r.x1 - 60, r.y1 - 20, 16, 0x1A2248, 0x0E1430, 0xA0B0E0);
    p->text(r.x0 + 40, r.y0 + 28, "バックログ", 22, 0xFFF0D0, false, kShadow);
    return;
  }
  if (n == "box") {  // with its yes and no buttons where the screens answer them
    p->rounded(r.x0, r.y0, r.x1, r.y1, 14, 0x2A3A6A, 0x141C38, 0xE0E8FF);
    plate(p, r.x0 + kBoxYes.x0, r.y0 + kBoxYes.y0, r.x0 + kBoxYes.x1, r.y0 + kBoxYes.y1, "はい", false);
    plate(p, r.x0 + kBoxNo.x0, r.y0 + kBoxNo.y0, r.x0 + kBoxNo.x1, r.y0 + kBoxNo.y1, "いいえ", false);
    return;
  }
  if (starts_with(n, "strip")) {
    const char* const q[] = {"タイトルに戻りますか？", "回想を終わりますか？", "ゲームを終了しますか？", "標準の設定に戻しますか？",
                             "設定を初期化しますか？", "上書きしますか？", "削除しますか？", "", "全て削除しますか？",
                             "音量をリセットしますか？"};
    p->text((r.x0 + r.x1) / 2, r.y0 + 6, q[trailing_number(n) % 10], 18, kInk, true);  // over the box
    return;
  }
  if (starts_with(n, "plate")) {
    if (lit)
      p->rounded(r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2, 20, kLitTop, kLitBottom, kLitEdge);
    else
      p->rounded(r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2, 20, 0x3A4A88, 0x1E2850, kPlateEdge);
    return;
  }
  if (n == "locked") {
    p->gradient(r.x0, r.y0, r.x1, r.y1, 0x2A2E44, 0x141624);
    p->text((r.x0 + r.x1) / 2, r.y0 + 46, "？", 28, 0x8088A8, true);
    return;
  }
  if (n == "frame" || n == "frame hover") {
    c->fill(r.x0, r.y0, r.x1, r.y1, lit ? 0xFFE090 : 0xA0A8D0);
    return;
  }
  if (n == "col") {
    c->fill(r.x0, r.y0, r.x1, r.y1, 0xFFF0D0);
    return;
  }
  if (s.name == "p_as_icon") {
    plate(p, r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2, lit ? "スキップ" : "オート", true);
    return;
  }
  if (s.name == "p_message_log" && n.size() == 2 && (n[0] == 's' || n[0] == 'h')) {  // the scroll buttons
    const char* const arrows[] = {"▲▲", "▲", "▼", "▼▼"};  // three older, one older, one newer, three newer
    const std::string a = arrows[trailing_number(n) % 4];
    plate(p, r.x0, r.y0, r.x1, r.y1, "", lit);
    p->vertical((r.x0 + r.x1) / 2, r.y0 + (h - static_cast<int>(a.size() / 3) * 16) / 2, a, 14, lit ? kLitInk : kInk,
                lit ? 0xFFFFFFFFu : kShadow);
    return;
  }
  if (s.name == "p_message") {  // the window's buttons
    const char* const b[] = {"セーブ", "ロード", "設定", "音声", "スキップ", "オート", "ボイス", "ログ", "タイトル"};
    plate(p, r.x0, r.y0, r.x1, r.y1, b[trailing_number(n) % 9], lit);
    return;
  }
  if (s.name == "anime_cursor" || s.name == "ef_snow" || s.name == "p_roses" || s.name == "p_rosel") {
    // The whole cell takes the colour: the mask's soft edge then fades the colour out, not a black
    // rim around it.
    const u32 col = s.name == "ef_snow" ? 0xFFFFFF : s.name == "anime_cursor" ? 0xFFE8A0 : 0xF07890;
    c->fill(r.x0, r.y0, r.x1, r.y1, col);
    p->disc((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, w / 4, brighter(col, 48));
    return;
  }
  if (s.name == "p_save" || s.name == "p_load") {
    if (starts_with(n, "row")) {
      p->rounded(r.x0, r.y0, r.x1, r.y1, 8, kLitTop, kLitBottom, kLitEdge, 0.9);
      return;
    }
    if (n == "comment frame") {
      p->rounded(r.x0, r.y0, r.x1, r.y1, 12, 0x1A2248, 0x0E1430, 0xA0B0E0);
      return;
    }
    if (r.x1 - r.x0 == 12) {  // the digits' colour patch
      c->fill(r.x0, r.y0, r.x1, r.y1, 0xFFF0D0);
      return;
    }
  }
  if ((s.name == "p_cg" || s.name == "p_memory") && (n[0] == 'p' || n[0] == 'c') && n.size() <= 3)
    return page_plate(p, r.x0, r.y0, trailing_number(n), n[0] == 'p' ? 1 : 2);
  if (s.name == "p_config" && r.kind == Kind::art && r.x0 == 272)  // an option's selected form
    return current_plate(p, r.x0, r.y0, r.x1, r.y1, caption(s, r));
  if ((s.name == "p_save" || s.name == "p_load") && n[0] == 'c' && n.size() <= 3)
    return current_plate(p, r.x0, r.y0, r.x1, r.y1, caption(s, r));
  if (s.name == "p_config2" && w == 16 && h == 16) {  // test and mute boxes: hovered or switched on
    sound_box(p, r.x0, r.y0, r.x0 >= 648, r.x0 == 616 || r.x0 == 664 ? 1 : 2);
    return;
  }
  if ((s.name == "p_config" || s.name == "p_config2") && r.x0 >= 744) {  // the knob
    p->rounded(r.x0, r.y0, r.x1, r.y1, 3, lit ? kLitTop : 0xE8ECFF, lit ? kLitBottom : 0xA0A8C8, 0xFFFFFF);
    return;
  }
  plate(p, r.x0, r.y0, r.x1, r.y1, caption(s, r), lit || starts_with(n, "c") || starts_with(n, "playing"));
}

void paint_sheet(Canvas* c, Painter* p, const Sheet& s) {
  c->fill(0, 0, s.width, s.height, 0);
  // The pages first, then the sprites drawn over copies of the pages at their screen places.
  int x = 0, y = 0;
  for (const Region& r : s.regions)
    if (!screen_place(s, r, &x, &y)) paint_region(p, c, s, r);
  for (const Region& r : s.regions)
    if (screen_place(s, r, &x, &y)) paint_region(p, c, s, r);
}

// ---------------------------------------------------------------------------------------------
// The sounds

// How a sound is made: a tone sequence, or one of the generated effects and ambient loops.
enum class Synth { tones, bell, steps, chime, wind, fountain, crowd, birds };
// Where it is kept: a pack entry in RIFF WAVE, a pack entry of Ogg Vorbis behind the "QBV" tag
// (the sound readers' second decoder path), or a loose ".wav" file of the voice folder (the
// lookup's file part).
enum class Store { wave, qbv, loose };

struct Sound {
  const char* name;
  Store store;
  Synth synth;
  bool spoken;  // taken from <folder>/spoken/<name>.wav when the build spoke it
  std::vector<demo_sound::Note> notes;
};

// The scenario's voices and effects, the ambient loops of the town and the hill, and the sounds
// the configuration screen's sound page tests: its effect test, its ambient group tests (the two
// background voices spoken when the build can, a murmuring crowd otherwise) and its two voices.
std::vector<Sound> sounds() {
  return {
      {"w001001a", Store::wave, Synth::tones, true, {{523.25, 120}, {659.25, 120}, {783.99, 200}}},
      {"w001002a", Store::qbv, Synth::tones, true, {{659.25, 150}, {587.33, 150}, {523.25, 250}}},
      {"w001003b", Store::wave, Synth::tones, true, {{196.00, 160}, {246.94, 160}, {293.66, 240}}},
      {"se_bell", Store::wave, Synth::bell, false, {}},
      {"se_step", Store::loose, Synth::steps, false, {}},
      {"mx_se", Store::wave, Synth::chime, false, {}},
      {"mx_wbgv", Store::qbv, Synth::wind, false, {}},
      {"mx_lse", Store::wave, Synth::fountain, false, {}},
      {"mx_lse_h", Store::wave, Synth::birds, false, {}},
      {"mx_bgv_k", Store::wave, Synth::crowd, true, {}},
      {"mx_bgv_s", Store::qbv, Synth::crowd, true, {}},
      {"w123456a", Store::wave, Synth::tones, true, {{349.23, 200}, {440.0, 200}}},
      {"w123456b", Store::qbv, Synth::tones, true, {{220.0, 200}, {174.61, 200}}},
      {"amb_wind", Store::qbv, Synth::wind, false, {}},
      {"amb_birds", Store::wave, Synth::birds, false, {}},
      {"amb_fount", Store::wave, Synth::fountain, false, {}},
      {"amb_crowd", Store::qbv, Synth::crowd, false, {}},
  };
}

// The samples of a sound (mono, kSoundRate): the spoken file when there is one, else generated.
// Each generated sound has its own noise seed (from its name), so two loops of one kind differ.
std::vector<i16> render_sound(const Sound& s, const std::string& game) {
  if (s.spoken) {
    MemoryFile f;
    const std::string path = game + "/spoken/" + s.name + ".wav";
    if (plat::file_exists(path) && f.load_file(path.c_str(), 0) == status::kOk && f.buffer_size() > 0) {
      std::vector<i16> v = demo_sound::spoken_voice(std::vector<u8>(f.data(), f.data() + f.buffer_size()), kSoundRate, 0.7);
      if (!v.empty()) return v;
      std::fprintf(stderr, "make_demo_assets: warning: %s is no 16-bit PCM WAVE; %s gets its tones\n", path.c_str(), s.name);
    }
  }
  u32 seed = 2166136261u;
  for (const char* c = s.name; *c; ++c) seed = (seed ^ static_cast<u8>(*c)) * 16777619u;
  switch (s.synth) {
    case Synth::bell: return demo_sound::bell(392.0, 2.2, kSoundRate, 0.6);
    case Synth::steps: return demo_sound::footsteps(2, 0.32, 0.6, kSoundRate, 0.6, seed);
    case Synth::chime: return demo_sound::chime({1318.5, 1046.5}, 0.18, 0.9, kSoundRate, 0.5);
    case Synth::wind: return demo_sound::wind_loop(6.0, kSoundRate, 0.4, seed);
    case Synth::fountain: return demo_sound::fountain_loop(4.0, kSoundRate, 0.35, seed);
    case Synth::crowd: return demo_sound::crowd_loop(5.0, kSoundRate, 0.35, seed);
    case Synth::birds: return demo_sound::birds_loop(5.0, kSoundRate, 0.35, seed);
    case Synth::tones: break;
  }
  return demo_sound::render_notes(s.notes, kSoundRate, 0.5);
}

struct Track {
  const char* name;
  std::vector<demo_sound::Note> notes;
  std::vector<demo_sound::Note> bass;  // the chords' roots an octave or two down, under the melody
};

std::vector<Track> tracks() {
  const double C = 261.63, D = 293.66, E = 329.63, F = 349.23, G = 392.00, A = 440.00, B = 493.88;
  const double c = C / 2, d = D / 2, f = F / 2, g = G / 2, a = A / 2;
  return {
      {"00", {{0, 5000}}, {}},  // the silent track, started at start-up
      {"01", {{C, 250}, {E, 250}, {G, 250}, {E, 250}, {C, 500}}, {{c, 1000}, {g, 500}}},
      {"02", {{A, 250}, {G, 250}, {F, 250}, {E, 250}, {D, 500}}, {{f, 500}, {c, 500}, {d, 500}}},
      {"03", {{E, 250}, {E, 250}, {F, 250}, {G, 250}, {G, 500}}, {{c, 500}, {f, 250}, {g, 750}}},
      {"04", {{G, 400}, {E, 400}, {C, 700}}, {{c, 800}, {g / 2, 700}}},
      {"05", {{C, 300}, {G, 300}, {A, 300}, {F, 300}, {C, 600}}, {{c, 600}, {a, 300}, {f, 300}, {c, 600}}},
      {"06", {{D, 250}, {F, 250}, {A, 250}, {B, 250}, {A, 500}}, {{d, 500}, {g, 500}, {d, 500}}},
      {"07", {{C * 2, 300}, {B, 300}, {A, 300}, {G, 300}, {C, 800}}, {{a, 600}, {f, 600}, {c, 800}}},
      {"99", {{A, 1000}}, {{a / 2, 1000}}},
  };
}

bool write_bytes(const std::string& path, const void* data, size_t size) {
  MemoryFile f;
  // The file class takes 32-bit sizes, so anything larger is refused before the cast could cut it
  // short. Empty data counts as a failure too.
  if (size == 0 || size > 0xFFFFFFFFu || f.alloc(static_cast<u32>(size)) != status::kOk) return false;
  std::memcpy(f.data(), data, size);
  return f.save_file(path.c_str(), static_cast<u32>(size)) == status::kOk;
}

// Mono Ogg Vorbis of the samples at `quality` (0.1 for the short two-voice tunes; a fixed serial
// number keeps the file the same from build to build).
bool encode_vorbis(const std::vector<i16>& samples, std::vector<u8>* out, float quality = 0.1f) {
  return vorbis_encoder::encode(samples.data(), samples.size(), 1, kSoundRate, quality, 0x56454C4D, out) &&
         !out->empty();
}

// The pack entry of a sound: RIFF WAVE, or "QBV", a zero byte, the u32 size of the decoded 16-bit
// PCM and the Ogg Vorbis stream. Empty when the sound cannot be stored.
std::vector<u8> pack_image(const Sound& s, const std::vector<i16>& samples) {
  if (s.store != Store::qbv) return demo_sound::riff_wave_pcm16(samples, 1, kSoundRate);
  std::vector<u8> out = {'Q', 'B', 'V', 0};
  demo_sound::put_le(&out, static_cast<u32>(samples.size() * 2), 4);
  if (!encode_vorbis(samples, &out, 0.4f)) return {};
  return out;
}

// ---------------------------------------------------------------------------------------------
// The opening movie: the hill at dawn, the sun rising behind it while the stars fade, and the
// game's name fading in; with --labels a bar sweeping across a gradient, with the frame number.

void write_labelled_movie_frame(int f, std::vector<u32>* scratch) {
  Canvas c(scratch->data(), kMovieWidth, kMovieHeight, kMovieWidth);
  for (int y = 0; y < kMovieHeight; ++y) c.fill(0, y, kMovieWidth, y + 1, brighter(0x203050, y / 3));
  const int x = f * (kMovieWidth - 40) / (kMovieFrames - 1);
  c.fill(x, 60, x + 40, 180, 0xE0A040);
  c.text(20, 20, kMovieWidth, kMovieHeight, "opening", 3, 0xF0F0F0);
  c.text(20, 200, kMovieWidth, kMovieHeight, num("frame ", f), 2, 0xF0F0F0);
}

void paint_movie_frame(int f, std::vector<u32>* scratch) {
  std::vector<u32>& px = *scratch;
  const double t = static_cast<double>(f) / (kMovieFrames - 1);  // 0 night .. 1 morning
  Painter p(px.data(), kMovieWidth, kMovieHeight, kMovieWidth);
  const u32 horizon = mix(0x3A3060, 0xF8B878, t);
  p.gradient(0, 0, kMovieWidth, 180, mix(0x0A1030, 0x5A7AC0, t), horizon);
  p.gradient(0, 180, kMovieWidth, kMovieHeight, horizon, horizon);
  demo_paint::Random r{77};
  for (int k = 0; k < 70; ++k) {
    const int x = r.below(kMovieWidth), y = r.below(150);
    p.blend(x, y, 0xFFFFF0, (0.4 + r.below(50) / 100.0) * (1 - t));
  }
  const int sun_y = 215 - static_cast<int>(90 * t);
  p.disc(220, sun_y, 40, 0xFFE0A0, 0.12 + 0.1 * t);  // its glow
  p.disc(220, sun_y, 28, 0xFFE8B0, 0.25);
  p.disc(220, sun_y, 19, 0xFFF4D0);
  p.hills(0, 0, kMovieWidth, kMovieHeight, 168, 14, 0.02, 0.3, mix(0x2A2448, 0x8A7A9A, t), mix(0x141228, 0x5A4A6A, t));
  const u32 tower = mix(0x100C20, 0x3A2A3A, t);  // the bell tower on the near hill
  p.gradient(84, 148, 98, 196, tower, tower);
  for (int k = 0; k < 12; ++k) p.gradient(81 + k, 148 - k, 101 - k, 149 - k, tower, tower);
  p.disc(91, 160, 4, mix(0x705020, 0xF0C060, t));
  p.hills(0, 0, kMovieWidth, kMovieHeight, 205, 18, 0.026, 2.0, mix(0x1A2A2A, 0x4A7A4A, t), mix(0x0A1010, 0x2A4A2A, t));
  // The name: drawn on a copy and mixed in.
  const double shown = std::clamp((f - 16) / 22.0, 0.0, 1.0);
  if (shown > 0) {
    std::vector<u32> named = px;
    {
      Painter q(named.data(), kMovieWidth, kMovieHeight, kMovieWidth);
      q.text(kMovieWidth / 2, 34, "ルスクの丘", 44, 0xFFF4D8, true, 0x302040);
      q.text(kMovieWidth / 2, 90, "～ 鐘の鳴る町の物語 ～", 14, 0xFFE8C0, true, 0x302040);
    }
    for (size_t i = 0; i < px.size(); ++i) px[i] = mix(px[i], named[i], shown);
  }
}

void write_movie_frame(int f, std::vector<u32>* scratch, u8* out) {
  scratch->assign(static_cast<size_t>(kMovieWidth) * kMovieHeight, 0);
  if (g_labels)
    write_labelled_movie_frame(f, scratch);
  else
    paint_movie_frame(f, scratch);
  for (u32 p : *scratch) {
    *out++ = static_cast<u8>(p >> 16);
    *out++ = static_cast<u8>(p >> 8);
    *out++ = static_cast<u8>(p);
  }
}

// The opening's tune, as long as the movie: a rising arpeggio that settles on its chord, over
// the chord's roots.
std::vector<i16> opening_tune() {
  const double C = 523.25, E = 659.25, G = 783.99, B = 987.77;
  const std::vector<demo_sound::Note> melody = {{C / 2, 160}, {E / 2, 160}, {G / 2, 160}, {C, 220}, {E, 220},
                                                {G, 280}, {B, 200}, {C * 2, 600}};
  const std::vector<demo_sound::Note> bass = {{C / 4, 800}, {G / 4, 400}, {C / 4, 800}};
  return demo_sound::mix_voices(demo_sound::render_notes(melody, kTuneRate, 0.32),
                                demo_sound::render_notes(bass, kTuneRate, 0.18));
}

// ---------------------------------------------------------------------------------------------

int fail(const std::string& what) {
  std::fprintf(stderr, "make_demo_assets: %s\n", what.c_str());
  return 1;
}

// The codec works on surfaces, and surfaces come from a device. A 1 x 1 screen is enough, because
// the pictures' surfaces get sizes of their own.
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

// ch_lira_a's frames below the figure, cut from the figure itself in either look of the art: the
// eyes painted over closed, and the mouth as it is and open. The mask half stays clear there.
void cut_lira_frames(Canvas* c) {
  c->fill(0, 600, 800, 600 + kEyeStrip.h, 0);
  auto copy = [c](const BlinkFrame& from, int x, int y) {
    for (int dy = 0; dy < from.h; ++dy)
      for (int dx = 0; dx < from.w; ++dx) c->fill(x + dx, y + dy, x + dx + 1, y + dy + 1, c->at(from.x + dx, from.y + dy));
  };
  copy(kEyeStrip, 0, 600);
  const u32 skin = 0xE8C8A8;
  for (int side : {-1, 1}) {
    const int ex = 200 + side * 26 - kEyeStrip.x, ey = 600 + 152 - kEyeStrip.y;
    c->ellipse(ex, ey, 13, 16, skin);
    for (int k = -10; k <= 10; ++k) c->fill(ex + k, ey + 2 + (k * k) / 25, ex + k + 1, ey + 4 + (k * k) / 25, 0x3A2A4A);
  }
  copy(kMouthStrip, 120, 600);
  copy(kMouthStrip, 120, 620);
  c->ellipse(140, 620 + 9, 8, 6, 0x8A3030);
}

// The rule wipe's levels (the blue channel, 0 to 31, grey on the picture) by the distance from the
// middle, so that the new picture opens as a growing circle; the same in both looks of the art.
void paint_rule(Canvas* c) {
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double dx = x - 400, dy = y - 300;
      const int level = std::min(31, static_cast<int>(std::sqrt(dx * dx + dy * dy) / 500.0 * 32));
      c->fill(x, y, x + 1, y + 1, static_cast<u32>(level) * 0x010101u);
    }
}

int generate(const std::string& game, const char* frames_path, const char* tune_path) {
  Device dev;
  if (!dev.start()) return fail("cannot start the display device");
  KzxCodec codec;
  for (const Sheet& s : sheets()) {
    Surface* surface = dev.device.create_surface(surface_kind::kHeap);
    if (!surface || surface->create(s.width, s.height) != status::kOk) return fail("no surface for " + s.name);
    u32* pixels = static_cast<u32*>(surface->lock());
    if (!pixels) return fail("cannot lock the surface of " + s.name);
    Canvas canvas(pixels, s.width, s.height, surface->pitch());
    if (g_labels) {
      draw_sheet(&canvas, s);
    } else {
      Painter painter(pixels, s.width, s.height, surface->pitch());
      paint_sheet(&canvas, &painter, s);
    }
    if (s.name == "rule_01") paint_rule(&canvas);
    if (s.name == "ch_lira_a") cut_lira_frames(&canvas);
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
    const std::vector<u8> image = pack_image(s, render_sound(s, game));
    MemoryFile& m = entries[k++];
    if (image.empty() || m.alloc(static_cast<u32>(image.size())) != status::kOk) return fail(std::string("no sound ") + s.name);
    std::memcpy(m.data(), image.data(), image.size());
    if (s.store == Store::loose) {
      if (!write_bytes(game + "/voice/" + s.name + ".wav", image.data(), image.size()))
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
    const std::vector<i16> samples =
        demo_sound::mix_voices(demo_sound::render_notes(t.notes, kSoundRate, 0.3),
                               demo_sound::render_notes(t.bass, kSoundRate, 0.15));
    if (!encode_vorbis(samples, &ogg)) return fail(std::string("cannot encode track ") + t.name);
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
  if (tune_path) {
    const std::vector<u8> wave = demo_sound::riff_wave_pcm16(opening_tune(), 1, kTuneRate);
    if (!write_bytes(tune_path, wave.data(), wave.size())) return fail(std::string("cannot write ") + tune_path);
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
      const bool loose = s.store == Store::loose;
      const std::string name = loose ? game + "/voice/" + s.name + ".wav" : std::string(s.name) + ".eog";
      MemoryFile m;
      const StatusCode st = loose ? m.load_file(name.c_str(), 0) : pack.load_entry(name.c_str(), &m);
      const std::string what = std::string(loose ? "file " : "pack entry ") + name;
      if (st != status::kOk) {
        std::fprintf(stderr, "make_demo_assets: %s is missing\n", what.c_str());
        ++bad;
        continue;
      }
      // Read back by the engine's own decoders, as the game plays it.
      SoundSource source;
      const u32 size = m.buffer_size();
      const bool tagged = s.store == Store::qbv;
      const int r = tagged ? source.decode_vorbis_bytes(m.data(), size) : source.load_wave_bytes(m.data(), size);
      const u32 declared = size >= 8 ? static_cast<u32>(m.data()[4] | m.data()[5] << 8 | m.data()[6] << 16 | m.data()[7] << 24) : 0;
      const plat::WaveFormat& f = source.format();
      if (r != 1 || source.data_size() == 0 || f.channels != 1 || f.samples_per_sec != kSoundRate || f.bits_per_sample != 16 ||
          (tagged ? std::memcmp(m.data(), "QBV", 3) != 0 || declared != source.data_size()
                  : std::memcmp(m.data(), "RIFF", 4) != 0)) {
        std::fprintf(stderr, "make_demo_assets: %s is not %s of mono 16-bit PCM at %u Hz\n", what.c_str(),
                     tagged ? "tagged Ogg Vorbis" : "RIFF WAVE", kSoundRate);
        ++bad;
        continue;
      }
      std::printf("%s %s.%s %u %s %u ms\n", loose ? "loose voice" : "voice", s.name, loose ? "wav" : "eog", size,
                  tagged ? "qbv" : "wave", static_cast<unsigned>(source.data_size() * 1000ull / (2 * kSoundRate)));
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
  if (argc >= 2 && std::strcmp(argv[1], "--labels") == 0) {
    g_labels = true;
    --argc;
    ++argv;
  }
  if (argc >= 2 && argc <= 4) {
    if (argv[1][0] == '-') return 2;
    return generate(argv[1], argc >= 3 ? argv[2] : nullptr, argc == 4 ? argv[3] : nullptr);
  }
  std::fprintf(stderr, "usage: make_demo_assets [--labels] <game folder> [<frames.rgb> [<tune.wav>]]\n       make_demo_assets --check <game folder>\n");
  return 2;
}
