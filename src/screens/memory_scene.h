// The recollection gallery (scene 5): the recorded scenes eight to a page on four pages. A reached
// scene shows its thumbnail and, hovered, its caption; a click replays it on the game screen from
// the script position the recording command kept, over the background and music it kept. The
// replay's VideoEnd, and the game's title box during a replay, come back here.
//
// Region ids: cells 0..7 (cell i = 4r + c at (59 + 174c, 143 + 134r), 160 x 120; scene 8p + i),
// page buttons 8..11 (page id - 8 at (227 + 40 (id - 8), 59), 40 x 30), return 13 at (671,6), 112
// x 30. Sheets: "p_memory" (the page over its pieces), "p_memoryB" (one 680 x 140 caption per
// scene e in column e / 10, row e mod 10), "p_metn01".."p_metn04" (640 x 480, the normal
// thumbnails over the hovered ones). GUI thread only.
#pragma once
#include "core/scene.h"
#include "core/types.h"
#include "screens/menu_pattern.h"
#include "screens/screen_parts.h"
#include "screens/thumbnail_grid.h"

class RasterSurface;
class ScreenHost;

// The arrow-key movement of the page: the new keyboard id after `key` (37..40) from id k on
// `page` with `count` scenes offered. "The last cell" is the highest cell whose scene is below the
// count; on a page without one, a move that would go there keeps k.
int memory_move(int key, int k, int page, int count);

// 1 when a recorded script position can start a replay in code that ends at code_end: it must
// point at an instruction of the code, not at the file header or at the tables behind the code.
int replay_position_ok(u32 position, u32 code_end);

class MemoryScene : public Scene, private thumbnail_grid::PageActions {
 public:
  static constexpr int kLoad = 0, kEnter = 1, kPage = 7;
  static constexpr int kCells = 8, kPages = 4;
  static constexpr int kFirstPageButton = 8, kReturn = 13;
  static constexpr int kAmbientFirst = 0x50000, kAmbientLast = 0x100000, kAmbientStep = 0x10000;

  // Not owned; it outlives the screen.
  explicit MemoryScene(ScreenHost& host) : host_(host) {}
  ~MemoryScene() override;

  void reset() override { sub_state = kLoad; }
  void release() override;
  int step() override;

  int scene_of(int cell) const { return kCells * page + cell; }
  bool offered(int cell) const;  // the cell's scene is below the define file's count
  bool reached(int cell) const;  // the cell's scene was recorded

  void load_parts();
  void register_regions();
  void load_thumbnails();
  void draw_cells(RasterSurface* target);
  void draw_page_buttons(RasterSurface* target);
  void change_page();
  void draw_page(RasterSurface* target, int hovered_id);
  void click() override;
  // Starts the replay of scene e on the game screen; 0 (nothing changes) when its recorded
  // position is not in the code.
  int replay(int e);

  int sub_state = kLoad;
  MenuHover hover;
  int page = 0;
  ScreenSheet work;
  ScreenSheet page_sheet;
  ScreenSheet thumb_sheet;
  ScreenSheet caption_sheet;

 private:
  void enter();
  void leave() override;
  void redraw() override;
  void show_page() override { change_page(); }
  bool on_page() const override { return sub_state == kPage; }
  int move(int key, int k) const override;
  int count() const;

  ScreenHost& host_;
};
