// The message markup on the fixed-metric fake backend: composition, the exact cells and runs each
// markup text lays out, the line breaks and hanging characters, and texts that once read past
// their end, recursed without end or overran fixed buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings.h"
#include "message_test_support.h"
#include "scenario/game_state.h"
#include "scenario/scenario.h"

namespace {

using message_test::MessageFixture;

#define A_ "\x82\xa0"        // あ
#define MARU "\x81\x42"      // 。
#define KAGI "\x81\x75"      // 「
#define KAGI_END "\x81\x76"  // 」
#define PAREN "\x81\x69"     // （
#define BANG "\x81\x49"      // ！

std::string repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Pos {
  int x, y;
};

class Layout : public MessageFixture {};

TEST_F(Layout, NameAndTextLinesByStyle) {
  struct Case {
    int style;
    const char* name;
    int name_y;  // window y of the name (-1: no name cell)
    int text_y;  // window y of the first text cell
    int cells;   // all cells
  };
  // With a name: the name at 4, then @m (+20) and, for style 0, @p (+6). Without: " " at 4, @n
  // (+22) and @p (+6) for style 0; @n only for styles 1-3; style 4 runs straight into the text.
  const Case cases[] = {
      {0, "A", 4, 30, 2},     {1, "A", 4, 24, 2},     {3, "A", 4, 24, 2}, {4, "A", 4, 4, 2}, {0, nullptr, 4, 32, 2},
      {2, nullptr, 4, 26, 2}, {4, nullptr, -1, 4, 1}, {0, "", 4, 32, 2},  // an empty name is no name
  };
  for (const Case& c : cases) {
    window->style = c.style;
    ASSERT_EQ(show(c.name, "B"), c.name && *c.name ? 1 : 1);
    const auto got = cells();
    ASSERT_EQ(static_cast<int>(got.size()), c.cells) << c.style;
    EXPECT_EQ(got.front().window_y, c.name_y == -1 ? c.text_y : c.name_y) << c.style;
    EXPECT_EQ(got.back().window_y, c.text_y) << c.style;
    const bool named = c.name && *c.name;
    EXPECT_EQ(got.back().window_x, (named && c.style == 4) ? 10 : 0) << c.style;
    EXPECT_EQ(got.front().name_flag, named ? 1 : 0) << c.style;
    EXPECT_EQ(got.back().name_flag, (named && c.style == 4) ? 1 : 0) << "style 4 keeps the name flag";
  }
}

TEST_F(Layout, IndentOnlyWithANameFromTheSecondTextLine) {
  show("A", "x@ny");
  auto got = cells();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].window_x, 0);
  EXPECT_EQ(got[2].window_x, 20) << "the width of 「";
  EXPECT_EQ(got[2].window_y, 30 + 22);
  show(nullptr, "x@ny");
  got = cells();
  EXPECT_EQ(got.back().window_x, 0);
}

TEST_F(Layout, FullLineHangsTwoCharactersAndLatinWordsWrap) {
  show("A", (repeat(A_, 33) + MARU MARU MARU).c_str());
  auto got = cells();
  ASSERT_EQ(got.size(), 1u + 36u);
  EXPECT_EQ(got[34].window_x, 660);
  EXPECT_EQ(got[35].window_x, 680);
  EXPECT_EQ(got[34].window_y, 30);
  EXPECT_EQ(got[35].window_y, 30);
  EXPECT_EQ(got[36].window_x, 20) << "the next line is indented";
  EXPECT_EQ(got[36].window_y, 54) << "a full line advances size + 4";

  show("A", (repeat(A_, 32) + "abc").c_str());
  got = cells();
  ASSERT_EQ(got.size(), 1u + 35u);
  EXPECT_EQ(got[33].window_x, 20);
  EXPECT_EQ(got[33].window_y, 50) << "a Latin wrap advances size";

  // A full line followed by @n gives two breaks (kept as designed).
  show(nullptr, (repeat(A_, 33) + "@nx").c_str());
  got = cells();
  EXPECT_EQ(got.back().window_y, 32 + 24 + 22);
  // A single-byte character never hangs.
  show(nullptr, (repeat(A_, 33) + "..").c_str());
  got = cells();
  EXPECT_EQ(got.back().window_y, 32 + 24) << "a full line breaks before them";
}

TEST_F(Layout, MixedSizesStandOnTheLineBottom) {
  window->style = 4;
  show(nullptr, "@wh30" A_ "@wh10" A_);
  const auto got = cells();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].window_y, 4 - 10 + 3);
  EXPECT_EQ(got[0].size, 30);
  EXPECT_EQ(got[0].advance, 30);
  EXPECT_EQ(got[0].layer_y, 30) << "the run row moves by the new size";
  EXPECT_EQ(got[1].window_y, 4 + 10);
  EXPECT_EQ(got[1].layer_y, 40);
  // The next message starts at the base size again.
  show(nullptr, "x");
  EXPECT_EQ(cells()[0].size, 20);
}

TEST_F(Layout, RunsOfAMessage) {
  window->style = 4;
  show(nullptr, "ab@ccff0000cd@n" KAGI "e" KAGI_END);
  const auto got = runs();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_STREQ(got[0].text, "ab");
  EXPECT_EQ(got[0].layer_x, 0);
  EXPECT_EQ(got[0].layer_y, 0);
  EXPECT_EQ(got[0].text_colour, 0xFFFFFFu);
  EXPECT_STREQ(got[1].text, "cd");
  EXPECT_EQ(got[1].layer_x, 20);
  EXPECT_EQ(got[1].layer_y, 0);
  EXPECT_EQ(got[1].text_colour, 0x0000FFu);
  EXPECT_STREQ(got[2].text, KAGI "e" KAGI_END);
  EXPECT_EQ(got[2].layer_x, 0);
  EXPECT_EQ(got[2].layer_y, 20);
  EXPECT_EQ(got[2].text_colour, 0x0000FFu);
  EXPECT_EQ(got[2].font.height, 20);
  EXPECT_EQ(got[2].font.width, 10);
  const auto c = cells();
  ASSERT_EQ(c.size(), 7u);
  EXPECT_EQ(c[2].text_colour, 0x0000FFu);
  EXPECT_EQ(c[5].layer_x, 20) << "e after 「";
}

TEST_F(Layout, CodesTable) {
  window->style = 4;
  std::strcpy(g_game_state.string_vars[1], "Q@n");
  g_game_state.local_flags[5] = 42;
  struct Case {
    const char* text;
    const char* shown;  // the characters of the cells, in order
  };
  const Case cases[] = {
      {"@N", "N"},     {"@ca", "ca"},  {"@kw", ""},      {"a@kw", "a"},     {"@s1x2", "Q@n"}, {"@s001z", "Q@nz"},
      {"@f005", "42"}, {"@f900", "0"}, {"@s999", ""},    {"@g999", "0"},    {"@x@", "x"},     {"@@n", "@n"},
      {"@wh", ""},     {"@cc12", ""},  {"@ms12", "s12"}, {"@ms0050a", "a"}, {"a@b@ib", "ab"}, {"@l01x", "x"},
      {"@rx", "x"},    {"@", ""},      {"ab\x82", "ab"}, {"\x82", ""},
  };
  // Entry 0 holds each text as it stands (set_current_entry does not expand), so the layout meets
  // the codes itself.
  window->push_backlog(nullptr, nullptr, "x");
  for (const Case& c : cases) {
    window->set_current_entry(nullptr, nullptr, c.text);
    std::string shown;
    if (window->show_message(0) == 1)
      for (const auto& r : runs()) shown += r.text;  // cells carry no bytes; their runs do
    EXPECT_EQ(shown, c.shown) << c.text;
  }
  // Expansion puts a variable's value into the text, where the layout meets its markup.
  window->push_backlog(nullptr, nullptr, "@s001");
  EXPECT_STREQ(window->backlog_text(0), "Q@n");
  std::memset(g_game_state.string_vars[1], 0, GameState::kStringVarSize);
  g_game_state.local_flags[5] = 0;
}

TEST_F(Layout, CellStateFromCodes) {
  window->style = 4;
  show(nullptr, "a@kwb@ms0050c@rd");
  const auto c = cells();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].wait_kind, 14);
  EXPECT_EQ(c[1].wait_kind, 12) << "the cell after @kw";
  EXPECT_EQ(c[2].wait_kind, 14);
  EXPECT_EQ(c[2].glyph_delay, 50);
  EXPECT_EQ(c[3].glyph_delay, 0) << "@r resets the delay";
  EXPECT_EQ(c[3].layer_y, 20) << "@r moves the run row";
  // @m versus @ms: "sorry" after a name in style 1 keeps its s and the name-line break.
  window->style = 1;
  show("A", "sorry");
  const auto s = cells();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[1].window_y, 24);
  EXPECT_EQ(s[1].glyph_delay, 0);
  // The name flag does not leak from a style-4 message with a name into the next one.
  window->style = 4;
  show("A", "x");
  EXPECT_EQ(cells().back().name_flag, 1);
  show(nullptr, "y");
  EXPECT_EQ(cells().back().name_flag, 0);
  // A name without a text lays out the name.
  window->push_backlog(nullptr, "Name", nullptr);
  EXPECT_EQ(window->show_message(0), 1);
  EXPECT_EQ(cells().size(), 4u);
  // Nothing at all is refused and changes nothing.
  window->visible = 0;
  window->push_backlog(nullptr, nullptr, nullptr);
  EXPECT_EQ(window->show_message(0), -1);
  EXPECT_EQ(window->visible, 0);
  EXPECT_EQ(window->show_message(61), -1);
  EXPECT_EQ(window->show_message(-1), -1);
}

TEST_F(Layout, AliasesAndTheChoiceForm) {
  auto& aliases = const_cast<AliasTable&>(g_scenario.aliases());  // the compiler fills it in play
  aliases.add("kind", "F5");
  aliases.add("bad", "c12");
  g_game_state.local_flags[5] = 7;
  String out;
  window->expand_text_vars(&out, "[@{kind}][@{bad}][@{fresh}][@{open");
  EXPECT_STREQ(out.c_str(), "[7][][0][@{open") << "an undefined f-name becomes @f000";
  ASSERT_EQ(host.of("box").size(), 1u) << "only a value that names no flag or variable is reported";
  EXPECT_NE(host.of("box")[0].text.find("bad"), std::string::npos);
  // A long alias name is no buffer overrun.
  window->expand_text_vars(&out, ("@{" + std::string(120, 'q') + "}").c_str());
  g_game_state.local_flags[5] = 0;
  // A variable holding its own reference is inserted once, not expanded again.
  std::strcpy(g_game_state.string_vars[1], "@s001");
  window->expand_text_vars(&out, "<@s001>");
  EXPECT_STREQ(out.c_str(), "<@s001>");
  window->style = 4;
  show(nullptr, "@s001");
  EXPECT_EQ(cells().size(), 5u);
  std::memset(g_game_state.string_vars[1], 0, GameState::kStringVarSize);
  // The chosen choice: no name cells, a clean state.
  show(nullptr, "a@kw");
  window->set_current_entry(nullptr, "\x91\x49\x91\xf0", "yes");  // 選択
  ASSERT_EQ(window->show_message(0), 1);
  const auto c = cells();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].name_flag, 0);
  EXPECT_EQ(c[0].wait_kind, 14) << "no stale @kw from the last message";
  EXPECT_EQ(c[0].window_x, 0);
}

TEST_F(Layout, HostileTextsEnd) {
  window->style = 0;
  const std::string texts[] = {
      std::string(1500, 'a'),           // long, wrapped between characters
      std::string(70, 'w'),             // a 700-px word with no space
      repeat("\xb1", 80),               // half-width katakana count as Latin
      "@wh04" + std::string(300, 'x'),  // runs are split before 239 bytes
      "@wh00abc",                       // size 0
      "@wh99" + repeat(A_, 40),
      repeat("@n", 300),
      repeat("@s001", 50),
  };
  for (const std::string& t : texts) {
    const std::size_t n = t.size() + 1;
    std::unique_ptr<char[]> block(new char[n]);
    std::memcpy(block.get(), t.c_str(), n);
    show("A", block.get());
    for (const auto& r : runs()) EXPECT_LT(std::strlen(r.text), 240u);
  }
  show(nullptr, std::string(70, 'w').c_str());
  const auto c = cells();
  ASSERT_EQ(c.size(), 1u + 70u);
  EXPECT_EQ(c[66].window_x, 650);
  EXPECT_EQ(c[67].window_x, 0) << "the word is broken where the line is full";
}

}  // namespace
