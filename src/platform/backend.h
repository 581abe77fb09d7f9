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

void set_backend(Backend* backend);  // not owned
Backend* backend();
MessageQueue& message_queue();

// The SDL backend (src/platform/real/); null when the library cannot start a video driver.
Backend* make_sdl_backend();

// Called by exit_process before the process ends: leaves full screen and shuts the backend down.
void shutdown_platform();

}  // namespace plat
