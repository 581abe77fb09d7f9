/*
 * Once per step, tick refreshes the repeat timer and then filters the pending code, which either
 * stays for the step's readers or is cleared because it came too soon. The order matters, since
 * the timer judges by the elapsed time stored last. Hit tests scan a fixed table of rectangles and
 * also store the cursor that cursor_moved compares with. Clock, focus and cursor are reached
 * through replaceable function pointers.
 */
#include "core/input.h"

#include "platform/desktop.h"
#include "platform/system.h"

namespace {
u32 platform_now() { return plat::time_ms(); }
bool platform_active() { return plat::window_active(); }
void platform_cursor(int* x, int* y) { plat::cursor_position(x, y); }
}  // namespace

void KeyRepeatTimer::start(int k, u32 d) {
  start_time = env->now();
  elapsed = 0;
  delay = d;
  key = map_key(k);
}

int KeyRepeatTimer::check(int k) {
  if (start_time != 0 && key == map_key(k)) {
    if (elapsed < delay) return 1;
    start_time = 0;
    return 2;
  }
  start_time = 0;
  return 0;
}

void KeyRepeatTimer::stop_if(int k) {
  if (key == map_key(k)) start_time = 0;
}

void KeyRepeatTimer::update() {
  // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x64 gives 16 + 100 = 116 ms.
  if (start_time != 0) elapsed = env->now() - start_time;  // wraps with the clock
}

InputManager::InputManager() {
  env_ = InputEnvironment{platform_now, platform_active, platform_cursor};
  repeat.env = &env_;
}

void InputManager::set_environment(const InputEnvironment& env) {
  env_.now = env.now ? env.now : platform_now;
  env_.active = env.active ? env.active : platform_active;
  env_.cursor = env.cursor ? env.cursor : platform_cursor;
}

void InputManager::tick() {
  repeat.update();
  if (code != 0) filter(code, 1);
}

void InputManager::filter(int c, int pressed) {
  if (!pressed) {
    repeat.stop_if(c);
    return;
  }
  // A code that keeps arriving passes at once, again on the first tick at 400 ms or later, then
  // after each further 150 ms or more.
  switch (repeat.check(c)) {
    case 0: repeat.start(c, kFirstHoldOff); break;
    case 2: repeat.start(c, kRepeatHoldOff); break;
    default:
      if (c != input_code::kCtrl) code = 0;  // held off; Ctrl (skip) passes on every step
      break;
  }
}

int InputManager::get_code() const { return env_.active() ? code : 0; }

void InputManager::consume() {
  // Has to precede the clearing, because it needs the old code; with the timer disarmed, the same
  // key passes at once when pressed again.
  repeat.stop_if(code);
  code = 0;
}

void InputManager::release(int c) {
  repeat.stop_if(c);
  code = 0;  // whatever was pending, not only c
}

int InputManager::set_region(int id, int x, int y, int width, int height) {
  if (id < 0 || id >= kRegionCount) return 0;
  HitRegion& r = regions[id];
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  r.active = 1;
  r.extra = 0;
  return 1;
}

int InputManager::hit_test() {
  env_.cursor(&last_cursor_x, &last_cursor_y);
  for (int id = 0; id < kRegionCount; ++id) {
    const HitRegion& r = regions[id];
    if (!r.active) continue;
    // Compared in 64 bits: region sizes come from scenario data.
    i64 px = last_cursor_x, py = last_cursor_y;
    // Right and bottom edges are exclusive: x 10 with width 5 covers 10 to 14. The lowest matching
    // id wins.
    if (px >= r.x && px < static_cast<i64>(r.x) + r.width && py >= r.y &&
        py < static_cast<i64>(r.y) + r.height)
      return id;
  }
  return -1;
}

int InputManager::nth_active_region(int n) const {
  if (n < 0) return -1;
  for (int id = 0; id < kRegionCount; ++id) {
    if (!regions[id].active) continue;
    if (n-- == 0) return id;
  }
  return -1;
}

int InputManager::cursor_moved() const {
  int x = 0, y = 0;
  env_.cursor(&x, &y);
  return (x != last_cursor_x || y != last_cursor_y) ? 1 : 0;
}

void InputManager::deactivate_all() {
  for (auto& r : regions) r.active = 0;
}

void DirtyRectList::add(const ScreenRect& r) {
  if (count >= kCapacity || whole_screen) return;
  if (r == ScreenRect{0, 0, 800, 600}) {
    whole_screen = 1;
    rects[0] = r;
    count = 1;
    return;
  }
  for (int i = 0; i < count; ++i)
    if (rects[i] == r) return;
  rects[count++] = r;
}
