// The program's own message box as a dialog: its layout around the text, its answers, and its text
// drawn exactly as the text service draws the same lines in the default face.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace {

// The texts of the box's controls in layout order, from the dialog's dump (UTF-8).
std::vector<std::string> control_texts(const plat::Dialog* d, const char* kind) {
  std::vector<std::string> out;
  std::istringstream in(plat::dialog_dump(d));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
      std::size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab - at));
      at = tab + 1;
    }
    if (f[1] == kind) out.push_back(line.substr(at));
  }
  return out;
}

struct Box {
  explicit Box(const std::string& utf8_text, const char* caption = "VELMORA",
               plat::BoxIcon icon = plat::BoxIcon::None) {
    d = plat::message_box_create(plat::utf8_to_cp932(utf8_text).c_str(), caption, icon, 400, 300, &answered);
  }
  ~Box() { plat::dialog_destroy(d); }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  bool answered = false;
  plat::Dialog* d = nullptr;
};

TEST(MessageBox, HoldsTheLinesAndAnOkButtonCentredOnThePoint) {
  Box b("一行目\r\n二行目\n");
  EXPECT_EQ(plat::dialog_number(b.d), plat::kMessageBoxNumber);
  EXPECT_STREQ(plat::dialog_title(b.d), "VELMORA");
  EXPECT_EQ(control_texts(b.d, "text"), (std::vector<std::string>{"一行目", "二行目"}));
  EXPECT_EQ(control_texts(b.d, "button"), std::vector<std::string>{"OK"});
  EXPECT_EQ(plat::dialog_focused(b.d), plat::kMessageBoxOk);
  int x = 0, y = 0, w = 0, h = 0;
  plat::dialog_position(b.d, &x, &y);
  plat::dialog_size(b.d, &w, &h);
  EXPECT_NEAR(x + w / 2, 400, 1);
  EXPECT_NEAR(y + h / 2, 300, 1);
  EXPECT_FALSE(plat::dialog_visible(b.d));
  EXPECT_FALSE(b.answered);
}

TEST(MessageBox, ReturnSpaceEscapeAClickAndTheCloseButtonAnswerIt) {
  struct Answer {
    const char* name;
    void (*act)(plat::Dialog*);
  };
  const Answer answers[] = {
      {"Return", [](plat::Dialog* d) { plat::dialog_key(d, 0x0D, false); }},
      {"Space", [](plat::Dialog* d) { plat::dialog_key(d, 0x20, false); }},
      {"Escape", [](plat::Dialog* d) { plat::dialog_key(d, 0x1B, false); }},
      {"close button", [](plat::Dialog* d) { plat::dialog_close_request(d); }},
      {"click on OK",
       [](plat::Dialog* d) {
         int w = 0, h = 0;
         plat::dialog_size(d, &w, &h);
         plat::dialog_mouse_button(d, w / 2, h - 20, true);
         plat::dialog_mouse_button(d, w / 2, h - 20, false);
       }},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.name);
    Box b("テキスト");
    plat::dialog_show(b.d, true);
    a.act(b.d);
    EXPECT_TRUE(b.answered);
  }
  Box b("テキスト");
  plat::dialog_show(b.d, true);
  plat::dialog_key(b.d, 'A', false);  // any other key does nothing
  EXPECT_FALSE(b.answered);
}

TEST(MessageBox, LongLinesWrapAtCharactersWithinTheBox) {
  std::string line;
  for (int i = 0; i < 80; ++i) line += "あ";  // 1760 pixels at the box's size
  Box b("始め\n" + line);
  const std::vector<std::string> texts = control_texts(b.d, "text");
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "始め");
  std::string joined;
  for (std::size_t i = 1; i < texts.size(); ++i) joined += texts[i];
  EXPECT_EQ(joined, line);  // nothing lost, no character split
  int w = 0, h = 0;
  plat::dialog_size(b.d, &w, &h);
  EXPECT_LE(w, 800);
}

// The sign at the top left, by kind, with the text beside it; a box without one starts its text
// at the margin.
TEST(MessageBox, ItsSignShowsTheKindOfTheMessage) {
  struct Case {
    plat::BoxIcon icon;
    const char* mark;
    std::uint32_t body;  // the sign's colour a little off its middle, B, G, R
  } cases[] = {
      {plat::BoxIcon::Warning, "!", 0xFFC800},
      {plat::BoxIcon::Error, "x", 0xD82828},
      {plat::BoxIcon::Information, "i", 0x1E6EC8},
      {plat::BoxIcon::Question, "?", 0x1E6EC8},
  };
  Box plain("画像ファイル「x」は存在しません。");
  EXPECT_TRUE(control_texts(plain.d, "icon").empty());
  int plain_w = 0, h = 0;
  plat::dialog_size(plain.d, &plain_w, &h);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    Box b("画像ファイル「x」は存在しません。", "VELMORA", c.icon);
    EXPECT_EQ(control_texts(b.d, "icon"), std::vector<std::string>{c.mark});
    int w = 0;
    plat::dialog_size(b.d, &w, &h);
    EXPECT_EQ(w, plain_w + 46) << "the text moves right of the sign";
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    plat::dialog_paint(b.d, plat::PixelTarget{px.data(), w, h, w * 4, 32});
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    // The sign spans (20, 20)-(52, 52): its colour below its middle and left of its mark, the
    // dialog's face outside it.
    EXPECT_EQ(at(30, 46), c.body);
    EXPECT_EQ(at(19, 36), 0xF0F0F0u);
    EXPECT_EQ(at(53, 36), 0xF0F0F0u);
    int marks = 0;  // the mark in the middle: black on the warning, white on the discs
    for (int y = 26; y < 46; ++y)
      for (int x = 33; x < 39; ++x) marks += at(x, y) == (c.icon == plat::BoxIcon::Warning ? 0u : 0xFFFFFFu);
    EXPECT_GT(marks, 8);
  }
}

// The box's pixels against the text service's own rendering of each line in the same face.
TEST(MessageBox, ItsTextIsTheTextServicesRenderingOfTheLines) {
  const std::string text =
      "システムファイルを読み込めなかったため、初期設定で始めます。\r\n"
      "読めなかったファイルは次の名前で残しました：\r\n/tmp/game/rusk_system.dat.bad";
  Box b(text);
  int w = 0, h = 0;
  plat::dialog_size(b.d, &w, &h);
  std::vector<std::uint32_t> box(static_cast<std::size_t>(w) * h);
  plat::dialog_paint(b.d, plat::PixelTarget{box.data(), w, h, w * 4, 32});

  plat::LogFont lf{};
  lf.height = -22;
  lf.weight = plat::kWeightNormal;
  lf.charset = plat::kJapaneseCharset;
  plat::logfont_set_face(&lf, "");
  plat::Font* font = plat::font_create(&lf);
  ASSERT_NE(font, nullptr);
  const std::vector<std::string> lines = control_texts(b.d, "text");
  ASSERT_EQ(lines.size(), 3u);
  int found = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::string sjis = plat::utf8_to_cp932(lines[i]);
    // Where the box drew the line: the first row of the box's text block that holds ink.
    // Rendered alone on the box's face colour, the line must match those rows pixel for pixel.
    // A line's band: the cell and 2 pixels above and below it, as the box spaces its lines.
    const int line_w = w;
    std::vector<std::uint32_t> alone;
    plat::DeviceContext* dc = plat::dc_create_measuring();
    plat::dc_select_font(dc, font);
    plat::TextMetrics tm{};
    ASSERT_TRUE(plat::get_text_metrics(dc, &tm));
    plat::dc_select_font(dc, nullptr);
    plat::dc_destroy(dc);
    const int line_h = tm.height + 4;
    alone.assign(static_cast<std::size_t>(line_w) * line_h, 0xF0F0F0);
    plat::PixelTarget t{alone.data(), line_w, line_h, line_w * 4, 32};
    dc = plat::dc_create(t);
    plat::dc_select_font(dc, font);
    plat::dc_set_bk_mode(dc, plat::kBkTransparent);
    plat::dc_set_text_colour(dc, 0x000000);
    ASSERT_TRUE(plat::text_out(dc, 20, 2, sjis.data(), static_cast<int>(sjis.size())));
    plat::dc_select_font(dc, nullptr);
    plat::dc_destroy(dc);
    int ink = 0;
    for (std::uint32_t p : alone) ink += p != 0xF0F0F0u;
    EXPECT_GT(ink, 50);
    bool matched = false;
    for (int top = 0; top + line_h <= h && !matched; ++top) {
      bool same = true;
      for (int y = 0; y < line_h && same; ++y)
        for (int x = 0; x < line_w && same; ++x)
          same = box[static_cast<std::size_t>(top + y) * w + x] ==
                 alone[static_cast<std::size_t>(y) * line_w + x];
      matched = same;
    }
    EXPECT_TRUE(matched) << "the line is not drawn as the text service draws it";
    found += matched;
  }
  EXPECT_EQ(found, 3);
  plat::font_destroy(font);
}

}  // namespace
