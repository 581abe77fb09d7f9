// The choice menu over the reading screen (g_select_menu). The interpreter opens it over a copy of
// the scene and places up to six choices; the game screen registers their hit regions (ids 12 to
// 17), draws it every frame with the hovered choice highlighted and closes it once a choice is
// taken. Each choice stands on a plate of the sheet "p_select" (586 x 280: normal plate rows 0-55,
// hovered plate 56-111, their masks 112-167 and 168-223, the plate blended into the background
// 168-223 with its mask 224-279).
//
// Surfaces are made by the host's display device and handed back to it on close. Coordinates are
// pixels of the 800x600 screen. GUI thread only.
#pragma once
#include "core/rect.h"
#include "text/font_style.h"
#include "text/text_writer.h"

class RasterSurface;
class ScreenHost;
class Surface;
namespace plat {
struct Font;
}

struct ChoiceEntry {
  int x = 0;
  int y = 0;             // the text's top; the plate starts 19 above, the region 10 above
  char* text = nullptr;  // heap copy, CP932
};

class SelectMenu {
 public:
  static constexpr int kMaxChoices = 6;
  static constexpr int kFirstRegion = 12;  // choice i is hit region 12 + i
  static constexpr int kPlateX = 108;
  static constexpr int kRegionWidth = 590, kRegionHeight = 40;
  static constexpr int kTextHeight = 20, kTextWidth = 10;  // cell of one single-byte character
  static constexpr int kMenuBottom = 444;                  // the rows below belong to the message window

  SelectMenu() = default;
  SelectMenu(const SelectMenu&) = delete;
  SelectMenu& operator=(const SelectMenu&) = delete;
  virtual ~SelectMenu();

  // Not owned; null restores the quiet host (no display: the menu never opens).
  void set_host(ScreenHost* host);

  // Opens the menu over a copy of background's (0,0)-(800,600) for `count` choices in `area`.
  // Nothing for a null surface or area or a count below 1; a count above six is taken as six.
  void open(Surface* background, const Rect* area, int count);
  // Places choice i (0 <= i < count) with its text, registers its region and blends its plate
  // into the background. Anything else changes nothing.
  void set_choice(int i, const char* text);
  void draw_with_background(RasterSurface* target, int hovered_region);
  // The choices without the background (the save screen's thumbnail).
  void draw(RasterSurface* target, int hovered_region);
  void register_regions();
  // Puts the picture the menu was opened over back into target's rows above the message window,
  // where the plates were drawn (the game screen, once a choice is taken). Nothing while closed.
  void put_back(RasterSurface* target);
  // Frees the texts and the surfaces and deactivates the menu and its regions; the count stays.
  void close();

  // The top of the text of choice i of `count` (2 to 4 as designed; 1, 5 and 6 in the same band).
  static int choice_y(int count, int i);

  int count() const { return count_; }
  // Choice i; an empty entry (no text) for i outside 0..5.
  const ChoiceEntry& choice(int i) const;
  const Rect& area() const { return area_; }
  RasterSurface* background() const { return background_; }

  int active = 0;  // 1 while open

 private:
  void draw_choices(RasterSurface* target, int hovered_region, bool highlight);
  void give_back(RasterSurface** s);
  void release_fonts();

  ScreenHost* host_ = nullptr;
  RasterSurface* background_ = nullptr;
  RasterSurface* under_ = nullptr;     // the picture opened over, without plates
  TextWriter writer_;                  // the text without anti-aliasing
  TextStyle normal_{};                 // both styles: 20 x 10 cells, double strike, drop shadow,
  TextStyle hovered_{};                // white text; identical in this program
  RasterSurface* coverage_ = nullptr;  // grey coverage of anti-aliased text (DIB)
  RasterSurface* colour_ = nullptr;    // one colour at a time, blended through the coverage
  RasterSurface* plates_ = nullptr;    // "p_select"
  plat::Font* normal_font_ = nullptr;  // the styles' fonts for anti-aliased text, while open
  plat::Font* hovered_font_ = nullptr;
  ChoiceEntry choices_[kMaxChoices];
  int count_ = 0;
  Rect area_;
};
extern SelectMenu g_select_menu;
