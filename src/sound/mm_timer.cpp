/*
 * Drives music feeding from a periodic platform timer. start() first ends a running timer and
 * stores the window before the new one begins, because a tick may arrive on another thread at
 * once.
 */
#include "sound/mm_timer.h"

#include "platform/messages.h"

std::atomic<int> g_stream_notify_window{0};

void post_stream_tick(void*) { plat::post_message(kStreamFeedMessage, 0, 0); }

MmTimer::MmTimer() : caps_(plat::timer_caps()) {}

MmTimer::~MmTimer() { stop(); }

void MmTimer::start(u32 delay_ms, int window, int, plat::TimerCallback callback, void* user) {
  stop();
  g_stream_notify_window.store(window);
  id_ = callback ? plat::periodic_timer_start(delay_ms, callback, user)
                 : plat::periodic_timer_start(delay_ms, post_stream_tick, this);
}

void MmTimer::stop() {
  if (!id_) return;
  plat::periodic_timer_stop(id_);
  id_ = 0;
}
