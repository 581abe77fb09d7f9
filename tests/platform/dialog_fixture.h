// Shared by the dialog tests of the platform: a small layout of every kind of control and a
// procedure that records what it hears.
#pragma once
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace dlgtest {

using plat::ControlKind;
using plat::DialogEvent;

inline constexpr int kLabel = 10, kField = 11, kEdit = 12, kOk = 13, kHidden = 14, kOther = 15;

// What the procedure heard, one line per event ("command 13", "down 5,6", "close").
struct Heard {
  std::vector<std::string> events;
  std::intptr_t colour_of_field = plat::kDefaultColour;
};

inline std::intptr_t record(plat::Dialog*, DialogEvent e, int id, int x, int y, void* user) {
  auto* h = static_cast<Heard*>(user);
  switch (e) {
    case DialogEvent::Command:
      h->events.push_back("command " + std::to_string(id));
      break;
    case DialogEvent::ButtonDown:
      h->events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
      break;
    case DialogEvent::Close:
      h->events.push_back("close");
      break;
    case DialogEvent::ControlColour:
      return id == kField ? h->colour_of_field : plat::kDefaultColour;
  }
  return 0;
}

inline const plat::ControlSpec kControls[] = {
    {kLabel, ControlKind::Text, 4, 4, 60, 16, "label", true},
    {kField, ControlKind::Field, 70, 4, 40, 16, "7", true},
    {kEdit, ControlKind::Edit, 4, 30, 100, 20, "", true},
    {kOk, ControlKind::Button, 110, 30, 40, 20, "OK", true},
    {kHidden, ControlKind::Button, 4, 60, 40, 20, "X", false},
    {kOther, ControlKind::Button, 60, 60, 40, 20, "Y", true},
    {plat::kNoControl, ControlKind::Group, 0, 90, 150, 20, "frame", true},
};

// Dialog 7 of 160 x 120 pixels with the layout above, its procedure recording into heard; freed
// with the holder.
struct TestDialog {
  explicit TestDialog(Heard* heard, const char* title = "test") {
    plat::DialogSpec s;
    s.number = 7;
    s.title = title;
    s.width = 160;
    s.height = 120;
    s.controls = kControls;
    s.control_count = static_cast<int>(std::size(kControls));
    s.proc = record;
    s.user = heard;
    d = plat::dialog_create(s);
  }
  ~TestDialog() { plat::dialog_destroy(d); }
  TestDialog(const TestDialog&) = delete;
  TestDialog& operator=(const TestDialog&) = delete;
  plat::Dialog* d;
};

}  // namespace dlgtest
