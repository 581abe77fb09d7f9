// The two implementations of the window/message/display services: the SDL backend and the
// headless one used by tests. Exactly one is installed at a time (set_backend); the free functions
// of platform/desktop.h and platform/messages.h forward to it.
//
// The platform's seams, each installed once at start-up by the program's entry (main.cpp) or by a
// test, before the engine runs, and called only from inside src/platform/:
//   Backend           (this file)              window, present, message boxes, native events.
//                     Owned by the installer; GUI thread, except wake() from any thread.
//   ClockHooks        (platform/system.h)      the millisecond clock and sleep; the headless
//                     backend puts its virtual clock here. Plain function pointers, any thread.
//   AudioOutputHooks  (platform/audio.h)       where the mixer's output goes (the SDL audio
//                     device, or the headless backend's pull by the virtual clock). Called on the
//                     mixer's thread.
//   TextBackend       (platform/text_backend.h) fonts and glyphs: FreeType, or the fixed-metric
//                     fake of the layout tests. Owned by the installer; GUI thread.
// Engine code never sees these types: it calls the free functions of the platform headers.
#pragma once
#include <cstdint>

#include "platform/desktop.h"
#include "platform/message_queue.h"

namespace plat {

struct Dialog;  // platform/dialog.h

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

  // The program's small windows (platform/dialog.h): opened when one is made, changed when its
  // size, place, visibility or contents changed (it is drawn again before the next wait), closed
  // just before it is freed. A backend without windows of its own keeps the dialog as a model only.
  virtual void dialog_opened(Dialog*) {}
  virtual void dialog_changed(Dialog*) {}
  virtual void dialog_closed(Dialog*) {}
};

// A backend with no window that does nothing: no box is shown, nothing is presented, no event
// arrives. A base for recording backends in tests and tools, which override what they watch.
class InertBackend : public Backend {
 public:
  bool create_window(const char*, int, int) override { return false; }
  bool has_window() const override { return false; }
  void show_window(bool) override {}
  void raise_window() override {}
  void center_window() override {}
  bool set_fullscreen(bool) override { return false; }
  bool is_fullscreen() const override { return false; }
  bool is_active() const override { return false; }
  void cursor(int* x, int* y) const override { *x = *y = 0; }
  DisplayMode desktop_mode() const override { return DisplayMode{800, 600, 32, 60}; }
  bool present(const PixelTarget&, int, int, int, int) override { return false; }
  void flush_present() override {}
  int message_box(const char*, const char*, BoxIcon) override { return 0; }
  bool open_url(const char*) override { return false; }
  void pump(MessageQueue&) override {}
  void wait(std::uint32_t) override {}
  void wake() override {}
  void shutdown() override {}
};

// Clamps a present rectangle to the picture and to a window of width x height; false when nothing
// of it is left to show. Both backends present through it.
inline bool clip_present_rect(const PixelTarget& src, int width, int height, int* l, int* t, int* r, int* b) {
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

// The SDL backend (src/platform/real/); null when the library cannot start a video driver that
// shows a window (the offscreen and dummy drivers count only when SDL_VIDEODRIVER names them).
Backend* make_sdl_backend();

// Called by exit_process before the process ends: leaves full screen and shuts the backend down.
void shutdown_platform();

}  // namespace plat
