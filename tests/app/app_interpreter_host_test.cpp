#include "app/app_interpreter_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/font_fake.h"
#include "scenario/game_state.h"
#include "text/message_window.h"

namespace {

// The interpreter's message road: the line becomes backlog entry 0 with its variables expanded,
// is laid out, and its reveal starts at the first glyph.
TEST(AppInterpreterHostTest, MessageLineIsLaidOutAndItsRevealRestarts) {
  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  AppInterpreterHost host;
  std::strcpy(g_game_state.string_vars[2], "Lira");
  host.message_line(0xE7, nullptr, "@s002", "Hello@nthere");
  EXPECT_STREQ(g_message_window.backlog_name(0), "Lira");
  EXPECT_STREQ(g_message_window.backlog_text(0), "Hello@nthere");
  GlyphCell* first = g_message_window.first_cell();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->valid);
  EXPECT_EQ(first->name_flag, 1);
  EXPECT_EQ(g_message_window.reveal_cursor(), first);
  int cells = 0;
  for (GlyphCell* c = first; c && c->valid; c = c->next) ++cells;
  EXPECT_EQ(cells, 4 + 10);
  EXPECT_NE(std::strstr(g_game_state.save_comment, "Lira"), nullptr);
  g_message_window.clear_backlog();
  std::memset(g_game_state.string_vars[2], 0, GameState::kStringVarSize);
}

}  // namespace
