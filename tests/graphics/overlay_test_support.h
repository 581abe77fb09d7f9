// The overlay and the particle effects on a fake program: an 800 x 600 display with a recording
// presenter, pictures registered by name, define records by name, a clock that moves when the test
// says, a scripted random generator and a record of the window timers.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/overlay_host.h"
#include "graphics/raster_surface.h"
#include "surface_test_support.h"

namespace overlay_test {

// Tests compare whole lists of these with ==, so the order of set and kill calls is checked along
// with their values.
struct TimerCall {
  std::string what;  // "set" or "kill"
  u32 id;
  u32 period;
  bool operator==(const TimerCall&) const = default;
};

class FakeHost : public OverlayHost {
 public:
  // EXPECT_EQ is used because gtest's ASSERT macros return from the function, which a constructor
  // does not allow.
  FakeHost() {
    device.set_presenter(&presenter);
    DisplayDescriptor d = surface_test::descriptor(800, 600, 24);
    EXPECT_EQ(device.init(&d), status::kOk);
  }
  DisplayDevice* display() override { return &device; }
  // The name is recorded before the lookup, so loads also lists names that have no picture. Those
  // return 0 and leave the surface uncreated.
  int load_image(Surface* s, const char* name) override {
    loads.push_back(name);
    auto it = pictures.find(name);
    if (it == pictures.end()) return 0;
    const auto& [w, h, pixels] = it->second;
    if (s->create(w, h) != status::kOk) return 0;
    auto* p = static_cast<u32*>(s->lock());
    // The source rows are w pixels apart, the surface rows pitch() pixels apart, so the two are
    // indexed separately.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p[y * s->pitch() + x] = pixels[static_cast<std::size_t>(y) * w + x];
    return 1;
  }
  // On a miss *out keeps its old contents.
  bool find(const std::map<std::string, OverlayPart>& m, const std::string& key, OverlayPart* out) {
    auto it = m.find(key);
    if (it == m.end()) return false;
    *out = it->second;
    return true;
  }
  bool find_mepachi(const char* name, OverlayPart* out) override { return find(mepachi, name, out); }
  bool find_kuti(const char* name, OverlayPart* out) override { return find(kuti, name, out); }
  // Grouped records share the kuti map under a joined key: group "a" and name "b" are looked up as
  // "a/b".
  bool find_kuti_in_group(const char* name, const char* group, OverlayPart* out) override {
    return find(kuti, std::string(group) + "/" + name, out);
  }
  // The key is the decimal index, a slash and the name, such as "3/b".
  bool find_full_anime(int index, const char* name, OverlayPart* out) override {
    return find(full, std::to_string(index) + "/" + name, out);
  }
  i32* mepachi_time() override { return timing; }
  int colour_mode(u32* colour) override {
    *colour = mode_colour;
    return mode;
  }
  bool full_anims_on() override { return game_full_anims; }
  RasterSurface* composed_scene() override { return scene; }
  bool save_stamp(int, SaveStamp*) override { return false; }
  bool message_window_visible() override { return window_visible; }
  Rect message_window_rect() override { return Rect{0, 444, 800, 600}; }
  bool create_notice_writer() override { return true; }
  Surface* draw_notice_text(const char* text) override {
    notices.push_back(text);
    return nullptr;
  }
  void release_notice_writer() override {}
  u32 now() override { return clock; }
  // Scripted values go out first and leave seed alone, so the generated sequence starts from seed
  // once the queue is empty.
  int random() override {
    if (!randoms.empty()) {
      const int r = randoms.front();
      randoms.pop_front();
      return r;
    }
    // Unsigned arithmetic wraps, as this generator needs. From seed 1 the new seed is 2745024, and
    // its bits 16 to 30 give 41.
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  }
  void set_timer(u32 id, u32 period) override { timers.push_back({"set", id, period}); }
  // A kill is recorded with period 0, so an expected entry needs that 0 too.
  void kill_timer(u32 id) override { timers.push_back({"kill", id, 0}); }

  RasterSurface* screen() { return device.screen_surface(); }

  // Declared before device, which holds a pointer to it, so it is destroyed after device.
  surface_test::RecordingPresenter presenter;
  DisplayDevice32 device;
  struct Picture {
    int w, h;
    std::vector<u32> pixels;
  };
  std::map<std::string, Picture> pictures;
  std::map<std::string, OverlayPart> mepachi, kuti, full;
  i32 timing[3] = {3000, 0, 0};
  int mode = 0;
  u32 mode_colour = 0;
  bool game_full_anims = true;
  RasterSurface* scene = nullptr;  // what the screen shows where nothing is drawn over the scene
  bool window_visible = true;
  std::vector<std::string> loads, notices;
  std::vector<TimerCall> timers;
  u32 clock = 10000;
  u32 seed = 1;
  std::deque<int> randoms;  // returned first, in order
};

// Values fill params from index 0, and the list must not be longer than that array.
inline OverlayPart part(std::initializer_list<i32> p) {
  OverlayPart out;
  int i = 0;
  for (i32 v : p) out.params[i++] = v;
  return out;
}

// The top byte is masked off, so a stored 0xFF123456 reads as 0x123456. Coordinates are not
// checked.
inline u32 pixel(Surface* s, int x, int y) {
  auto* p = static_cast<u32*>(s->lock());
  const u32 v = p[y * s->pitch() + x] & 0xFFFFFF;
  s->unlock();
  return v;
}
inline void set_pixel(Surface* s, int x, int y, u32 v) {
  auto* p = static_cast<u32*>(s->lock());
  p[y * s->pitch() + x] = v;
  s->unlock();
}
// f is a plain function pointer, so a lambda passed here cannot capture anything.
inline void fill(Surface* s, u32 (*f)(int, int)) {
  auto* p = static_cast<u32*>(s->lock());
  for (int y = 0; y < s->height(); ++y)
    for (int x = 0; x < s->width(); ++x) p[y * s->pitch() + x] = f(x, y);
  s->unlock();
}

// Old rectangles stay in the array; a count of 0 is what hides them from dirty_has.
inline void clear_dirty() {
  g_dirty_rects.count = 0;
  g_dirty_rects.whole_screen = 0;
}
// Only an exact match counts: a larger rectangle that covers r, or the whole_screen flag, does
// not.
inline bool dirty_has(const ScreenRect& r) {
  for (int i = 0; i < g_dirty_rects.count; ++i)
    if (g_dirty_rects.rects[i] == r) return true;
  return false;
}

}  // namespace overlay_test
