// A game screen on a fake host: a virtual clock, a cursor, an 800x600 display whose presents are
// counted, the two sheets drawn from known colours, and an interpreter that runs what the test
// gives it.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/input.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/surface_test_support.h"
#include "screens/game_scene.h"
#include "screens/screen_host.h"
#include "screens/select_menu.h"
#include "text/message_window.h"

namespace screen_test {

inline u32 g_now = 1000;
inline bool g_active = true;
inline int g_cx = 0, g_cy = 0;

class CountingPresenter : public Presenter {
 public:
  bool present(const void*, int, int, int, int, const Rect&) override {
    ++count;
    return true;
  }
  int count = 0;
};

// A scene that records what it is given.
class RecordingScene : public Scene {
 public:
  void reset() override {}
  void release() override {}
  int step() override { return 0; }
  void set_mode(int v) override { modes.push_back(v); }
  void set_start_page(int p) override { pages.push_back(p); }
  std::vector<int> modes, pages;
};

inline u32 pixel(RasterSurface* s, int x, int y) {
  auto* p = static_cast<u32*>(s->lock());
  u32 v = p[static_cast<std::size_t>(y) * s->pitch() + x];
  s->unlock();
  return v;
}

// The pixel word a COLORREF argument of the raster operations becomes.
inline u32 word(u32 colorref) {
  return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Colours of the fixture sheets, one per band, so that every copy can be traced to its source.
inline constexpr u32 kBoxColour = 0x203040, kStripColour = 0x405060, kYesLit = 0x00FF00, kNoLit = 0xFF0000,
                     kMaskFull = 0xFFFFFF;
inline constexpr u32 kPlateNormal = 0x101080, kPlateHovered = 0x801010, kPlateBlended = 0x108010,
                     kMaskHalf = 0x808080;

class FakeHost : public QuietScreenHost {
 public:
  FakeHost() {
    DisplayDescriptor d = surface_test::descriptor(800, 600, 24);
    init_status = device.init(&d);
    device.set_presenter(&presenter);
    work = device.create_raster_surface(surface_kind::kHeap);
    work->create(800, 600);
  }
  int current_scene() override { return current; }
  int set_scene(int n) override {
    scenes_set.push_back(n);
    if (n < 0 || n > 12) return 0;
    current = n;
    return 1;
  }
  Scene* get_scene(int i) override { return i >= 0 && i < 14 ? table[i] : nullptr; }
  DisplayDevice* display() override { return &device; }
  RasterSurface* screen() override { return device.screen_surface(); }
  int text_antialias() override { return antialias; }
  int load_image(Surface* s, const char* name) override {
    auto* r = static_cast<RasterSurface*>(s);
    std::string n = name;
    loaded.push_back(n);
    if (n == "p_MsgBox20") {
      r->create(500, 560);
      Rect box{0, 0, 240, 130}, mask{0, 130, 240, 260}, strips{144, 260, 368, 350};
      Rect yes{72, 260, 144, 294}, no{72, 294, 144, 328};
      r->fill_rect(kBoxColour, &box);
      r->fill_rect(kMaskFull, &mask);
      r->fill_rect(kStripColour, &strips);
      r->fill_rect(kYesLit, &yes);
      r->fill_rect(kNoLit, &no);
      return 1;
    }
    if (n == "p_select") {
      r->create(586, 280);
      Rect normal{0, 0, 586, 56}, hovered{0, 56, 586, 112}, masks{0, 112, 586, 224},
          blended{0, 168, 586, 224}, blended_mask{0, 224, 586, 280};
      r->fill_rect(kPlateNormal, &normal);
      r->fill_rect(kPlateHovered, &hovered);
      r->fill_rect(kMaskHalf, &masks);
      r->fill_rect(kPlateBlended, &blended);
      r->fill_rect(kMaskFull, &blended_mask);
      return 1;
    }
    return 0;
  }
  void save_screen() override {
    ++saves;
    Rect whole{0, 0, 800, 600};
    work->blit(0, 0, screen(), &whole);
  }
  RasterSurface* compose_message_screen() override { return work; }
  u32 now() override { return g_now; }
  void sleep(u32 ms) override { g_now += ms; }
  u32 wait_deadline() override { return deadline; }
  void set_wait_deadline(u32 ms) override { deadline = ms; }
  int waiting() override { return wait_flag; }
  void set_waiting(int v) override { wait_flag = v; }
  int poll_movies() override { return movie; }
  void stop_all_movies(int) override {
    movie = 0;
    ++movie_stops;
  }
  void stop_voice() override { ++voice_stops; }
  int is_playing(int handle) override {
    if (handle == 0x10000) return voice;
    return handle == 0x50000 || handle == 0x60000 ? ambient : 0;
  }
  void set_channel_volume(int handle, int level, const char*) override { volumes.push_back({handle, level}); }
  void run_script() override {
    ++runs;
    if (script) script();
  }
  void run_to_case(int n) override { cases.push_back(n); }
  int replay_mode() override { return replay; }
  int unread_stop() override { return unread; }
  void enter_fullscreen() override { ++fullscreen_calls; }

  // The script's timed wait as the interpreter starts it.
  void start_wait(u32 ms) {
    wait_flag = 1;
    deadline = g_now + ms;
  }

  DisplayDevice32 device;
  StatusCode init_status = status::kOk;
  CountingPresenter presenter;
  RasterSurface* work = nullptr;
  Scene* table[14] = {};
  int current = 3;
  std::vector<int> scenes_set;
  std::vector<std::string> loaded;
  std::vector<int> cases;
  std::vector<std::pair<int, int>> volumes;  // (handle, level) in call order
  std::function<void()> script;
  u32 deadline = 0;
  int wait_flag = 0;
  int movie = 0, movie_stops = 0, voice = 0, ambient = 0, voice_stops = 0;
  int runs = 0, saves = 0, replay = 0, unread = 0, fullscreen_calls = 0;
  int antialias = 1;
};

// The globals a game screen works with, put back into their start state around each test.
inline void reset_globals(FakeHost& host) {
  g_now = 1000;
  g_active = true;
  g_cx = g_cy = 0;
  g_input.code = 0;
  g_input.repeat.start_time = 0;
  g_input.deactivate_all();
  g_input.last_cursor_x = g_input.last_cursor_y = 0;
  g_input.set_environment(InputEnvironment{[] { return g_now; }, [] { return g_active; },
                                           [](int* x, int* y) {
                                             *x = g_cx;
                                             *y = g_cy;
                                           }});
  g_select_menu.close();
  g_select_menu.set_host(&host);
  g_message_window.visible = 1;
  g_message_window.clear_backlog();
  g_message_window.backlog_top = 0;
  g_message_window.backlog_count = 0;
  g_settings.block.set_text_speed(20);
  g_settings.block.set_auto_wait(50);
  g_settings.block.set_skip_after_choice(0);
  g_settings.block.set_auto_after_choice(0);
}

// A key or button press as the window procedure records it; the hold-off of an earlier press is
// over.
inline void press(int code) {
  g_input.repeat.start_time = 0;
  g_input.code = code;
}

inline void move_to(int x, int y) {
  g_cx = x;
  g_cy = y;
}

}  // namespace screen_test
