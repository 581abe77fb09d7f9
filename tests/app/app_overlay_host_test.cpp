#include "app/app_overlay_host.h"

#include <gtest/gtest.h>

#include "app/app_transition_host.h"
#include "app/application.h"
#include "golden_picture.h"
#include "graphics/display_device.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "platform/font_fake.h"
#include "platform/system.h"
#include "scenario/define_data.h"
#include "scenario/define_fixture.h"
#include "scenario/game_state.h"
#include "scenario/save_data.h"
#include "text/message_window.h"

namespace {

// Save slot `n` in use, stamped with that local date and time.
void stamp_slot(int n, int year, int month, int day, int hour, int minute) {
  GameState& slot = g_save_data.slots[n];
  slot.in_use = 1;
  slot.save_year = static_cast<u16>(year);
  slot.save_month = static_cast<u8>(month);
  slot.save_day = static_cast<u8>(day);
  slot.save_hour = static_cast<u8>(hour);
  slot.save_minute = static_cast<u8>(minute);
}

TEST(AppOverlayHostTest, TheProgramInstallsItsHosts) {
  EXPECT_NE(dynamic_cast<AppTransitionHost*>(g_transition.host()), nullptr);
}

TEST(AppOverlayHostTest, ReadsTheGameStateAndTheSaveSlots) {
  AppOverlayHost host;
  g_game_state.color_mode = 2;
  g_game_state.color_red = 0x11;
  g_game_state.color_green = 0x22;
  g_game_state.color_blue = 0x33;
  u32 colour = 0;
  EXPECT_EQ(host.colour_mode(&colour), 2);
  EXPECT_EQ(colour, 0x332211u) << "a COLORREF: red in the low byte";
  g_game_state.color_mode = 0;

  stamp_slot(93, 2026, 12, 31, 23, 59);
  GameState& slot = g_save_data.slots[93];
  SaveStamp stamp;
  ASSERT_TRUE(host.save_stamp(93, &stamp));
  EXPECT_EQ(stamp.year, 2026);
  EXPECT_EQ(stamp.minute, 59);
  slot.in_use = 0;
  EXPECT_FALSE(host.save_stamp(93, &stamp)) << "an empty slot has no stamp";
  EXPECT_FALSE(host.save_stamp(100, &stamp));
  EXPECT_FALSE(host.save_stamp(-1, &stamp));
}

// The click-wait cursor and the particles follow the message window as it stands.
TEST(AppOverlayHostTest, TellsTheMessageWindowAsItStands) {
  AppOverlayHost host;
  const int visible = g_message_window.visible;
  const Rect rect = g_message_window.window_rect;
  g_message_window.visible = 1;
  g_message_window.window_rect = Rect{10, 400, 790, 590};
  EXPECT_TRUE(host.message_window_visible());
  const Rect r = host.message_window_rect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 400);
  EXPECT_EQ(r.right, 790);
  EXPECT_EQ(r.bottom, 590);
  g_message_window.visible = 0;
  EXPECT_FALSE(host.message_window_visible()) << "a hidden window shows no cursor";
  g_message_window.visible = visible;
  g_message_window.window_rect = rect;
}

// The define file's full group through the program: each slot takes the record of its place in the
// group, and its first rest comes from the classic generator.
TEST(AppOverlayHostTest, AFullGroupStartsItsRecordsByTheirPlace) {
  deftest::Image im;
  im.u32(8).u32(3).text("Town");
  for (int i = 1; i <= 3; ++i) im.u32(9).rec("Town", "", {10 * i, 0, 8, 8, 0, 0, 100 * i, -600, 4, 100, 2000, 500});
  g_define_data.parse_bytes(im.b.data(), static_cast<u32>(im.b.size()));
  plat::random_seed(77);
  u32 x = 77;
  auto next = [&x] {
    x = x * 214013u + 2531011u;
    return static_cast<int>((x >> 16) & 0x7FFF);
  };
  g_define_data.start_full_group("TOWN", nullptr);
  for (int slot = 0; slot < GameOverlay::kFullSlots; ++slot) {
    SCOPED_TRACE(slot);
    if (slot >= 3) {
      EXPECT_EQ(g_overlay.full_active[slot], 0) << "the group has three records";
      continue;
    }
    ASSERT_EQ(g_overlay.full_active[slot], 1);
    const FullAnimSlot& s = g_overlay.full_slots[slot];
    EXPECT_EQ(s.frame_x, 10 * (slot + 1));
    EXPECT_EQ(s.x, 100 * (slot + 1));
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.frame_count, 4);
    const u32 started = g_overlay.full_next_frame[slot] - 100;
    EXPECT_EQ(s.pause_end - started, static_cast<u32>(next() % 500));
  }
  g_overlay.stop_full_anims();
}

TEST(AppOverlayHostTest, SaveScreenTakesTheNoticesDownFirst) {
  g_overlay.bars_shown = 1;
  g_overlay.notice_shown = 1;
  g_app.save_screen();
  EXPECT_EQ(g_overlay.bars_shown, 0);
  EXPECT_EQ(g_overlay.notice_shown, 0);
}

// The quick notice's writer on the application's display: a window-less 32-bit device, whose
// surfaces go with it at the end of each test.
class NoticeWriterTest : public ::testing::Test {
 protected:
  static constexpr int kSlot = 90;  // the first quick slot: "Quick Save 1"
  void SetUp() override {
    DisplayDescriptor d{kDisplayDescriptorSize, 0, 0, 800, 600, 24, 0};
    ASSERT_EQ(device.init(&d), status::kOk);
    saved_display = g_app.display;
    g_app.display = &device;
    stamp_slot(kSlot, 2026, 3, 7, 9, 5);
  }
  void TearDown() override {
    host.release_notice_writer();
    g_save_data.slots[kSlot].in_use = 0;
    g_app.display = saved_display;
  }
  // Pixels of `s` in `r` that differ from `colour`.
  static int count_not(RasterSurface* s, const Rect& r, u32 colour) {
    const auto* px = static_cast<const u32*>(s->lock());
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (px[y * s->pitch() + x] & 0xFFFFFF) != colour;
    s->unlock();
    return n;
  }
  static u32 pixel_at(RasterSurface* s, int x, int y) {
    const u32 v = static_cast<const u32*>(s->lock())[y * s->pitch() + x] & 0xFFFFFF;
    s->unlock();
    return v;
  }
  // The overlay with the host under test, showing the notice of the quick slot until far ahead.
  void show_notice(GameOverlay* overlay, int is_save) {
    overlay->set_host(&host);
    overlay->notice_shown = 1;
    overlay->notice_is_save = is_save;
    overlay->notice_slot = kSlot;
    overlay->notice_deadline = host.now() + 60000;
  }
  DisplayDevice32 device;
  DisplayDevice* saved_display = nullptr;
  AppOverlayHost host;
};

// The notice style: 20 x 8 white text with a black shadow one pixel down and right, drawn twice
// (double strike), on a 400 x 32 surface keyed on magenta; one line, whole.
TEST_F(NoticeWriterTest, WritesTheNoticeInItsStyle) {
  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  ASSERT_TRUE(host.create_notice_writer());
  const TextStyle& style = host.notice_style();
  EXPECT_EQ(style.font_style.font.height, 20);
  EXPECT_EQ(style.font_style.font.width, 8);
  EXPECT_EQ(style.background, 0xFF00FFu);

  const char text[] = "Quick Save 1 : 2026/03/07 09:05";
  Surface* drawn = host.draw_notice_text(text);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->width(), 400);
  EXPECT_EQ(drawn->height(), 32);
  int white = 0, black = 0;
  for (const plat::TextOutRecord& call : fake.text_out_calls()) {
    EXPECT_EQ(call.text, text) << "the notice is one line";
    EXPECT_EQ(call.font.height, 20);
    EXPECT_EQ(call.font.width, 8);
    white += call.colour == 0xFFFFFFu;
    black += call.colour == 0x000000u;
  }
  EXPECT_EQ(white, 2) << "double strike: the text twice";
  EXPECT_EQ(black, 2) << "and its shadow under each";

  auto* surface = static_cast<RasterSurface*>(drawn);
  EXPECT_GT(count_not(surface, Rect{0, 0, 400, 22}, 0xFF00FF), 0) << "the text lies in the rows shown";
  EXPECT_EQ(count_not(surface, Rect{0, 22, 400, 32}, 0xFF00FF), 0);
  EXPECT_EQ(count_not(surface, Rect{8 * 31 + 2, 0, 400, 32}, 0xFF00FF), 0) << "31 cells of 8 and the shadow";
}

// Each create makes the writer anew; without a display there is a style but no surface to draw on.
TEST_F(NoticeWriterTest, WithoutADisplayNothingIsDrawn) {
  ASSERT_TRUE(host.create_notice_writer());
  ASSERT_TRUE(host.create_notice_writer()) << "a second create replaces the first writer";
  EXPECT_NE(host.draw_notice_text("Quick Load 1"), nullptr);
  host.release_notice_writer();
  EXPECT_EQ(host.draw_notice_text("Quick Load 1"), nullptr) << "released";
  g_app.display = nullptr;
  EXPECT_TRUE(host.create_notice_writer()) << "the style is set all the same";
  EXPECT_EQ(host.draw_notice_text("Quick Load 1"), nullptr);
}

// The notice over a scene, as the game screen shows it: the installed face (IPAGothic behind the
// default face), keyed onto the screen at (10, 10); nothing outside (10, 10)-(410, 32) changes.
TEST_F(NoticeWriterTest, TheOverlayShowsTheNoticeOnTheScreen) {
  RasterSurface* screen = device.screen_surface();
  ASSERT_EQ(screen->fill_rect(0x604830, nullptr), status::kOk);
  const u32 bg = pixel_at(screen, 0, 0);
  ASSERT_TRUE(host.create_notice_writer());
  GameOverlay overlay;
  show_notice(&overlay, 1);
  EXPECT_EQ(overlay.draw_quick_notice(), 1);
  EXPECT_EQ(overlay.notice_shown, 1) << "still before its deadline";
  EXPECT_GT(count_not(screen, Rect{10, 10, 410, 32}, bg), 200);
  EXPECT_EQ(count_not(screen, Rect{0, 32, 800, 600}, bg), 0);
  EXPECT_EQ(count_not(screen, Rect{0, 0, 10, 32}, bg), 0);
  EXPECT_EQ(count_not(screen, Rect{0, 0, 800, 10}, bg), 0);

  golden::Picture pic;
  pic.width = 420;
  pic.height = 42;
  const auto* px = static_cast<const u32*>(screen->lock());
  ASSERT_NE(px, nullptr);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) pic.pixels.push_back(px[y * screen->pitch() + x] & 0xFFFFFF);
  screen->unlock();
  golden::compare_with_golden(pic, "app/quick_notice.png");

  ASSERT_EQ(screen->fill_rect(0x604830, nullptr), status::kOk);
  show_notice(&overlay, 0);
  g_save_data.slots[kSlot].in_use = 0;
  EXPECT_EQ(overlay.draw_quick_notice(), 0) << "an empty slot has no notice";
  EXPECT_EQ(count_not(screen, Rect{0, 0, 800, 600}, bg), 0);
}

}  // namespace
