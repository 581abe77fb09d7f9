// The CG gallery (scene 4): the define file's CGs twelve to a page, in the order of their CG-seen
// flags. A seen CG shows its thumbnail and opens full screen in a viewer that steps through every
// seen CG with its full animations; an unseen one shows the locked cell.
//
// Region ids: cells 0..11 (cell i = 4r + c at (59 + 174c, 143 + 134r), 160 x 120), page buttons
// 12..27 for the pages that exist (page j = id - 12 at (227 + 40 (j mod 10), 59 + 35 (j / 10)),
// 40 x 30), return 31 at (671,6), 112 x 30. The sheet "p_cg" holds the page in its top 800 x 600
// and the pieces below it; the thumbnail sheet of page p is "p_cgtn" + two digits of p + 1, 640 x
// 720, the normal thumbnails over the hovered ones. GUI thread only.
#pragma once
#include "core/scene.h"
#include "screens/menu_pattern.h"
#include "screens/screen_parts.h"
#include "screens/thumbnail_grid.h"

class RasterSurface;
class ScreenHost;

// The arrow-key movement of the gallery's page: the new keyboard id after `key` (37..40) from id
// k on `page` with `count` CGs. "The last cell" is the highest cell of the page that holds a CG;
// on a page without one, a move that would go there keeps k.
int cg_gallery_move(int key, int k, int page, int count);

class CgGalleryScene : public Scene, private thumbnail_grid::PageActions {
 public:
  static constexpr int kLoad = 0, kEnter = 1, kBackFromViewer = 2, kShowSelected = 3, kViewer = 4, kPage = 7;
  static constexpr int kCells = 12;
  static constexpr int kFirstPageButton = 12, kPageButtons = 16, kReturn = 31;
  static constexpr int kPageMarks = 19;  // the sheet has a current-page mark for pages 0..18

  // Not owned; it outlives the screen.
  explicit CgGalleryScene(ScreenHost& host) : host_(host) {}
  ~CgGalleryScene() override;

  void reset() override { sub_state = kLoad; }
  void release() override;
  int step() override;

  // Pages of `count` CGs: count / 12 + 1 (the last one may be empty).
  static int page_count(int count) { return (count < 0 ? 0 : count) / kCells + 1; }
  // 1 when cell i of the current page holds a CG (seen or not).
  bool holds_cg(int cell) const;
  // The CG number of cell i of the current page when that CG is seen, else -1.
  int seen_cg(int cell) const;

  void load_parts();
  void register_regions();
  void load_thumbnails();
  // The cells from the clean background on the work, each frame but the hovered one's.
  void draw_thumbs(RasterSurface* target, int hovered_id);
  void draw_page_buttons(RasterSurface* target);
  // The page wrapped into 0..pages - 1, its thumbnails loaded and its buttons shown.
  void change_page();
  void draw_page(RasterSurface* target, int hovered_id);
  void click() override;
  void show_selected();
  void viewer_input();
  // The first seen CG after `selected`, else the first from 0; -1 when none is seen.
  int next_seen() const;
  int previous_seen() const;

  int sub_state = kLoad;
  MenuHover hover;
  int page = 0;
  int selected = -1;
  ScreenSheet work;
  ScreenSheet page_sheet;
  ScreenSheet thumb_sheet;

 private:
  void leave() override;
  void redraw() override;
  void show_page() override { change_page(); }
  bool on_page() const override { return sub_state == kPage; }
  int move(int key, int k) const override;
  int count() const;

  ScreenHost& host_;
};
