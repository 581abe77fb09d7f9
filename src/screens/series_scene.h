// The series screen (scene 9): a top page listing six other titles of the series (a row each,
// whose cover and description show while it is hovered), a page per title with two detail pages,
// and a button that opens the maker's web page in the user's browser.
//
// Region ids: 0 return at (671,6), 112 x 30, on every page; rows 1..6 on the top page at (278, 112
// + 48 (id - 1)), 464 x 44; on a title page 7 and 8 (the two detail pages) and 9 (the web page) at
// (404 + 122 (id - 7), 539), 120 x 35. Sheets: "p_series" (the top page, the hovered rows, the
// covers), "p_seriesB" (the descriptions, 720 x 140 each from y 140), and one sheet per title
// (its page, the hover sprites, then the two detail pages from y 705 and 1305). GUI thread only.
#pragma once
#include "core/scene.h"
#include "screens/menu_pattern.h"
#include "screens/screen_parts.h"

class RasterSurface;
class ScreenHost;

class SeriesScene : public Scene {
 public:
  static constexpr int kEnter = 0, kBackToTop = 1, kTop = 2, kFirstTitle = 3, kLastTitle = 8;
  static constexpr int kReturn = 0, kFirstRow = 1, kRows = 6, kDetail1 = 7, kDetail2 = 8, kWebPage = 9;
  // The maker's web page the web button opens.
  static constexpr const char* kWebPageAddress = "https://www.velmora.example/series/";
  static const char* const kTitleParts[kRows];

  // Not owned; it outlives the screen.
  explicit SeriesScene(ScreenHost& host) : host_(host) {}
  ~SeriesScene() override;

  void reset() override { sub_state = kEnter; }
  void release() override;
  int step() override;

  bool on_title_page() const { return sub_state >= kFirstTitle && sub_state <= kLastTitle; }
  // The work (the page shown, without hover), then the hovered control's sprites.
  void draw(RasterSurface* target, int hovered_id);
  void click();

  MenuHover hover;
  int sub_state = kEnter;
  ScreenSheet title_sheet;
  ScreenSheet top_sheet;
  ScreenSheet work;
  ScreenSheet description_sheet;
  int detail = 0;  // 0 the title's page, 1 or 2 a detail page
  // The address the web button opens (http and https only) and what opens it; tests record.
  const char* web_page_address = kWebPageAddress;
  bool (*open_web_page)(const char* url_cp932) = nullptr;

 private:
  void handle_input();
  void show_top();
  void register_top_regions();
  void register_title_regions();
  // `page` of the title sheet onto the work through transition 20.
  void show_title_sheet(const Rect& page);
  void leave();
  void stop_sounds();

  ScreenHost& host_;
};
