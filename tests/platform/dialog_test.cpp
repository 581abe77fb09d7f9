// The control model of the program's small windows: texts, focus, editing, buttons, clicks,
// colours and drawing, with no backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/backend.h"
#include "platform/dialog.h"

namespace {

using namespace dlgtest;

class DialogModel : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(nullptr);
    plat::dialog_show(d_, true);
  }
  void click(int x, int y) {
    plat::dialog_mouse_button(d_, x, y, true);
    plat::dialog_mouse_button(d_, x, y, false);
  }
  Heard heard_;
  TestDialog dialog_{&heard_};
  plat::Dialog* d_ = dialog_.d;
};

TEST_F(DialogModel, TextsVisibilityAndANullDialog) {
  EXPECT_EQ(plat::dialog_text(d_, kLabel), "label");
  plat::dialog_set_text(d_, kField, "42");
  EXPECT_EQ(plat::dialog_text(d_, kField), "42");
  plat::dialog_set_text(d_, 999, "nowhere");  // an unknown id changes nothing
  EXPECT_EQ(plat::dialog_text(d_, 999), "");
  EXPECT_EQ(plat::dialog_text(d_, plat::kNoControl), "");
  EXPECT_FALSE(plat::dialog_control_visible(d_, kHidden));
  plat::dialog_show_control(d_, kHidden, true);
  EXPECT_TRUE(plat::dialog_control_visible(d_, kHidden));
  EXPECT_EQ(plat::dialog_find(7), d_);
  EXPECT_EQ(plat::dialog_find(8), nullptr);

  // Every call takes a null dialog.
  plat::dialog_set_text(nullptr, kField, "x");
  plat::dialog_show(nullptr, true);
  plat::dialog_resize(nullptr, 5, 5);
  plat::dialog_focus(nullptr, kEdit, true);
  plat::dialog_mouse_button(nullptr, 1, 1, true);
  plat::dialog_key(nullptr, 0x09, false);
  plat::dialog_type(nullptr, "a");
  EXPECT_EQ(plat::dialog_text(nullptr, kField), "");
  EXPECT_FALSE(plat::dialog_visible(nullptr));
  EXPECT_EQ(plat::dialog_dump(nullptr), "");
}

TEST_F(DialogModel, TheDumpNamesEveryControlWithItsColourInUtf8) {
  plat::dialog_set_text(d_, kLabel, "\x83t\x83\x89\x83O");  // フラグ
  heard_.colour_of_field = 0xFFFFFF;
  std::string dump = plat::dialog_dump(d_);
  EXPECT_NE(dump.find("10\ttext\tshown\t-\tフラグ\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("11\tfield\tshown\tFFFFFF\t7\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("14\tbutton\thidden\t-\tX\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("-1\tgroup\tshown\t-\tframe\n"), std::string::npos) << dump;
}

TEST_F(DialogModel, TypingReplacesTheSelectionAndEditsWholeCharacters) {
  plat::dialog_set_text(d_, kEdit, "123");
  plat::dialog_focus(d_, kEdit, true);
  EXPECT_EQ(plat::dialog_focused(d_), kEdit);
  plat::dialog_type(d_, "9");
  EXPECT_EQ(plat::dialog_text(d_, kEdit), "9");
  // A two-byte character goes and comes back whole.
  plat::dialog_type(d_,
                    "\x82\xA0"
                    "b");             // あb
  plat::dialog_key(d_, 0x25, false);  // Left over b
  plat::dialog_key(d_, 0x25, false);  // Left over あ
  plat::dialog_key(d_, 0x2E, false);  // Delete あ
  EXPECT_EQ(plat::dialog_text(d_, kEdit), "9b");
  plat::dialog_key(d_, 0x24, false);  // Home
  plat::dialog_type(d_, "\x82\xA2");  // い
  plat::dialog_key(d_, 0x08, false);  // Backspace takes both bytes
  plat::dialog_key(d_, 0x23, false);  // End
  plat::dialog_type(d_, "c");
  EXPECT_EQ(plat::dialog_text(d_, kEdit), "9bc");
  // Typing stops at 400 bytes and never keeps half a character.
  plat::dialog_set_text(d_, kEdit, std::string(399, 'a').c_str());
  plat::dialog_focus(d_, kEdit, false);
  plat::dialog_type(d_, "\x82\xA0");
  EXPECT_EQ(plat::dialog_text(d_, kEdit).size(), 399u);
  plat::dialog_type(d_, "zz");
  EXPECT_EQ(plat::dialog_text(d_, kEdit).size(), 400u);
  // Typing with a button focused goes nowhere.
  plat::dialog_focus(d_, kOk, false);
  plat::dialog_type(d_, "q");
  EXPECT_EQ(plat::dialog_text(d_, kEdit).back(), 'z');
}

TEST_F(DialogModel, ButtonsClicksAndKeysReachTheProcedure) {
  click(120, 35);  // OK
  plat::dialog_mouse_button(d_, 120, 35, true);
  plat::dialog_mouse_button(d_, 2, 2, false);  // released elsewhere: no command
  click(80, 8);                                // a static field lets the click through to the dialog
  click(10, 65);                               // so does a hidden button
  click(10, 35);                               // an edit field takes the click
  EXPECT_EQ(plat::dialog_focused(d_), kEdit);
  plat::dialog_close_request(d_);
  EXPECT_EQ(heard_.events, (std::vector<std::string>{"command 13", "down 80,8", "down 10,65", "close"}));

  // Tab walks the visible edit fields and buttons (the hidden one is skipped), Space presses.
  heard_.events.clear();
  std::vector<int> order;
  for (int i = 0; i < 4; ++i) {
    plat::dialog_key(d_, 0x09, false);
    order.push_back(plat::dialog_focused(d_));
  }
  EXPECT_EQ(order, (std::vector<int>{kOk, kOther, kEdit, kOk}));
  plat::dialog_key(d_, 0x09, true);  // Shift+Tab goes back
  EXPECT_EQ(plat::dialog_focused(d_), kEdit);
  plat::dialog_key(d_, 0x20, false);  // Space in an edit field presses nothing
  plat::dialog_key(d_, 0x09, false);
  plat::dialog_key(d_, 0x20, false);
  plat::dialog_key(d_, 0x0D, false);
  plat::dialog_key(d_, 0x1B, false);
  EXPECT_EQ(heard_.events, (std::vector<std::string>{"command 13", "command 13", "command 2"}));
  // Hiding the focused control leaves the focus on nothing.
  plat::dialog_show_control(d_, kOk, false);
  EXPECT_EQ(plat::dialog_focused(d_), plat::kNoControl);
}

std::uint32_t pixel(const std::vector<std::uint32_t>& px, int w, int x, int y) {
  return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
}

TEST_F(DialogModel, PaintingGivesAFieldTheProcedureBackground) {
  std::vector<std::uint32_t> px(160 * 120, 0x123456);
  plat::PixelTarget t{px.data(), 160, 120, 160 * 4, 32};
  plat::dialog_paint(d_, t);
  EXPECT_EQ(pixel(px, 160, 150, 115), 0xF0F0F0u);  // the face
  EXPECT_EQ(pixel(px, 160, 71, 5), 0xF0F0F0u);     // inside the field, left of its text
  EXPECT_EQ(pixel(px, 160, 70, 4), 0x7A7A7Au);     // its border
  EXPECT_EQ(pixel(px, 160, 5, 31), 0xFFFFFFu);     // an edit field is white
  heard_.colour_of_field = 0x0000FF;               // red, as COLORREF
  plat::dialog_paint(d_, t);
  EXPECT_EQ(pixel(px, 160, 71, 5), 0xFF0000u);  // as pixel bytes B, G, R: red in the high byte
  // Text is drawn: the label's box holds dark pixels.
  int dark = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 4; x < 64; ++x) dark += pixel(px, 160, x, y) < 0x404040u;
  EXPECT_GT(dark, 10);
  // A smaller target is clipped, not overrun (the sanitizers watch).
  std::vector<std::uint32_t> small(20 * 10);
  plat::dialog_paint(d_, plat::PixelTarget{small.data(), 20, 10, 20 * 4, 32});
}

}  // namespace
