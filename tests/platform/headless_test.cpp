#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/headless-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    plat::message_queue().clear();
  }
  void TearDown() override {
    plat::set_backend(nullptr);
    plat::set_clock_hooks({});
    plat::message_queue().clear();
    fs::remove_all(dir_);
  }
  plat::Backend* start(const std::string& script, bool presents = false) {
    std::ofstream(dir_ + "/input.txt") << script;
    plat::HeadlessOptions o;
    o.script_path = dir_ + "/input.txt";
    o.trace_path = dir_ + "/trace.txt";
    o.trace_presents = presents;
    o.screenshot_folder = dir_;
    plat::Backend* b = plat::make_headless_backend(o);
    if (b) {
      plat::set_backend(b);
      plat::window_create("VELMORA\x81\x40Ver.1.01", 800, 600);
    }
    return b;
  }
  std::string trace() {
    std::ifstream in(dir_ + "/trace.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_;
};

struct Seen {
  std::uint32_t t, id;
  std::uintptr_t w;
  std::intptr_t l;
};

TEST_F(Headless, ScriptedEventsArriveAtTheirVirtualTimes) {
  ASSERT_NE(start("# a comment\n"
                  "100 move 10 20\n"
                  "150 button_down left 30 40\n"
                  "180 button_up left 30 40\n"
                  "200 key_down 65 2\n"
                  "250 wheel -120 5 6\n"
                  "300 focus off\n"
                  "5000 close\n"),
            nullptr);
  std::uint32_t t0 = plat::time_ms();
  std::vector<Seen> seen;
  plat::Message m;
  while (plat::get_message(&m) == 1) {
    seen.push_back({plat::time_ms() - t0, m.id, m.wparam, m.lparam});
    if (m.id == plat::msg::kClose) break;
  }
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[0].t, 100u);
  EXPECT_EQ(seen[0].id, plat::msg::kMouseMove);
  EXPECT_EQ(plat::point_y(seen[0].l), 20);
  EXPECT_EQ(seen[1].id, plat::msg::kLButtonDown);
  EXPECT_EQ(seen[1].w & plat::kMouseLeftHeld, plat::kMouseLeftHeld);
  EXPECT_EQ(seen[2].id, plat::msg::kLButtonUp);
  EXPECT_EQ(seen[3].id, plat::msg::kKeyDown);  // the press and its two repeats
  EXPECT_EQ(seen[5].id, plat::msg::kKeyDown);
  EXPECT_EQ(seen[5].w, 65u);
  EXPECT_EQ(seen[6].id, plat::msg::kMouseWheel);
  EXPECT_EQ(plat::wheel_delta(seen[6].w), -120);
  EXPECT_EQ(seen[7].t, 5000u);  // nothing in between: the clock jumped
  EXPECT_FALSE(plat::window_active());
  int x = 0, y = 0;
  plat::cursor_position(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

TEST_F(Headless, TimersSleepsAndTheEndOfTheScript) {
  ASSERT_NE(start("300 key_down 13\n"), nullptr);
  std::uint32_t t0 = plat::time_ms();
  plat::sleep_ms(250);
  EXPECT_EQ(plat::time_ms() - t0, 250u);
  plat::set_timer(0, 2);
  plat::Message m;
  ASSERT_EQ(plat::get_message(&m), 1);
  EXPECT_EQ(m.id, plat::msg::kTimer);
  EXPECT_EQ(plat::time_ms() - t0, 260u);  // a 2 ms timer runs at 10 ms
  plat::kill_timer(0);
  ASSERT_EQ(plat::get_message(&m), 1);
  EXPECT_EQ(m.id, plat::msg::kKeyDown);
  EXPECT_EQ(plat::time_ms() - t0, 300u);
  ASSERT_EQ(plat::get_message(&m), 1);  // nothing left: the window is closed
  EXPECT_EQ(m.id, plat::msg::kClose);
  EXPECT_NE(trace().find("t=300 script ended: close"), std::string::npos);
}

TEST_F(Headless, ScreenshotsPresentsAndBoxesAreRecorded) {
  ASSERT_NE(start("10 screenshot shot.png\n", true), nullptr);
  std::vector<std::uint32_t> px(800 * 600, 0x00FF0000u);  // red in B,G,R,X order is 00 00 FF
  plat::PixelTarget src{px.data(), 800, 600, 800 * 4, 32};
  EXPECT_TRUE(plat::present(src, -10, 0, 900, 600));
  plat::message_box("\x89\xe6\x91\x9c", "SYSTEM", plat::BoxIcon::Warning);  // 画像
  plat::trace("scene 0 -> 1");
  plat::Message m;
  plat::sleep_ms(20);
  plat::peek_message(&m);
  std::string t = trace();
  EXPECT_NE(t.find("present 0,0,800,600 crc="), std::string::npos);
  EXPECT_NE(t.find("box [SYSTEM] \xE7\x94\xBB\xE5\x83\x8F"), std::string::npos);
  EXPECT_NE(t.find("t=0 scene 0 -> 1"), std::string::npos);
  EXPECT_NE(t.find("screenshot shot.png"), std::string::npos);
  std::ifstream png(dir_ + "/shot.png", std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(Headless, BadScriptsAreRefusedWithTheirLine) {
  const char* bad[] = {"10 jump\n", "x key_down 65\n", "20 key_down\n", "30 button_down top 1 2\n",
                       "50 close\n40 close\n", "10 move 1 2 right\n"};
  for (const char* s : bad) {
    EXPECT_EQ(start(s), nullptr) << s;
  }
  plat::HeadlessOptions o;
  o.script_path = dir_ + "/missing.txt";
  EXPECT_EQ(plat::make_headless_backend(o), nullptr);
}

}  // namespace
