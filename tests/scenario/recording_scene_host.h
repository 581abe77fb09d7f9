// A scene host that records every call as a line of text, with pictures given only by their size
// (each filled with one colour), optionally over a real 32-bit display device without a window.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/types.h"

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/surface_test_support.h"
#include "scenario/scene_host.h"

namespace scetest {

struct Picture {
  int width;
  int height;
  u32 colour;           // COLORREF of the picture
  bool masked = false;  // a character: the right half is its mask, all white
  int stripe = 0;       // the first columns of the colour half are stripe_colour instead
  u32 stripe_colour = 0;
};

// Calls that return nothing are checked through the lines they leave. The test fills pictures
// beforehand, and a name that is not in the map plays the part of an image that fails to load.
class RecordingSceneHost : public SceneHost {
 public:
  // Lines go to *sink (the interpreter host's list, so that both stay in one order).
  explicit RecordingSceneHost(std::vector<std::string>* sink, bool with_display) : sink_(sink) {
    // Without a display, display() and screen() give null and text_init makes no writer, but the
    // lines are recorded all the same.
    if (!with_display) return;
    device_ = std::make_unique<DisplayDevice32>();
    const DisplayDescriptor d = surface_test::descriptor(800, 600, 24, 0);
    // EXPECT is needed here, because the ASSERT macros return from their function and cannot be
    // used in a constructor.
    EXPECT_EQ(device_->init(&d), status::kOk);
  }

  DisplayDevice* display() override { return device_.get(); }
  RasterSurface* screen() override { return device_ ? device_->screen_surface() : nullptr; }
  int load_image(Surface* surface, const char* name) override {
    auto it = pictures.find(name);
    const bool found = it != pictures.end();
    // Recorded before the surface is looked at, so a missing picture or a null surface still
    // leaves its line.
    add(std::string("load ") + name + (found ? "" : " missing"));
    if (!found || !surface) return 0;
    if (surface->create(it->second.width, it->second.height) != status::kOk) return 0;
    auto* r = dynamic_cast<RasterSurface*>(surface);
    // A surface without raster access counts as loaded once it has its size; it just gets no
    // colours.
    if (!r) return 1;
    const Picture& p = it->second;
    (void)r->fill_rect(p.colour, nullptr);
    // A masked picture 200 wide has its mask in columns 100 to 199. The stripe is filled last, so
    // it wins where the two overlap.
    const Rect mask{p.width / 2, 0, p.width, p.height}, stripe{0, 0, p.stripe, p.height};
    if (p.masked) (void)r->fill_rect(0xFFFFFF, &mask);
    if (p.stripe > 0) (void)r->fill_rect(p.stripe_colour, &stripe);
    return 1;
  }
  void present(const Rect& r) override {
    add("present " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
        " " + std::to_string(r.bottom));
  }
  void sleep(u32 ms) override { add("sleep " + std::to_string(ms)); }
  int skip_mode() override { return skip; }
  void save_settings() override { add("save"); }
  void run_transition(Surface* image, const SceneEffect& e) override {
    std::string s = "transition " + std::to_string(e.number);
    // Trailing zeros are dropped: 3 0 5 0 0 0 0 0 is recorded as "3 0 5", and eight zeros add
    // nothing because last stays -1.
    int last = -1;
    for (int i = 0; i < 8; ++i)
      if (e.values[i]) last = i;
    for (int i = 0; i <= last; ++i) s += " " + std::to_string(e.values[i]);
    if (e.rule_name[0]) s += std::string(" rule=") + e.rule_name;
    if (image != scene) s += " (not the scene)";
    add(s);
  }
  void stop_full_anims() override { add("stop_full"); }
  void stop_blink_anim(int slot) override { add("stop_blink " + std::to_string(slot)); }
  void start_blink_anim(int slot, const char* name, RasterSurface*, int x) override {
    add("blink " + std::to_string(slot) + " " + name + " " + std::to_string(x));
  }
  void stop_mouth_anims() override { add("stop_mouths"); }
  void set_blink_timing(i32 a, i32 b, i32 c) override {
    add("blink_timing " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  void save_under_notices(RasterSurface* s) override { add("save_under " + where(s)); }
  void start_particles(int type) override { add("particles " + std::to_string(type)); }
  void stop_particles() override { add("particles stop"); }
  void stop_particle_spawning() override { add("particles no_spawn"); }
  void set_particle_image(const char* name) override { add(std::string("particle_image ") + name); }
  void draw_window_frame(Surface* target) override { add("frame " + where(target)); }
  void set_window_style(int style) override { add("style " + std::to_string(style)); }
  void text_init(int w, int h) override {
    add("text_init " + std::to_string(w) + " " + std::to_string(h));
    if (!device_) return;
    // The writer is asked for once and kept; a later text_init just creates it again at the new
    // size.
    if (!writer_) writer_ = device_->create_raster_surface(surface_kind::kDib);
    if (writer_) (void)writer_->create(w, h);
  }
  RasterSurface* text_draw(const char* text) override {
    add(std::string("text_draw ") + text);
    // Any text becomes a solid green block, so a test can find where it lands without knowing
    // glyphs. Green has the same value in a COLORREF and in a pixel word.
    if (writer_) (void)writer_->fill_rect(0x00FF00, nullptr);
    return writer_;
  }

  void add(std::string s) {
    if (sink_) sink_->push_back(std::move(s));
  }
  std::string where(const Surface* s) {
    if (!s) return "null";
    if (s == screen()) return "screen";
    if (s == scene) return "scene";
    return "other";
  }

  std::map<std::string, Picture> pictures;
  int skip = 0;
  const Surface* scene = nullptr;  // the scenario's scene surface, once made

 private:
  std::vector<std::string>* sink_;
  std::unique_ptr<DisplayDevice> device_;
  RasterSurface* writer_ = nullptr;
};

// The pixel word (0x00RRGGBB) at (x, y), or 0xDEADBEEF outside or without pixels.
inline u32 pixel_at(Surface* s, int x, int y) {
  // The mark for "no pixel" cannot be mistaken for a colour, since real pixels are cut to 24 bits
  // below.
  if (!s || x < 0 || y < 0 || x >= s->width() || y >= s->height()) return 0xDEADBEEF;
  const auto* p = static_cast<const u32*>(s->lock());
  if (!p) return 0xDEADBEEF;
  // The pitch counts 32-bit words here, not bytes: with a pitch of 800, the pixel (3, 2) is word
  // 1603.
  const u32 v = p[static_cast<size_t>(y) * s->pitch() + x] & 0xFFFFFF;
  (void)s->unlock();
  return v;
}

}  // namespace scetest
