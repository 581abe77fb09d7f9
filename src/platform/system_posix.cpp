#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/backend.h"
#include "platform/file.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

ClockHooks g_hooks;

std::uint32_t real_now() {
  // Milliseconds since boot, as the system's own multimedia clock counts them. The steady clock
  // starts at boot on Linux; one is added so that the first reading is never 0.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  std::uint32_t v = static_cast<std::uint32_t>(ms);
  return v == 0 ? 1 : v;
}

LocalTime real_local_time() {
  LocalTime t{};
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
  t.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
  t.day = static_cast<std::uint16_t>(tm.tm_mday);
  t.hour = static_cast<std::uint16_t>(tm.tm_hour);
  t.minute = static_cast<std::uint16_t>(tm.tm_min);
  t.second = static_cast<std::uint16_t>(tm.tm_sec);
  t.milliseconds = static_cast<std::uint16_t>(ts.tv_nsec / 1000000);
  return t;
}

// The C runtime's generator; the initial state 1 is what an unseeded program starts from.
std::uint32_t g_random_state = 1;

std::string g_command_line;
std::string g_exe_folder;
std::string g_exe_path;

}  // namespace

std::uint32_t time_ms() { return g_hooks.now ? g_hooks.now() : real_now(); }

void sleep_ms(std::uint32_t ms) {
  if (g_hooks.sleep) {
    g_hooks.sleep(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalTime local_time() { return g_hooks.local_time ? g_hooks.local_time() : real_local_time(); }

void set_clock_hooks(const ClockHooks& hooks) { g_hooks = hooks; }

void random_seed(std::uint32_t seed) { g_random_state = seed; }

int random_next() {
  g_random_state = g_random_state * 214013u + 2531011u;
  return static_cast<int>((g_random_state >> 16) & 0x7FFF);
}

void set_command_line(int argc, char** argv) {
  g_command_line.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) g_command_line += ' ';
    g_command_line += argv[i];
  }
}

const std::string& command_line() { return g_command_line; }

const std::string& executable_path() {
  if (g_exe_path.empty()) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    std::string cp = utf8_to_cp932(path);
    // '/' is never a byte of a two-byte CP932 character, so it can be swapped safely.
    for (char& c : cp)
      if (c == '/') c = '\\';
    g_exe_path = cp;
  }
  return g_exe_path;
}

const std::string& executable_folder() {
  if (g_exe_folder.empty()) {
    // Cut at the last separator of the UTF-8 path: a 0x5C byte of the CP932 form may be the
    // second byte of a two-byte character, a '/' never is.
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
    size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string cp = utf8_to_cp932(path);
    for (char& c : cp)
      if (c == '/') c = '\\';
    g_exe_folder = cp;
  }
  return g_exe_folder;
}

bool set_current_folder(const std::string& folder) {
  std::string native = native_path(folder);
  return !native.empty() && ::chdir(native.c_str()) == 0;
}

void debug_output(const char* text_cp932) {
  if (!text_cp932) return;
  std::string line = cp932_to_utf8(text_cp932);
  if (line.empty() || line.back() != '\n') line += '\n';
  std::fputs(line.c_str(), stderr);
}

void exit_process(int code) {
  // Deep exits happen mid-stack: leave full screen and release the window, then end without
  // running static destructors under objects still in use.
  shutdown_platform();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace plat
