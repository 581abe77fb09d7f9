/*
 * Splits and wraps a text, makes a control of each line, and sizes a dialog around them. Measure
 * gives box_lines its pixel widths and message_box_create its line height, so its font settings
 * must match those in the DialogSpec. The finished dialog answers only through box_proc, which
 * writes to the caller's flag; that flag must stay valid while the dialog can deliver events.
 */
#include "platform/message_box.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/text_internal.h"

namespace plat {
namespace {

// Em height of the box's text, pixels. In the default face's bi-level rendering an underscore
// (file names) only shows from 21 pixels up.
constexpr int kFontHeight = 22;
constexpr int kMaxTextWidth = 720;  // wider lines wrap
constexpr int kMinTextWidth = 200;
constexpr int kMargin = 20;
constexpr int kLineGap = 4;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;
constexpr char kOkText[] = "OK";
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;  // between the sign and the text

// The mark of the dialog's Icon control for a box's sign; null for none.
const char* icon_mark(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Warning: return "!";
    case BoxIcon::Error: return "x";
    case BoxIcon::Information: return "i";
    case BoxIcon::Question: return "?";
    default: return nullptr;
  }
}

// Measures text in the face the dialog draws with (the same logical font).
class Measure {
 public:
  Measure() {
    LogFont lf{};
    lf.height = -kFontHeight;
    lf.weight = kWeightNormal;
    lf.charset = kJapaneseCharset;
    logfont_set_face(&lf, "");
    font_ = font_create(&lf);
    dc_ = dc_create_measuring();
    if (dc_ && font_) dc_select_font(dc_, font_);
    TextMetrics tm{};
    if (dc_ && get_text_metrics(dc_, &tm)) line_height_ = tm.height;
  }
  ~Measure() {
    if (dc_) {
      // The font is deselected and the context destroyed first, so no context still refers to the
      // font when it is freed.
      dc_select_font(dc_, nullptr);
      dc_destroy(dc_);
    }
    if (font_) font_destroy(font_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  // Without a context every width is 0, so nothing wraps and the box keeps its minimum width.
  int width(const std::string& s, std::size_t n) const {
    return dc_ && n ? text_extent(dc_, s.data(), static_cast<int>(n)) : 0;
  }
  int line_height() const { return line_height_; }

 private:
  Font* font_ = nullptr;
  DeviceContext* dc_ = nullptr;
  int line_height_ = kFontHeight;
};

// A lead byte at the very end counts as one byte, so stepping by this length never passes the end
// of the string.
std::size_t char_len(const std::string& s, std::size_t i) {
  return text_is_lead(static_cast<std::uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The text's lines, each wrapped to fit kMaxTextWidth.
std::vector<std::string> box_lines(const char* text, const Measure& m) {
  std::vector<std::string> out;
  std::string all = text ? text : "";
  std::size_t start = 0;
  for (;;) {
    std::size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Wrapped at the last character that still fits (at least one character a line).
    while (m.width(line, line.size()) > kMaxTextWidth) {
      // Starting with one whole character means each pass removes something, so the loop ends even
      // if that character alone is too wide.
      std::size_t cut = char_len(line, 0);
      for (std::size_t next = cut; next < line.size(); next += char_len(line, next)) {
        // With characters of two bytes and 22 pixels each, 32 make 704 and 33 make 726, so the cut
        // stays at 64 bytes.
        if (m.width(line, next + char_len(line, next)) > kMaxTextWidth) break;
        cut = next + char_len(line, next);
      }
      out.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
    // A blank line is kept as an empty string and so keeps its height; a null or empty text still
    // yields one line.
    out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

// Only sets the flag and never clears it, so the caller has to start it at false.
std::intptr_t box_proc(Dialog*, DialogEvent event, int, int, int, void* user) {
  // Any command (OK, or Esc's cancel) and the close button answer the box.
  if (event == DialogEvent::Command || event == DialogEvent::Close) *static_cast<bool*>(user) = true;
  return event == DialogEvent::ControlColour ? kDefaultColour : 0;
}

}  // namespace

Dialog* message_box_create(const char* text, const char* caption, BoxIcon icon, int centre_x, int centre_y,
                           bool* answered) {
  Measure m;
  const std::vector<std::string> lines = box_lines(text, m);
  const int line_step = m.line_height() + kLineGap;
  int text_width = kMinTextWidth;
  for (const std::string& l : lines) text_width = std::max(text_width, m.width(l, l.size()));
  const char* mark = icon_mark(icon);
  const int text_x = mark ? kMargin + kIconSize + kIconGap : kMargin;
  const int width = text_x + text_width + kMargin;
  const int text_height = static_cast<int>(lines.size()) * line_step;
  // With a line step of 26, a single line is shorter than the 32-pixel sign; taking the larger
  // keeps the button below both.
  const int body_height = mark ? std::max(text_height, kIconSize) : text_height;
  const int height = kMargin + body_height + kMargin + kButtonHeight + kMargin / 2 + 4;

  std::vector<ControlSpec> controls;
  if (mark)
    controls.push_back(
        ControlSpec{kNoControl, ControlKind::Icon, kMargin, kMargin, kIconSize, kIconSize, mark, true});
  // The controls point into these strings, so lines must outlive the dialog_create call.
  for (std::size_t i = 0; i < lines.size(); ++i)
    controls.push_back(ControlSpec{kNoControl, ControlKind::Text, text_x,
                                   kMargin + static_cast<int>(i) * line_step, text_width, line_step,
                                   lines[i].c_str(), true});
  controls.push_back(ControlSpec{kMessageBoxOk, ControlKind::Button, (width - kButtonWidth) / 2,
                                 kMargin + body_height + kMargin, kButtonWidth, kButtonHeight, kOkText,
                                 true});

  DialogSpec spec;
  spec.number = kMessageBoxNumber;
  spec.title = caption ? caption : "";
  spec.width = width;
  spec.height = height;
  spec.x = centre_x - width / 2;
  spec.y = centre_y - height / 2;
  spec.face = "";
  spec.font_height = kFontHeight;
  // Taken after the last push_back, since growing the vector can move its storage.
  spec.controls = controls.data();
  spec.control_count = static_cast<int>(controls.size());
  spec.proc = box_proc;
  spec.user = answered;
  Dialog* d = dialog_create(spec);
  dialog_focus(d, kMessageBoxOk, false);
  return d;
}

}  // namespace plat
