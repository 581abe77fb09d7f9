#include "platform/real/x11_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace plat {

X11Wait::~X11Wait() {
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_.load() >= 0) ::close(wake_write_.load());
}

bool X11Wait::open(SDL_Window* window) {
  display_ = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  if (wake_read_ < 0) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    wake_read_ = fds[0];
    wake_write_ = fds[1];
  }
  display_ = info.info.x11.display;
  return true;
}

void X11Wait::wait(int timeout_ms) {
  auto* display = static_cast<Display*>(display_);
  if (!display) return;
  // Requests still buffered must reach the server before the sleep (its answers wake it).
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return;
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_read_, POLLIN, 0}};
  if (::poll(fds, 2, timeout_ms) > 0 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (::read(wake_read_, drain, sizeof drain) > 0) {
    }
  }
}

void X11Wait::wake() {
  const int fd = wake_write_.load();
  if (fd < 0) return;
  const char byte = 1;
  // A full pipe holds a wake-up already: a failed write loses nothing.
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
}

}  // namespace plat
