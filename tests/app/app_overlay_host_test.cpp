/*
 * Checks how the overlay host answers from global program state: the screen colour out of the game
 * state, the dates out of the save slots, and the message window's visibility and rectangle. Other
 * tests go through the globals themselves, starting a define group in the overlay's slots or
 * calling save_screen on the application. Since the tests write to these shared objects directly,
 * several put values back before they end.
 */
#include "app/app_overlay_host.h"

#include <gtest/gtest.h>

#include "app/app_transition_host.h"
#include "app/application.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/transition.h"
#include "platform/system.h"
#include "scenario/define_data.h"
#include "scenario/define_fixture.h"
#include "scenario/game_state.h"
#include "scenario/save_data.h"
#include "text/message_window.h"

namespace {

TEST(AppOverlayHostTest, TheProgramInstallsItsHosts) {
  // The cast gives null both for no host and for a host of another type, so one check covers both.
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

  GameState& slot = g_save_data.slots[93];
  slot.in_use = 1;
  slot.save_year = 2026;
  slot.save_month = 12;
  slot.save_day = 31;
  slot.save_hour = 23;
  slot.save_minute = 59;
  SaveStamp stamp;
  ASSERT_TRUE(host.save_stamp(93, &stamp));
  EXPECT_EQ(stamp.year, 2026);
  EXPECT_EQ(stamp.minute, 59);
  // The date fields keep their values, so the refusal below rests on in_use alone.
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
  // Repeats the seeded generator step by step, with one draw for each started record in slot
  // order. Seed 77 first gives 19010012, whose bits 16 to 30 hold 290, so slot 0 rests for 290. An
  // extra draw inside start_full_group would shift the values of the later slots.
  auto next = [&x] {
    x = x * 214013u + 2531011u;
    return static_cast<int>((x >> 16) & 0x7FFF);
  };
  // The group was defined as "Town", so the lookup has to ignore case.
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
    // The test doesn't set the clock, so the start time is worked back from the next frame's time
    // less the record's 100. Unsigned subtraction stays right even if the clock wraps.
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

}  // namespace
