/*
 * Forwards window, display and browser calls to the one installed backend and answers with
 * defaults when there is none. Messages meet in a single queue: the backend's pump, post_message
 * and the timers feed it, get_message or peek_message take from it, and dispatch_message passes
 * each message to the registered window procedure or to the default one. The single-instance lock
 * stands apart from the backend and rests on a lock file held open by this process.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

Backend* g_backend = nullptr;
MessageQueue g_queue;
WindowProc g_proc = nullptr;
// Set by the first kClose that reaches the default procedure, so hiding and kDestroy happen once
// per window; set_backend and window_create clear it.
bool g_destroyed = false;
// Stays open after the lock is taken, because closing the descriptor would release the flock.
int g_lock_fd = -1;

}  // namespace

void set_backend(Backend* b) {
  g_backend = b;
  g_destroyed = false;
}
Backend* backend() { return g_backend; }
MessageQueue& message_queue() { return g_queue; }

void shutdown_platform() {
  if (!g_backend) return;
  g_backend->set_fullscreen(false);
  g_backend->shutdown();
}

bool window_create(const char* title, int w, int h) {
  g_destroyed = false;
  return g_backend && g_backend->create_window(title, w, h);
}
bool window_exists() { return g_backend && g_backend->has_window(); }
void window_show() {
  if (g_backend) g_backend->show_window(true);
}
void window_hide() {
  if (g_backend) g_backend->show_window(false);
}
void window_raise() {
  if (g_backend) g_backend->raise_window();
}
void window_center() {
  if (g_backend) g_backend->center_window();
}
bool window_set_fullscreen(bool on) { return g_backend && g_backend->set_fullscreen(on); }
bool window_is_fullscreen() { return g_backend && g_backend->is_fullscreen(); }
bool window_active() { return g_backend && g_backend->is_active(); }
void cursor_position(int* x, int* y) {
  int cx = 0, cy = 0;
  if (g_backend) g_backend->cursor(&cx, &cy);
  if (x) *x = cx;
  if (y) *y = cy;
}
DisplayMode desktop_display_mode() {
  if (g_backend) return g_backend->desktop_mode();
  return DisplayMode{800, 600, 32, 60};
}

bool present(const PixelTarget& src, int l, int t, int r, int b) {
  return g_backend && g_backend->present(src, l, t, r, b);
}
void flush_present() {
  if (g_backend) g_backend->flush_present();
}

int message_box(const char* text, const char* caption, BoxIcon icon) {
  // A backend answer of 0 counts as "not shown", so the text still reaches stderr.
  if (g_backend && g_backend->message_box(text, caption, icon)) return 1;
  std::fprintf(stderr, "[%s] %s\n", cp932_to_utf8(caption ? caption : "").c_str(),
               cp932_to_utf8(text ? text : "").c_str());
  return 0;
}

std::string single_instance_lock_path(const char* key_cp932) {
  // The lock file's name is derived from the key, never taken as a path: only letters and digits
  // of the key's UTF-8 form survive, everything else becomes '_'.
  std::string key = cp932_to_utf8(key_cp932 ? key_cp932 : "");
  std::string name;
  // Works byte by byte, so "a/b c" gives "a_b_c" and no separator of the key gets into the path.
  // Different keys can end in the same name.
  for (unsigned char c : key) name += (std::isalnum(c) != 0) ? static_cast<char>(c) : '_';
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = (dir && *dir) ? dir : "/tmp";
  // The user id keeps the locks of different users apart when the folder is the shared /tmp.
  return folder + "/" + name + "-" + std::to_string(getuid()) + ".lock";
}

bool acquire_single_instance(const char* key_cp932) {
  if (g_lock_fd >= 0) return true;
  std::string path = single_instance_lock_path(key_cp932);
  // O_CLOEXEC matters because a flock belongs to the open file: a child process that inherited the
  // descriptor would hold the lock after this one ended.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no place for a lock: do not keep the game from starting
  // LOCK_NB makes a held lock fail at once instead of waiting for the other program to end.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  g_lock_fd = fd;
  return true;
}

bool open_url(const char* url_cp932) {
  std::string url = cp932_to_utf8(url_cp932 ? url_cp932 : "");
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7F) return false;  // no blanks or control characters in an address
  return g_backend && g_backend->open_url(url.c_str());
}

// --- messages ------------------------------------------------------------------------------

void set_window_proc(WindowProc proc) { g_proc = proc; }

int get_message(Message* m) {
  if (!g_backend || !g_backend->has_window()) return -1;
  for (;;) {
    g_backend->pump(g_queue);
    if (g_queue.pop(m, time_ms())) return m->id == msg::kQuit ? 0 : 1;
    // Reached with an empty queue: a flip held back by the rate limit must be shown before the
    // wait, or it would stay unseen while the thread sleeps.
    g_backend->flush_present();
    g_backend->wait(g_queue.time_to_next_timer(time_ms()));
  }
}

bool peek_message(Message* m) {
  if (g_backend) g_backend->pump(g_queue);
  return g_queue.pop(m, time_ms());
}

std::intptr_t dispatch_message(const Message& m) {
  if (g_proc) return g_proc(m.id, m.wparam, m.lparam);
  return default_window_proc(m.id, m.wparam, m.lparam);
}

std::intptr_t default_window_proc(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam) {
  constexpr std::uintptr_t kF4 = 0x73;
  constexpr std::intptr_t kAltHeld = 1 << 29;
  switch (id) {
    case msg::kClose:
      if (!g_destroyed) {
        // Set before the calls below, so a kClose sent from inside kDestroy handling finds it set
        // and does nothing.
        g_destroyed = true;
        // The window only disappears from the desktop: the last pass and shutdown still present
        // to it and kill its timers.
        if (g_backend) g_backend->show_window(false);
        if (g_proc) g_proc(msg::kDestroy, 0, 0);
      }
      return 0;
    case msg::kSysKeyDown:
      if (wparam == kF4 && (lparam & kAltHeld)) {
        // Alt+F4 takes the same way as a close request, so the window procedure can handle or
        // refuse it.
        if (g_proc) return g_proc(msg::kClose, 0, 0);
        return default_window_proc(msg::kClose, 0, 0);
      }
      return 0;
    default: return 0;
  }
}

bool post_message(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam) {
  // Posted before wake(), so the woken loop finds the message.
  g_queue.post(Message{id, wparam, lparam, time_ms()});
  if (g_backend) g_backend->wake();
  return true;
}

void set_timer(std::uint32_t id, std::uint32_t period_ms) { g_queue.set_timer(id, period_ms, time_ms()); }
void kill_timer(std::uint32_t id) { g_queue.kill_timer(id); }

}  // namespace plat
