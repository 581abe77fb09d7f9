#include "platform/timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace plat {

namespace {

constexpr std::uint32_t kMinPeriod = 1;
constexpr std::uint32_t kMaxPeriod = 1000000;

struct Timer {
  std::mutex lock;
  std::condition_variable wake;
  bool stopping = false;
  std::uint32_t period_ms = 0;
  TimerCallback callback = nullptr;
  void* user = nullptr;
  std::thread thread;
};

void run(const std::shared_ptr<Timer>& t) {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(t->period_ms);
  auto next = clock::now() + period;
  std::unique_lock<std::mutex> guard(t->lock);
  for (;;) {
    if (t->wake.wait_until(guard, next, [&] { return t->stopping; })) return;
    // The callback runs without the lock so that a stop from inside it does not deadlock; a stop
    // from another thread joins this thread and so waits for the callback to return.
    guard.unlock();
    t->callback(t->user);
    guard.lock();
    next += period;
    const auto now = clock::now();
    if (next <= now) next += ((now - next) / period + 1) * period;
  }
}

// The registry is never destroyed: timer threads may still look at it while statics are torn down.
struct Registry {
  std::mutex lock;
  std::map<std::uint32_t, std::shared_ptr<Timer>> timers;
  std::uint32_t last_id = 0;
};
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

std::uint32_t thread_timer_start(std::uint32_t period_ms, TimerCallback callback, void* user) {
  if (!callback || period_ms < kMinPeriod || period_ms > kMaxPeriod) return 0;
  std::shared_ptr<Timer> t(new (std::nothrow) Timer);
  if (!t) return 0;
  t->period_ms = period_ms;
  t->callback = callback;
  t->user = user;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  std::uint32_t id = r.last_id;
  do {
    id = id + 1 == 0 ? 1 : id + 1;
  } while (r.timers.count(id));
  try {
    t->thread = std::thread([t] { run(t); });
  } catch (const std::system_error&) {
    return 0;
  }
  r.last_id = id;
  r.timers.emplace(id, std::move(t));
  return id;
}

void thread_timer_stop(std::uint32_t id) {
  std::shared_ptr<Timer> t;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.timers.find(id);
    if (it == r.timers.end()) return;
    t = std::move(it->second);
    r.timers.erase(it);
  }
  {
    std::lock_guard<std::mutex> guard(t->lock);
    t->stopping = true;
  }
  t->wake.notify_all();
  if (t->thread.get_id() == std::this_thread::get_id()) {
    t->thread.detach();  // the thread ends when its callback returns
  } else {
    t->thread.join();
  }
}

TimerHooks g_hooks;

}  // namespace

std::uint32_t periodic_timer_start(std::uint32_t period_ms, TimerCallback callback, void* user) {
  if (g_hooks.start && g_hooks.stop) return g_hooks.start(period_ms, callback, user);
  return thread_timer_start(period_ms, callback, user);
}

void periodic_timer_stop(std::uint32_t id) {
  if (g_hooks.start && g_hooks.stop) {
    g_hooks.stop(id);
    return;
  }
  thread_timer_stop(id);
}

TimerCaps timer_caps() { return TimerCaps{kMinPeriod, kMaxPeriod}; }

void set_timer_hooks(const TimerHooks& hooks) { g_hooks = hooks; }

}  // namespace plat
