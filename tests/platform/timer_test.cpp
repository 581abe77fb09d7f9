// Periodic timers on their threads: cadence, stop guarantees, self-stop, several at once, hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/timer.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct Ticks {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<clock_type::time_point> at;

  static void record(void* user) {
    auto* t = static_cast<Ticks*>(user);
    {
      std::lock_guard<std::mutex> guard(t->lock);
      t->at.push_back(clock_type::now());
    }
    t->changed.notify_all();
  }
  bool wait_for_count(std::size_t n, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, limit, [&] { return at.size() >= n; });
  }
  std::size_t count() {
    std::lock_guard<std::mutex> guard(lock);
    return at.size();
  }
};

TEST(PeriodicTimer, TicksEverySixtyMillisecondsOverASecond) {
  Ticks ticks;
  const auto start = clock_type::now();
  const std::uint32_t id = plat::periodic_timer_start(60, Ticks::record, &ticks);
  ASSERT_NE(id, 0u);
  const bool reached = ticks.wait_for_count(17, std::chrono::milliseconds(5000));
  plat::periodic_timer_stop(id);
  ASSERT_TRUE(reached);
  std::lock_guard<std::mutex> guard(ticks.lock);
  // Tick k falls on start + k * 60 ms: never earlier, and the cadence does not drift.
  for (std::size_t k = 0; k < 17; ++k) {
    EXPECT_GE(ticks.at[k] - start, std::chrono::milliseconds(60 * (k + 1))) << "tick " << k;
  }
  // How late a tick may come depends on the machine's load, so no upper bound is asserted here.
}

// What the music stream does with its timer: the callback only posts a user message to the window
// queue; the GUI thread takes the messages as they come.
TEST(PeriodicTimer, PostsAFeedMessageToTheQueueEverySixtyMilliseconds) {
  constexpr std::uint32_t kFeed = plat::msg::kApp + 1;
  plat::MessageQueue queue;
  auto post = [](void* user) { static_cast<plat::MessageQueue*>(user)->post(plat::Message{kFeed, 0, 0, 0}); };
  const auto start = clock_type::now();
  const std::uint32_t id = plat::periodic_timer_start(60, post, &queue);
  ASSERT_NE(id, 0u);
  std::vector<clock_type::time_point> taken;
  while (clock_type::now() - start < std::chrono::milliseconds(1000)) {
    plat::Message m;
    if (queue.pop(&m, 0)) {
      EXPECT_EQ(m.id, kFeed);
      taken.push_back(clock_type::now());
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  plat::periodic_timer_stop(id);
  // 1000 ms / 60 ms: at most 16 ticks; fewer on a machine under load (late ticks are dropped),
  // so the lower bound is loose.
  EXPECT_LE(taken.size(), 16u);
  EXPECT_GE(taken.size(), 8u);
  for (std::size_t k = 0; k < taken.size(); ++k) {
    EXPECT_GE(taken[k] - start, std::chrono::milliseconds(60 * (k + 1))) << "message " << k;
  }
}

TEST(PeriodicTimer, NoTickAfterStopReturns) {
  Ticks ticks;
  const std::uint32_t id = plat::periodic_timer_start(5, Ticks::record, &ticks);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(ticks.wait_for_count(3, std::chrono::milliseconds(5000)));
  plat::periodic_timer_stop(id);
  const std::size_t after_stop = ticks.count();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(ticks.count(), after_stop);
  plat::periodic_timer_stop(id);  // again: ignored
}

// The callback's user data dies right after the stop: a tick that raced the stop would touch it
// (AddressSanitizer and ThreadSanitizer see that) or find `stopped` set.
struct Guarded {
  std::atomic<bool> stopped{false};
  std::atomic<int> late{0};
  std::atomic<int> ticks{0};
  static void tick(void* user) {
    auto* g = static_cast<Guarded*>(user);
    if (g->stopped.load()) g->late.fetch_add(1);
    g->ticks.fetch_add(1);
  }
};

TEST(PeriodicTimer, AStopRacingATickIsHarmless) {
  int total_ticks = 0;
  for (int round = 0; round < 200; ++round) {
    auto g = std::make_unique<Guarded>();
    const std::uint32_t id = plat::periodic_timer_start(1, Guarded::tick, g.get());
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 37 * (round % 50)));
    plat::periodic_timer_stop(id);
    g->stopped = true;
    std::this_thread::sleep_for(std::chrono::microseconds(round % 7 == 0 ? 2000 : 0));
    EXPECT_EQ(g->late.load(), 0) << "round " << round;
    total_ticks += g->ticks.load();
  }
  EXPECT_GT(total_ticks, 0);  // the rounds did race real ticks
}

struct SelfStopping {
  std::atomic<std::uint32_t> id{0};
  std::atomic<int> ticks{0};
  static void tick(void* user) {
    auto* s = static_cast<SelfStopping*>(user);
    while (s->id.load() == 0) std::this_thread::yield();  // start() has not returned the id yet
    if (s->ticks.fetch_add(1) + 1 == 3) plat::periodic_timer_stop(s->id.load());
  }
};

TEST(PeriodicTimer, ACallbackMayStopItsOwnTimer) {
  SelfStopping s;
  s.id = plat::periodic_timer_start(10, SelfStopping::tick, &s);
  ASSERT_NE(s.id.load(), 0u);
  const auto give_up = clock_type::now() + std::chrono::seconds(5);
  while (s.ticks.load() < 3 && clock_type::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(s.ticks.load(), 3);
  plat::periodic_timer_stop(s.id.load());  // already gone: ignored
}

TEST(PeriodicTimer, SeveralTimersRunAtOnce) {
  Ticks fast, slow;
  const std::uint32_t a = plat::periodic_timer_start(10, Ticks::record, &fast);
  const std::uint32_t b = plat::periodic_timer_start(25, Ticks::record, &slow);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(fast.wait_for_count(5, std::chrono::milliseconds(5000)));
  EXPECT_TRUE(slow.wait_for_count(3, std::chrono::milliseconds(5000)));
  plat::periodic_timer_stop(a);
  const std::size_t slow_before = slow.count();
  EXPECT_TRUE(slow.wait_for_count(slow_before + 2, std::chrono::milliseconds(5000)));  // b goes on
  plat::periodic_timer_stop(b);
}

TEST(PeriodicTimer, RefusesBadArgumentsAndReportsItsCaps) {
  Ticks t;
  EXPECT_EQ(plat::periodic_timer_start(0, Ticks::record, &t), 0u);
  EXPECT_EQ(plat::periodic_timer_start(1000001, Ticks::record, &t), 0u);
  EXPECT_EQ(plat::periodic_timer_start(60, nullptr, &t), 0u);
  plat::periodic_timer_stop(0);
  plat::periodic_timer_stop(0xFFFFFFFFu);
  const plat::TimerCaps caps = plat::timer_caps();
  EXPECT_EQ(caps.min_period_ms, 1u);
  EXPECT_EQ(caps.max_period_ms, 1000000u);
}

struct FakeTimers {
  static inline std::uint32_t started_period = 0;
  static inline std::uint32_t stopped_id = 0;
  static std::uint32_t start(std::uint32_t period, plat::TimerCallback, void*) {
    started_period = period;
    return 77;
  }
  static void stop(std::uint32_t id) { stopped_id = id; }
};

TEST(PeriodicTimer, ABackendMayTakeOverTheTimers) {
  plat::TimerHooks hooks;
  hooks.start = FakeTimers::start;
  hooks.stop = FakeTimers::stop;
  plat::set_timer_hooks(hooks);
  Ticks t;
  EXPECT_EQ(plat::periodic_timer_start(60, Ticks::record, &t), 77u);
  plat::periodic_timer_stop(77);
  plat::set_timer_hooks(plat::TimerHooks{});
  EXPECT_EQ(FakeTimers::started_period, 60u);
  EXPECT_EQ(FakeTimers::stopped_id, 77u);
  const std::uint32_t id = plat::periodic_timer_start(5, Ticks::record, &t);  // threads again
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(t.wait_for_count(1, std::chrono::milliseconds(5000)));
  plat::periodic_timer_stop(id);
}

}  // namespace
