// The music timer: every 60 ms while a stream plays, a thread of the platform posts the window
// message that makes the GUI thread feed the music (kStreamFeedMessage). The timer thread touches
// nothing else: no channel, no stream state.
#pragma once
#include <atomic>

#include "core/types.h"
#include "platform/timer.h"

// The window message that feeds the music stream (wparam 0, lparam 0).
inline constexpr u32 kStreamFeedMessage = 0x8001;

// The window the stream timers post to; written on the GUI thread before a timer starts.
extern std::atomic<int> g_stream_notify_window;

// Timer callback: posts kStreamFeedMessage to the window queue, nothing else. Any thread.
void post_stream_tick(void* user);

class MmTimer {
 public:
  MmTimer();
  // Stops the timer: no callback runs after the object is gone.
  virtual ~MmTimer();
  MmTimer(const MmTimer&) = delete;
  MmTimer& operator=(const MmTimer&) = delete;

  virtual void on_tick() {}

  // (Re)starts a periodic timer of `delay_ms` calling `callback(user)`, or post_stream_tick when
  // callback is null; `window` becomes the notify window. `flag` is kept for the designed
  // signature and has no meaning.
  void start(u32 delay_ms, int window, int flag, plat::TimerCallback callback, void* user);
  // Returns once no callback of this timer runs or will run; harmless when not running.
  void stop();
  bool running() const { return id_ != 0; }

 private:
  u32 id_ = 0;
  plat::TimerCaps caps_;
};
