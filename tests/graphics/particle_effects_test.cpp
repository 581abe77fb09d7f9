#include "graphics/particle_effects.h"

#include <gtest/gtest.h>

#include "overlay_test_support.h"

using overlay_test::clear_dirty;
using overlay_test::FakeHost;
using overlay_test::pixel;
using overlay_test::TimerCall;

namespace {

// Snow: flake A red, flake B green, both masks full.
FakeHost::Picture snow_sheet() {
  FakeHost::Picture p{32, 32, std::vector<u32>(32 * 32)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) p.pixels[y * 32 + x] = x < 16 ? 0xFFFFFF : y < 16 ? 0xFF0000 : 0x00FF00;
  return p;
}

class Particles : public ::testing::Test {
 protected:
  void SetUp() override {
    host.pictures["ef_snow"] = snow_sheet();
    effects.set_host(&host);
    effects.load_parts();
    overlay_test::fill(host.screen(),
                       [](int x, int y) -> u32 { return static_cast<u32>(x + 800 * y) & 0xFFFFFF; });
    clear_dirty();
  }
  void TearDown() override { effects.release_parts(); }
  static u32 scene(int x, int y) { return static_cast<u32>(x + 800 * y) & 0xFFFFFF; }

  FakeHost host;
  ParticleEffects effects;
};

TEST_F(Particles, StartStopResetAndTheTimerPeriods) {
  EXPECT_EQ(host.loads, (std::vector<std::string>{"ef_snow", "p_rosel", "p_roses"}));
  effects.start(-1);
  EXPECT_EQ(effects.type, 0);
  EXPECT_TRUE(host.timers.empty()) << "a snapshot only";
  EXPECT_EQ(pixel(effects.backup, 10, 20), scene(10, 20));
  effects.stop();  // idle: nothing
  EXPECT_TRUE(host.presenter.calls.empty());
  effects.start(4);
  EXPECT_EQ(host.timers, (std::vector<TimerCall>{{"kill", 0, 0}, {"set", 0, 10}}));
  overlay_test::fill(host.screen(), [](int, int) -> u32 { return 0x123456; });
  effects.stop();
  EXPECT_EQ(effects.type, 0);
  EXPECT_EQ(pixel(host.screen(), 10, 20), scene(10, 20)) << "the snapshot of the start comes back";
  ASSERT_EQ(host.presenter.calls.size(), 1u);
  EXPECT_EQ(host.presenter.calls[0].rect, (Rect{0, 0, 800, 600}));
  EXPECT_EQ(host.timers.back(), (TimerCall{"set", 0, 25}));
  effects.start(7);
  overlay_test::fill(host.screen(), [](int, int) -> u32 { return 0x123456; });
  effects.reset();
  EXPECT_EQ(effects.type, 0);
  EXPECT_EQ(pixel(host.screen(), 10, 20), 0x123456u) << "reset leaves the screen";
  EXPECT_EQ(host.timers.back(), (TimerCall{"set", 0, 25}));
}

TEST_F(Particles, TypesWithoutAnEffectDrawNothing) {
  for (int type : {12, 19, 22, 99}) {
    effects.start(type);
    EXPECT_EQ(host.timers.back(), (TimerCall{"set", 0, 10}));
    host.clock += 100;
    effects.update();
    effects.draw();
    EXPECT_EQ(g_dirty_rects.count, 0) << type;
    EXPECT_EQ(pixel(host.screen(), 400, 300), scene(400, 300));
  }
}

TEST_F(Particles, FlakesSpawnFromTheGeneratorInOrder) {
  effects.start(4);
  // First flake: spawn test 0 (& 255 < 1), x 1234 mod 800, vx (17 mod 10 - 5) / 10,
  // vy 33 mod 20 / 10 + 0.7; every other flake's spawn test fails.
  host.randoms = {0, 1234, 17, 33};
  for (int i = 1; i < 64; ++i) host.randoms.push_back(255);
  host.clock += 1;
  effects.update();
  const Flake& f = effects.flakes[0];
  ASSERT_EQ(f.active, 1);
  EXPECT_EQ(f.x, 434.0f);
  EXPECT_EQ(f.y, -16.0f);
  EXPECT_EQ(f.vx, 0.2f);
  EXPECT_EQ(f.vy, 1.3f + 0.7f);
  EXPECT_EQ(f.kind, 0);
  for (int i = 1; i < 256; ++i) EXPECT_EQ(effects.flakes[i].active, 0);
  EXPECT_EQ(effects.next_tick, host.clock + 20);
  // The next tick moves it and marks its old square.
  clear_dirty();
  host.clock += 21;
  for (int i = 1; i < 64; ++i) host.randoms.push_back(255);
  effects.update();
  EXPECT_FLOAT_EQ(f.x, 434.2f);
  EXPECT_FLOAT_EQ(f.y, -16.0f + 2.0f);
  EXPECT_EQ(g_dirty_rects.count, 1);
  // Drawn with flake A at its truncated place.
  effects.draw();
  EXPECT_GT(pixel(host.screen(), 436, 0) >> 16, 0xF0u);
}

TEST_F(Particles, FlakesAtTheEdges) {
  effects.start(4);
  Flake& f = effects.flakes[0];
  f = Flake{0.5f, 100, -0.2f, 1, 0, 1};
  host.randoms.assign(64, 255);
  host.clock += 1;
  effects.update();
  EXPECT_EQ(f.active, 1);
  EXPECT_FLOAT_EQ(f.vx, 0.1f) << "left of x 1 a type-4 flake is pushed right";
  effects.start(5);
  Flake& g = effects.flakes[0];
  g = Flake{-14.0f, 100, -1.5f, 12, 0, 1};
  host.randoms.assign(256, 255);
  host.clock += 30;
  effects.update();
  EXPECT_EQ(g.active, 0) << "a type-5 flake leaves at x -15";
}

TEST_F(Particles, AfterStopSpawningAFlakeEffectEndsByItself) {
  effects.start(3);
  Flake& f = effects.flakes[5];
  f = Flake{300, 590, 0, 5, 1, 1};
  effects.stop_spawning();
  overlay_test::fill(host.screen(), [](int, int) -> u32 { return 0x010101; });
  host.clock += 1;
  effects.update();
  effects.draw();
  EXPECT_EQ(effects.type, 3) << "still one flake on the screen";
  host.clock += 21;
  effects.update();  // it leaves at y 600
  EXPECT_EQ(f.active, 0);
  host.presenter.calls.clear();
  effects.draw();
  EXPECT_EQ(effects.type, 0);
  EXPECT_EQ(pixel(host.screen(), 10, 10), scene(10, 10)) << "the picture is put back";
  EXPECT_EQ(host.presenter.calls.size(), 1u);
}

TEST_F(Particles, StreakOfTypeOneBlendsTheFrameColourWithTheClearPicture) {
  effects.start(1);
  host.randoms = {100, 250};  // the first streak at (100, 200), 120 long
  host.clock += 1;
  effects.update();
  // The streak colour COLORREF 0xFFBB9999 is the pixel 0x9999BB, then the clean picture over it
  // at 125/255.
  auto mixed = [](u32 s, u32 d) {
    u32 out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
      const u32 a = (s >> sh) & 255, b = (d >> sh) & 255;
      out |= ((a * 125 + b * 130) >> 8) << sh;
    }
    return out;
  };
  for (int y : {200, 260, 319}) EXPECT_EQ(pixel(host.screen(), 100, y), mixed(scene(100, y), 0x9999BB)) << y;
  EXPECT_EQ(pixel(host.screen(), 100, 320), scene(100, 320));
  EXPECT_EQ(pixel(host.screen(), 101, 250), scene(101, 250));
  EXPECT_EQ(g_dirty_rects.whole_screen, 1);
  EXPECT_EQ(effects.next_tick, host.clock + 10);
}

// Over a screen that keeps its own picture (the game screen): the flakes are drawn at the end of
// a frame and put back at the start of the next, and the picture they are drawn over is always
// the screen's latest one.
TEST_F(Particles, OverAScreenThatKeepsItsPictureParticlesLeaveNoTrace) {
  auto differing = [&](u32 (*want)(int, int)) {
    int n = 0;
    for (int y = 0; y < 600; y += 2)
      for (int x = 0; x < 800; x += 2) n += pixel(host.screen(), x, y) != want(x, y);
    return n;
  };
  effects.start(3);
  effects.flakes[0] = Flake{300, 100, 0, 5, 1, 1};
  host.seed = 1;
  host.clock += 1;
  effects.draw_over_screen();
  EXPECT_GT(differing(&Particles::scene), 0) << "the flake is on the screen";
  effects.put_back();
  EXPECT_EQ(differing(&Particles::scene), 0) << "and gone again";
  // A new picture comes up between two frames: the flakes follow it, and stop leaves it.
  static u32 (*const next)(int, int) = [](int x, int y) -> u32 {
    return static_cast<u32>(0x203040 + x - y) & 0xFFFFFF;
  };
  overlay_test::fill(host.screen(), next);
  for (int frame = 0; frame < 20; ++frame) {
    host.clock += 21;
    effects.draw_over_screen();
    effects.put_back();
    ASSERT_EQ(differing(next), 0) << frame;
  }
  host.clock += 21;
  effects.draw_over_screen();
  EXPECT_GT(differing(next), 0);
  effects.stop();
  EXPECT_EQ(differing(next), 0) << "stop takes the flakes away, not the picture of the start";
}

// Streaks are drawn at a tick; a frame without a tick draws the same streaks again.
TEST_F(Particles, OverAScreenStreaksStayUntilTheNextTick) {
  effects.start(1);
  host.randoms = {100, 250};  // the first streak at (100, 200)
  host.clock += 1;
  effects.draw_over_screen();
  const u32 streak = pixel(host.screen(), 100, 260);
  ASSERT_NE(streak, scene(100, 260));
  effects.put_back();
  EXPECT_EQ(pixel(host.screen(), 100, 260), scene(100, 260));
  effects.draw_over_screen();  // no tick due
  EXPECT_EQ(pixel(host.screen(), 100, 260), streak);
  effects.put_back();
  host.randoms = {700, 250};
  host.clock += 11;
  effects.draw_over_screen();  // the next tick: new streaks only
  EXPECT_EQ(pixel(host.screen(), 100, 260), scene(100, 260));
  EXPECT_NE(pixel(host.screen(), 700, 260), scene(700, 260));
}

TEST_F(Particles, LargePetalFramesStayInsideTheirPicture) {
  FakeHost::Picture petals{96, 48, std::vector<u32>(96 * 48, 0xFFFFFF)};
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 96; ++x) petals.pixels[y * 96 + x] = 0x010000u * static_cast<u32>(x / 24 + 1) * 0x30;
  host.pictures["p_rosel"] = petals;
  effects.release_parts();
  effects.load_parts();
  effects.start(7);
  Petal& p = effects.petals[0];
  for (int frame : {0, 1, 3, 5, 13}) {
    p = Petal{200, 300, 0, 0, frame, 0, 1};
    effects.draw();
    // Frames are 24 apart; past the picture's fourth frame they wrap around.
    EXPECT_EQ(pixel(host.screen(), 210, 310) >> 16, static_cast<u32>((frame % 4 + 1) * 0x30) - 1) << frame;
  }
}

// A pinned run: the classic generator from seed 1, 40 ticks of fast flakes and of fast petals. Any change
// of the order of the generator's calls or of the motion shows here.
TEST_F(Particles, SeededRunsArePinned) {
  struct Pin {
    int type;
    int active;
    float x, y;  // the first active particle
  } pins[] = {{5, 241, 105.70005f, 393.19989f}, {7, 242, 304.499786f, 372.500122f}};
  for (const Pin& pin : pins) {
    host.seed = 1;
    effects.start(pin.type);
    for (int tick = 0; tick < 40; ++tick) {
      host.clock += 25;
      effects.update();
      effects.draw();
    }
    int active = 0;
    float x = 0, y = 0;
    for (int i = 255; i >= 0; --i) {
      const bool on = pin.type == 5 ? effects.flakes[i].active : effects.petals[i].active;
      if (!on) continue;
      ++active;
      x = pin.type == 5 ? effects.flakes[i].x : effects.petals[i].x;
      y = pin.type == 5 ? effects.flakes[i].y : effects.petals[i].y;
    }
    EXPECT_EQ(active, pin.active) << pin.type;
    EXPECT_FLOAT_EQ(x, pin.x) << pin.type;
    EXPECT_FLOAT_EQ(y, pin.y) << pin.type;
    effects.reset();
  }
}

}  // namespace
