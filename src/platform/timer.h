// Periodic timers: a callback every N milliseconds on a thread of the timer's own.
//
// The callback must be short and thread-safe (the engine's only posts a message to the window
// queue); it never runs on the caller's thread. Ticks fall on start + k * period; a tick that
// comes too late (the thread was not scheduled) is dropped, not delivered in a burst.
// periodic_timer_stop returns once no callback of that timer runs or will run, so the user pointer
// is free afterwards; it waits at most for one callback to finish. Stopping a timer from its own
// callback is allowed and does not wait. Several timers may run at once.
#pragma once
#include <cstdint>

namespace plat {

using TimerCallback = void (*)(void* user);

// Answers the timer's id (never 0), or 0 when the period is out of range or no thread can start.
std::uint32_t periodic_timer_start(std::uint32_t period_ms, TimerCallback callback, void* user);
// Unknown or already stopped ids are ignored.
void periodic_timer_stop(std::uint32_t id);

struct TimerCaps {
  std::uint32_t min_period_ms;  // 1
  std::uint32_t max_period_ms;  // 1000000
};
TimerCaps timer_caps();

// A backend may take over the timers (the headless backend fires them from its virtual clock).
// Both members must be set to take effect; null members restore the thread timers.
struct TimerHooks {
  std::uint32_t (*start)(std::uint32_t period_ms, TimerCallback callback, void* user) = nullptr;
  void (*stop)(std::uint32_t id) = nullptr;
};
void set_timer_hooks(const TimerHooks& hooks);

}  // namespace plat
