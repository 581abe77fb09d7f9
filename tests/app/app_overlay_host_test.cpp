#include "app/app_overlay_host.h"

#include <gtest/gtest.h>

#include "app/app_transition_host.h"
#include "app/application.h"
#include "graphics/game_overlay.h"
#include "graphics/particle_effects.h"
#include "graphics/transition.h"
#include "scenario/game_state.h"
#include "scenario/save_data.h"

namespace {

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
  slot.in_use = 0;
  EXPECT_FALSE(host.save_stamp(93, &stamp)) << "an empty slot has no stamp";
  EXPECT_FALSE(host.save_stamp(100, &stamp));
  EXPECT_FALSE(host.save_stamp(-1, &stamp));
}

TEST(AppOverlayHostTest, SaveScreenTakesTheNoticesDownFirst) {
  g_overlay.bars_shown = 1;
  g_overlay.notice_shown = 1;
  g_app.save_screen();
  EXPECT_EQ(g_overlay.bars_shown, 0);
  EXPECT_EQ(g_overlay.notice_shown, 0);
}

}  // namespace
