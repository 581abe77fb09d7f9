#include "app/app_interpreter_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/application.h"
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

namespace {

// The font commands: FontSize sets the size until FontReset brings back the base size (the one
// "fonttype.txt" gave, as @r does); AntiAliasSet switches the grey glyphs on only at full colour.
TEST(AppInterpreterHostTest, FontCommands) {
  AppInterpreterHost host;
  Operands ops;
  ops.count = 1;
  const int base = g_message_window.base_text_size;
  g_message_window.base_text_size = 22;
  ops.op[0] = Operand{'b', 0, 0x118};  // only the low byte counts
  host.command(0x6B, ops, 0);
  EXPECT_EQ(g_message_window.text_size, 24);
  EXPECT_EQ(g_message_window.window_font.height, 24);
  EXPECT_EQ(g_message_window.window_font.width, 12);
  ops.count = 0;
  host.command(0x6E, ops, 1);
  EXPECT_EQ(g_message_window.text_size, 22);
  EXPECT_EQ(g_message_window.window_font.height, 22);
  g_message_window.base_text_size = base;
  g_message_window.text_size = base;
  g_message_window.reset_font();

  const int depth = g_app.screen_depth, aa = g_app.text_antialias;
  ops.count = 1;
  struct Case {
    u32 value;
    int depth, want;
  };
  for (const Case& c : {Case{1, 24, 1}, Case{1, 16, 0}, Case{0, 24, 0}, Case{2, 24, 0}}) {
    g_app.screen_depth = c.depth;
    ops.op[0] = Operand{'b', 0, c.value};
    host.command(0x76, ops, 0);
    EXPECT_EQ(g_app.text_antialias, c.want) << c.value << " " << c.depth;
  }
  g_app.screen_depth = depth;
  g_app.text_antialias = aa;
}

}  // namespace

namespace {

// A choice of three: the backlog entry lists the choices, and the save comment says a choice is
// open (CP932 bytes of "選択肢@n1. A@n2. B@n3. C@n" and "選択肢です。").
TEST(AppInterpreterHostTest, AChoiceGoesIntoTheBacklogAndTheSaveComment) {
  plat::FakeTextBackend fake;
  plat::ScopedTextBackend use(&fake);
  AppInterpreterHost host;
  const char* texts[] = {"A", "B", "C"};
  host.open_select(3, texts);
  EXPECT_STREQ(g_message_window.backlog_text(0), "\x91\x49\x91\xF0\x8E\x88@n1. A@n2. B@n3. C@n");
  EXPECT_STREQ(g_game_state.save_comment, "\x91\x49\x91\xF0\x8E\x88\x82\xC5\x82\xB7\x81\x42");
  g_message_window.clear_backlog();
}

}  // namespace
