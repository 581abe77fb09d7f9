#include "graphics/game_overlay.h"

#include <gtest/gtest.h>

#include "overlay_test_support.h"

using overlay_test::clear_dirty;
using overlay_test::dirty_has;
using overlay_test::FakeHost;
using overlay_test::part;
using overlay_test::pixel;
using overlay_test::set_pixel;
using overlay_test::TimerCall;

namespace {

// The cursor sheet: frame 0 red, frame 1 blue, both masks fully set.
FakeHost::Picture cursor_sheet() {
  FakeHost::Picture p{64, 16, std::vector<u32>(64 * 16)};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) p.pixels[y * 64 + x] = x < 16 ? 0xFF0000 : x < 32 ? 0x0000FF : 0xFFFFFF;
  return p;
}

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    host.pictures["anime_cursor"] = cursor_sheet();
    overlay.set_host(&host);
    g_settings.block.set_mouth_anim_on(1);
    g_settings.block.set_full_anim_on(1);
    clear_dirty();
  }
  void TearDown() override { overlay.release_parts(); }
  // A part picture of `w` x `h` in the device, every pixel from f.
  RasterSurface* picture(int w, int h, u32 (*f)(int, int)) {
    RasterSurface* s = host.device.create_raster_surface(surface_kind::kHeap);
    EXPECT_EQ(s->create(w, h), status::kOk);
    overlay_test::fill(s, f);
    return s;
  }
  // Which cursor frame shows at (x, y): 0 (red), 1 (blue), or -1 (neither).
  int cursor_frame_at(int x, int y) {
    const u32 v = pixel(host.screen(), x, y);
    if ((v >> 16) > 0xF0 && (v & 0xFF) < 0x10) return 0;
    if ((v & 0xFF) > 0xF0 && (v >> 16) < 0x10) return 1;
    return -1;
  }

  FakeHost host;
  GameOverlay overlay;
};

TEST_F(Overlay, LoadPartsMakesTheCursorAndTheSaveUnders) {
  EXPECT_EQ(overlay.load_parts(), 1);
  ASSERT_NE(overlay.cursor_image, nullptr);
  EXPECT_EQ(overlay.cursor_image->width(), 64);
  EXPECT_EQ(overlay.cursor_under->width(), 16);
  EXPECT_EQ(overlay.cursor_under->height(), 17);
  EXPECT_EQ(overlay.bars_under->width(), 656);
  EXPECT_EQ(overlay.notice_under->height(), 64);
  EXPECT_EQ(overlay.blink_timing, host.timing);
  EXPECT_EQ(pixel(overlay.bars_under, 300, 30), 0u) << "a new save-under starts black";
  host.pictures.clear();
  GameOverlay missing;
  missing.set_host(&host);
  missing.load_parts();
  EXPECT_EQ(missing.cursor_image, nullptr) << "a cursor picture that is not there is not kept";
  missing.set_cursor_pos(100, 100);
  missing.show_wait_cursor(nullptr);
  missing.draw_wait_cursor();  // draws nothing, and does not fail
  missing.release_parts();
}

TEST_F(Overlay, WaitCursorSwitchesEvery400MsAndCatchesUpOnceAfterAStall) {
  overlay.load_parts();
  overlay.set_cursor_pos(200, 300);
  overlay.show_wait_cursor(nullptr);
  struct Step {
    u32 at;
    int frame;
  } steps[] = {{0, 0}, {399, 0}, {400, 1}, {799, 1}, {800, 0}, {1200, 1},
               // A stall of a second: one switch, and the next 400 ms after it.
               {2200, 0}, {2599, 0}, {2600, 1}, {3000, 0}};
  const u32 t0 = host.clock;
  for (const Step& s : steps) {
    host.clock = t0 + s.at;
    overlay.draw_wait_cursor();
    EXPECT_EQ(cursor_frame_at(205, 305), s.frame) << "at " << s.at;
  }
}

TEST_F(Overlay, WaitCursorDrawsNothingWhileTheWindowIsHidden) {
  overlay.load_parts();
  overlay.set_cursor_pos(10, 10);
  overlay.show_wait_cursor(nullptr);
  host.window_visible = false;
  overlay.draw_wait_cursor();
  EXPECT_EQ(cursor_frame_at(12, 12), -1);
  host.window_visible = true;
  overlay.forget_wait_cursor();
  overlay.draw_wait_cursor();
  EXPECT_EQ(cursor_frame_at(12, 12), -1) << "a forgotten cursor is not drawn";
}

TEST_F(Overlay, ShowThenHideRestoresTheExactPixels) {
  overlay.load_parts();
  RasterSurface* screen = host.screen();
  overlay_test::fill(screen, [](int x, int y) -> u32 { return static_cast<u32>(x * 7 + y * 1000); });
  overlay.set_cursor_pos(390, 290);
  overlay.show_wait_cursor(nullptr);
  overlay.draw_wait_cursor();
  EXPECT_EQ(cursor_frame_at(391, 291), 0);
  overlay.hide_wait_cursor(nullptr);
  EXPECT_EQ(overlay.cursor_shown, 0);
  for (int y = 285; y < 310; ++y)
    for (int x = 385; x < 410; ++x)
      ASSERT_EQ(pixel(screen, x, y), static_cast<u32>(x * 7 + y * 1000) & 0xFFFFFF) << x << "," << y;
}

TEST_F(Overlay, FullAnimationTimeline) {
  // Frame f of the strip is 10 x 10 at (0, 10 f), each frame its own colour; no mask.
  RasterSurface* strip = picture(10, 40, [](int, int y) -> u32 { return static_cast<u32>(0x100000 * (y / 10 + 1)); });
  host.full["0/anim"] = part({0, 0, 10, 10, 0, 0, 50, -100, 4, 100, 2000, 0});
  overlay.start_full_anim(0, "anim", strip, 0);
  ASSERT_EQ(overlay.full_active[0], 1);
  EXPECT_EQ(overlay.full_slots[0].x, 50);
  EXPECT_EQ(overlay.full_slots[0].y, 500) << "600 - p1 + p7";
  const u32 t0 = host.clock;
  struct Step {
    u32 at;
    int frame;  // -1: nothing drawn
  } steps[] = {{0, -1},   {1, 0},    {100, 0},  {101, 1},  {202, 2},  {303, 3},
               {404, 0},  // the cycle is over: frame 0 once, then the rest
               {405, -1}, {1000, -1}, {2404, -1}, {2405, 0}, {2504, 0}, {2505, 1}};
  for (const Step& s : steps) {
    host.clock = t0 + s.at;
    set_pixel(host.screen(), 55, 505, 1);
    clear_dirty();
    overlay.draw_full_anims();
    const u32 v = pixel(host.screen(), 55, 505);
    const int drawn = v == 1 ? -1 : static_cast<int>(v / 0x100000) - 1;
    EXPECT_EQ(drawn, s.frame) << "at " << s.at;
    EXPECT_EQ(dirty_has(ScreenRect{50, 500, 60, 510}), s.frame >= 0) << "at " << s.at;
  }
}

TEST_F(Overlay, FullAnimationRestsFirstByTheRandomRangeAndNeedsFramesAndBothSwitches) {
  RasterSurface* strip = picture(10, 40, [](int, int) -> u32 { return 0x123456; });
  host.full["0/anim"] = part({0, 0, 10, 10, 0, 0, 0, -600, 4, 100, 2000, 500});
  host.randoms = {1234};
  const u32 t0 = host.clock;
  overlay.start_full_anim(0, "anim", strip, 0);
  EXPECT_EQ(overlay.full_slots[0].pause_end, t0 + 234);
  // A record without frames is never drawn (and divides nothing by zero).
  host.full["1/still"] = part({0, 0, 10, 10, 0, 0, 100, -600, 0, 100, 0, 0});
  overlay.start_full_anim(1, "still", strip, 0);
  host.clock = t0 + 300;
  set_pixel(host.screen(), 105, 5, 1);
  overlay.draw_full_anims();
  EXPECT_EQ(pixel(host.screen(), 5, 1), 0x123456u) << "slot 0 is drawn after its rest";
  EXPECT_EQ(pixel(host.screen(), 105, 5), 1u) << "slot 1 is not drawn";
  for (int which = 0; which < 2; ++which) {
    set_pixel(host.screen(), 5, 1, 7);
    host.game_full_anims = which != 0;
    g_settings.block.set_full_anim_on(which == 0 ? 1 : 0);
    overlay.draw_full_anims();
    EXPECT_EQ(pixel(host.screen(), 5, 1), 7u) << which;
  }
  // Slots 10 and above, empty names and missing records are ignored.
  overlay.start_full_anim(10, "anim", strip, 0);
  overlay.start_full_anim(2, "", strip, 0);
  overlay.start_full_anim(2, "missing", strip, 0);
  EXPECT_EQ(overlay.full_active[2], 0);
  overlay.stop_full_anims();
  for (int a : overlay.full_active) EXPECT_EQ(a, 0);
}

TEST_F(Overlay, PlacementWithAndWithoutMask) {
  RasterSurface* character = picture(400, 600, [](int, int) -> u32 { return 0; });
  host.kuti["mouth"] = part({30, 120, 16, 8, 0, 0, 11, 22});
  host.kuti["grp/mouth"] = part({30, 120, 16, 8, 0, 0, 11, 22});
  overlay.start_mouth_anim(4, "mouth", character, 100);
  const AnimSlot& m = overlay.mouth_slots[4];
  EXPECT_EQ(m.frame_x, 30);
  EXPECT_EQ(m.frame_y, 120);
  EXPECT_EQ(m.frame_w, 16);
  EXPECT_EQ(m.frame_h, 8);
  EXPECT_EQ(m.x, 111);
  EXPECT_EQ(m.mask_x, 200 + 11);
  EXPECT_EQ(m.mask_y, 22);
  EXPECT_EQ(m.y, 600 - 120 + 22);
  overlay.start_group_mouth_anim(5, "mouth", character, 100, "grp");
  const AnimSlot& g = overlay.mouth_slots[5];
  EXPECT_EQ(g.x, 111);
  EXPECT_EQ(g.mask_x, 0);
  EXPECT_EQ(g.mask_y, 0);
  EXPECT_EQ(g.y, 22);
  EXPECT_EQ(overlay.mouth_active[4] + overlay.mouth_active[5], 2);
  overlay.start_mouth_anim(4, "nobody", character, 0);
  EXPECT_EQ(overlay.mouth_active[4], 0) << "a missing record ends the slot";
  overlay.start_mouth_anim(20, "mouth", character, 0);
  overlay.start_mouth_anim(-1, "mouth", character, 0);
}

TEST_F(Overlay, MouthsAreDrawnOnceInTheirFirstFrameAndEnded) {
  RasterSurface* face = picture(40, 40, [](int x, int y) -> u32 { return y < 8 ? 0x00AA00u + x : 0x990000u; });
  host.kuti["g/m"] = part({0, 0, 16, 8, 0, 0, 300, 200});
  overlay.start_group_mouth_anim(2, "m", face, 0, "g");
  g_settings.block.set_mouth_anim_on(0);
  overlay.stop_mouth_anims();
  EXPECT_EQ(overlay.mouth_active[2], 1) << "mouths switched off: the slot stays";
  EXPECT_EQ(pixel(host.screen(), 303, 203), 0u);
  g_settings.block.set_mouth_anim_on(1);
  overlay.stop_mouth_anims();
  EXPECT_EQ(overlay.mouth_active[2], 0);
  EXPECT_EQ(pixel(host.screen(), 303, 203), 0x00AA03u);
  EXPECT_TRUE(dirty_has(ScreenRect{300, 200, 316, 208}));
}

TEST_F(Overlay, BlinkTimersAndTheirIds) {
  overlay.load_parts();
  RasterSurface* character = picture(400, 600, [](int, int) -> u32 { return 0; });
  host.mepachi["eye"] = part({0, 0, 20, 10});
  host.mepachi["S014"] = part({0, 0, 20, 10});
  host.timing[0] = 3000;
  host.timing[1] = 500;
  host.randoms = {1234};
  overlay.start_blink_anim(3, "eye", character, 0);
  overlay.start_blink_anim(4, "S014", character, 0);
  EXPECT_EQ(host.timers, (std::vector<TimerCall>{{"set", 8, 3234}, {"set", 10, 1}}));
  EXPECT_STREQ(overlay.blink_slots[3].name, "eye");
  EXPECT_EQ(overlay.blink_active[3] + overlay.blink_active[4], 2);
  host.timers.clear();
  overlay.start_blink_anim(3, "gone", character, 0);
  EXPECT_EQ(overlay.blink_active[3], 0);
  EXPECT_EQ(host.timers, (std::vector<TimerCall>{{"kill", 8, 0}, {"kill", 9, 0}}));
  host.timers.clear();
  overlay.stop_blink_anim(-1);
  ASSERT_EQ(host.timers.size(), 40u);
  for (u32 i = 0; i < 40; ++i) EXPECT_EQ(host.timers[i], (TimerCall{"kill", 2 + i, 0}));
  EXPECT_EQ(overlay.blink_active[4], 0);
  overlay.set_blink_timing(10, 20, 30);
  EXPECT_EQ(host.timing[0], 10);
  EXPECT_EQ(host.timing[2], 30);
  overlay.stop_blink_anim(25);  // outside the slots: nothing
}

// Eye blinks on a small character: its picture is 400 x 620, the colour half x 0..199 grey, the
// mask half x 200..399 full except column 255 (0) and column 256 (half); the closed eyes are the
// 20 x 10 frame at (0, 600), red. The record puts them over the figure at (50, 40), so with the
// character at x 100 they lie at (150, 40) on the screen and their mask at (250, 40).
class Blink : public Overlay {
 protected:
  void SetUp() override {
    Overlay::SetUp();
    g_settings.block.set_blink_anim_on(1);
    overlay.load_parts();
    character = picture(400, 620, [](int x, int y) -> u32 {
      if (x >= 200) return x == 255 ? 0u : x == 256 ? 0x808080u : 0xFFFFFFu;
      return y >= 600 && x < 20 ? 0xFF0000u : 0x888888u;
    });
    host.mepachi["eye"] = part({0, 600, 20, 10, 0, 0, 50, 40});
    host.timing[0] = 3000;
    host.timing[1] = 0;
    host.timing[2] = 60;
    paint_scene();
  }
  // The scene on the screen and as composed: a pattern, so that a pixel put back in the wrong
  // place shows.
  void paint_scene() {
    if (!host.scene) {
      host.scene = host.device.create_raster_surface(surface_kind::kHeap);
      ASSERT_EQ(host.scene->create(800, 600), status::kOk);
    }
    overlay_test::fill(host.screen(),
                       [](int x, int y) -> u32 { return static_cast<u32>(x * 7 + y * 1000) & 0xFFFFFF; });
    host.scene->blit(0, 0, host.screen(), nullptr);
  }
  static u32 scene(int x, int y) { return static_cast<u32>(x * 7 + y * 1000) & 0xFFFFFF; }
  // The screen shows the closed eyes: through the full mask the red frame, where the mask is 0
  // the scene untouched, and every pixel outside the part as the scene.
  bool closed() {
    RasterSurface* s = host.screen();
    const u32 red = pixel(s, 160, 45);
    return (red >> 16) >= 0xF0 && (red & 0xFFFF) == 0 && pixel(s, 155, 45) == scene(155, 45) &&
           pixel(s, 149, 45) == scene(149, 45) && pixel(s, 160, 50) == scene(160, 50);
  }
  // Every pixel around and under the part is the scene's.
  bool open() {
    for (int y = 35; y < 55; ++y)
      for (int x = 145; x < 175; ++x)
        if (pixel(host.screen(), x, y) != scene(x, y)) return false;
    return true;
  }
  RasterSurface* character = nullptr;
};

TEST_F(Blink, ShowsAfterTheDelayForOneFrameTimeAndIsPutBack) {
  host.timing[1] = 500;
  host.randoms = {1234, 77};  // the first wait 3000 + 234, the next 3000 + 77
  const u32 t0 = host.clock;
  overlay.start_blink_anim(1, "eye", character, 100);
  struct Step {
    u32 at;
    bool closed;
  } steps[] = {{0, false},    {3233, false}, {3234, true}, {3293, true},  {3294, false},
               {6370, false}, {6371, true},  {6430, true}, {6431, false}, {9000, false}};
  for (const Step& s : steps) {
    host.clock = t0 + s.at;
    clear_dirty();
    overlay.draw_blink_anims();
    EXPECT_EQ(closed(), s.closed) << "at " << s.at;
    EXPECT_EQ(open(), !s.closed) << "at " << s.at;
  }
  // Where the mask is half set, the closed eyes are weighed by it as the character is drawn.
  const u32 half = pixel(host.screen(), 156, 45);
  EXPECT_EQ(half, scene(156, 45)) << "open again";
  host.clock = t0 + 9472;  // 6431 + 3000 + the generator's next value once the script is spent (41)
  overlay.draw_blink_anims();
  ASSERT_TRUE(closed());
  const u32 d = scene(156, 45), m = 0x80;
  u32 expected = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    const u32 dc = (d >> sh) & 255, sc = (0xFF0000u >> sh) & 255;
    expected |= ((dc * (255 - m) + sc * m) >> 8) << sh;
  }
  EXPECT_EQ(pixel(host.screen(), 156, 45), expected);
  EXPECT_TRUE(dirty_has(ScreenRect{150, 40, 170, 50}));
}

TEST_F(Blink, PutsBackOnlyWhatTheScreenStillShowsOfTheClosedEyes) {
  overlay.start_blink_anim(0, "eye", character, 100);
  host.clock += 3000;
  overlay.draw_blink_anims();
  ASSERT_TRUE(closed());
  // The screen is drawn again in part while the eyes are closed (a new scene over the left half).
  for (int y = 40; y < 50; ++y)
    for (int x = 150; x < 160; ++x) set_pixel(host.screen(), x, y, 0x123456);
  host.clock += 60;
  overlay.draw_blink_anims();
  EXPECT_EQ(pixel(host.screen(), 152, 45), 0x123456u) << "the new picture stays";
  EXPECT_EQ(pixel(host.screen(), 165, 45), scene(165, 45)) << "the rest is put back";
}

TEST_F(Blink, LeavesWhatStandsOverTheSceneAlone) {
  // A plate over the right half of the eyes (a choice, the message window), on the screen only;
  // its fourth byte differs from the scene's elsewhere, which is no colour.
  for (int y = 40; y < 50; ++y)
    for (int x = 150; x < 170; ++x)
      set_pixel(host.screen(), x, y, x >= 160 ? 0x334455u : 0x7F000000u | scene(x, y));
  overlay.start_blink_anim(0, "eye", character, 100);
  host.clock += 3000;
  overlay.draw_blink_anims();
  EXPECT_EQ(pixel(host.screen(), 165, 45), 0x334455u) << "the plate stays";
  EXPECT_EQ(pixel(host.screen(), 152, 45) >> 16, 0xFEu) << "the eyes close beside it";
  host.clock += 60;
  overlay.draw_blink_anims();
  EXPECT_EQ(pixel(host.screen(), 165, 45), 0x334455u);
  EXPECT_EQ(pixel(host.screen(), 152, 45), scene(152, 45));
  // Without a composed scene nothing is known to show the character: nothing is drawn.
  paint_scene();
  host.scene = nullptr;
  host.clock += 3000;
  overlay.draw_blink_anims();
  EXPECT_TRUE(open());
}

TEST_F(Blink, StopsAndRestartsOpenTheEyes) {
  struct Case {
    const char* what;
    void (*end)(GameOverlay&, RasterSurface*);
    bool blinks_again;
  } cases[] = {
      {"the slot's own stop", [](GameOverlay& o, RasterSurface*) { o.stop_blink_anim(2); }, false},
      {"every slot's stop", [](GameOverlay& o, RasterSurface*) { o.stop_blink_anim(-1); }, false},
      {"a record no longer found",
       [](GameOverlay& o, RasterSurface* c) { o.start_blink_anim(2, "gone", c, 100); }, false},
      {"a new start", [](GameOverlay& o, RasterSurface* c) { o.start_blink_anim(2, "eye", c, 100); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    paint_scene();
    overlay.start_blink_anim(2, "eye", character, 100);
    host.clock += 3000;
    overlay.draw_blink_anims();
    ASSERT_TRUE(closed());
    clear_dirty();
    c.end(overlay, character);
    EXPECT_TRUE(open()) << "opened at once";
    EXPECT_TRUE(dirty_has(ScreenRect{150, 40, 170, 50}));
    host.clock += 2999;
    overlay.draw_blink_anims();
    EXPECT_TRUE(open()) << "a restart waits the whole delay again";
    host.clock += 1;
    overlay.draw_blink_anims();
    EXPECT_EQ(closed(), c.blinks_again);
    overlay.stop_blink_anim(-1);
  }
}

TEST_F(Blink, WaitsWhileSwitchedOffAndNeedsAScreenAndTiming) {
  overlay.start_blink_anim(3, "eye", character, 100);
  g_settings.block.set_blink_anim_on(0);
  host.clock += 5000;
  overlay.draw_blink_anims();
  EXPECT_TRUE(open());
  g_settings.block.set_blink_anim_on(1);
  overlay.draw_blink_anims();
  EXPECT_TRUE(closed()) << "due since: blinks as soon as it is on again";
  // Negative timing values wait nothing rather than wrapping the clock.
  overlay.stop_blink_anim(-1);
  host.timing[0] = -5;
  host.timing[2] = -5;
  overlay.start_blink_anim(3, "eye", character, 100);
  overlay.draw_blink_anims();
  EXPECT_TRUE(closed());
  overlay.draw_blink_anims();
  EXPECT_TRUE(open());
  overlay.stop_blink_anim(3);
  // A part off the screen draws nothing.
  host.mepachi["far"] = part({0, 600, 20, 10, 0, 0, 900, 40});
  overlay.start_blink_anim(4, "far", character, 100);
  overlay.draw_blink_anims();
  overlay.draw_blink_anims();
  EXPECT_TRUE(open());
}

TEST_F(Overlay, SaveUndersGoBackOnlyWhileTheirNoticeIsUp) {
  overlay.load_parts();
  RasterSurface* screen = host.screen();
  overlay_test::fill(screen, [](int, int) -> u32 { return 0x202020; });
  overlay.save_under_volume_bars(screen);
  overlay.save_under_quick_notice(screen);
  overlay_test::fill(screen, [](int, int) -> u32 { return 0x777777; });  // the scene changed
  overlay.stop_blink_anim(-1);
  overlay.hide_quick_notice();
  EXPECT_EQ(pixel(screen, 300, 40), 0x777777u) << "no stale rectangle comes back";
  EXPECT_EQ(pixel(screen, 20, 20), 0x777777u);
  EXPECT_EQ(g_dirty_rects.count, 0);
  // The notices draw nothing, shown by nobody.
  EXPECT_EQ(overlay.draw_quick_notice(), 0);
  overlay.draw_volume_bars();
  EXPECT_TRUE(host.notices.empty());
  EXPECT_EQ(pixel(screen, 300, 40), 0x777777u);
  // Were one up, its hide puts the save-under back and marks it.
  overlay.bars_shown = 1;
  overlay.stop_blink_anim(-1);
  EXPECT_EQ(pixel(screen, 300, 40), 0x202020u);
  EXPECT_EQ(pixel(screen, 143, 40), 0x777777u);
  EXPECT_TRUE(dirty_has(ScreenRect{144, 10, 656, 74}));
  overlay.notice_shown = 1;
  overlay.hide_quick_notice();
  EXPECT_EQ(pixel(screen, 20, 20), 0x202020u);
  EXPECT_TRUE(dirty_has(ScreenRect{10, 10, 410, 32}));
}

TEST_F(Overlay, ColourModeTable) {
  overlay.load_parts();
  RasterSurface* screen = host.screen();
  RasterSurface* expected = host.device.create_raster_surface(surface_kind::kHeap);
  ASSERT_EQ(expected->create(800, 600), status::kOk);
  const Rect r{100, 100, 140, 130};
  for (int mode : {0, 1, 2, 3, 4, 5, -1}) {
    SCOPED_TRACE(mode);
    overlay_test::fill(screen, [](int x, int y) -> u32 { return static_cast<u32>((x * 3) << 16 | (y * 5) << 8 | (x + y)) & 0xFFFFFF; });
    expected->blit(0, 0, screen, nullptr);
    host.mode = mode;
    host.mode_colour = 0x406080;
    overlay.blit_with_mode(r);
    switch (mode) {
      case 1: expected->mul_colour(0x406080, &r); break;
      case 2: expected->screen_colour(0x406080, &r); break;
      case 3: expected->sepia(&r); break;
      case 4: expected->grey_weighted(&r); break;
      default: break;
    }
    for (int y = 95; y < 135; ++y)
      for (int x = 95; x < 145; ++x) ASSERT_EQ(pixel(screen, x, y), pixel(expected, x, y)) << x << "," << y;
  }
}

// A masked part in a colour mode: the part's own pixels take the mode once; what the mask leaves of
// the screen (already in the mode) is not filtered again, step after step.
TEST_F(Overlay, ColourModeFiltersTheFrameOnceAndTheScreenNotAgain) {
  overlay.load_parts();
  // 10 x 10 frame at (0, 0), its mask at (20, 0): the left half keeps the screen (white sheet,
  // mask 0), the right half is the part (mask full).
  RasterSurface* sheet = picture(40, 10, [](int x, int) -> u32 {
    if (x < 20) return x < 5 ? 0xFFFFFFu : 0x40C080u;
    return x < 25 ? 0u : 0xFFFFFFu;
  });
  host.full["0/lamp"] = part({0, 0, 10, 10, 20, 0, 0, -200, 1, 50, 0, 0});
  overlay.start_full_anim(0, "lamp", sheet, 0);  // at (0, 400)
  overlay_test::fill(host.screen(), [](int, int) -> u32 { return 0x606060; });
  host.mode = 1;
  host.mode_colour = 0x808080;
  for (int step = 1; step <= 3; ++step) {
    host.clock += 60;
    overlay.draw_full_anims();
    EXPECT_EQ(pixel(host.screen(), 2, 402), 0x606060u) << "step " << step;
    EXPECT_EQ(pixel(host.screen(), 7, 402), 0x206040u) << "step " << step;  // 0x40C080 x 0x80 >> 8
  }
  // Without a mask the frame is copied in the mode.
  host.full["1/plain"] = part({5, 0, 5, 10, 0, 0, 100, -200, 1, 50, 0, 0});
  overlay.start_full_anim(1, "plain", sheet, 0);
  host.clock += 60;
  overlay.draw_full_anims();
  EXPECT_EQ(pixel(host.screen(), 102, 402), 0x206040u);
  // In mode 0 the designed blend: d s / 255 where the mask is 0.
  host.mode = 0;
  overlay_test::fill(host.screen(), [](int, int) -> u32 { return 0x606060; });
  host.clock += 60;
  overlay.draw_full_anims();
  EXPECT_EQ(pixel(host.screen(), 2, 402), 0x606060u);
  EXPECT_EQ(pixel(host.screen(), 7, 402), 0x40C080u);
}

}  // namespace
