// The wait of the SDL backend on X11: poll() on SDL's own display connection and on a wake-up
// pipe, after one look at what Xlib has read already. SDL's timed wait reads the connection about
// ten times around each sleep, which at the main loop's hundred wake-ups a second came to a
// thousand failing reads of the socket a second. Elsewhere (Wayland) the backend keeps SDL's wait.
#pragma once
#include <atomic>
#include <cstdint>

struct SDL_Window;

namespace plat {

class X11Wait {
 public:
  ~X11Wait();
  // Takes the connection of the window when it lives on X11; false otherwise (inactive).
  bool open(SDL_Window* window);
  // The window is going: the connection is no longer used (the pipe stays for a next window).
  void close() { display_ = nullptr; }
  bool active() const { return display_ != nullptr; }
  // GUI thread: sleeps until the connection has something to read, wake() is called or
  // timeout_ms passes (-1: no limit). Returns at once when Xlib holds events already.
  void wait(int timeout_ms);
  // Any thread: ends a wait early (or the next one, when none is running); nothing before open().
  void wake();

 private:
  void* display_ = nullptr;  // SDL's Display*, not owned
  int wake_read_ = -1;
  std::atomic<int> wake_write_{-1};  // made once on the GUI thread, written to from any thread
};

}  // namespace plat
