// The program's small windows: the control model (texts, focus, editing, buttons, clicks, colours,
// drawing), their recording and scripted input on the headless backend, and on the SDL backend the
// routing of a dialog's input away from the main window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/timer.h"

namespace fs = std::filesystem;
using plat::ControlKind;
using plat::DialogEvent;

namespace {

constexpr int kLabel = 10, kField = 11, kEdit = 12, kOk = 13, kHidden = 14, kOther = 15;

// What the procedure heard, one line per event ("command 13", "down 5,6", "close").
struct Heard {
  std::vector<std::string> events;
  std::intptr_t colour_of_field = plat::kDefaultColour;
};

std::intptr_t record(plat::Dialog*, DialogEvent e, int id, int x, int y, void* user) {
  auto* h = static_cast<Heard*>(user);
  switch (e) {
    case DialogEvent::Command: h->events.push_back("command " + std::to_string(id)); break;
    case DialogEvent::ButtonDown:
      h->events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
      break;
    case DialogEvent::Close: h->events.push_back("close"); break;
    case DialogEvent::ControlColour: return id == kField ? h->colour_of_field : plat::kDefaultColour;
  }
  return 0;
}

const plat::ControlSpec kControls[] = {
    {kLabel, ControlKind::Text, 4, 4, 60, 16, "label", true},
    {kField, ControlKind::Field, 70, 4, 40, 16, "7", true},
    {kEdit, ControlKind::Edit, 4, 30, 100, 20, "", true},
    {kOk, ControlKind::Button, 110, 30, 40, 20, "OK", true},
    {kHidden, ControlKind::Button, 4, 60, 40, 20, "X", false},
    {kOther, ControlKind::Button, 60, 60, 40, 20, "Y", true},
    {plat::kNoControl, ControlKind::Group, 0, 90, 150, 20, "frame", true},
};

class DialogModel : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(nullptr);
    plat::DialogSpec s;
    s.number = 7;
    s.title = "test";
    s.width = 160;
    s.height = 120;
    s.controls = kControls;
    s.control_count = static_cast<int>(std::size(kControls));
    s.proc = record;
    s.user = &heard_;
    d_ = plat::dialog_create(s);
    plat::dialog_show(d_, true);
  }
  void TearDown() override { plat::dialog_destroy(d_); }
  void click(int x, int y) {
    plat::dialog_mouse_button(d_, x, y, true);
    plat::dialog_mouse_button(d_, x, y, false);
  }
  Heard heard_;
  plat::Dialog* d_ = nullptr;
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
  plat::dialog_type(d_, "\x82\xA0" "b");  // あb
  plat::dialog_key(d_, 0x25, false);     // Left over b
  plat::dialog_key(d_, 0x25, false);     // Left over あ
  plat::dialog_key(d_, 0x2E, false);     // Delete あ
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
  click(80, 8);    // a static field lets the click through to the dialog
  click(10, 65);   // so does a hidden button
  click(10, 35);   // an edit field takes the click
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
  EXPECT_EQ(pixel(px, 160, 71, 5), 0xFF0000u);     // as pixel bytes B, G, R: red in the high byte
  // Text is drawn: the label's box holds dark pixels.
  int dark = 0;
  for (int y = 4; y < 20; ++y)
    for (int x = 4; x < 64; ++x) dark += pixel(px, 160, x, y) < 0x404040u;
  EXPECT_GT(dark, 10);
  // A smaller target is clipped, not overrun (the sanitizers watch).
  std::vector<std::uint32_t> small(20 * 10);
  plat::dialog_paint(d_, plat::PixelTarget{small.data(), 20, 10, 20 * 4, 32});
}

// --- the headless backend ------------------------------------------------------------------------

class HeadlessDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dialogs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    plat::message_queue().clear();
  }
  void TearDown() override {
    plat::dialog_destroy(d_);
    plat::set_backend(nullptr);
    plat::set_clock_hooks({});
    plat::set_timer_hooks({});
    plat::set_audio_output_hooks({});
    plat::message_queue().clear();
    fs::remove_all(dir_);
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_;
  Heard heard_;
  plat::Dialog* d_ = nullptr;
};

TEST_F(HeadlessDialogs, ScriptedInputReachesTheDialogAndItsFieldsAreWrittenOut) {
  std::ofstream(dir_ + "/input.txt") << "10 dialog_click 7 120 35\n"
                                        "20 dialog_click 7 10 35\n"
                                        "30 dialog_type 7 あ42\n"
                                        "40 dialog_key 7 9 shift\n"
                                        "50 dialog_fields 7 fields.txt\n"
                                        "60 dialog_screenshot 7 dialog.png\n"
                                        "70 dialog_click 9 1 1\n"
                                        "80 dialog_close 7\n";
  plat::HeadlessOptions o;
  o.script_path = dir_ + "/input.txt";
  o.trace_path = dir_ + "/trace.txt";
  o.screenshot_folder = dir_;
  plat::Backend* b = plat::make_headless_backend(o);
  ASSERT_NE(b, nullptr);
  plat::set_backend(b);
  ASSERT_TRUE(plat::window_create("main", 800, 600));
  plat::DialogSpec s;
  s.number = 7;
  s.title = "\x83t\x83\x89\x83O";  // フラグ
  s.width = 160;
  s.height = 120;
  s.controls = kControls;
  s.control_count = static_cast<int>(std::size(kControls));
  s.proc = record;
  s.user = &heard_;
  d_ = plat::dialog_create(s);
  plat::dialog_show(d_, true);
  plat::dialog_resize(d_, 160, 100);

  plat::Message m;
  while (plat::get_message(&m) == 1 && m.id != plat::msg::kClose) {
  }
  EXPECT_EQ(heard_.events, (std::vector<std::string>{"command 13", "close"}));
  EXPECT_EQ(plat::dialog_text(d_, kEdit), "\x82\xA0" "42");
  EXPECT_TRUE(plat::message_queue().empty());  // nothing of it reached the main window
  EXPECT_EQ(read("fields.txt"), plat::dialog_dump(d_));
  EXPECT_NE(read("fields.txt").find("12\tedit\tshown\t-\tあ42\n"), std::string::npos);
  std::string png = read("dialog.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(png[19]), 160u);  // width, big-endian, low byte
  EXPECT_EQ(static_cast<unsigned char>(png[23]), 100u);  // height
  std::string t = read("trace.txt");
  EXPECT_NE(t.find("t=0 dialog 7 open フラグ 160x120\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=0 dialog 7 shown\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=0 dialog 7 size 160x100\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=70 dialog_click 9 FAILED: no such dialog\n"), std::string::npos) << t;
  EXPECT_NE(t.find("t=50 dialog_fields 7 fields.txt\n"), std::string::npos) << t;
}

TEST_F(HeadlessDialogs, BadDialogEventsAreRefusedWithTheScript) {
  for (const char* line : {"10 dialog_click 7 1\n", "10 dialog_key 7 9 ctrl\n", "10 dialog_type 7\n",
                           "10 dialog_close\n", "10 dialog_fields 7\n"}) {
    std::ofstream(dir_ + "/input.txt") << line;
    plat::HeadlessOptions o;
    o.script_path = dir_ + "/input.txt";
    EXPECT_EQ(plat::make_headless_backend(o), nullptr) << line;
  }
}

// --- the SDL backend -----------------------------------------------------------------------------

class SdlDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = plat::make_sdl_backend();
    if (!backend_) GTEST_SKIP() << "SDL could not start its dummy video driver";
    plat::set_backend(backend_);
    plat::message_queue().clear();
  }
  void TearDown() override {
    plat::dialog_destroy(d_);
    if (backend_) backend_->shutdown();
    plat::set_backend(nullptr);
    plat::message_queue().clear();
  }
  plat::Backend* backend_ = nullptr;
  plat::Dialog* d_ = nullptr;
  Heard heard_;
};

TEST_F(SdlDialogs, ADialogsInputNeverBecomesAMessageOfTheMainWindow) {
  ASSERT_TRUE(plat::window_create("main", 800, 600));
  plat::DialogSpec s;
  s.number = 7;
  s.title = "dialog";
  s.width = 160;
  s.height = 120;
  s.controls = kControls;
  s.control_count = static_cast<int>(std::size(kControls));
  s.proc = record;
  s.user = &heard_;
  d_ = plat::dialog_create(s);
  plat::dialog_show(d_, true);
  plat::dialog_focus(d_, kEdit, false);

  SDL_Window* main = nullptr;
  SDL_Window* dialog = nullptr;
  for (std::uint32_t id = 1; id < 64 && (!main || !dialog); ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (!w) continue;
    (std::string(SDL_GetWindowTitle(w)) == "main" ? main : dialog) = w;
  }
  ASSERT_NE(main, nullptr);
  ASSERT_NE(dialog, nullptr);
  std::uint32_t dialog_id = SDL_GetWindowID(dialog);

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = dialog_id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 120;
  e.button.y = 35;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = dialog_id;
  k.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  k.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&k);
  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  w.window.windowID = dialog_id;
  w.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&w);

  plat::Message m;
  EXPECT_FALSE(plat::peek_message(&m));
  EXPECT_EQ(heard_.events, (std::vector<std::string>{"command 13", "command 2", "close"}));

  // The same key addressed to the main window is the main window's.
  k.key.windowID = SDL_GetWindowID(main);
  SDL_PushEvent(&k);
  ASSERT_TRUE(plat::peek_message(&m));
  EXPECT_EQ(m.id, plat::msg::kKeyDown);
  EXPECT_EQ(m.wparam, 0x1Bu);

  // Changes of the model reach the window.
  plat::dialog_resize(d_, 200, 150);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(dialog, &ww, &wh);
  EXPECT_EQ(ww, 200);
  EXPECT_EQ(wh, 150);
  plat::dialog_show(d_, false);
  EXPECT_EQ(SDL_GetWindowFlags(dialog) & SDL_WINDOW_SHOWN, 0u);
}

}  // namespace
