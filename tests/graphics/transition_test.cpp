/*
 * Plays transitions on a Bench, whose fake host supplies the clock, sleeps, messages, random
 * numbers and rule pictures, and whose presenter records what reaches the screen, so timing and
 * pixels can be checked exactly. A table of effects is first run for its presents, pumps, feeds
 * and slept milliseconds. Then come the effect level, the refusals at the entry and the frame
 * clock, and last the pictures, compared with values computed from new_pixel, old_pixel and blend.
 * Sample points, costs and the effect level have to be set before run, because they shape what is
 * played and recorded.
 */
#include "graphics/transition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/input.h"
#include "transition_test_support.h"

using transition_test::Bench;
using transition_test::blend;
using transition_test::new_pixel;
using transition_test::old_pixel;

namespace {

// A rule picture whose blue channel is x div 25 (levels 0-31), with rows 100-109 at level 40.
bool striped_rule(Surface* s) {
  if (s->create(800, 600) != status::kOk) return false;
  transition_test::fill(s, [](int x, int y) -> u32 {
    // The last column gives 799 / 25 = 31, the highest level the wipe plays, so 40 in the stripe
    // is deliberately out of its range.
    return (y >= 100 && y < 110) ? 40u : static_cast<u32>(x / 25);
  });
  return true;
}

// Slot 0 is the vertical amplitude and slot 1 the horizontal one, as the offset check in the shake
// test shows. Duration over interval gives the number of shakes: 500 ms at 50 ms makes 10, and one
// final draw follows.
TransitionParams shake_params(int v0, int v1, int interval, int duration) {
  TransitionParams p;
  p.values[0] = v0;
  p.values[1] = v1;
  p.values[2] = interval;
  p.values[3] = duration;
  return p;
}

// Slot 0 holds the duration, slots 1-3 the first colour and slots 4-6 the last. The flashes split
// the duration into 32 steps, so 640 ms gives steps of 20 ms.
TransitionParams flash_params(int duration, int b0, int g0, int r0, int b1, int g1, int r1) {
  TransitionParams p;
  int v[7] = {duration, b0, g0, r0, b1, g1, r1};
  for (int i = 0; i < 7; ++i) p.values[i] = v[i];
  return p;
}

// --- the frame counts of every effect ---------------------------------------------------------------

struct EffectCase {
  int number;
  // Counted by the engine itself, including presents that lie wholly outside the screen; the
  // presenter's own count is checked against shown.
  int presents;
  int waits;      // frame ends: one message pump each
  int feeds;      // music feeds
  u64 slept;      // ms on the fake clock, drawing taking no time
  u32 present_ms = 0;  // how long a present takes on the fake clock
  // The default of -1 means that the presenter sees as many presents as the engine counts.
  int shown = -1;      // presents that reach the screen, when some lie wholly outside it
};

// GoogleTest allows only letters, digits and underscores in a parameter name, so a minus sign
// cannot appear. A negative number is moved above 1000: -5 becomes effect_1005, which collides
// with no entry because the largest number in the table is 99.
std::string case_name(const testing::TestParamInfo<EffectCase>& info) {
  return "effect_" + std::to_string(info.param.number < 0 ? 1000 - info.param.number : info.param.number);
}

// An effect that waits between its presents has one wait fewer than presents: 20 shows 4 frames
// with 3 waits of 100 ms, hence 300. One that also waits after its last frame has equal counts, as
// 10 does with 4 and 400 ms. Numbers without an effect are plain cuts with one present and no
// wait.
const EffectCase kEffectCases[] = {
    {0, 1, 0, 0, 0},      {1, 1, 0, 0, 0},       {99, 1, 0, 0, 0},      {-5, 1, 0, 0, 0},
    {32, 1, 0, 0, 0},     {10, 4, 4, 4, 400},    {11, 8, 8, 8, 800},    {12, 16, 16, 16, 1600},
    {20, 4, 3, 3, 300},   {21, 8, 7, 7, 700},    {22, 16, 15, 15, 1500}, {23, 32, 31, 31, 3100},
    {24, 4, 3, 3, 30},    {25, 0, 0, 0, 0},      {26, 0, 0, 0, 0},      {27, 0, 0, 0, 0},
    {30, 80, 78, 78, 7800}, {31, 32, 32, 32, 3200}, {33, 16, 15, 15, 60}, {34, 16, 15, 15, 60},
    {35, 32, 31, 31, 124}, {36, 32, 31, 31, 124}, {40, 20, 20, 20, 600},  {41, 20, 20, 20, 600},
    {42, 32, 32, 32, 960}, {43, 51, 51, 51, 510},  {44, 21, 20, 20, 600},  {45, 41, 40, 40, 1200},
    // 46 runs on the clock alone: with 25 ms a present, passes at 0, 25, ..., 2000 ms.
    // The first pass of 47 and 48 presents a band wholly above or left of the screen.
    {46, 82, 0, 81, 0, 25}, {47, 108, 107, 107, 3210, 0, 107}, {48, 67, 66, 66, 1980, 0, 66},
    {49, 40, 40, 40, 400}, {50, 49, 49, 49, 2009},  {60, 10, 9, 9, 270},    {61, 16, 15, 15, 1980},
    {70, 11, 10, 10, 500}, {71, 33, 32, 32, 640},   {72, 32, 0, 31, 620},  {80, 108, 108, 108, 1080},
    {81, 118, 118, 118, 1180},
    // 82 and 83 present each line they draw: strips 0-38 draw 30 lines, 39 draws 29 and strip 40
    // 16 (82); strips 0-39 move 40 times and strip 40 39 times, less the 21 moves of strip 0 and
    // the last of strip 1 that leave the screen to the left (83). Strip 39 of 82 ends on rows
    // 600-613 and strip 40 of 83 starts on columns 818-800, below and right of the screen.
    {82, 1215, 69, 69, 690, 0, 1201}, {83, 1617, 80, 80, 800, 0, 1598},
    {84, 31, 30, 30, 600}, {85, 31, 30, 30, 600},   {86, 41, 40, 40, 800},   {87, 42, 41, 41, 820},
};

class EveryEffect : public testing::TestWithParam<EffectCase> {};

TEST_P(EveryEffect, FramesPresentsSleepsMessagesAndMusicFeeds) {
  const EffectCase& c = GetParam();
  Bench b;
  b.host.rule = striped_rule;
  b.presenter.cost_ms = c.present_ms;
  // The queue has to outlast the longest effect, or the dispatched count would stop at the queue's
  // end instead of matching the waits. The largest wait count in the table is 118.
  for (int i = 0; i < 2000; ++i) b.host.pending.push_back(i);
  TransitionParams params;
  // Effects 50, 70, 71 and 72 refuse to run without parameters, so they get usable values here;
  // the others are handed the default ones.
  if (c.number == 50) std::strcpy(params.rule_name, "rule");
  if (c.number == 70) params = shake_params(4, 6, 50, 500);
  if (c.number == 71) params = flash_params(640, 0, 0, 0, 0, 0, 0);
  if (c.number == 72) params = flash_params(640, 10, 20, 30, 200, 100, 50);
  const u32 start = b.host.clock;
  EXPECT_EQ(b.run(c.number, &params), 1);
  EXPECT_EQ(b.engine.presents(), c.presents);
  // For 47 the engine counts 108 presents and the presenter 107, because the first band is clipped
  // away entirely.
  EXPECT_EQ(b.presenter.count, c.shown < 0 ? c.presents : c.shown);
  EXPECT_EQ(b.host.pump_calls, c.waits);
  EXPECT_EQ(static_cast<int>(b.host.dispatched.size()), c.waits) << "one message per frame";
  EXPECT_EQ(b.host.feeds, c.feeds);
  EXPECT_EQ(b.host.slept, c.slept);
  // Only when presents cost nothing do the sleeps account for all the time that passed. Effect 46
  // sleeps 0 ms here while its presents alone move the clock.
  if (c.present_ms == 0) {
    EXPECT_EQ(b.host.clock - start, c.slept);
  }
  EXPECT_EQ(b.host.memory_failures, 0);
  // Every temporary surface went back to the device and the work surface lost its pixels.
  EXPECT_EQ(b.engine.work->width(), 0);
  // A temporary surface left registered by an effect would raise this count above 3.
  EXPECT_EQ(b.device.registry_count(), 3) << "screen, image and work surface only";
  // Every effect but the overlays, the rule wipe, the two flashes and the moving lines ends showing
  // the new picture, drawn at the end or arrived piece by piece.
  static const std::set<int> other_end = {25, 26, 27, 50, 71, 72, 80, 81, 82, 83};
  if (!other_end.count(c.number)) {
    // Steps of 7 rows and 9 columns share no factor with the 4-pixel pattern or the 20-row blinds,
    // so the grid meets each phase of them and a single missed row or column class would show up.
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 9) ASSERT_EQ(b.screen_at(x, y), new_pixel(x, y)) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Transition, EveryEffect, testing::ValuesIn(kEffectCases), case_name);

TEST(Transition, FortyOneNumbersCarryAnEffect) {
  const std::set<int> with_effect = {10, 11, 12, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 33,
                                     34, 35, 36, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                                     60, 61, 70, 71, 72, 80, 81, 82, 83, 84, 85, 86, 87};
  // A set drops duplicates, so this also catches a number entered twice in the list above.
  ASSERT_EQ(with_effect.size(), 41u);
  // The range runs well past both ends of the numbering, so negative and large numbers are shown
  // to carry no effect.
  for (int n = -300; n <= 300; ++n)
    EXPECT_EQ(TransitionEffect::has_effect(n), with_effect.count(n) == 1) << n;
}

// --- the effect level ---------------------------------------------------------------------------

TEST(Transition, EffectLevelTable) {
  // Level 1 sends these to the short effects 10 and 20 and leaves the rest alone: 31 becomes 10
  // and 46 becomes 20. Number 32 is listed although it is a plain cut at level 0, so at level 1 it
  // gains an effect.
  const std::set<int> to_10 = {11, 12, 31, 32, 40, 41, 42, 50, 60, 61, 80, 81};
  const std::set<int> to_20 = {21, 22, 23, 30, 46, 47, 48};
  std::vector<int> numbers = {-5, 99, 1000};
  for (int n = 0; n <= 87; ++n) numbers.push_back(n);
  for (int n : numbers) {
    SCOPED_TRACE(n);
    // Only levels 1 and 2 reduce anything; 0, 3 and 255 all return the number unchanged.
    EXPECT_EQ(TransitionEffect::reduce(n, 0), n);
    EXPECT_EQ(TransitionEffect::reduce(n, 3), n);
    EXPECT_EQ(TransitionEffect::reduce(n, 255), n);
    const int level1 = to_10.count(n) ? 10 : to_20.count(n) ? 20 : n;
    EXPECT_EQ(TransitionEffect::reduce(n, 1), level1);
    // An empty result means play nothing at all, which differs from 0, a plain cut that still
    // draws the new picture.
    if (n == 70 || n == 71)
      EXPECT_EQ(TransitionEffect::reduce(n, 2), std::nullopt);
    else
      EXPECT_EQ(TransitionEffect::reduce(n, 2), 0);
  }
}

TEST(Transition, LevelTwoSkipsShakeAndWhiteAndCutsEverythingElse) {
  for (int n : {70, 71}) {
    Bench b;
    g_settings.block.set_effect_level(2);
    TransitionParams p = shake_params(4, 4, 10, 100);
    // A skipped effect still reports success, although nothing is presented and the old picture
    // stays.
    EXPECT_EQ(b.run(n, &p), 1);
    EXPECT_EQ(b.presenter.count, 0);
    EXPECT_EQ(b.screen_at(123, 45), old_pixel(123, 45));
  }
  {
    Bench b;
    g_settings.block.set_effect_level(2);
    TransitionParams p = flash_params(640, 0, 0, 0, 255, 255, 255);
    EXPECT_EQ(b.run(72, &p), 1);
    EXPECT_EQ(b.presenter.count, 1);
    EXPECT_EQ(b.screen_at(123, 45), new_pixel(123, 45));
  }
  {
    Bench b;
    b.host.rule = striped_rule;
    g_settings.block.set_effect_level(2);
    TransitionParams p;
    std::strcpy(p.rule_name, "rule");
    EXPECT_EQ(b.run(50, &p), 1);
    EXPECT_TRUE(b.host.loads.empty()) << "no rule picture is loaded for a plain cut";
    EXPECT_EQ(b.presenter.count, 1);
    // Row 105 lies in the stripe of level 40, which the wipe leaves untouched, so the new picture
    // here proves that a real cut took place.
    EXPECT_EQ(b.screen_at(5, 105), new_pixel(5, 105));
  }
  {
    // The translucent overlays become full cuts too.
    Bench b;
    g_settings.block.set_effect_level(2);
    EXPECT_EQ(b.run(26), 1);
    EXPECT_EQ(b.presenter.count, 1);
    EXPECT_EQ(b.screen_at(7, 8), new_pixel(7, 8));
  }
}

TEST(Transition, LevelOnePlaysTheLighterEffects) {
  struct Case {
    int number, presents;
  } cases[] = {{46, 4}, {31, 4}, {32, 4}, {25, 0}, {72, 32}};
  // Both 46 and the pair 31 and 32 end up as 4-frame effects, 20 and 10. Overlay 25 still presents
  // nothing, and 72 keeps its 32 presents, now 64 / 32 = 2 ms apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Bench b;
    g_settings.block.set_effect_level(1);
    TransitionParams p = flash_params(64, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(b.run(c.number, &p), 1);
    EXPECT_EQ(b.presenter.count, c.presents);
  }
}

// --- the entry ------------------------------------------------------------------------------------

TEST(Transition, RefusesWhatItCannotPlay) {
  Bench b;
  EXPECT_EQ(b.engine.run(nullptr, 20, nullptr, nullptr, nullptr), 0);
  const Rect area{0, 0, 100, 100};
  EXPECT_EQ(b.engine.run(b.image, 20, nullptr, &area, nullptr), 0) << "an area needs a destination";
  for (int n : {50, 70, 71, 72}) EXPECT_EQ(b.run(n, nullptr), 0) << n;
  // Checked after all the refused calls together: none of them may have drawn or presented before
  // giving up.
  EXPECT_EQ(b.presenter.count, 0);
  EXPECT_EQ(b.screen_at(10, 10), old_pixel(10, 10));
  // Without init even the plain cut, which needs no parameters, is refused.
  TransitionEffect uninitialised;
  EXPECT_EQ(uninitialised.run(b.image, 0, nullptr, nullptr, nullptr), 0);
}

TEST(Transition, PlainCutShowsThePictureOnceAndUsesTheDestination) {
  Bench b;
  EXPECT_EQ(b.run(0), 1);
  ASSERT_EQ(b.presenter.count, 1);
  EXPECT_EQ(b.presenter.shown[0].rect, (Rect{0, 0, 800, 600}));
  EXPECT_EQ(b.screen_at(799, 599), new_pixel(799, 599));
  // Right and bottom are exclusive, so both rectangles are 100 by 50 and the last pixel drawn is
  // (299, 349), taken from (99, 49) of the picture.
  const Rect area{0, 0, 100, 50}, dest{200, 300, 300, 350};
  EXPECT_EQ(b.engine.run(b.image, 0, nullptr, &area, &dest), 1);
  EXPECT_EQ(b.presenter.shown[1].rect, dest);
  EXPECT_EQ(b.screen_at(200, 300), new_pixel(0, 0));
  EXPECT_EQ(b.screen_at(299, 349), new_pixel(99, 49));
}

TEST(Transition, OverlayBlendsOnceAndMarksTheScreenDirty) {
  Bench b;
  // The dirty record is global, so it is cleared first; otherwise a mark left by an earlier test
  // could satisfy the last check.
  g_dirty_rects.whole_screen = 0;
  g_dirty_rects.count = 0;
  EXPECT_EQ(b.run(26), 1);
  EXPECT_EQ(b.presenter.count, 0);
  EXPECT_EQ(b.screen_at(300, 200), blend(new_pixel(300, 200), old_pixel(300, 200), 128));
  EXPECT_EQ(g_dirty_rects.whole_screen, 1);
}

// --- the frame clock ------------------------------------------------------------------------------

TEST(Transition, FrameClockAbsorbsDrawingTimeAndRestartsWhenLate) {
  Bench b;
  EXPECT_EQ(b.engine.frame_interval, 100);
  b.engine.start_clock();
  // The bench clock stands at 1000, so the first deadline is 1000 + 100. After 30 ms of drawing
  // only 70 ms are left to sleep, and the next deadline is counted from the old one, which keeps
  // drawing time from adding up.
  EXPECT_EQ(b.engine.next_frame, 1100u);
  b.host.clock += 30;  // drawing took 30 ms
  b.engine.wait_frame();
  EXPECT_EQ(b.host.sleeps, std::vector<u32>{70});
  EXPECT_EQ(b.engine.next_frame, 1200u);
  b.host.clock += 250;  // a late frame: no sleep, the schedule counts from now
  b.engine.wait_frame();
  EXPECT_EQ(b.host.sleeps.size(), 1u);
  // The clock is at 1100 + 250 = 1350, past the deadline of 1200, so the new one is 1350 + 100.
  // Counting on from 1200 would make the following frames hurry to catch up.
  EXPECT_EQ(b.engine.next_frame, 1450u);
  b.engine.wait_frame();
  EXPECT_EQ(b.host.sleeps.back(), 100u);
  // The late frame skips its sleep but still feeds the music and pumps a message.
  EXPECT_EQ(b.host.feeds, 3);
  EXPECT_EQ(b.host.pump_calls, 3);
}

TEST(Transition, FrameClockSurvivesTheWrapOfTheClock) {
  Bench b;
  // 0xFFFFFFF0 + 100 overflows 32 bits to 0x54, and the unsigned difference between the two still
  // gives 100 ms to sleep.
  b.host.clock = 0xFFFFFFF0u;
  b.engine.start_clock();  // the deadline wraps to 0x54
  b.engine.wait_frame();
  EXPECT_EQ(b.host.sleeps, std::vector<u32>{100});
  // A late frame straddling the wrap: the deadline lies just before it, the clock just after.
  b.engine.next_frame = 0xFFFFFFFEu;
  // The clock is 5 ms past the deadline. Comparing the raw values would take the deadline as far
  // ahead, so lateness has to be judged by the wrapped difference read as signed.
  b.host.clock = 3;
  b.engine.wait_frame();
  EXPECT_EQ(b.host.sleeps.size(), 1u) << "no sleep of 49 days";
  EXPECT_EQ(b.engine.next_frame, 103u);
}

TEST(Transition, OneQueuedMessageIsDispatchedPerFrame) {
  Bench b;
  for (int i = 0; i < 10; ++i) b.host.pending.push_back(i);
  EXPECT_EQ(b.run(49), 1);  // 40 frames, one present each
  ASSERT_EQ(b.host.dispatched.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(b.host.dispatched[i].message, i);
    // Message 0 goes out after the first present and message 9 after the tenth, so a full queue
    // cannot hold up a frame. The pump is still called for the 30 frames after the queue is empty.
    EXPECT_EQ(b.host.dispatched[i].presents_before, i + 1);
  }
  EXPECT_EQ(b.host.pump_calls, 40);
}

// The interval is state kept in the engine between runs: effect 40 sets 30 ms, the cut leaves that
// alone and 33 sets 4 ms. The order of the runs is therefore part of the test.
TEST(Transition, FrameIntervalKeepsTheLastEffectsValue) {
  Bench b;
  EXPECT_EQ(b.engine.frame_interval, 100);
  b.run(40);
  EXPECT_EQ(b.engine.frame_interval, 30);
  b.run(0);
  EXPECT_EQ(b.engine.frame_interval, 30);
  b.run(33);
  EXPECT_EQ(b.engine.frame_interval, 4);
}

TEST(Transition, SelfPacedEffectsFeedTheMusicEveryStepAndDispatchNothing) {
  {
    Bench b;
    b.presenter.cost_ms = 100;
    b.host.pending.push_back(1);
    b.run(46);
    EXPECT_EQ(b.host.feeds, 21);  // passes at 0, 100, ..., 2000 ms
    for (std::size_t i = 1; i < b.host.feed_times.size(); ++i)
      EXPECT_EQ(b.host.feed_times[i] - b.host.feed_times[i - 1], 100u);
    EXPECT_EQ(b.host.pump_calls, 0);
  }
  {
    Bench b;
    b.host.pending.push_back(1);
    TransitionParams p = flash_params(3200, 0, 0, 0, 255, 255, 255);  // 100 ms steps
    b.run(72, &p);
    // The 32 presents have 31 gaps of 3200 / 32 = 100 ms. Each gap is slept in single milliseconds
    // but feeds the music once.
    EXPECT_EQ(b.host.feeds, 31);
    for (std::size_t i = 1; i < b.host.feed_times.size(); ++i)
      EXPECT_EQ(b.host.feed_times[i] - b.host.feed_times[i - 1], 100u);
    EXPECT_EQ(b.host.pump_calls, 0);
    for (u32 s : b.host.sleeps) EXPECT_EQ(s, 1u) << "1 ms at a time";
  }
}

TEST(Transition, DiagonalWipeWaitsForAStalledClockInsteadOfSpinning) {
  Bench b;  // presents take no time: only the engine's own 1 ms waits move the clock
  b.run(46);
  // One pass for each millisecond from 0 to 2000 inclusive, hence one feed more than there are
  // sleeps.
  EXPECT_EQ(b.host.feeds, 2001);
  EXPECT_EQ(b.host.slept, 2000u);
  EXPECT_EQ(b.screen_at(799, 599), new_pixel(799, 599));
}

// --- pictures -------------------------------------------------------------------------------------

TEST(Transition, CrossfadeFramesBlendTheNewPictureOverTheOld) {
  Bench b;
  b.presenter.samples = {{0, 0}, {421, 333}, {799, 599}};
  b.run(21);
  ASSERT_EQ(b.presenter.count, 8);
  for (int i = 1; i <= 7; ++i)
    for (std::size_t k = 0; k < b.presenter.samples.size(); ++k) {
      const auto [x, y] = b.presenter.samples[k];
      // Frame 1 has alpha 32 and frame 7 has 224. The eighth step would be 256, beyond a byte, and
      // the picture itself is shown instead.
      EXPECT_EQ(b.presenter.shown[i - 1].samples[k], blend(new_pixel(x, y), old_pixel(x, y), 32 * i))
          << "frame " << i << " point " << k;
    }
  EXPECT_EQ(b.presenter.shown[7].samples[1], new_pixel(421, 333));
}

// The blur: the old picture with the new one at 15/255 over it, averaged over every second column and
// row within 5 pixels, rounded up. Its 16th present shows it alone.
u32 blurred(int c, int r) {
  u32 sum[3] = {0, 0, 0};
  int n = 0;
  // The upper bound is exclusive, so an inner pixel averages offsets -5, -3, -1, 1 and 3 each way,
  // 25 samples. At a border the walk starts on the clamped edge: for row 0 it takes 0, 2 and 4,
  // and the corner averages only 9.
  for (int y = std::max(r - 5, 0); y < std::min(r + 5, 600); y += 2)
    for (int x = std::max(c - 5, 0); x < std::min(c + 5, 800); x += 2) {
      const u32 a = blend(new_pixel(x, y), old_pixel(x, y), 15);
      for (int k = 0; k < 3; ++k) sum[k] += (a >> (8 * k)) & 255;
      ++n;
    }
  u32 out = 0;
  // Adding n - 1 before dividing rounds up: a sum of 26 over 25 samples gives 50 / 25 = 2.
  for (int k = 0; k < 3; ++k) out |= ((sum[k] + n - 1) / n) << (8 * k);
  return out;
}

TEST(Transition, BlurIsASparseBoxAverageRoundedUp) {
  Bench b;
  b.presenter.samples = {{0, 0}, {1, 598}, {400, 300}, {799, 599}, {797, 4}};
  b.run(30);
  ASSERT_EQ(b.presenter.count, 80);
  for (std::size_t k = 0; k < b.presenter.samples.size(); ++k) {
    const auto [x, y] = b.presenter.samples[k];
    EXPECT_EQ(b.presenter.shown[15].samples[k], blurred(x, y)) << x << "," << y;
    // The blur comes in over the old picture in steps of 16, taking 16 presents, and the new
    // picture then replaces it in steps of 4, taking the other 64.
    EXPECT_EQ(b.presenter.shown[0].samples[k], blend(blurred(x, y), old_pixel(x, y), 16));
    EXPECT_EQ(b.presenter.shown[16].samples[k], blend(new_pixel(x, y), blurred(x, y), 4));
  }
}

TEST(Transition, PatternDissolveAndBlindsCopyTheirShareEachFrame) {
  {
    Bench b;
    // The samples cover one whole 4 by 4 cell, of which 4 more pixels are copied each frame. Only
    // their number is checked, not which ones come first.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) b.presenter.samples.push_back({100 + x, 200 + y});
    b.run(10);
    for (int f = 0; f < 4; ++f) {
      int copied = 0;
      for (std::size_t k = 0; k < 16; ++k) {
        const auto [x, y] = b.presenter.samples[k];
        copied += b.presenter.shown[f].samples[k] == new_pixel(x, y);
      }
      EXPECT_EQ(copied, 4 * (f + 1)) << "frame " << f;
    }
  }
  {
    Bench b;
    for (int r = 0; r < 40; ++r) b.presenter.samples.push_back({77, 300 + r});
    b.run(40);
    for (int f = 0; f < 20; ++f)
      for (int r = 0; r < 40; ++r) {
        const int y = 300 + r;
        // Row 300 starts a blind, so frame 0 copies rows 300 and 320, and frame 19 completes both
        // blinds.
        const bool arrived = (y % 20) <= f;
        EXPECT_EQ(b.presenter.shown[f].samples[r], arrived ? new_pixel(77, y) : old_pixel(77, y))
            << "frame " << f << " row " << y;
      }
  }
}

TEST(Transition, SoftWipeDownBlendsItsBandAndKeepsWhatItPassed) {
  Bench b;
  b.presenter.samples = {{10, 0}, {10, 100}, {10, 300}, {10, 599}};
  b.run(47);
  ASSERT_EQ(b.presenter.count, 107);  // the first pass lies above the screen
  for (int pass = 1; pass < 107; ++pass) {
    // The band is 256 rows high and moves 8 rows a pass. Pass 0 at -256 is not shown, so pass n is
    // found at index n - 1, and pass 106 stands at row 592.
    const int p = -256 + 8 * pass;
    for (std::size_t k = 0; k < b.presenter.samples.size(); ++k) {
      // The old picture's alpha is the row's distance from the band's top. Row 100 has alpha 100
      // when the band is at 0; its last pass is at 96, leaving alpha 4, which is 100 mod 8.
      const int y = b.presenter.samples[k].y;
      // Rows the band has passed keep the blend of its last pass over them, at i = y mod 8.
      const u32 expected = y >= p + 256 ? old_pixel(10, y)
                           : y >= p     ? blend(old_pixel(10, y), new_pixel(10, y), y - p)
                                        : blend(old_pixel(10, y), new_pixel(10, y), y % 8);
      EXPECT_EQ(b.presenter.shown[pass - 1].samples[k], expected) << "pass " << p << " row " << y;
    }
    EXPECT_EQ(b.presenter.shown[pass - 1].rect, (Rect{0, std::max(p, 0), 800, std::min(p + 256, 600)}));
  }
  // The leftover blends are wiped out by a final draw of the whole picture, the 107th present.
  EXPECT_EQ(b.screen_at(10, 300), new_pixel(10, 300));
}

TEST(Transition, PushDownMovesTheOldPictureByItsOffset) {
  Bench b;
  b.presenter.samples = {{50, 0}, {50, 150}, {50, 599}};
  b.run(84);
  for (int f = 0; f < 30; ++f) {
    const int o = 20 * f;
    for (std::size_t k = 0; k < 3; ++k) {
      const int y = b.presenter.samples[k].y;
      // With offset 100 row 0 shows row 500 of the new picture and row 150 shows row 50 of the
      // old, so the new picture enters with its bottom edge first.
      const u32 expected = y < o ? new_pixel(50, 600 - o + y) : old_pixel(50, y - o);
      EXPECT_EQ(b.presenter.shown[f].samples[k], expected) << "offset " << o << " row " << y;
    }
  }
}

TEST(Transition, RuleWipeFadesEachLevelInSeventeenFramesAndKeepsHigherLevels) {
  Bench b;
  b.host.rule = striped_rule;
  // Levels 0, 5 and 31, and the stripe of level 40.
  b.presenter.samples = {{0, 0}, {125, 50}, {799, 599}, {300, 105}};
  const int levels[] = {0, 5, 31};
  TransitionParams p;
  std::strcpy(p.rule_name, "rule");
  EXPECT_EQ(b.run(50, &p), 1);
  ASSERT_EQ(b.presenter.count, 49);
  for (int f = 0; f < 49; ++f) {
    for (int k = 0; k < 3; ++k) {
      const auto [x, y] = b.presenter.samples[k];
      const int level = levels[k];
      u32 expected;
      if (f < level) {
        expected = old_pixel(x, y);
      } else {
        // Level 5 starts at frame 5 with alpha 0, has 16 at frame 6 and reaches 256, capped to
        // 255, at frame 21. The inner minimum then holds that value for the remaining frames.
        const int a = std::min(16 * (std::min(f, level + 16) - level), 255);
        expected = blend(new_pixel(x, y), old_pixel(x, y), a);
      }
      EXPECT_EQ(b.presenter.shown[f].samples[k], expected) << "frame " << f << " level " << level;
    }
    // The frames run to 48, past 40, so it is not a lack of frames that keeps this stripe old:
    // levels above 31 are not played.
    EXPECT_EQ(b.presenter.shown[f].samples[3], old_pixel(300, 105)) << "level 40 never changes";
  }
  EXPECT_EQ(b.screen_at(400, 300), blend(new_pixel(400, 300), 0, 255)) << "no final draw";
}

TEST(Transition, RuleWipeWithoutItsPictureIsAPlainCut) {
  Bench b;
  TransitionParams p;
  std::strcpy(p.rule_name, "missing");
  EXPECT_EQ(b.run(50, &p), 1);
  // The load is tried once, and its failure falls back to the cut while run still returns 1.
  EXPECT_EQ(b.host.loads, std::vector<std::string>{"missing"});
  EXPECT_EQ(b.presenter.count, 1);
  EXPECT_EQ(b.screen_at(3, 4), new_pixel(3, 4));
  EXPECT_EQ(b.engine.work->width(), 0);
}

// Pictures of another size than the screen: nothing outside a surface is touched, and what a smaller
// picture does not cover stays old.
TEST(Transition, PixelEffectsClipToTheSmallestPicture) {
  for (int n : {46, 47, 48, 50}) {
    SCOPED_TRACE(n);
    Bench b(300, 200);
    b.presenter.cost_ms = 50;
    b.host.rule = [](Surface* s) {
      // This rule is wider but lower than the 300 by 200 picture, so the wipe is bounded by the
      // picture's width and the rule's height: (299, 99) is the last pixel it may change.
      if (s->create(500, 100) != status::kOk) return false;
      transition_test::fill(s, [](int, int) -> u32 { return 0; });
      return true;
    };
    TransitionParams p;
    std::strcpy(p.rule_name, "rule");
    EXPECT_EQ(b.run(n, &p), 1);
    EXPECT_EQ(b.screen_at(400, 300), old_pixel(400, 300));
    if (n != 50) {
      EXPECT_EQ(b.screen_at(299, 199), new_pixel(299, 199));
    }
    if (n == 50) {
      EXPECT_EQ(b.screen_at(299, 99), blend(new_pixel(299, 99), 0, 255));
      EXPECT_EQ(b.screen_at(299, 100), old_pixel(299, 100)) << "below the rule picture";
    }
  }
}

TEST(Transition, ColourFlashAndFadeToWhiteEndStates) {
  {
    // Screening with black changes nothing, so a flash from white to black leaves the picture.
    Bench b;
    TransitionParams p = flash_params(320, 255, 255, 255, 0, 0, 0);
    b.run(72, &p);
    EXPECT_EQ(b.screen_at(321, 123), old_pixel(321, 123));
  }
  {
    // Channels beyond 255 are taken as 255: a last colour of white.
    Bench b;
    // Cutting the values to a byte instead would give 44, 232 and 0, so an end colour of white
    // shows that they are clamped.
    TransitionParams p = flash_params(320, 0, 0, 0, 300, 1000, 256);
    b.run(72, &p);
    EXPECT_EQ(b.screen_at(0, 0), 0xFEFEFEu);
    EXPECT_EQ(b.screen_at(255, 255), 0xFFFFFEu);  // old 0xFFFF00
  }
  // A duration of 20 is too short to give each of the 32 steps a whole millisecond, so there is
  // one present, yet the end colours must be the same.
  for (int duration : {640, 20}) {
    Bench b;
    TransitionParams p = flash_params(duration, 0, 0, 0, 0, 0, 0);
    b.run(71, &p);
    EXPECT_EQ(b.presenter.count, duration >= 32 ? 33 : 1);
    for (int x : {0, 100, 255}) {
      const u32 v = b.screen_at(x, x);
      for (int shift = 0; shift < 24; shift += 8) {
        const u32 c = (v >> shift) & 255, was = (old_pixel(x, x) >> shift) & 255;
        // Whitening stops at 254, except for a channel that was already at 255.
        EXPECT_EQ(c, was == 255 ? 255u : 254u) << x;
      }
    }
  }
}

TEST(Transition, ShakeRedrawsInPlaceWithoutAmplitudeAndEndsWithThePicture) {
  {
    Bench b;
    b.presenter.samples = {{0, 0}, {400, 300}};
    // The offsets are remainders by the amplitude, so an amplitude of 0 has to bypass that
    // division and leave the picture in place. The 100 ms give 5 redraws before the final draw.
    TransitionParams p = shake_params(0, 0, 20, 100);
    b.run(70, &p);
    ASSERT_EQ(b.presenter.count, 6);
    for (int f = 0; f < 5; ++f) EXPECT_EQ(b.presenter.shown[f].samples[1], old_pixel(400, 300));
    EXPECT_EQ(b.presenter.shown[5].samples[1], new_pixel(400, 300));
  }
  {
    Bench b;
    TransitionParams p = shake_params(8, 8, 20, 0);
    b.run(70, &p);
    EXPECT_EQ(b.presenter.count, 1);
    EXPECT_EQ(b.screen_at(1, 2), new_pixel(1, 2));
  }
  {
    // The offsets: the generator's first value goes to dy, the second to dx.
    Bench b;
    b.presenter.samples = {{400, 300}};
    TransitionParams p = shake_params(10, 6, 20, 20);
    b.host.seed = 7;
    // A second host with the same seed yields the same sequence, which predicts the offsets
    // without touching the generator the engine draws from.
    transition_test::FakeHost probe;
    probe.seed = 7;
    // The draws have to stay in this order, dy before dx. The results are even numbers: -10 to 8
    // for dy and -6 to 4 for dx.
    const int dy = (probe.random() % 10) * 2 - 10, dx = (probe.random() % 6) * 2 - 6;
    b.run(70, &p);
    ASSERT_EQ(b.presenter.count, 2);
    EXPECT_EQ(b.presenter.shown[0].samples[0], old_pixel(400 - dx, 300 - dy));
  }
}

TEST(Transition, RandomTilesDrawEveryTileByTheLastFrame) {
  Bench b;
  // The seed only makes a failure repeatable. Whatever order the generator gives, the last of the
  // 32 frames must have filled in all remaining tiles.
  b.host.seed = 12345;
  b.run(42);
  for (int y = 0; y < 600; y += 13)
    for (int x = 0; x < 800; x += 7) ASSERT_EQ(b.screen_at(x, y), new_pixel(x, y)) << x << "," << y;
}

TEST(Transition, PushRightTakesTheNewPartFromTheNarrowPicturesRightEdge) {
  Bench b(640, 600);
  b.presenter.samples = {{0, 10}, {50, 10}};
  b.run(86);
  // Frame with offset 100: columns 0-99 show the picture's columns 540-639.
  EXPECT_EQ(b.presenter.shown[5].samples[0], new_pixel(540, 10));
  EXPECT_EQ(b.presenter.shown[5].samples[1], new_pixel(590, 10));
}

TEST(Transition, MovingLinesLeaveTheirDesignedEndStates) {
  {
    Bench b;
    b.run(81);
    // Column 781 keeps a last blend of 247 instead of ending opaque, which is why 81 is left out
    // of the check for a complete new picture.
    EXPECT_EQ(b.screen_at(781, 300), blend(new_pixel(781, 300), old_pixel(781, 300), 247));
    EXPECT_EQ(b.screen_at(400, 300), blend(new_pixel(400, 300), 0, 255)) << "drawn opaque";
  }
  {
    Bench b;
    b.run(80);
    for (int r = 0; r <= 13; ++r) {
      // The top 14 rows must end as neither the old picture nor the full blend at 255, while row
      // 14 and those sampled below it reach 255.
      EXPECT_NE(b.screen_at(300, r), old_pixel(300, r)) << r;
      EXPECT_NE(b.screen_at(300, r), blend(new_pixel(300, r), 0, 255)) << "row " << r << " is a blend";
    }
    for (int r : {14, 15, 300, 599}) EXPECT_EQ(b.screen_at(300, r), blend(new_pixel(300, r), 0, 255)) << r;
  }
}

}  // namespace
