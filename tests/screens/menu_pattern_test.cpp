#include <gtest/gtest.h>

#include "screens/menu_pattern.h"
#include "screens/screen_fixture.h"

namespace {

using namespace screen_test;

class MenuPattern : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals(host);
    const MenuControl controls[] = {{3, {100, 100, 200, 140}}, {9, {100, 200, 200, 240}}};
    g_input.set_region(40, 0, 0, 800, 600);  // a region left from before, under everything
    register_controls(g_input, controls, 2);
  }
  FakeHost host;
};

TEST_F(MenuPattern, RegisterControlsLeavesOnlyThem) {
  EXPECT_EQ(g_input.regions[40].active, 0);
  move_to(150, 120);
  EXPECT_EQ(g_input.hit_test(), 3);
  move_to(150, 220);
  EXPECT_EQ(g_input.hit_test(), 9);
  move_to(50, 50);
  EXPECT_EQ(g_input.hit_test(), -1);
}

// One pass per row: where the cursor is, whether it moved since the last hit test, the code
// pending, and the ids afterwards. A click that comes with a move acts on the control the move
// led to: the pass returns the code in the same pass.
TEST_F(MenuPattern, PassesFollowTheCursorAndKeepTheClick) {
  struct Row {
    int x, y;
    int code;
    int hovered, keyboard, previous;
    bool moved;
  } rows[] = {
      {150, 120, 0, 3, 3, -1, true},   // onto control 3
      {150, 120, 0, 3, 3, -1, false},  // still: nothing changes
      {150, 220, 1, 9, 9, 3, true},    // a click arriving with the move to control 9
      {50, 50, 13, -1, -1, 9, true},   // off every control
  };
  MenuHover h;
  g_input.hit_test();  // the cursor's start, (0, 0)
  for (const Row& r : rows) {
    move_to(r.x, r.y);
    press(r.code);
    bool moved = false;
    int code = h.begin_pass(g_input, &moved);
    EXPECT_EQ(moved, r.moved) << r.x << "," << r.y;
    EXPECT_EQ(code, r.code) << r.x << "," << r.y;
    EXPECT_EQ(h.hovered, r.hovered) << r.x << "," << r.y;
    EXPECT_EQ(h.keyboard, r.keyboard) << r.x << "," << r.y;
    EXPECT_EQ(h.previous, r.previous) << r.x << "," << r.y;
  }
}

TEST_F(MenuPattern, FollowCursorOnlyWithoutAKeyboardSelection) {
  MenuHover h;
  move_to(150, 120);
  h.follow_cursor(g_input);
  EXPECT_EQ(h.hovered, 3);
  EXPECT_EQ(h.keyboard, 3);
  move_to(150, 220);
  h.follow_cursor(g_input);  // a selection is held: kept, and remembered as the previous one
  EXPECT_EQ(h.keyboard, 3);
  EXPECT_EQ(h.previous, 3);
  h.reset();
  h.follow_cursor(g_input);
  EXPECT_EQ(h.hovered, 9);
}

TEST_F(MenuPattern, DisplayModeKeys) {
  EXPECT_EQ(display_mode_key(host, 70), 1);
  EXPECT_EQ(g_settings.block.fullscreen(), 1);
  EXPECT_EQ(host.fullscreen_calls, 1);
  EXPECT_EQ(display_mode_key(host, 87), 1);
  EXPECT_EQ(g_settings.block.fullscreen(), 0);
  EXPECT_EQ(display_mode_key(host, 71), 0);
}

TEST_F(MenuPattern, YesNoBoxTakesTheIdsItIsGiven) {
  YesNoBox box(50, 49);  // the save screen's pair
  RasterSurface* sheet = host.device.create_raster_surface(surface_kind::kHeap);
  host.load_image(sheet, "p_MsgBox20");
  box.open(host.screen(), sheet, 410, g_input);
  move_to(320, 310);
  EXPECT_EQ(g_input.hit_test(), 50);
  move_to(430, 310);
  EXPECT_EQ(g_input.hit_test(), 49);
  EXPECT_EQ(g_input.regions[3].active, 0);
  EXPECT_EQ(box.next(-1), 50);
  EXPECT_EQ(box.next(50), 49);
  EXPECT_EQ(box.next(49), 50);
  host.device.destroy_surface(sheet);
}

}  // namespace
