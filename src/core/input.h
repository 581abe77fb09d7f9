// The whole input model: one pending input code at a time (written by the window procedure, read
// by the current screen once per step), a key-repeat timer that lets a new code pass once and then
// holds it off, 550 hit regions in 800x600 client coordinates, and the dirty-rectangle list.
// GUI thread only.
#pragma once
#include <cstdint>

#include "core/types.h"

// Input codes: virtual-key codes of keys, and these.
namespace input_code {
inline constexpr int kNone = 0;
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kCtrl = 17;
inline constexpr int kWheelForward = 275;
inline constexpr int kWheelBackward = 276;
inline constexpr int kLeftDrag = 277;  // mouse moved with the left button held
}  // namespace input_code

// What the input model reads from outside; the platform's by default, injected by tests.
struct InputEnvironment {
  u32 (*now)() = nullptr;
  bool (*active)() = nullptr;                // the main window has the keyboard focus
  void (*cursor)(int* x, int* y) = nullptr;  // the cursor now, in client coordinates
};

class KeyRepeatTimer {
 public:
  virtual ~KeyRepeatTimer() = default;
  void start(int key, u32 delay);
  // 1: armed for this key and still holding it off; 2: its delay ran out (disarmed);
  // 0: idle or armed for another key (disarmed).
  int check(int key);
  void stop_if(int key);
  void update();
  int map_key(int key) const { return key; }

  // start == 0 marks the timer idle; the clock never reads 0 at start-up.
  u32 start_time = 0;
  u32 elapsed = 0;
  u32 delay = 0;
  int key = 0;
  const InputEnvironment* env = nullptr;
};

struct HitRegion {
  int x = 0, y = 0, width = 0, height = 0;
  int active = 0;  // 1: takes part in hit tests
  int extra = 0;
};

class InputManager {
 public:
  static constexpr int kRegionCount = 550;
  static constexpr u32 kFirstHoldOff = 400;   // ms a new code is held off after it passed
  static constexpr u32 kRepeatHoldOff = 150;  // ms between passes of a code left pending

  InputManager();
  virtual ~InputManager() = default;

  void set_environment(const InputEnvironment& env);

  void tick();
  void filter(int c, int pressed);
  int get_code() const;  // 0 while the window is not active; does not clear
  int is_code(int c) const { return code == c ? 1 : 0; }
  int has_code() const { return code != 0 ? 1 : 0; }
  void consume();
  void release(int c);
  // Ids outside 0..549 are refused (the scenario can name region ids): returns 0 for them.
  int set_region(int id, int x, int y, int width, int height);
  int hit_test();
  int nth_active_region(int n) const;
  int cursor_moved() const;
  void deactivate_all();

  KeyRepeatTimer repeat;
  int code = 0;
  HitRegion regions[kRegionCount];
  int last_cursor_x = 0;
  int last_cursor_y = 0;

 private:
  InputEnvironment env_;
};

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Rectangles recorded as changed. {0, 0, 800, 600} stands for the whole screen. Nothing reads the
// list back and nothing clears it.
class DirtyRectList {
 public:
  static constexpr int kCapacity = 2001;
  virtual ~DirtyRectList() = default;
  void add(const ScreenRect& r);
  void clear() {}  // deliberately does nothing: the list is only ever recorded

  ScreenRect rects[kCapacity];
  int count = 0;
  int whole_screen = 0;
};

extern InputManager g_input;
extern DirtyRectList g_dirty_rects;
