// What the sound and front-end tests share: a clock and periodic timers of the test's own, and a
// voice pack written from named byte strings.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/pack_archive.h"
#include "platform/system.h"
#include "platform/timer.h"

namespace sound_test {

// While alive: plat::time_ms() answers now (a sleep advances it) and periodic timers only count
// themselves, starting no thread. One at a time.
struct FakeClockAndTimers {
  static inline std::uint32_t now = 0;
  static inline int running = 0;
  static inline std::uint32_t last_period = 0;
  static inline plat::TimerCallback last_callback = nullptr;

  explicit FakeClockAndTimers(std::uint32_t start_ms) {
    now = start_ms;  // never 0: a fade's last tick of 0 means "no fade"
    running = 0;
    plat::ClockHooks clock;
    clock.now = [] { return now; };
    clock.sleep = [](std::uint32_t ms) { now += ms; };
    plat::set_clock_hooks(clock);
    plat::TimerHooks timers;
    timers.start = [](std::uint32_t period, plat::TimerCallback cb, void*) -> std::uint32_t {
      static std::uint32_t next_id = 1;
      ++running;
      last_period = period;
      last_callback = cb;
      return next_id++;
    };
    timers.stop = [](std::uint32_t) { --running; };
    plat::set_timer_hooks(timers);
  }
  ~FakeClockAndTimers() {
    plat::set_clock_hooks(plat::ClockHooks{});
    plat::set_timer_hooks(plat::TimerHooks{});
  }
};

// Writes a pack archive at the engine path `path` holding the entries in order; true on success.
inline bool write_pack(const std::string& path,
                       const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
  PackArchive builder;
  if (builder.begin_build(static_cast<u32>(entries.size())) != status::kOk) return false;
  std::vector<std::unique_ptr<MemoryFile>> keep;
  for (const auto& [name, bytes] : entries) {
    keep.push_back(std::make_unique<MemoryFile>());
    if (keep.back()->alloc(static_cast<u32>(bytes.size())) != status::kOk) return false;
    std::memcpy(keep.back()->data(), bytes.data(), bytes.size());
    if (builder.add_memory_entry(name.c_str(), keep.back().get()) != status::kOk) return false;
  }
  return builder.write_all(path.c_str()) == status::kOk;
}

}  // namespace sound_test
