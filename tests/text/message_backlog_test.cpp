// The backlog ring, the out name, the save comment and the backlog view's count, rows and voices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/input.h"
#include "message_test_support.h"
#include "scenario/game_state.h"

namespace {

using message_test::MessageFixture;

class Backlog : public MessageFixture {};

TEST_F(Backlog, RingOf61Entries) {
  // One push more than the ring holds, so the first is overwritten. Entry 0 is the newest and
  // entry e holds push 62 - e: entry 60 is push 2, and t1 is gone.
  for (int i = 1; i <= 62; ++i) {
    const std::string n = std::to_string(i);
    window->push_backlog(("v" + n).c_str(), ("N" + n).c_str(), ("t" + n).c_str());
  }
  EXPECT_STREQ(window->backlog_text(0), "t62");
  EXPECT_STREQ(window->backlog_text(60), "t2");
  for (int e = 0; e < 61; ++e) {
    const std::string n = std::to_string(62 - e);
    EXPECT_STREQ(window->backlog_voice_of(e), ("v" + n).c_str());
    EXPECT_STREQ(window->backlog_name(e), ("N" + n).c_str());
  }
  // One past the last entry gives null instead of wrapping round to the newest.
  EXPECT_EQ(window->backlog_text(61), nullptr);
  window->set_current_entry(nullptr, "X", nullptr);
  EXPECT_STREQ(window->backlog_name(0), "X");
  EXPECT_STREQ(window->backlog_text(0), "t62") << "only the given fields are replaced";
  EXPECT_STREQ(window->backlog_voice_of(0), "v62");
  window->clear_backlog();
  for (int e = 0; e < 61; ++e) {
    EXPECT_EQ(window->backlog_text(e), nullptr);
    EXPECT_EQ(window->backlog_name(e), nullptr);
    EXPECT_EQ(window->backlog_voice_of(e), nullptr);
  }
}

TEST_F(Backlog, OutNameAndSaveComment) {
  char out[MessageWindow::kOutNameSize];
  window->push_backlog(nullptr, "A",
                       "\x81\x69"
                       "aside\x81\x6a",
                       out);  // （aside）
  EXPECT_STREQ(out, "") << "an aside starts no lip flap";
  EXPECT_STREQ(window->backlog_name(0), "A");
  // This text shares its first byte, 0x81, with the aside above, so both bytes of the character
  // must be compared before the name is withheld.
  window->push_backlog(nullptr, "A",
                       "\x81\x49"
                       "!",
                       out);  // ！ is not （
  EXPECT_STREQ(out, "A");

  struct Case {
    const char* name;
    std::string text;
    std::string comment;
    int boxes;
  };
  const std::string t399(399, 'x'), t400(400, 'x');
  // The comment is the name followed by the text. The limit counts the text alone: 399 bytes fit,
  // while at 400 the text is left out, the name stays and one box is raised. In the last case @n
  // turns into a blank and the other codes vanish with their digits.
  const Case cases[] = {
      {"A", t399, "A" + t399, 0},
      {"A", t400, "A", 1},
      {nullptr, t399, t399, 0},
      {nullptr, t400, "", 1},
      {"B", "a@nb@cc00ff00c@kwd@ms0030e@wh30f", "Ba bcdef", 0},  // the markup is stripped
  };
  for (const Case& c : cases) {
    host.notices.clear();
    window->push_backlog(nullptr, c.name, c.text.c_str());
    EXPECT_EQ(std::string(g_game_state.save_comment), c.comment) << c.text.size();
    EXPECT_EQ(static_cast<int>(host.of("box").size()), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(host.of("box")[0].a, 1) << "owned by the main window";
    }
  }
  // A 700-byte name of two-byte characters is cut inside the field on a character boundary.
  std::string long_name;
  for (int i = 0; i < 350; ++i) long_name += "\x82\xa0";
  // The comment keeps 600 bytes, which is 300 whole characters, while out receives all 700, so
  // kOutNameSize has to leave room for 701.
  window->push_backlog(nullptr, long_name.c_str(), "x", out);
  EXPECT_EQ(std::strlen(g_game_state.save_comment), 600u);
  EXPECT_EQ(g_game_state.save_comment[GameState::kCommentSize - 1], '\0');
  EXPECT_EQ(std::strlen(out), 700u);
}

TEST_F(Backlog, ViewCountsLeadingEntriesAndReplaysVoices) {
  // Entry 5 (the second push) is empty: the count stops there.
  for (int i = 0; i < 7; ++i) window->push_backlog(i == 1 ? "" : "voice", nullptr, i == 1 ? "" : "t");
  window->backlog_open();
  // Entry e is push 6 - e, counting pushes from 0. Entries 0 to 4 count; entry 6 has a text but
  // lies behind the gap.
  EXPECT_EQ(window->backlog_count, 5);
  EXPECT_EQ(window->backlog_top, 0);
  EXPECT_EQ(g_input.regions[7].active, 1);
  host.notices.clear();
  window->replay_voice(61);
  window->replay_voice(-1);
  EXPECT_TRUE(host.of("voice").empty());
  window->replay_voice(0);
  ASSERT_EQ(host.of("voice").size(), 1u);
  EXPECT_EQ(host.of("voice")[0].text, "voice");
  window->backlog_voice(6);  // entry 2
  EXPECT_EQ(host.of("voice").size(), 2u);
  window->backlog_voice(3);
  EXPECT_EQ(host.of("voice").size(), 2u);
  // Rows: each entry drawn whole, in its own text rectangle, with no notice to the screens.
  host.notices.clear();
  window->backlog_draw_rows(0);
  EXPECT_TRUE(host.of("mode").empty());
  EXPECT_TRUE(host.of("cursor").empty());
  // Drawing leaves the window with the rectangle of the last row, entry 2, from y 106 to 166,
  // until reset_text_rect puts it back.
  EXPECT_EQ(window->text_rect, (Rect{50, 396 - 290, 780, 456 - 290}));
  EXPECT_EQ(window->shown_entry, 2);
  window->reset_text_rect();
  // g_input is global and backlog_open switched region 7 on, so it is cleared for later tests.
  g_input.deactivate_all();
}

}  // namespace
