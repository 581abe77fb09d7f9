/*
 * Merges queued messages, a paint flag and a timer table, all under one mutex, into the single
 * stream that pop hands out. Paint and timer messages are made only inside pop, when the sources
 * ahead of them are empty, so a steady flow of input holds them back. The caller passes in the
 * clock.
 */
#include "platform/message_queue.h"

namespace plat {
namespace {
// Wrapping-safe "a is at or after b" for the 32-bit millisecond clock.
bool reached(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(now - due) >= 0; }
}  // namespace

void MessageQueue::push(const Message& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the last entry is compared, so a move never jumps over a click queued between two moves.
  if (m.id == msg::kMouseMove && !queue_.empty() && queue_.back().id == msg::kMouseMove) {
    queue_.back() = m;
    return;
  }
  queue_.push_back(m);
}

// push takes the lock; locking the non-recursive mutex here too would deadlock.
void MessageQueue::post(const Message& m) { push(m); }

void MessageQueue::request_paint() {
  std::lock_guard<std::mutex> lock(mutex_);
  paint_pending_ = true;
}

bool MessageQueue::pop(Message* out, std::uint32_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!queue_.empty()) {
    *out = queue_.front();
    queue_.pop_front();
    return true;
  }
  if (paint_pending_) {
    paint_pending_ = false;
    *out = Message{msg::kPaint, 0, 0, now};
    return true;
  }
  // The timer that has waited longest goes first; ids break ties so the order is stable.
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (!reached(now, it->second.due)) continue;
    if (best == timers_.end() || static_cast<std::int32_t>(it->second.due - best->second.due) < 0) best = it;
  }
  if (best == timers_.end()) return false;
  // Counted from now, so missed ticks are not made up: due at 1000 with period 100, taken at 1250,
  // next due at 1350.
  best->second.due = now + best->second.period;
  *out = Message{msg::kTimer, best->first, 0, now};
  return true;
}

bool MessageQueue::empty() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Timers are not counted, so pop may still deliver one when this is true.
  return queue_.empty() && !paint_pending_;
}

void MessageQueue::set_timer(std::uint32_t id, std::uint32_t period, std::uint32_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (period < kMinTimerPeriod) period = kMinTimerPeriod;
  timers_[id] = Timer{period, now + period};
}

void MessageQueue::kill_timer(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  timers_.erase(id);
}

std::uint32_t MessageQueue::time_to_next_timer(std::uint32_t now) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::uint32_t best = kNoTimer;
  for (const auto& [id, t] : timers_) {
    // The signed difference survives the clock's wrap: due 5 at now 0xFFFFFFFB leaves 10.
    std::int32_t left = static_cast<std::int32_t>(t.due - now);
    std::uint32_t wait = left <= 0 ? 0 : static_cast<std::uint32_t>(left);
    if (wait < best) best = wait;
  }
  return best;
}

void MessageQueue::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  timers_.clear();
  paint_pending_ = false;
}

}  // namespace plat
