// The queue behind platform/messages.h, shared by both backends. The backend pumps its native
// events into it (push) and supplies the waiting; the queue decides what comes out next:
// queued messages in order, then a pending paint, then one due timer.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "platform/messages.h"

namespace plat {

class MessageQueue {
 public:
  static constexpr std::uint32_t kMinTimerPeriod = 10;
  static constexpr std::uint32_t kNoTimer = 0xFFFFFFFFu;

  // GUI thread. A mouse move replaces a mouse move still waiting at the end of the queue, so a
  // slow reader sees the latest position instead of a backlog.
  void push(const Message& m);
  // Any thread.
  void post(const Message& m);
  // A paint comes out only when nothing else is queued, and never piles up.
  void request_paint();
  bool pop(Message* out, std::uint32_t now);
  bool empty() const;

  void set_timer(std::uint32_t id, std::uint32_t period, std::uint32_t now);
  void kill_timer(std::uint32_t id);
  // Milliseconds until the earliest timer is due (0 when one is due now), or kNoTimer.
  std::uint32_t time_to_next_timer(std::uint32_t now) const;
  void clear();

 private:
  struct Timer {
    std::uint32_t period;
    std::uint32_t due;
  };
  mutable std::mutex mutex_;
  std::deque<Message> queue_;
  std::map<std::uint32_t, Timer> timers_;
  bool paint_pending_ = false;
};

}  // namespace plat
