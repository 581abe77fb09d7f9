// A message window on a window-less 32-bit display with a host that records the notices, for the
// tests of the fonts, the layout, the reveal and the backlog.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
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

// A style sheet with known bands: art red where its mask is set (x < 100 only), a full background
// mask; buttons green (normal) and blue (highlighted) with full masks. The indicator sheet holds
// frame f of the auto rows in grey 40 + 40 f and of the skip rows in grey 60 + 40 f, with full masks.
inline int make_part(Surface* s, const char* name) {
  auto* r = dynamic_cast<RasterSurface*>(s);
  if (!r) return 0;
  if (std::strcmp(name, "p_message") == 0) {
    r->create(800, 1078);
    r->fill_rect(0, nullptr);
    const Rect art{0, 136, 800, 292}, art_mask{0, 292, 100, 448}, back_mask{0, 448, 800, 604};
    r->fill_rect(0x0000FF, &art);
    r->fill_rect(0xFFFFFF, &art_mask);
    r->fill_rect(0xFFFFFF, &back_mask);
    for (int i = 0; i < 9; ++i) {
      const int top = 604 + 18 * i;
      const Rect normal{0, top, 64, top + 18}, hot{64, top, 128, top + 18}, masks{128, top, 256, top + 18};
      r->fill_rect(0x00FF00, &normal);
      r->fill_rect(0xFF0000, &hot);
      r->fill_rect(0xFFFFFF, &masks);
    }
    return 1;
  }
  if (std::strcmp(name, "p_as_icon") == 0) {
    r->create(176, 288);
    for (int f = 0; f < 8; ++f) {
      const Rect frame{0, 36 * f, 88, 36 * f + 36}, mask{88, 36 * f, 176, 36 * f + 36};
      r->fill_rect(static_cast<u32>(f < 4 ? 40 + 40 * f : 60 + 40 * (f - 4)) * 0x010101u, &frame);
      r->fill_rect(0xFFFFFF, &mask);
    }
    return 1;
  }
  if (std::strcmp(name, "p_message_log") == 0) {
    // The view's frame: a dark border with a clear middle, scroll buttons, a return button and the
    // voice icon, each with a full mask.
    r->create(1728, 660);
    r->fill_rect(0, nullptr);
    const Rect frame{0, 0, 800, 600}, frame_mask{928, 0, 1728, 600}, clear{928 + 40, 90, 928 + 760, 560};
    r->fill_rect(0x604020, &frame);
    r->fill_rect(0xFFFFFF, &frame_mask);
    r->fill_rect(0x000000, &clear);
    const Rect buttons{800, 145, 832, 461}, hot{832, 145, 864, 461}, button_masks{864, 145, 928, 461};
    r->fill_rect(0x808000, &buttons);
    r->fill_rect(0xFFFF00, &hot);
    r->fill_rect(0xFFFFFF, &button_masks);
    const Rect icon{0, 600, 16, 616}, icon_masks{16, 600, 48, 616};
    r->fill_rect(0x00C0FF, &icon);
    r->fill_rect(0xFFFFFF, &icon_masks);
    const Rect back{0, 630, 112, 660}, back_hot{112, 630, 224, 660}, back_masks{240, 600, 472, 660};
    r->fill_rect(0x404080, &back);
    r->fill_rect(0x8080FF, &back_hot);
    r->fill_rect(0xFFFFFF, &back_masks);
    return 1;
  }
  return 0;
}

class RecordingHost : public MessageWindowHost {
 public:
  DisplayDevice* display() override { return device; }
  RasterSurface* screen() override { return device ? device->screen_surface() : nullptr; }
  int load_image(Surface* s, const char* name) override { return loader ? loader(s, name) : 0; }
  int text_antialias() override { return antialias; }
  void set_text_antialias(int on) override { antialias = on; }
  std::string base_folder() override { return base; }
  void message_box(const char* text, bool owned) override {
    notices.push_back({"box", owned ? 1 : 0, 0, 0, text});
  }
  void set_glyph_delay(int d) override { notices.push_back({"delay", d, 0, 0, {}}); }
  void set_scene_mode(int m) override { notices.push_back({"mode", m, 0, 0, {}}); }
  void show_wait_cursor(int x, int y, bool restart) override {
    notices.push_back({"cursor", x, y, restart ? 1 : 0, {}});
  }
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
    ASSERT_EQ(device.init(&d), status::kOk);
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
