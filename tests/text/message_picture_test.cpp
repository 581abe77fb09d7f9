// Messages on the installed faces (IPAGothic behind "ＭＳ ゴシック") in every window style and both
// render paths, and the backlog view, compared with golden pictures (see golden_picture.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/settings.h"
#include "golden_picture.h"
#include "message_test_support.h"

namespace {

using message_test::RecordingHost;

// Renders messages through a MessageWindow on an 800 by 600 display and compares the screen's
// pixels with stored pictures. make() has to run first in a test, since it initialises the
// display, ties it to the host and builds the window. The style tests then go through styles 0 to
// 4, painting a scene, drawing the frame, revealing the whole message and stacking each style's
// band into one tall picture. The backlog test captures the full screen once.
const char kName[] = "\x83\x8a\x83\x89";  // リラ
// 「こんにちは、ヴェルモラへようこそ。」@n 色も @cc… 太字も @wh28 大きな字も。 and a wrapped Latin tail.
const std::string kText =
    std::string(
        "\x81\x75\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x83\x94\x83\x46\x83\x8b\x83\x82\x83\x89"
        "\x82\xd6\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x42\x81\x76") +
    "@n@ccff8040\x90\x46\x82\xe0@r @b\x91\xbe\x8e\x9a\x82\xe0@r "
    "@wh28\x91\xe5\x82\xab\x82\xc8\x8e\x9a\x82\xe0\x81\x42@r" +
    " The quick brown fox jumps over the lazy dog, twice: the quick brown fox jumps over the lazy dog.";

class MessagePictures : public ::testing::Test {
 protected:
  void make(int antialias) {
    DisplayDescriptor d{kDisplayDescriptorSize, 0, 0, 800, 600, 24, 0};
    ASSERT_EQ(device.init(&d), status::kOk);
    host.device = &device;
    host.loader = message_test::make_part;
    host.antialias = antialias;
    window = std::make_unique<MessageWindow>();
    window->set_host(&host);
    ASSERT_EQ(window->init(), 1);
  }
  void TearDown() override {
    // The window is still null when make() stopped at the display's init, so only one that was
    // built is released.
    if (window) window->release();
  }
  // A scene behind the window: horizontal bands of blue and grey.
  void paint_scene() {
    RasterSurface* s = device.screen_surface();
    for (int y = 0; y < 600; y += 20) {
      const Rect band{0, y, 800, y + 20};
      // Colours passed to fill_rect have red in the low byte, so 0x804020 is the blue. Rows 0 to
      // 19 are grey, 20 to 39 blue, and so on.
      s->fill_rect((y / 20) % 2 ? 0x804020 : 0x606060, &band);
    }
  }
  void show_whole(const char* name, const char* text) {
    RasterSurface* s = device.screen_surface();
    window->push_backlog(nullptr, name, text);
    ASSERT_EQ(window->show_message(0), 1);
    window->restart_reveal(s);
    // The cap keeps a reveal that never reports its end from hanging the test.
    for (int n = 0; n < 10000 && window->reveal_step(s, 0, 0) == 1; ++n) {
    }
  }
  void append_rows(golden::Picture* pic, int top, int bottom) {
    RasterSurface* s = device.screen_surface();
    const auto* p = static_cast<const u32*>(s->lock());
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 800; ++x) pic->pixels.push_back(p[y * s->pitch() + x] & 0xFFFFFF);
    // The pitch counts pixels, not bytes, because p is a u32 pointer. Masking off the fourth byte
    // leaves only the colour to compare.
    s->unlock();
    pic->width = 800;
    pic->height += bottom - top;
  }
  void styles_picture(const char* golden_name) {
    golden::Picture pic;
    for (int style = 0; style <= 4; ++style) {
      paint_scene();
      window->style = style;
      window->draw_frame(device.screen_surface());
      show_whole(style == 2 ? nullptr : kName, kText.c_str());
      // Each style adds 156 rows, so the five make a picture of 800 by 780.
      append_rows(&pic, 444, 600);
    }
    golden::compare_with_golden(pic, golden_name);
  }

  DisplayDevice32 device;
  RecordingHost host;
  // Declared last and so destroyed first, while the host and the device it works with still exist.
  std::unique_ptr<MessageWindow> window;
};

TEST_F(MessagePictures, EveryStyleWithTextOut) {
  make(0);
  styles_picture("text/message_styles_text_out.png");
}

TEST_F(MessagePictures, EveryStyleAntiAliased) {
  make(1);
  styles_picture("text/message_styles_antialiased.png");
  // The settings are global and outlive the fixture, so the defaults are put back for tests that
  // run later in the same process.
  g_settings.set_defaults();
}

TEST_F(MessagePictures, BacklogView) {
  make(1);
  paint_scene();
  window->draw_frame(device.screen_surface());
  window->push_backlog(
      "v1", kName, "\x82\xcd\x82\xb6\x82\xdf\x82\xdc\x82\xb5\x82\xc4\x81\x41\x8e\x84\x82\xcd\x83\x8a\x83\x89\x81\x42");
  window->push_backlog(nullptr, nullptr, "@ccff8040\x90\x46\x82\xe0@r and plain text");
  window->push_backlog("v3", kName, kText.c_str());
  window->backlog_open();
  EXPECT_EQ(window->backlog_count, 3);
  window->backlog_draw_rows(0);
  window->backlog_draw_controls(device.screen_surface(), 5, 0, 0);
  golden::Picture pic;
  append_rows(&pic, 0, 600);
  golden::compare_with_golden(pic, "text/backlog_view.png");
}

}  // namespace
