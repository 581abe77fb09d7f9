#include <gtest/gtest.h>

#include "core/input.h"

namespace {

u32 g_now = 1000;
bool g_active = true;
int g_cx = 0, g_cy = 0;

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    g_active = true;
    g_cx = g_cy = 0;
    in.set_environment(InputEnvironment{[] { return g_now; }, [] { return g_active; },
                                        [](int* x, int* y) {
                                          *x = g_cx;
                                          *y = g_cy;
                                        }});
  }
  InputManager in;
};

// One screen step: tick, then read the code as a screen would.
struct Step {
  u32 t;            // ms after the start
  int key_down;     // a key-down message before the step (0: none)
  const char* act;  // "" leave it, "consume", "release:N"
  int seen;         // what get_code returns in that step
};

TEST_F(Input, KeyRepeatTimeline) {
  const Step steps[] = {
      {0, 65, "", 65},       // a new code passes and arms 400 ms
      {2, 0, "", 0},         // left pending: dropped within the hold-off
      {100, 65, "", 0},      // the keyboard's own repeats are dropped too
      {399, 65, "", 0},
      {400, 65, "", 65},     // after 400 ms it passes and re-arms for 150 ms
      {500, 65, "", 0},
      {550, 65, "consume", 65},
      {555, 65, "", 65},     // after a consume the next press passes at once
      {556, 0, "consume", 0},  // consuming nothing disarms nothing: 65 stays armed
      {557, 65, "", 0},
      {560, 17, "", 17},     // Ctrl passes on every step
      {565, 0, "", 17},
      {570, 0, "", 17},
      {575, 0, "release:17", 17},
      {580, 0, "", 0},
  };
  for (const auto& s : steps) {
    g_now = 1000 + s.t;
    if (s.key_down) in.code = s.key_down;
    in.tick();
    EXPECT_EQ(in.get_code(), s.seen) << "t=" << s.t;
    std::string act = s.act;
    if (act == "consume") in.consume();
    if (act.rfind("release:", 0) == 0) in.release(std::stoi(act.substr(8)));
  }
}

TEST_F(Input, ReleaseClearsAnyCodeButDisarmsOnlyItsOwn) {
  in.code = 65;
  in.tick();          // armed for 65
  in.release(66);     // clears the pending 65, timer stays armed for 65
  EXPECT_EQ(in.code, 0);
  g_now += 10;
  in.code = 65;
  in.tick();
  EXPECT_EQ(in.code, 0);  // still held off
}

TEST_F(Input, InactiveWindowHidesButKeepsTheCode) {
  in.code = 13;
  g_active = false;
  EXPECT_EQ(in.get_code(), 0);
  EXPECT_EQ(in.has_code(), 1);
  EXPECT_EQ(in.is_code(13), 1);
  g_active = true;
  EXPECT_EQ(in.get_code(), 13);
}

TEST_F(Input, HitTestsAndRegionWalk) {
  EXPECT_EQ(in.set_region(7, 100, 100, 50, 20), 1);
  EXPECT_EQ(in.set_region(3, 120, 110, 50, 20), 1);
  EXPECT_EQ(in.set_region(550, 0, 0, 800, 600), 0);  // refused: outside the table
  EXPECT_EQ(in.set_region(-1, 0, 0, 800, 600), 0);
  struct Case {
    int x, y, id;
  } cases[] = {
      {100, 100, 7}, {119, 119, 7}, {149, 109, 7}, {150, 100, -1}, {100, 120, -1}, {99, 100, -1},
      {125, 115, 3},  // overlap: the lower id wins
      {169, 129, 3}, {170, 129, -1}, {-5, -5, -1},
  };
  for (const auto& c : cases) {
    g_cx = c.x;
    g_cy = c.y;
    EXPECT_EQ(in.hit_test(), c.id) << c.x << "," << c.y;
  }
  in.regions[3].active = 0;
  g_cx = 125;
  g_cy = 115;
  EXPECT_EQ(in.hit_test(), 7);
  in.regions[3].active = 1;
  EXPECT_EQ(in.nth_active_region(0), 3);
  EXPECT_EQ(in.nth_active_region(1), 7);
  EXPECT_EQ(in.nth_active_region(2), -1);
  EXPECT_EQ(in.nth_active_region(-1), -1);
  EXPECT_EQ(in.cursor_moved(), 0);
  g_cx = 126;
  EXPECT_EQ(in.cursor_moved(), 1);
  in.deactivate_all();
  EXPECT_EQ(in.nth_active_region(0), -1);
}

TEST(DirtyRects, WholeScreenDuplicatesAndCapacity) {
  DirtyRectList d;
  for (int i = 0; i < 10; ++i) d.add({i, i, i + 5, i + 5});
  d.add({3, 3, 8, 8});  // a duplicate
  EXPECT_EQ(d.count, 10);
  d.add({0, 0, 800, 600});
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.whole_screen, 1);
  d.add({1, 1, 2, 2});
  EXPECT_EQ(d.count, 1);

  DirtyRectList full;
  for (int i = 0; i < 2002; ++i) full.add({i, 0, i + 1, 1});
  EXPECT_EQ(full.count, DirtyRectList::kCapacity);
  full.add({0, 0, 800, 600});  // a full list stays as it is
  EXPECT_EQ(full.whole_screen, 0);
}

}  // namespace
