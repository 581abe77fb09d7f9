// The two implementations of the window/message/display services: the SDL backend and the
// headless one used by tests. Exactly one is installed at a time (set_backend); the free functions
// of platform/desktop.h and platform/messages.h forward to it.
#pragma once
#include <cstdint>

#include "platform/desktop.h"
#include "platform/message_queue.h"

namespace plat {

class Backend {
 public:
  virtual ~Backend() = default;

  virtual bool create_window(const char* title_cp932, int width, int height) = 0;
  virtual bool has_window() const = 0;
  virtual void show_window(bool visible) = 0;
  virtual void raise_window() = 0;
  virtual void center_window() = 0;
  virtual bool set_fullscreen(bool on) = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_active() const = 0;
  virtual void cursor(int* x, int* y) const = 0;
  virtual DisplayMode desktop_mode() const = 0;
  virtual bool present(const PixelTarget& source, int left, int top, int right, int bottom) = 0;
  virtual void flush_present() = 0;
  virtual int message_box(const char* text_cp932, const char* caption_cp932, BoxIcon icon) = 0;
  virtual bool open_url(const char* url_utf8) = 0;

  // Moves every native event that is waiting into the queue (GUI thread).
  virtual void pump(MessageQueue& queue) = 0;
  // Waits at most timeout_ms (MessageQueue::kNoTimer: without limit) for a native event or wake().
  virtual void wait(std::uint32_t timeout_ms) = 0;
  // Any thread: ends a wait early.
  virtual void wake() = 0;
  // Releases the window and the library (the process is about to end).
  virtual void shutdown() = 0;
};

// Clamps a present rectangle to the picture and to a window of width x height; false when nothing
// of it is left to show. Both backends present through it.
inline bool clip_present_rect(const PixelTarget& src, int width, int height, int* l, int* t, int* r,
                              int* b) {
  if (*l < 0) *l = 0;
  if (*t < 0) *t = 0;
  if (*r > src.width) *r = src.width;
  if (*b > src.height) *b = src.height;
  if (*r > width) *r = width;
  if (*b > height) *b = height;
  return *r > *l && *b > *t;
}

void set_backend(Backend* backend);  // not owned
Backend* backend();
MessageQueue& message_queue();

// The SDL backend (src/platform/real/); null when the library cannot start a video driver.
Backend* make_sdl_backend();

// Called by exit_process before the process ends: leaves full screen and shuts the backend down.
void shutdown_platform();

}  // namespace plat
