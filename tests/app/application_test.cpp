/*
 * Drives the application's scene table, launch number, full-screen switch, window messages and
 * start-up names without a real window. Scene tests put logging screens into g_app.scenes and
 * compare the order of steps, while display tests install a backend that records calls and gives
 * fixed answers. The scene table, input code, log and backend are global, so the tests have to
 * reset what they use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/entry.h"
#include "core/input.h"
#include "platform/backend.h"
#include "platform/messages.h"

namespace {

// Shared by the fake scenes, so that it shows the order of steps across screens.
std::vector<std::string> g_log;

// A screen that logs its steps and can switch scenes from inside a step.
class FakeScene : public Scene {
 public:
  // switch_to is the scene that the first step selects, or -1 for none. again is what that step
  // returns, where 1 asks for another step.
  FakeScene(int id, int switch_to, int again) : id_(id), switch_to_(switch_to), again_(again) {}
  void reset() override { g_log.push_back("reset " + std::to_string(id_)); }
  void release() override {}
  int step() override {
    g_log.push_back("step " + std::to_string(id_));
    if (switch_to_ >= 0) {
      g_app.set_scene(switch_to_);
      int r = again_;
      // The switch is made once; later steps of this scene log themselves and return 0.
      switch_to_ = -1;
      return r;
    }
    return 0;
  }
  // Makes the mode tell which screen is current: 41 means scene 1.
  int get_mode() override { return 40 + id_; }

 private:
  int id_, switch_to_, again_;
};

class SceneDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The table owns its scenes. The loop variable is a reference to the entry, so the null
    // reaches the table and TearDown doesn't delete the same scene twice.
    for (auto*& s : g_app.scenes) {
      delete s;
      s = nullptr;
    }
    g_app.current_scene = 0;
  }
  void TearDown() override {
    for (auto*& s : g_app.scenes) {
      delete s;
      s = nullptr;
    }
    g_app.current_scene = 0;
  }
};

TEST_F(SceneDriver, SetSceneRangesAndTable) {
  struct Case {
    int n, result, current;
  } cases[] = {{3, 1, 3}, {12, 1, 12}, {0, 1, 0}, {13, 0, 0}, {-1, 0, 0}, {99, 0, 0}};
  // The order of the rows matters: a refused number leaves the current scene as it was, so the
  // last three still expect the 0 selected before them.
  for (const auto& c : cases) {
    EXPECT_EQ(g_app.set_scene(c.n), c.result) << c.n;
    EXPECT_EQ(g_app.current_scene, c.current) << c.n;
  }
  // Entry 13 exists in the table and get_scene returns it, although set_scene refuses to select
  // it.
  g_app.scenes[13] = new FakeScene(13, -1, 0);
  EXPECT_EQ(g_app.get_scene(13), g_app.scenes[13]);
  EXPECT_EQ(g_app.get_scene(14), nullptr);
  EXPECT_EQ(g_app.get_scene(-1), nullptr);
  EXPECT_EQ(g_app.current_scene_mode(), 0);  // entry 0 is empty
}

TEST_F(SceneDriver, ASwitchInsideAStepStepsTheNewScreenInTheSamePass) {
  g_app.scenes[0] = new FakeScene(0, 1, 0);  // switches to 1 and asks for nothing more
  g_app.scenes[1] = new FakeScene(1, -1, 0);
  // Scene 0 returns 0, yet the changed selection is enough to get scene 1 stepped. Scene 1 neither
  // switches nor asks for more, which ends the pass with 1.
  EXPECT_EQ(g_app.run_scene(), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"step 0", "step 1"}));
  EXPECT_EQ(g_app.current_scene_mode(), 41);
}

TEST_F(SceneDriver, StepAgainGoesToTheCurrentScreenAndStopsAtAnEmptyEntry) {
  g_app.scenes[0] = new FakeScene(0, 3, 1);  // switches to 3 and asks to go on
  g_app.scenes[3] = new FakeScene(3, 12, 1); // selects quit and asks to go on
  EXPECT_EQ(g_app.run_scene(), 0);  // the pass ends at the empty quit entry
  EXPECT_EQ(g_log, (std::vector<std::string>{"step 0", "step 3"}));
  EXPECT_EQ(g_app.current_scene, 12);
  EXPECT_EQ(g_app.run_scene(), 0);  // nothing to step
}

// Leading blanks are skipped and reading stops at the first character that is no digit, so "  12
// 7" gives 12. Null has to be handled separately, because atoi has no defined result for it.
TEST(LaunchNumber, ReadLikeTheCRuntime) {
  struct Case {
    const char* text;
    int n;
  } cases[] = {{"", 0}, {"abc", 0}, {"0", 0}, {"6", 6}, {" 5", 5}, {"3x", 3}, {"  12 7", 12}, {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(launch_number(c.text), c.n) << (c.text ? c.text : "null");
}

// A backend that records the display calls.
class RecordingBackend : public plat::InertBackend {
 public:
  bool create_window(const char*, int, int) override { return true; }
  bool has_window() const override { return true; }
  void center_window() override { calls.push_back("center"); }
  // The call is logged even when refuse makes it report failure.
  bool set_fullscreen(bool on) override {
    calls.push_back(on ? "fullscreen" : "windowed");
    return !refuse;
  }
  bool is_active() const override { return true; }
  plat::DisplayMode desktop_mode() const override { return {1920, 1080, 24, 75}; }
  bool present(const plat::PixelTarget&, int, int, int, int) override { return true; }
  int message_box(const char*, const char*, plat::BoxIcon) override { return 1; }
  bool open_url(const char*) override { return true; }
  std::vector<std::string> calls;
  bool refuse = false;
};

TEST(DisplayMode, FullScreenSwitchAndRestore) {
  RecordingBackend b;
  // The backend is a local object, so it must be taken out again before the test returns.
  plat::set_backend(&b);
  capture_display_mode();
  EXPECT_EQ(g_display_mode.width, 1920u);
  EXPECT_EQ(g_display_mode.bits_per_pixel, 24u);
  EXPECT_EQ(g_display_mode.refresh_hz, 75u);
  EXPECT_EQ(g_fullscreen_active, 0);
  EXPECT_EQ(enter_fullscreen(800, 600), 1);
  EXPECT_EQ(enter_fullscreen(800, 600), 0);  // already: no platform call
  EXPECT_EQ(b.calls, (std::vector<std::string>{"fullscreen"}));
  EXPECT_EQ(restore_display_mode(), 0);
  EXPECT_EQ(restore_display_mode(), 0);  // harmless when nothing is switched
  EXPECT_EQ(g_fullscreen_active, 0);
  // A refused switch must leave the flag at 0; otherwise the next enter_fullscreen would take the
  // screen as already switched and skip the platform call.
  b.refuse = true;
  EXPECT_EQ(enter_fullscreen(800, 600), 0);
  EXPECT_EQ(g_fullscreen_active, 0);
  plat::set_backend(nullptr);
}

TEST(WindowProc, MessagesSetTheInputCode) {
  // The wheel rows carry a signed 16-bit distance in bits 16 to 31 of w: 120 is forward, and
  // 0xFF88 reads as -120, which is backward. The key-up row releases 66 while 65 is pending, so
  // the released key is not compared with the pending one.
  struct Row {
    const char* name;
    int pending_before;
    std::uint32_t msg;
    std::uintptr_t w;
    int code_after;
  } rows[] = {
      {"key down", 0, plat::msg::kKeyDown, 65, 65},
      {"any key up clears", 65, plat::msg::kKeyUp, 66, 0},
      {"left down", 0, plat::msg::kLButtonDown, 0, 1},
      {"right down", 0, plat::msg::kRButtonDown, 0, 2},
      {"middle down", 0, plat::msg::kMButtonDown, 0, 4},
      {"left up", 1, plat::msg::kLButtonUp, 0, 0},
      {"wheel forward", 0, plat::msg::kMouseWheel, static_cast<std::uintptr_t>(120) << 16, 275},
      {"wheel backward", 0, plat::msg::kMouseWheel, static_cast<std::uintptr_t>(0xFF88) << 16, 276},
      {"wheel zero is backward", 0, plat::msg::kMouseWheel, 0, 276},
      {"drag", 0, plat::msg::kMouseMove, plat::kMouseLeftHeld, 277},
      {"move drops a pending key", 65, plat::msg::kMouseMove, 0, 0},
      {"timer changes nothing", 65, plat::msg::kTimer, 0, 65},
      {"system key changes nothing", 65, plat::msg::kSysKeyDown, 0x12, 65},
  };
  for (const auto& r : rows) {
    g_input.code = r.pending_before;
    EXPECT_EQ(window_proc(r.msg, r.w, 0), 0) << r.name;
    EXPECT_EQ(g_input.code, r.code_after) << r.name;
  }
  g_input.code = 0;
}

TEST(WindowProc, DestroySelectsQuit) {
  RecordingBackend b;
  plat::set_backend(&b);
  g_app.current_scene = 3;
  window_proc(plat::msg::kDestroy, 0, 0);
  // 12 is the quit entry, where run_scene finds no screen and ends its pass.
  EXPECT_EQ(g_app.current_scene, 12);
  EXPECT_EQ(b.calls, (std::vector<std::string>{"windowed"}));
  g_app.current_scene = 0;
  plat::set_backend(nullptr);
}

}  // namespace

namespace {

// The program's folder and file name come from its own path: the folder ends in '\', the name is
// what follows it (here the test program's own file).
TEST(ApplicationInit, NamesTheProgramFromItsPath) {
  Application app;
  ASSERT_EQ(app.init(0, 0, "", 1), 1);
  EXPECT_STREQ(app.exe_name.c_str(), "test_app");
  const std::string base = app.base_folder.c_str();
  // Stops the test here, because back() on an empty string is undefined.
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(base.back(), '\\');
  EXPECT_STREQ(app.title.c_str(), app_text::kTitle);
}

}  // namespace
