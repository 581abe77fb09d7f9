#include "app/app_message_window_host.h"

#include <gtest/gtest.h>

#include "graphics/game_overlay.h"

namespace {

// The reveal's wait cursor reaches the overlay at its place and is shown there.
TEST(AppMessageWindowHostTest, WaitCursorGoesToTheOverlay) {
  AppMessageWindowHost host;
  for (bool restart : {false, true}) {
    g_overlay.forget_wait_cursor();
    host.show_wait_cursor(120 + restart, 480, restart);
    EXPECT_EQ(g_overlay.cursor_x, 120 + restart);
    EXPECT_EQ(g_overlay.cursor_y, 480);
    EXPECT_EQ(g_overlay.cursor_shown, 1);
    EXPECT_EQ(g_overlay.cursor_frame_base, 0);
  }
  g_overlay.forget_wait_cursor();
}

}  // namespace
