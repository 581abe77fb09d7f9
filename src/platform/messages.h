// The window message queue the engine's main loop, frame loops and window procedure run on.
// Message numbers and parameter packing follow the desktop conventions the engine was designed
// around: mouse positions are packed x | y << 16 in lparam (logical 800x600 client coordinates),
// the held mouse buttons are flags in wparam, the wheel delta is the signed high word of wparam.
// Everything here is called on the GUI thread, except post_message, which any thread may call.
#pragma once
#include <cstdint>

namespace plat {

namespace msg {
inline constexpr std::uint32_t kDestroy = 0x0002;
inline constexpr std::uint32_t kPaint = 0x000F;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kQuit = 0x0012;
inline constexpr std::uint32_t kKeyDown = 0x0100;
inline constexpr std::uint32_t kKeyUp = 0x0101;
inline constexpr std::uint32_t kSysKeyDown = 0x0104;
inline constexpr std::uint32_t kSysKeyUp = 0x0105;
inline constexpr std::uint32_t kTimer = 0x0113;
inline constexpr std::uint32_t kMouseMove = 0x0200;
inline constexpr std::uint32_t kLButtonDown = 0x0201;
inline constexpr std::uint32_t kLButtonUp = 0x0202;
inline constexpr std::uint32_t kRButtonDown = 0x0204;
inline constexpr std::uint32_t kRButtonUp = 0x0205;
inline constexpr std::uint32_t kMButtonDown = 0x0207;
inline constexpr std::uint32_t kMButtonUp = 0x0208;
inline constexpr std::uint32_t kMouseWheel = 0x020A;
inline constexpr std::uint32_t kApp = 0x8000;  // first number free for the program's own messages
}  // namespace msg

// Button flags carried in wparam of mouse messages.
inline constexpr std::uintptr_t kMouseLeftHeld = 0x0001;
inline constexpr std::uintptr_t kMouseRightHeld = 0x0002;
inline constexpr std::uintptr_t kMouseMiddleHeld = 0x0010;
inline constexpr int kWheelStep = 120;  // one notch of the wheel

struct Message {
  std::uint32_t id = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
  std::uint32_t time = 0;  // plat::time_ms() when it was queued
};

inline std::intptr_t pack_point(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                    static_cast<std::uint32_t>(x & 0xFFFF));
}
inline int point_x(std::intptr_t lp) { return static_cast<std::int16_t>(lp & 0xFFFF); }
inline int point_y(std::intptr_t lp) { return static_cast<std::int16_t>((lp >> 16) & 0xFFFF); }
inline int wheel_delta(std::uintptr_t wp) { return static_cast<std::int16_t>((wp >> 16) & 0xFFFF); }

using WindowProc = std::intptr_t (*)(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam);

// The procedure dispatch_message calls; dispatching is re-entrant (a procedure may run a frame
// loop that takes and dispatches further messages).
void set_window_proc(WindowProc proc);

// Blocks until a message is there: input, a posted message or a due timer. Returns 1, or 0 for
// kQuit (which the caller may still dispatch), or -1 when no window exists to take messages from.
int get_message(Message* m);
// Takes one message without blocking; false when none is there.
bool peek_message(Message* m);
std::intptr_t dispatch_message(const Message& m);
// What the desktop does with a message the procedure does not handle: a close request destroys the
// window (kDestroy reaches the procedure once, ever); system keys are swallowed.
std::intptr_t default_window_proc(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam);

// Thread-safe; wakes a blocked get_message.
bool post_message(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam);

// Window timers by id: a kTimer message (wparam = id) when the period has passed and nothing else
// is queued; at most one pending per timer; periods under 10 ms count as 10 ms. Setting an existing
// id replaces it and restarts its period.
void set_timer(std::uint32_t id, std::uint32_t period_ms);
void kill_timer(std::uint32_t id);

}  // namespace plat
