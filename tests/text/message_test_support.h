// A message window on a window-less 32-bit display with a host that records the notices, for the
// tests of the fonts, the layout, the reveal and the backlog.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/font_fake.h"
#include "text/message_window.h"

namespace message_test {

struct Notice {
  std::string what;  // "delay", "mode", "cursor", "voice", "box"
  int a = 0, b = 0, c = 0;
  std::string text;
};

class RecordingHost : public MessageWindowHost {
 public:
  DisplayDevice* display() override { return device; }
  RasterSurface* screen() override { return device ? device->screen_surface() : nullptr; }
  int load_image(Surface* s, const char* name) override { return loader ? loader(s, name) : 0; }
  int text_antialias() override { return antialias; }
  void set_text_antialias(int on) override { antialias = on; }
  std::string base_folder() override { return base; }
  void message_box(const char* text, bool owned) override { notices.push_back({"box", owned ? 1 : 0, 0, 0, text}); }
  void set_glyph_delay(int d) override { notices.push_back({"delay", d, 0, 0, {}}); }
  void set_scene_mode(int m) override { notices.push_back({"mode", m, 0, 0, {}}); }
  void show_wait_cursor(int x, int y, bool restart) override { notices.push_back({"cursor", x, y, restart ? 1 : 0, {}}); }
  void play_voice(const char* name) override { notices.push_back({"voice", 0, 0, 0, name}); }
  int select_menu_active() override { return menu_active; }

  std::vector<Notice> of(const std::string& what) const {
    std::vector<Notice> out;
    for (const Notice& n : notices)
      if (n.what == what) out.push_back(n);
    return out;
  }

  std::function<int(Surface*, const char*)> loader;  // the image parts; none by default
  DisplayDevice* device = nullptr;
  int antialias = 0;
  int menu_active = 0;
  std::string base = "/nonexistent-velmora-base/";
  std::vector<Notice> notices;
};

// The window with its surfaces made on a real device and the fake text backend: size 20 gives
// 20-pixel full-width and 10-pixel half-width advances.
class MessageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayDescriptor d{kDisplayDescriptorSize, 0, 0, 800, 600, 24, 0};
    ASSERT_EQ(device.init(&d), 0);
    host.device = &device;
    window = std::make_unique<MessageWindow>();
    window->set_host(&host);
    ASSERT_EQ(window->init(), 1);
  }
  void TearDown() override {
    window->release();
    window.reset();
  }
  // Pushes a message and lays it out as entry 0.
  int show(const char* name, const char* text, const char* voice = nullptr) {
    window->push_backlog(voice, name, text);
    return window->show_message(0);
  }
  std::vector<GlyphCell> cells() const {
    std::vector<GlyphCell> out;
    for (GlyphCell* c = window->first_cell(); c && c->valid; c = c->next) out.push_back(*c);
    return out;
  }
  std::vector<TextRun> runs() const {
    std::vector<TextRun> out;
    for (TextRun* r = window->first_run(); r && r->valid; r = r->next) out.push_back(*r);
    return out;
  }

  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use{&fake};
  DisplayDevice32 device;
  RecordingHost host;
  std::unique_ptr<MessageWindow> window;
};

}  // namespace message_test
