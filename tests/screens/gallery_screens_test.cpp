// The CG gallery, the recollection gallery and the series screen on the fake host: their arrow-key
// tables, the cells they draw from the settings' flags in the define file's order, the pages, the
// CG viewer, the replay's checks and calls, and the series pages with their web button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "graphics/game_overlay.h"
#include "scenario/define_data.h"
#include "scenario/game_state.h"
#include "scenario/scenario.h"
#include "screens/cg_gallery_scene.h"
#include "screens/game_scene.h"
#include "screens/memory_scene.h"
#include "screens/screen_fixture.h"
#include "screens/series_scene.h"

namespace {

using namespace screen_test;

// These are the Windows virtual-key codes.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kEnter = 13, kEsc = 27, kPageDown = 34;

// One colour per piece of the sheets, so that every pixel on the screen names its source.
constexpr u32 kPage = 0x203040, kLocked = 0x404040, kFrame = 0x00C000, kFrameLit = 0x00FF80, kHoverSprite = 0xF0F000,
              kMark = 0x0000F0, kCaption = 0x8000C0, kThumb = 0x101000, kThumbLit = 0x900000, kRow = 0x00A0A0,
              kCover = 0xA000A0, kAbout = 0xA0A000, kTitlePage = 0x102030, kDetail1 = 0x304050, kDetail2 = 0x506070;

// Through a full mask the blend keeps 255/256 of the colour: within 2 per channel.
bool near(u32 a, u32 b) {
  // The loop stops before the top byte, so only the three colour channels are compared. An example
  // of the loss: 0xC0 is 192, and 192 * 255 / 256 is 191.
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

void fill(RasterSurface* r, u32 colour, Rect rect) { (void)r->fill_rect(colour, &rect); }

// A frame mask: only the 3-pixel border covers.
void ring(RasterSurface* r, Rect rect) {
  // The order matters: white covers the whole rectangle first, then black takes the inside back.
  // The other way round the mask would be solid.
  fill(r, 0xFFFFFF, rect);
  fill(r, 0, Rect{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3});
}

// Instead of reading image files, this host paints each requested sheet with flat colours at the
// places the screens copy from. It logs the music and replay calls as text in one list, so that a
// test can check their order as well as their arguments.
class GalleryHost : public FakeHost {
 public:
  // The name is noted before anything else, so loaded also shows requests that then fail. Whole
  // names are compared for sheets such as p_memory and p_series, which are also the beginnings of
  // other names.
  int load_image(Surface* s, const char* name) override {
    const std::string n = name;
    loaded.push_back(n);
    auto* r = static_cast<RasterSurface*>(s);
    if (n == "p_cg" || n == "p_memory") {
      r->create(800, 1177);
      fill(r, kPage, Rect{0, 0, 800, 1177});
      // A thumbnail piece is 160 by 120 and a frame piece 166 by 126, which leaves the frame 3
      // pixels on each side. The white block is the thumbnail's full mask, and the ring is the
      // mask of the frame.
      fill(r, kLocked, Rect{0, 685, 160, 805});
      fill(r, 0xFFFFFF, Rect{0, 931, 160, 1051});
      fill(r, kFrame, Rect{0, 805, 166, 931});
      fill(r, kFrameLit, Rect{166, 805, 332, 931});
      ring(r, Rect{0, 1051, 166, 1177});
      fill(r, kHoverSprite, Rect{496, 600, 536, 1177});
      fill(r, kMark, Rect{536, 600, 566, 1177});
      fill(r, kHoverSprite, Rect{112, 630, 224, 660});
      return 1;
    }
    if (n.rfind("p_cgtn", 0) == 0 || n.rfind("p_metn", 0) == 0) {
      if (n.rfind("p_cgtn", 0) == 0 && missing_thumbs) return 0;
      // The third letter tells the two kinds apart. A CG page has three rows of 120 pixels and a
      // recollection page two, both with four columns of 160. The lower half of the sheet holds
      // the same cells in their hovered look.
      const int half = n[2] == 'c' ? 360 : 240;
      r->create(640, 2 * half);
      // The page number in the red channel: sheet k + 1 of page k.
      const u32 k = static_cast<u32>(std::stoi(n.substr(6)));
      fill(r, kThumb + k, Rect{0, 0, 640, half});
      fill(r, kThumbLit + k, Rect{0, half, 640, 2 * half});
      return 1;
    }
    if (n == "p_memoryB") {
      r->create(2720, 1400);
      fill(r, kCaption, Rect{0, 0, 2720, 1400});
      return 1;
    }
    if (n == "p_series") {
      r->create(1200, 1206);
      fill(r, kPage, Rect{0, 0, 1200, 1206});
      fill(r, kRow, Rect{464, 660, 928, 924});
      fill(r, kCover, Rect{0, 924, 1200, 1206});
      fill(r, kHoverSprite, Rect{112, 630, 224, 660});
      return 1;
    }
    if (n == "p_seriesB") {
      r->create(720, 980);
      fill(r, kAbout, Rect{0, 0, 720, 980});
      return 1;
    }
    if (n.rfind("p_series_", 0) == 0) {
      r->create(824, 1905);
      fill(r, kTitlePage, Rect{0, 0, 824, 705});
      fill(r, kHoverSprite, Rect{112, 630, 224, 690});
      fill(r, kHoverSprite, Rect{344, 600, 824, 705});
      fill(r, kDetail1, Rect{0, 705, 800, 1305});
      fill(r, kDetail2, Rect{0, 1305, 800, 1905});
      return 1;
    }
    // A CG of the define file.
    r->create(800, 600);
    // The colour depends only on the length of the name, so cg0 and cg5 look alike; the viewer
    // test tells CGs apart by the loaded names.
    fill(r, 0x500000 + static_cast<u32>(n.size()), Rect{0, 0, 800, 600});
    return 1;
  }
  void play_bgm(int track, int loop) override {
    calls.push_back("play " + std::to_string(track) + " " + std::to_string(loop));
  }
  void stop_bgm() override { calls.push_back("stop"); }
  void fade_out_bgm(int s) override { calls.push_back("fade " + std::to_string(s)); }
  void clear_pending_bgm() override { calls.push_back("clear"); }
  // Channel stops have a list of their own, which keeps the twelve of the recollection's entry out
  // of the exact comparisons of calls.
  void stop_channel(int handle) override { channels.push_back(handle); }
  void set_replay_mode(int on) override {
    replay = on;
    calls.push_back("replay " + std::to_string(on));
  }
  void clear_backlog() override { calls.push_back("backlog"); }
  void reset_current_scene() override { calls.push_back("reset"); }
  RasterSurface* scene_surface() override { return work; }

  bool missing_thumbs = false;
  std::vector<std::string> calls;
  std::vector<int> channels;
};

// The define file's tables: `cgs` CG names ("cg0", "cg1", ...) and `memories` recollection texts.
void load_define(int cgs, int memories) {
  std::vector<u8> b;
  auto word = [&b](u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
  };
  auto text = [&b](const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  };
  for (int i = 0; i < cgs; ++i) {
    word(define_record::kCgName);
    word(static_cast<u32>(i));
    text("cg" + std::to_string(i));
  }
  for (int i = 0; i < memories; ++i) {
    word(define_record::kMemoryText);
    word(static_cast<u32>(i));
    text("title");
    text("about");
  }
  // With both counts 0 the block is empty, which leaves no entries; TearDown clears the tables in
  // the same way.
  g_define_data.parse_bytes(b.data(), static_cast<u32>(b.size()));
}

class Galleries : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.init_status, status::kOk);
    reset_globals(host);
    // The settings are global, so the tests work on them in place and TearDown puts this copy
    // back.
    saved_ = std::make_unique<SettingsBlock>(g_settings.block);
    clear_flags();
    host.current = scene_index::kCgGallery;
    host.table[scene_index::kGame] = &game;
  }
  void TearDown() override {
    g_select_menu.set_host(nullptr);
    // The entries point to members of this fixture. The game scene is declared behind the host and
    // so is destroyed before it, and the table must not keep its address.
    for (Scene*& s : host.table) s = nullptr;
    g_settings.block = *saved_;
    g_define_data.parse_bytes(nullptr, 0);
    g_scenario.code().free();
    g_scenario.set_replay_mode(0);
  }
  // Steps the scene until it has nothing more to do at the current time, and only then moves the
  // clock on. A scene whose step never returned 0 would hang the test here.
  void pass(Scene& s, u32 ms = 2) {
    while (s.step()) {
    }
    g_now += ms;
  }
  void key(Scene& s, int code) {
    press(code);
    pass(s);
    g_now += 400;
  }
  // A move, a pass, then a click there.
  void click_at(Scene& s, int x, int y) {
    move_to(x, y);
    pass(s);
    press(input_code::kLeftButton);
    pass(s);
    g_input.code = 0;  // the release
    g_now += 400;
  }
  u32 at(int x, int y) { return pixel(host.screen(), x, y); }
  // The recollection records and the CG-seen and reached flags, all zero.
  static void clear_flags() {
    u8* b = g_settings.block.bytes;
    std::memset(b + SettingsBlock::kSceneStart, 0, SettingsBlock::kSystemFlags - SettingsBlock::kSceneStart);
    std::memset(b + SettingsBlock::kCgSeen, 0, SettingsBlock::kMessageRead - SettingsBlock::kCgSeen);
  }
  std::unique_ptr<SettingsBlock> saved_;
  GalleryHost host;
  RecordingScene game;
};

// --- CG gallery ---------------------------------------------------------------------------------

TEST(CgGalleryMove, EveryRowOfTheTable) {
  // In these rows -1 means that nothing is selected, 0 to 11 are the cells, and 31 is where Down
  // leads from the bottom row. With 14 CGs, page 1 holds only CG 12 and 13 in cells 0 and 1, so
  // Left from cell 0 goes to 1 there and to 11 on page 0. With 6 CGs, Down from cell 3 goes to 31,
  // as cell 7 is empty.
  struct Case {
    int key, k, page, count, want;
  };
  // Page 0 of 14 CGs (every cell holds one) unless the case says otherwise.
  const Case cases[] = {
      {kLeft, -1, 0, 14, 31},  {kLeft, 0, 0, 14, 11},   {kLeft, 0, 1, 14, 1},     {kLeft, 12, 0, 14, 27},
      {kLeft, 5, 0, 14, 4},    {kLeft, 31, 0, 14, 30},  {kUp, 2, 0, 14, 22},      {kUp, 7, 0, 14, 3},
      {kUp, 15, 0, 14, 31},    {kUp, 25, 0, 14, 15},    {kUp, 29, 0, 14, 25},     {kUp, 31, 0, 14, 11},
      {kUp, 31, 1, 14, 1},     {kUp, -1, 0, 14, 0},     {kRight, 31, 0, 14, 0},   {kRight, 40, 0, 14, 0},
      {kRight, 27, 0, 14, 12}, {kRight, 11, 0, 14, 0},  {kRight, 4, 0, 14, 5},    {kRight, 1, 1, 14, 0},
      {kRight, 0, 1, 14, 1},   {kRight, -1, 0, 14, 0},  {kRight, 20, 0, 14, 21},  {kDown, 9, 0, 14, 31},
      {kDown, 31, 0, 14, 12},  {kDown, 14, 0, 14, 24},  {kDown, 20, 0, 14, 0},    {kDown, -1, 0, 14, 0},
      {kDown, 35, 0, 14, 0},   {kDown, 3, 0, 14, 7},    {kDown, 0, 1, 14, 31},    {kDown, 3, 0, 6, 31},
      // 28..30 have no cell below them: return, never the ids 32..34.
      {kDown, 28, 0, 14, 31},  {kDown, 30, 0, 14, 31},
      // A page without a CG: the moves to "the last cell" keep the selection.
      {kLeft, 0, 0, 0, 0},     {kUp, 31, 0, 0, 31},     {kUp, 31, 1, 12, 31},     {kLeft, 0, 1, 12, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cg_gallery_move(c.key, c.k, c.page, c.count), c.want)
        << "key " << c.key << " from " << c.k << " page " << c.page << " count " << c.count;
}

TEST_F(Galleries, SeenLockedAndEmptyCellsOverPages) {
  load_define(14, 0);
  for (int n : {0, 5, 13}) g_settings.block.set_cg_seen(n, 1);
  CgGalleryScene s(host);
  pass(s);
  EXPECT_EQ(s.sub_state, CgGalleryScene::kPage);
  EXPECT_EQ((std::vector<std::string>{"clear", "stop"}), host.calls) << "entry stops the music";
  RasterSurface* w = s.work.get();
  // The page drawn on the work before its transition is the clean background again afterwards.
  EXPECT_EQ(pixel(w, 100, 200), word(kPage));
  // The screen is drawn again only when something changes, and moving onto a button does that
  // without lighting a cell.
  move_to(700, 20);
  pass(s);  // a move onto the return button redraws the screen
  EXPECT_EQ(at(100, 200), word(kThumb + 1)) << "cell 0 seen";
  // Columns are 174 pixels apart and rows 134, four cells to a row. Cell 5 is in the second
  // column: 870 % 696 = 174. Thumbnails are copied as they are and compare exactly, while locked
  // cells and frames go through a mask and need near().
  EXPECT_EQ(at(100 + 174 * 5 % 696, 200 + 134), word(kThumb + 1)) << "cell 5 seen";
  EXPECT_TRUE(near(at(100 + 174, 200), word(kLocked))) << "cell 1 locked";
  EXPECT_TRUE(near(at(57, 141), word(kFrame))) << "frame of cell 0";
  // Hover: the hovered thumbnail and the lit frame.
  move_to(100, 200);
  pass(s);
  EXPECT_EQ(at(100, 200), word(kThumbLit + 1));
  EXPECT_TRUE(near(at(57, 141), word(kFrameLit)));
  key(s, kPageDown);
  EXPECT_EQ(s.page, 1);
  EXPECT_EQ(host.loaded.back(), "p_cgtn02");
  // The index on a page is page * 12 + cell, here 12 + 1 = 13. Cell 2 would be CG 14, which is
  // behind the count.
  EXPECT_EQ(at(100 + 174, 200), word(kThumb + 2)) << "cell 1 of page 2 is CG 13";
  EXPECT_EQ(at(100 + 348, 200), word(kPage)) << "an empty cell shows the page";
  EXPECT_EQ(at(57 + 348, 141), word(kPage)) << "an empty cell has no frame";
  key(s, kPageDown);
  EXPECT_EQ(s.page, 0) << "14 CGs: two pages";
}

TEST_F(Galleries, PageCountsButtonsAndTheCountBeforeTheFlags) {
  struct Case {
    int count, pages;
  };
  // The page count is count / 12 + 1. An exact multiple therefore has an empty last page: 12 CGs
  // give two pages, and 600 give 51.
  for (const Case& c : {Case{0, 1}, Case{12, 2}, Case{13, 2}, Case{600, 51}}) {
    SCOPED_TRACE(c.count);
    load_define(c.count, 0);
    clear_flags();
    // Stale flags behind the count (and the table end) are never read as seen CGs.
    for (int n = c.count; n < SettingsBlock::kCgCount; ++n) g_settings.block.set_cg_seen(n, 1);
    // A reached recollection must not make a CG count as seen.
    g_settings.block.set_scene_reached(0, 1);
    CgGalleryScene s(host);
    EXPECT_EQ(CgGalleryScene::page_count(c.count), c.pages);
    pass(s);
    for (int j = 0; j < CgGalleryScene::kPageButtons; ++j)
      EXPECT_EQ(g_input.regions[CgGalleryScene::kFirstPageButton + j].active != 0, j < c.pages) << j;
    s.page = c.pages - 1;
    s.change_page();
    // No CG within the count is seen, so seen_cg gives -1 everywhere, while holds_cg looks only at
    // the count. With 12 CGs the last page starts at index 12, and none of its cells holds one.
    for (int i = 0; i < CgGalleryScene::kCells; ++i) {
      EXPECT_EQ(s.seen_cg(i), -1) << i;
      EXPECT_EQ(s.holds_cg(i), (c.pages - 1) * 12 + i < c.count) << i;
    }
    // A click on an unseen cell or on the button of a page that does not exist does nothing.
    s.hover.hovered = 0;
    s.click();
    EXPECT_EQ(s.sub_state, CgGalleryScene::kPage);
    s.hover.hovered = CgGalleryScene::kFirstPageButton + c.pages;
    s.click();
    EXPECT_EQ(s.page, c.pages - 1);
    // Paging wraps within the pages there are.
    s.page = c.pages;
    s.change_page();
    EXPECT_EQ(s.page, 0);
    s.page = -1;
    s.change_page();
    EXPECT_EQ(s.page, c.pages - 1);
    s.release();
  }
}

TEST_F(Galleries, ViewerStepsThroughTheSeenCgsAndComesBackToTheirPage) {
  load_define(14, 0);
  for (int n : {0, 5, 13}) g_settings.block.set_cg_seen(n, 1);
  CgGalleryScene s(host);
  pass(s);
  click_at(s, 100, 200);
  EXPECT_EQ(s.selected, 0);
  EXPECT_EQ(s.sub_state, CgGalleryScene::kShowSelected);
  // While a CG is shown, no region of the page may react to the mouse, the return button included.
  for (int i = 0; i < CgGalleryScene::kReturn + 1; ++i) EXPECT_EQ(g_input.regions[i].active, 0) << i;
  pass(s);
  EXPECT_EQ(s.sub_state, CgGalleryScene::kViewer);
  EXPECT_EQ(host.loaded.back(), "cg0");
  // Unseen CGs are skipped and the search wraps: after 0 come 5, 13 and then 0 again. Each key
  // only selects, and the extra pass shows the CG.
  const int order[] = {5, 13, 0};
  for (int want : order) {
    key(s, kRight);
    pass(s);
    EXPECT_EQ(s.selected, want);
  }
  key(s, kLeft);
  pass(s);
  EXPECT_EQ(s.selected, 13);
  EXPECT_EQ(host.loaded.back(), "cg13");
  // Leaving the viewer stops its animations and shows the page of the CG.
  g_overlay.full_active[0] = 1;
  key(s, kEsc);
  EXPECT_EQ(s.sub_state, CgGalleryScene::kBackFromViewer);
  pass(s);
  EXPECT_EQ(g_overlay.full_active[0], 0);
  // The viewer was opened from page 0, but the last CG shown was 13, and 13 / 12 is page 1.
  EXPECT_EQ(s.page, 1);
  EXPECT_EQ(s.sub_state, CgGalleryScene::kPage);
  EXPECT_EQ(s.work.get()->width(), 800);
  // Esc on the page goes back to the title and fades the music.
  host.calls.clear();
  key(s, kEsc);
  EXPECT_EQ(host.scenes_set.back(), scene_index::kTitle);
  EXPECT_EQ((std::vector<std::string>{"fade 1"}), host.calls);
  // The next entry starts again from loading.
  EXPECT_EQ(s.sub_state, CgGalleryScene::kLoad);
}

TEST_F(Galleries, OnlySeenCgIsItsOwnNextAndPrevious) {
  load_define(3, 0);
  g_settings.block.set_cg_seen(1, 1);
  CgGalleryScene s(host);
  s.selected = 1;
  // The forward search goes all the way round and ends on the CG it started from, if that one is
  // seen. The backward search stops before it and reports -1.
  EXPECT_EQ(s.next_seen(), 1);
  EXPECT_EQ(s.previous_seen(), -1) << "none other: the viewer stays";
  g_settings.block.set_cg_seen(1, 0);
  EXPECT_EQ(s.next_seen(), -1);
}

// --- recollection ------------------------------------------------------------------------------

TEST(MemoryMove, EveryRowOfTheTable) {
  struct Case {
    int key, k, page, count, want;
  };
  // A page has eight cells, 8 to 11 are its page buttons, and 13 is where Down leads from the
  // lower row. With 5 recollections, Down from cell 2 goes to 13 because cell 6 is empty, and Left
  // from cell 0 of page 1 stays, as that page holds none. With 4, Right from cell 3 returns to 0.
  const Case cases[] = {
      {kLeft, 0, 0, 32, 7},    {kLeft, 0, 0, 5, 4},    {kLeft, 0, 1, 5, 0},   {kLeft, 8, 0, 32, 11},
      {kLeft, 10, 0, 32, 9},   {kLeft, 13, 0, 32, 13}, {kLeft, 5, 0, 32, 4},  {kUp, 2, 0, 32, 8},
      {kUp, 6, 0, 32, 2},      {kUp, 9, 0, 32, 13},    {kUp, 13, 0, 32, 7},   {kUp, 13, 0, 3, 2},
      {kUp, 13, 2, 3, 13},     {kUp, -1, 0, 32, 0},    {kUp, 14, 0, 32, 0},   {kRight, 8, 0, 32, 9},
      {kRight, 10, 0, 32, 11}, {kRight, 11, 0, 32, 8}, {kRight, 13, 0, 32, 13}, {kRight, 7, 0, 32, 0},
      {kRight, 3, 0, 32, 4},   {kRight, 3, 0, 4, 0},   {kRight, -1, 0, 32, 0}, {kDown, 2, 0, 32, 6},
      {kDown, 2, 0, 5, 13},    {kDown, 5, 0, 32, 13},  {kDown, 13, 0, 32, 8}, {kDown, 9, 0, 32, 0},
      {kDown, -1, 0, 32, 0},   {kDown, 20, 0, 32, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(memory_move(c.key, c.k, c.page, c.count), c.want)
        << "key " << c.key << " from " << c.k << " page " << c.page << " count " << c.count;
}

TEST(ReplayPosition, InsideTheCodeOnly) {
  // The 12 bytes in front of the code are excluded, and so is the end itself. The largest 32-bit
  // value checks that the comparison does not wrap.
  EXPECT_EQ(replay_position_ok(0, 100), 0) << "the file header";
  EXPECT_EQ(replay_position_ok(11, 100), 0);
  EXPECT_EQ(replay_position_ok(12, 100), 1) << "the first instruction";
  EXPECT_EQ(replay_position_ok(99, 100), 1);
  EXPECT_EQ(replay_position_ok(100, 100), 0) << "the label table";
  EXPECT_EQ(replay_position_ok(0xFFFFFFFFu, 100), 0);
  EXPECT_EQ(replay_position_ok(12, 0), 0) << "no code loaded";
}

class Memory : public Galleries {
 protected:
  void SetUp() override {
    Galleries::SetUp();
    host.current = scene_index::kMemory;
    // 64 bytes of code behind the header, the label table from offset 64.
    ASSERT_EQ(g_scenario.code().alloc(80), status::kOk);
    std::memset(g_scenario.code().data(), 0, 80);
    // The first header word is the offset of the label table and so the end of the code.
    // Little-endian, a single byte 64 is enough, and the valid replay positions are 12 to 63.
    g_scenario.code().data()[0] = 64;
    load_define(0, 5);
  }
};

TEST_F(Memory, EntryStopsEverySoundMovieAndAnimation) {
  MemoryScene s(host);
  g_overlay.full_active[1] = 1;
  pass(s);
  EXPECT_EQ(s.sub_state, MemoryScene::kPage);
  std::vector<int> all;
  for (int h = 0x50000; h <= 0x100000; h += 0x10000) all.push_back(h);
  EXPECT_EQ(host.channels, all) << "all twelve ambient loops";
  EXPECT_EQ(host.voice_stops, 1);
  EXPECT_EQ(host.movie_stops, 1);
  EXPECT_EQ(g_overlay.full_active[1], 0);
  EXPECT_EQ((std::vector<std::string>{"clear", "stop"}), host.calls);
}

TEST_F(Memory, CellsCaptionAndPages) {
  g_settings.block.set_scene_reached(2, 1);
  MemoryScene s(host);
  pass(s);
  move_to(700, 20);
  pass(s);
  // Cell 2 lies two columns to the right, at 2 * 174 = 348.
  EXPECT_EQ(at(100 + 348, 200), word(kThumb + 1)) << "cell 2 reached";
  EXPECT_TRUE(near(at(100, 200), word(kLocked))) << "cell 0 offered, not reached";
  EXPECT_EQ(at(100 + 174, 200 + 134), word(kPage)) << "cell 5 behind the count: empty";
  EXPECT_TRUE(near(at(57 + 174, 141 + 134), word(kFrame))) << "but framed";
  move_to(100 + 348, 200);
  pass(s);
  EXPECT_EQ(at(100 + 348, 200), word(kThumbLit + 1));
  EXPECT_EQ(at(100, 450), word(kCaption));
  EXPECT_TRUE(near(at(57 + 348, 141), word(kFrameLit)));
  // The number of pages is fixed at four: even with 5 recollections, which fit on the first page,
  // paging goes through all of them before it wraps.
  for (int want : {1, 2, 3, 0}) {
    key(s, kPageDown);
    EXPECT_EQ(s.page, want);
  }
  EXPECT_EQ(host.loaded.back(), "p_metn01");
}

TEST_F(Memory, ReplayStartsTheGameScreenFromTheRecordedScene) {
  g_settings.block.set_scene_reached(2, 1);
  g_settings.block.set_scene_start(2, 40);
  g_settings.block.set_scene_bgm(2, 3);
  // A name that fills its 20 bytes: cut there, not run into the next record.
  std::memcpy(g_settings.block.bytes + SettingsBlock::kSceneBackground + 40, "BG005_twenty_bytes_x", 20);
  std::memcpy(g_settings.block.bytes + SettingsBlock::kSceneBackground + 60, "NEXT", 4);
  MemoryScene s(host);
  pass(s);
  host.calls.clear();
  click_at(s, 100 + 348, 200);
  EXPECT_EQ(host.current, scene_index::kGame);
  EXPECT_EQ(game.modes, (std::vector<int>{GameSceneMode::FromReplay}));
  // Both the interpreter and the game state have to get the position, and 40 lies within the 12 to
  // 63 of this code.
  EXPECT_EQ(g_scenario.position(), 40u);
  EXPECT_EQ(g_game_state.op_position, 40u);
  EXPECT_STREQ(g_game_state.background_name, "BG005_twenty_bytes_x");
  EXPECT_EQ(host.replay, 1);
  // The whole sequence is fixed: music, backlog, replay mode, and the reset of the scene last.
  EXPECT_EQ((std::vector<std::string>{"play 3 1", "backlog", "replay 1", "reset"}), host.calls);
  EXPECT_EQ(s.sub_state, MemoryScene::kLoad);
}

TEST_F(Memory, RecordedPositionOutsideTheCodeStartsNoReplay) {
  // 0 and 8 lie in the header, 64 is the first byte behind the code, and 70000 is far past the
  // buffer. The scene is put on its page by hand, so that replay is tested without a load.
  for (u32 start : {0u, 8u, 64u, 70000u}) {
    SCOPED_TRACE(start);
    g_settings.block.set_scene_reached(0, 1);
    g_settings.block.set_scene_start(0, start);
    MemoryScene s(host);
    s.sub_state = MemoryScene::kPage;
    EXPECT_EQ(s.replay(0), 0);
    EXPECT_EQ(host.current, scene_index::kMemory);
    EXPECT_EQ(host.replay, 0);
    EXPECT_TRUE(game.modes.empty());
  }
}

TEST_F(Memory, MusiclessSceneFadesTheMusic) {
  g_settings.block.set_scene_reached(0, 1);
  // 12 is the lowest position that is accepted. The scene's music number was cleared to 0 in
  // SetUp, so there is no track to play.
  g_settings.block.set_scene_start(0, 12);
  MemoryScene s(host);
  host.calls.clear();
  EXPECT_EQ(s.replay(0), 1);
  EXPECT_EQ(host.calls.front(), "fade 3");
}

// --- series ------------------------------------------------------------------------------------

std::vector<std::string> g_urls;
bool record_url(const char* url) {
  g_urls.push_back(url);
  return true;
}

TEST_F(Galleries, SeriesPagesHoverAndTheWebButton) {
  host.current = scene_index::kSeries;
  g_urls.clear();
  SeriesScene s(host);
  s.open_web_page = record_url;
  pass(s);
  EXPECT_EQ(s.sub_state, SeriesScene::kTop);
  // The calls are put in a different order here: they were made as "replay 0", "clear", "fade 3".
  EXPECT_EQ((std::vector<std::string>{"clear", "fade 3", "replay 0"}),
            (std::vector<std::string>{host.calls[1], host.calls[2], host.calls[0]}));
  // Row 3 hovered: its row sprite, cover and description.
  move_to(510, 230);
  pass(s);
  EXPECT_EQ(at(300, 230), word(kRow));
  EXPECT_EQ(at(100, 200), word(kCover));
  EXPECT_EQ(at(100, 450), word(kAbout));
  // Row 1 opens its title; the row's id is gone, so Enter with the cursor still opens nothing.
  click_at(s, 510, 130);
  EXPECT_EQ(s.sub_state, SeriesScene::kFirstTitle);
  EXPECT_EQ(host.loaded.back(), "p_series_corbel");
  EXPECT_EQ(s.hover.hovered, -1);
  // The count of loads shows that Enter did nothing: opening a title would load its sheet.
  const size_t loads = host.loaded.size();
  key(s, kEnter);
  EXPECT_EQ(host.loaded.size(), loads);
  EXPECT_EQ(at(400, 300), word(kTitlePage));
  // The second detail comes from the lower block of the title's sheet, which has its own colour;
  // the web button must leave it on the screen.
  click_at(s, 586, 556);
  EXPECT_EQ(s.detail, 2);
  EXPECT_EQ(at(400, 300), word(kDetail2));
  click_at(s, 708, 556);
  EXPECT_EQ(g_urls, (std::vector<std::string>{SeriesScene::kWebPageAddress}));
  EXPECT_EQ(at(400, 300), word(kDetail2)) << "the page stays";
  // Esc: the top page (music stopped), then the title.
  host.calls.clear();
  key(s, kEsc);
  EXPECT_EQ(s.sub_state, SeriesScene::kBackToTop);
  // Two passes are needed, one to leave the title page and one to draw the top page again.
  pass(s);
  pass(s);
  EXPECT_EQ(s.sub_state, SeriesScene::kTop);
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "stop"), host.calls.end());
  EXPECT_EQ(at(400, 300), word(kPage));
  key(s, kEsc);
  EXPECT_EQ(host.scenes_set.back(), scene_index::kTitle);
}

TEST_F(Galleries, SeriesWebButtonOnlyOnATitlePage) {
  host.current = scene_index::kSeries;
  g_urls.clear();
  SeriesScene s(host);
  s.open_web_page = record_url;
  pass(s);
  // The id is set by hand, past the regions that would not offer it on the top page, so click
  // itself has to check which page is shown.
  s.hover.hovered = SeriesScene::kWebPage;
  s.click();
  EXPECT_TRUE(g_urls.empty());
}

}  // namespace
