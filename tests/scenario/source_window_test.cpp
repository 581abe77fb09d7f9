// The running-scenario display of the debug launches: a compiled scenario runs to its message lines
// and the display's 26 fields show the source around each, the current line in the marked 13th
// field, numbered as the source is, for line-feed and carriage-return-line-feed sources alike.
#include <gtest/gtest.h>

#include <string>

#include "interp_fixture.h"
#include "platform/backend.h"
#include "platform/dialog.h"
#include "scenario/debug_dialogs.h"

namespace scetest {
namespace {

class DisplayHost : public RecordingInterpHost {
 public:
  void show_source_line(int control, const char* text) override {
    RecordingInterpHost::show_source_line(control, text);
    plat::dialog_set_text(scenario->source_window(), control, text);
  }
  Scenario* scenario = nullptr;
};

class SourceWindowTest : public InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    plat::set_backend(nullptr);
    host_.scenario = scenario_.get();
    scenario_->set_interpreter_host(&host_);
    dialog_ = create_scenario_dialog();
    scenario_->set_source_window(dialog_);
  }
  void TearDown() override {
    plat::dialog_destroy(dialog_);
    InterpTest::TearDown();
  }
  // Field i (0..25) as shown: one line, so without the carriage return a CR LF source keeps.
  std::string field(int i) const {
    std::string t = plat::dialog_text(dialog_, Scenario::kFirstSourceLineControl + i);
    if (!t.empty() && t.back() == '\r') t.pop_back();
    return t;
  }
  DisplayHost host_;
  plat::Dialog* dialog_ = nullptr;
};

TEST_F(SourceWindowTest, TheCurrentMessageLineStandsMarkedAmongItsNeighbours) {
  for (const std::string eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
    // Lines 1..14 comments, 15 blank, 16 and 17 the two messages, then more comments.
    std::string src;
    for (int i = 1; i <= 14; ++i) src += "// c" + std::to_string(i) + eol;
    src += eol;
    src += sj("「一つ目」") + eol + sj("二つ目") + eol;
    for (int i = 18; i <= 40; ++i) src += "// c" + std::to_string(i) + eol;
    ASSERT_EQ(compile(src), 1) << log_text();
    ASSERT_EQ(s().load("rusk_sce", 6), 1);
    ASSERT_EQ(s().debug_mode(), 1);
    s().restart();
    for (int i = 0; i < 26; ++i) plat::dialog_set_text(dialog_, Scenario::kFirstSourceLineControl + i, "");

    s().run(0);
    ASSERT_FALSE(host_.calls.empty());
    EXPECT_EQ(field(12), "16 " + sj("「一つ目」"));
    EXPECT_EQ(field(11), "15 ");  // the blank line keeps its number
    EXPECT_EQ(field(0), "4 // c4");
    EXPECT_EQ(field(13), "17 " + sj("二つ目"));
    EXPECT_EQ(field(25), "29 // c29");

    s().run(0);
    EXPECT_EQ(field(12), "17 " + sj("二つ目"));
    EXPECT_EQ(field(11), "16 " + sj("「一つ目」"));
    EXPECT_EQ(field(0), "5 // c5");
  }
  // The mark stands beside the 13th field: left of the fields, its ink only in that field's row
  // (fields start 6 pixels down, 16 apart).
  std::string dump = plat::dialog_dump(dialog_);
  EXPECT_NE(dump.find("-1\ttext\tshown\t-\t＊\n"), std::string::npos) << dump;
  int w = 0, h = 0;
  plat::dialog_size(dialog_, &w, &h);
  std::vector<std::uint32_t> px(static_cast<size_t>(w) * h);
  plat::dialog_paint(dialog_, plat::PixelTarget{px.data(), w, h, w * 4, 32});
  int ink_in_row = 0, ink_elsewhere = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 18; ++x)
      if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) < 0x808080u)
        ++(y >= 6 + 16 * 12 && y < 6 + 16 * 13 ? ink_in_row : ink_elsewhere);
  EXPECT_GT(ink_in_row, 4);
  EXPECT_EQ(ink_elsewhere, 0);
}

TEST_F(SourceWindowTest, ItOpensBesideTheGameAndClosingOnlyHidesIt) {
  int x = 0, y = 0;
  plat::dialog_position(dialog_, &x, &y);
  EXPECT_EQ(x, 800);
  EXPECT_EQ(y, 10);
  EXPECT_TRUE(plat::dialog_visible(dialog_));
  plat::dialog_close_request(dialog_);
  EXPECT_FALSE(plat::dialog_visible(dialog_));
  // The interpreter may go on writing into it.
  plat::dialog_set_text(dialog_, Scenario::kFirstSourceLineControl, "1 x");
  EXPECT_EQ(plat::dialog_text(dialog_, Scenario::kFirstSourceLineControl), "1 x");
}

}  // namespace
}  // namespace scetest
