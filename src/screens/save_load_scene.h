// The save and load screen (scene 8): the 100 save slots as 10 pages of 10 rows, on a save tab and
// a load tab. A row shows its slot number and save date; pointing at a used row shows its thumbnail
// and the start of its save comment. Saving writes the slot, the save file and the thumbnail
// "cg\p_SaveThumbNN.kzx"; loading restores the game and hands over to the game screen. Rows are
// deleted one by one or all at once, each after a yes/no box.
//
// The caller switches to the screen, then gives it the scene to go back to (set_mode: 1 the
// title, 3 the game) and the tab (set_start_page: 1 load, 0 save). Opened from the title, only the
// load tab is offered.
//
// Region ids: 0..9 the rows' delete buttons, 15..24 the rows, 30..39 the page buttons, 45 and 46
// the tab button, 47 delete all, 48 return; 50 yes and 49 no while a box is open. Coordinates are
// pixels of the 800x600 screen and of the sheet "p_save" / "p_load". GUI thread only.
#pragma once
#include "core/scene.h"
#include "screens/menu_pattern.h"
#include "screens/screen_parts.h"
#include "text/text_writer.h"

class RasterSurface;
class ScreenHost;

class SaveLoadScene : public Scene {
 public:
  // Sub-states of step.
  static constexpr int kLoad = 0, kEnter = 1, kPage = 3, kOverwriteBox = 4, kDeleteAllBox = 5, kDeleteBox = 6;
  static constexpr int kLoadTab = 1, kSaveTab = 0;
  static constexpr int kPages = 10, kRows = 10;
  // Region ids.
  static constexpr int kFirstDelete = 0, kFirstRow = 15, kFirstPage = 30;
  static constexpr int kToLoadTab = 45, kToSaveTab = 46, kDeleteAll = 47, kReturn = 48;
  static constexpr int kYes = 50, kNo = 49;
  // Tops of the boxes' question strips in "p_MsgBox20".
  static constexpr int kOverwriteQuestionY = 410, kDeleteQuestionY = 440, kDeleteAllQuestionY = 500;
  // Bytes of the save comment shown under the thumbnail (cut back to a whole character).
  static constexpr int kCommentShown = 120;
  static constexpr int kCommentWidth = 570, kCommentHeight = 230;

  // Not owned; it outlives the screen.
  explicit SaveLoadScene(ScreenHost& host) : host_(host) {}
  // The surfaces stay with the display device, which deletes every surface it still holds.
  ~SaveLoadScene() override;

  void reset() override { sub_state = kLoad; }
  void release() override;
  int step() override;
  void set_mode(int scene) override { return_scene = scene; }
  void set_start_page(int t) override { tab = t; }

  // Every region of the page (the tab button by tab and return scene).
  void register_regions();
  // The page surface, then the current page, the rows, the hovered row's thumbnail and comment
  // and the hover highlights, onto target.
  void draw_page(RasterSurface* target);
  // The slot of the selected row saved, loaded, or the overwrite box opened.
  void slot_action();
  // Writes the thumbnail of the slot when asked, then shows the page again (a cut).
  void write_thumbnail(bool write);
  // Back to the return scene; after_load: the game resumed from a slot.
  void leave(bool after_load);

  // "@s018" and the first bytes of a comment, cut so that no two-byte character is halved: the
  // text the comment writer is given. `out` holds at least 6 + kCommentShown bytes.
  static void comment_text(const char* comment, char* out);
  // x of each of the 12 digits of the save date (year, month, day, hour, minute) from left x0:
  // 8 px apart, 5 px more between the groups.
  static int date_digit_x(int x0, int k);

  int sub_state = kLoad;
  MenuHover hover;
  int return_scene = scene_index::kGame;
  int page = 0;
  int selected = -1;
  int tab = kLoadTab;
  int loaded_slot = -1;  // the slot of the load being left, -1 for none
  ScreenSheet page_surface;
  ScreenSheet sheet;
  ScreenSheet thumbnail;
  ScreenSheet box_sheet;
  ScreenSheet work;
  TextWriter comment_writer;

 private:
  int slot() const { return page * kRows + selected; }
  void page_input();
  void box_input();
  void open_box(int sub, int strip_y);
  void box_yes();
  void make_slot_thumbnail();
  void load_tab_sheet();
  void redraw();
  // The comment writer made afresh at 570 x 230 in the comment's style (white, grey shadow).
  void make_comment_writer();
  // The comment writer's surface with `text` drawn (background 0xFF00FF), or null.
  RasterSurface* write_comment(const char* text);
  void present();
  void action(int id);

  ScreenHost& host_;
  YesNoBox box_{kYes, kNo};
};
