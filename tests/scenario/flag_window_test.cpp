// The FLAG WINDOW: its pages of flags, the highlight of the last changed flag, the sound fields, the
// hit test of its columns, and setting a flag by clicking, typing and SET, through the real dialog
// (its model, with no window) as a developer would use it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/backend.h"
#include "platform/dialog.h"
#include "scenario/debug_dialogs.h"
#include "scenario/flag_window.h"
#include "scenario/game_state.h"

namespace {

using namespace flag_ids;

class BoxRecorder : public plat::InertBackend {
 public:
  int message_box(const char* text, const char*, plat::BoxIcon) override {
    boxes.push_back(text);
    return 1;
  }
  std::vector<std::string> boxes;
};

// The middle of each button, as the layout places it.
struct ButtonPlace {
  int id, x, y;
};
constexpr ButtonPlace kButtons[] = {
    {kLocalPrev, 90, 206},   {kLocalNext, 126, 206}, {kLocalSet, 360, 206},     {kGlobalPrev, 90, 429},
    {kGlobalNext, 126, 429}, {kGlobalSet, 360, 429}, {kToggleGlobal, 630, 206},
};

// The client point in the middle of cell (column, row) of the local or global grid.
int cell_x(int column) { return 51 + 105 * column + 10; }
int cell_y(bool global, int row) { return (global ? 233 : 11) + 18 * row + 9; }

class FlagWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_game_state, 0, sizeof g_game_state);
    std::memset(g_settings_block.bytes, 0, sizeof g_settings_block.bytes);
    plat::set_backend(&boxes_);
    window_ = std::make_unique<FlagWindow>();
    dialog_ = create_flag_dialog(window_.get());
    window_->init(dialog_);
    window_->refresh_all();
  }
  void TearDown() override {
    plat::dialog_destroy(dialog_);
    plat::set_backend(nullptr);
  }
  void click(int x, int y) {
    plat::dialog_mouse_button(dialog_, x, y, true);
    plat::dialog_mouse_button(dialog_, x, y, false);
  }
  // Clicks a button in its middle.
  void press(int button) {
    for (const auto& b : kButtons)
      if (b.id == button) return click(b.x, b.y);
    ADD_FAILURE() << "no place known for button " << button;
  }
  std::string text(int id) const { return plat::dialog_text(dialog_, id); }
  bool shown(int id) const { return plat::dialog_control_visible(dialog_, id); }
  // Types into an edit field the way a developer does: focus it with its text selected, type.
  void type_into(int id, const std::string& s) {
    plat::dialog_focus(dialog_, id, true);
    plat::dialog_key(dialog_, 0x2E, false);  // Delete empties the selection
    plat::dialog_type(dialog_, s.c_str());
  }

  BoxRecorder boxes_;
  std::unique_ptr<FlagWindow> window_;
  plat::Dialog* dialog_ = nullptr;
};

TEST_F(FlagWindowTest, OpensAtHalfHeightWithItsEditPairsHiddenAndPageZeroShown) {
  int w = 0, h = 0;
  plat::dialog_size(dialog_, &w, &h);
  EXPECT_EQ(w, debug_dialog::kFlagWidth);
  EXPECT_EQ(h, debug_dialog::kFlagHalfHeight);
  EXPECT_TRUE(plat::dialog_visible(dialog_));
  for (int id : {kLocalName, kLocalEdit, kLocalSet, kGlobalName, kGlobalEdit, kGlobalSet})
    EXPECT_FALSE(shown(id)) << id;
  EXPECT_EQ(text(kLocalLabel), "f0");
  EXPECT_EQ(text(kLocalLabel + 2 * 49), "f49");
  EXPECT_EQ(text(kGlobalLabel + 2 * 12), "g12");
  g_game_state.local_flags[7] = -3;
  g_settings_block.set_system_flag(8, 1234);
  window_->refresh_all();
  EXPECT_EQ(text(kLocalValue + 2 * 7), "-3");
  EXPECT_EQ(text(kGlobalValue + 2 * 8), "1234");
}

TEST_F(FlagWindowTest, SoundFieldsTakeABlankBeforeTheirText) {
  struct Case {
    int field;
    const char* text;
    int id;
    const char* shown;
  };
  for (const Case& c : {Case{0, "bgm01", 1213, " bgm01"}, Case{3, "rain", 1216, " rain"},
                        Case{12, "wind", 1225, " wind"}, Case{5, nullptr, 1218, " "}}) {
    window_->set_sound_text(c.field, c.text);
    EXPECT_EQ(text(c.id), c.shown) << c.field;
  }
  std::string before = plat::dialog_dump(dialog_);
  window_->set_sound_text(-1, "x");
  window_->set_sound_text(13, "x");
  EXPECT_EQ(plat::dialog_dump(dialog_), before);
}

TEST_F(FlagWindowTest, TheLastChangedFlagIsPaintedWhiteWhileItsPageIsShown) {
  g_game_state.local_flags[12] = 5;
  window_->flag_changed('=', 12);
  EXPECT_EQ(text(kLocalLabel + 24), "f12");
  EXPECT_EQ(text(kLocalValue + 24), "5");
  EXPECT_EQ(plat::dialog_control_colour(dialog_, kLocalValue + 24), 0xFFFFFF);
  EXPECT_EQ(plat::dialog_control_colour(dialog_, kLocalValue + 22), plat::kDefaultColour);
  // As a developer sees it: the inside of that field is white, its neighbour's is the face.
  std::vector<std::uint32_t> px(debug_dialog::kFlagWidth * debug_dialog::kFlagHalfHeight);
  plat::PixelTarget t{px.data(), debug_dialog::kFlagWidth, debug_dialog::kFlagHalfHeight, debug_dialog::kFlagWidth * 4,
                      32};
  plat::dialog_paint(dialog_, t);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * debug_dialog::kFlagWidth + x] & 0xFFFFFF; };
  int x = 51 + 105 * 1 + 1;  // flag 12: column 1, row 2
  EXPECT_EQ(at(x, 11 + 18 * 2 + 2), 0xFFFFFFu);
  EXPECT_EQ(at(x, 11 + 18 * 1 + 2), 0xF0F0F0u);

  // A system flag off the shown page highlights nothing until its page comes.
  window_->flag_changed('>', 60);
  EXPECT_EQ(window_->highlighted_global(), 0);
  window_->page_global_next();
  EXPECT_EQ(window_->highlighted_global(), kGlobalValue + 2 * 10);
  // Turning the local page clears its highlight; the flag is not on page 1.
  window_->page_local_next();
  EXPECT_EQ(window_->highlighted_local(), 0);
  EXPECT_EQ(text(kLocalLabel), "f50");
  // Without its brush nothing is painted white.
  window_->delete_brush();
  EXPECT_EQ(plat::dialog_control_colour(dialog_, kGlobalValue + 20), plat::kDefaultColour);
}

TEST_F(FlagWindowTest, TheHitTestCountsColumnsRowsAndPages) {
  struct Case {
    int local_page, global_page, x, y;
    u32 flag;
    int kind;
  };
  const Case cases[] = {
      {2, 0, 60, 11 + 18 * 3, 103, '='},  // column 0, row 3 of page 2
      {0, 0, 51, 11, 0, '='},             // the top left corner belongs to the column
      {0, 0, 84, 190, 9, '='},            // the last pixel of column 0
      {0, 0, 85, 11, 0xFFFF, 0},          // right and bottom edges are outside
      {0, 0, 60, 191, 0xFFFF, 0},
      {0, 0, 50, 11, 0xFFFF, 0},
      {0, 0, 156, 11, 10, '='},
      {0, 0, 471, 11 + 18 * 9, 49, '='},
      {0, 3, 60, 233, 150, '>'},
      {0, 6, 471, 412, 349, '>'},
      {0, 0, 60, 232, 0xFFFF, 0},
  };
  for (const Case& c : cases) {
    FlagWindow w;
    w.init(nullptr);
    for (int i = 0; i < c.local_page; ++i) w.page_local_next();
    for (int i = 0; i < c.global_page; ++i) w.page_global_next();
    int kind = 0;
    EXPECT_EQ(w.hit_test(c.x, c.y, &kind), c.flag) << c.x << "," << c.y;
    if (c.flag != 0xFFFF) {
      EXPECT_EQ(kind, c.kind) << c.x << "," << c.y;
    }
  }
}

TEST_F(FlagWindowTest, PagesRunFromZeroToSixOnly) {
  for (int i = 0; i < 9; ++i) press(kLocalNext);
  EXPECT_EQ(window_->local_page(), 6);
  EXPECT_EQ(text(kLocalLabel), "f300");
  EXPECT_EQ(text(kLocalLabel + 2 * 49), "f349");
  for (int i = 0; i < 9; ++i) press(kLocalPrev);
  EXPECT_EQ(window_->local_page(), 0);
  EXPECT_EQ(text(kLocalLabel), "f0");
}

TEST_F(FlagWindowTest, AClickedFlagIsSetFromTheTypedValue) {
  g_game_state.local_flags[3] = 9;
  click(cell_x(0), cell_y(false, 3));
  for (int id : {kLocalName, kLocalEdit, kLocalSet}) EXPECT_TRUE(shown(id)) << id;
  EXPECT_FALSE(shown(kGlobalEdit));
  EXPECT_EQ(text(kLocalName), "f3");
  EXPECT_EQ(text(kLocalEdit), "9");
  EXPECT_EQ(plat::dialog_focused(dialog_), kLocalEdit);
  plat::dialog_type(dialog_, "42");  // replaces the selected value
  press(kLocalSet);
  EXPECT_EQ(g_game_state.local_flags[3], 42);
  EXPECT_EQ(text(kLocalValue + 2 * 3), "42");
  for (int id : {kLocalName, kLocalEdit, kLocalSet}) EXPECT_FALSE(shown(id)) << id;
  EXPECT_TRUE(boxes_.boxes.empty());

  // The global half opens with its button; a system flag is set in memory only.
  press(kToggleGlobal);
  int w = 0, h = 0;
  plat::dialog_size(dialog_, &w, &h);
  EXPECT_EQ(h, debug_dialog::kFlagFullHeight);
  click(cell_x(1), cell_y(true, 5));
  EXPECT_EQ(text(kGlobalName), "g15");
  plat::dialog_type(dialog_, "-7");
  press(kGlobalSet);
  EXPECT_EQ(g_settings_block.system_flag(15), -7);
  EXPECT_EQ(text(kGlobalValue + 2 * 15), "-7");
  press(kToggleGlobal);
  plat::dialog_size(dialog_, &w, &h);
  EXPECT_EQ(h, debug_dialog::kFlagHalfHeight);

  // The name field may be edited: the highest flag of the table is taken.
  click(cell_x(0), cell_y(false, 0));
  type_into(kLocalName, "f799");
  type_into(kLocalEdit, "5");
  press(kLocalSet);
  EXPECT_EQ(g_game_state.local_flags[799], 5);
  EXPECT_EQ(g_game_state.local_flags[0], 0);
}

TEST_F(FlagWindowTest, TheTypedValueIsReadAsANumberHeldToTheFlagsRange) {
  struct Case {
    const char* typed;
    i32 value;
  };
  for (const Case& c : {Case{"42", 42}, Case{"-5x", -5}, Case{"+7", 7}, Case{"abc", 0}, Case{"", 0},
                        Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}}) {
    click(cell_x(0), cell_y(false, 1));
    type_into(kLocalEdit, c.typed);
    press(kLocalSet);
    EXPECT_EQ(g_game_state.local_flags[1], c.value) << c.typed;
  }
}

TEST_F(FlagWindowTest, SetRefusesAFlagNumberOutsideTheTable) {
  struct Case {
    bool global;
    const char* name;
  };
  const Case cases[] = {{false, "f800"}, {false, "f900"}, {false, "f99999999999"}, {false, "f"},
                        {false, "fabc"}, {false, "f-1"},  {false, "f12x"},         {false, ""},
                        {true, "g800"},  {true, "g 5"}};
  for (const Case& c : cases) {
    boxes_.boxes.clear();
    std::memset(&g_game_state, 0, sizeof g_game_state);
    std::memset(g_settings_block.bytes, 0, sizeof g_settings_block.bytes);
    if (c.global) press(kToggleGlobal);
    click(cell_x(0), cell_y(c.global, 0));
    int name = c.global ? kGlobalName : kLocalName, edit = c.global ? kGlobalEdit : kLocalEdit;
    type_into(name, c.name);
    type_into(edit, "77");
    press(c.global ? kGlobalSet : kLocalSet);
    ASSERT_EQ(boxes_.boxes.size(), 1u) << c.name;
    EXPECT_NE(boxes_.boxes[0].find("0 to 799"), std::string::npos) << boxes_.boxes[0];
    // Nothing was written anywhere, and the pair stays open for a correction.
    GameState zero{};
    EXPECT_EQ(std::memcmp(&g_game_state, &zero, sizeof zero), 0) << c.name;
    for (int n = 0; n < SettingsBlock::kSystemFlagCount; ++n) ASSERT_EQ(g_settings_block.system_flag(n), 0) << c.name;
    EXPECT_TRUE(shown(edit)) << c.name;
    if (c.global) press(kToggleGlobal);
  }
}

TEST(FlagWindowWithoutDialog, EveryOperationIsSafeAndNothingIsShown) {
  std::memset(&g_game_state, 0, sizeof g_game_state);
  FlagWindow w;
  w.init(nullptr);
  w.refresh_all();
  w.flag_changed('=', 4);
  w.flag_changed('>', 799);
  w.set_sound_text(0, "bgm");
  w.begin_edit(60, 20);
  w.apply_edit(kLocalSet);
  w.page_local_next();
  w.page_global_prev();
  EXPECT_EQ(w.dialog(), nullptr);
  EXPECT_EQ(w.set_flag('=', 4, 11), 1);
  EXPECT_EQ(g_game_state.local_flags[4], 11);
  EXPECT_EQ(w.get_flag('=', 4), 11);
  EXPECT_EQ(w.set_flag('=', 800, 1), 0);
  EXPECT_EQ(w.set_flag('>', -1, 1), 0);
  EXPECT_EQ(w.get_flag('=', 800), 0);
}

}  // namespace
