// The dialogs' model: controls, focus, edit fields and their drawing with the text service. The
// backends only give a dialog a place on the desktop and feed it input.
#include "platform/dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/text.h"
#include "platform/text_internal.h"

namespace plat {

// A control as it is now. spec keeps the template's geometry, kind and id, while text and visible
// hold the live state; spec.text is null after dialog_create.
struct Control {
  ControlSpec spec;
  std::string text;
  bool visible = true;
  std::size_t caret = 0;      // edit fields: byte offset, always on a character boundary
  bool all_selected = false;  // edit fields: the whole text is selected
};

// The whole state of one dialog, made by dialog_create and freed by dialog_destroy. The controls
// vector does not grow or shrink after creation, so control pointers and indices stay valid for
// the dialog's life.
struct Dialog {
  int number = 0;
  std::string title;
  int width = 0, height = 0, x = 0, y = 0;
  LogFont logfont{};
  // Created by dialog_font on first use, freed in dialog_destroy.
  Font* font = nullptr;
  std::vector<Control> controls;
  DialogProc proc = nullptr;
  void* user = nullptr;
  bool visible = false;
  // Either -1 or a visible Edit or Button: every path that sets it checks focusable(), and
  // dialog_show_control resets it when that control is hidden.
  int focus = -1;    // index into controls
  int pressed = -1;  // index of the button held down by the mouse
};

namespace {

// The living dialogs in order of creation, for dialog_find. Entries are removed by dialog_destroy
// before the memory goes.
std::vector<Dialog*> g_dialogs;

// Colours of the drawing (COLORREF): the desktop's classic dialog look.
constexpr std::uint32_t kFace = 0xF0F0F0;
constexpr std::uint32_t kTextColour = 0x000000;
constexpr std::uint32_t kBorder = 0x7A7A7A;
constexpr std::uint32_t kFrameLine = 0xC8C8C8;
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonPressed = 0xC4C4C4;
constexpr std::uint32_t kFocusBlue = 0xD77800;  // RGB(0, 120, 215)
constexpr std::uint32_t kWhite = 0xFFFFFF;
// In bytes, so 200 two-byte characters fill a field. It limits typing; dialog_set_text does not
// apply it.
constexpr std::size_t kEditLimit = 400;

constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr int kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkRight = 0x27, kVkDelete = 0x2E;

// Length of the character starting at i, split as the text service splits it (a lone lead byte at
// the end counts as one).
std::size_t char_len(const std::string& s, std::size_t i) {
  return text_is_lead(static_cast<std::uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The start of the character before `at`, or 0 at the start of the text. It walks from the
// beginning because in CP932 a trail byte can have the value of a lead byte, so stepping back from
// the caret could not tell them apart. With "A" and a two-byte character, at = 3 gives 1.
std::size_t prev_boundary(const std::string& s, std::size_t at) {
  std::size_t i = 0, last = 0;
  while (i < at) {
    last = i;
    i += char_len(s, i);
  }
  return last;
}

// The longest prefix of text that fits in room bytes without splitting a two-byte character.
std::size_t fitting_prefix(const char* text, std::size_t room) {
  std::string s(text);
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = char_len(s, i);
    // With room for 3 bytes and two two-byte characters, the second would end at 4, so the result
    // is 2.
    if (i + n > room) break;
    i += n;
  }
  return i;
}

// Controls show one line: the text up to its first line end.
std::size_t line_len(const std::string& s) { return std::min(s.find_first_of("\r\n"), s.size()); }

// The first control with that id wins. kNoControl matches nothing, even if controls of the
// template carry it.
Control* find(Dialog* d, int id) {
  if (!d || id == kNoControl) return nullptr;
  for (auto& c : d->controls)
    if (c.spec.id == id) return &c;
  return nullptr;
}
const Control* find(const Dialog* d, int id) { return find(const_cast<Dialog*>(d), id); }

// Decides both where the focus may go and what a mouse press can hit, so texts, groups, icons and
// hidden controls let clicks through.
bool focusable(const Control& c) {
  return c.visible && (c.spec.kind == ControlKind::Edit || c.spec.kind == ControlKind::Button);
}

bool inside(const Control& c, int x, int y) {
  return x >= c.spec.x && x < c.spec.x + c.spec.width && y >= c.spec.y && y < c.spec.y + c.spec.height;
}

void changed(Dialog* d) {
  if (Backend* b = backend()) b->dialog_changed(d);
}

// Without a procedure the answer is kDefaultColour, which the colour callers read as "no
// background to fill"; the other events ignore the result.
std::intptr_t call(Dialog* d, DialogEvent e, int id, int x, int y) {
  return d->proc ? d->proc(d, e, id, x, y, d->user) : kDefaultColour;
}

// --- drawing ---------------------------------------------------------------------------------

std::uint32_t pixel_of(std::uint32_t colour) {
  // Swaps the red and blue bytes, from the COLORREF's 0x00BBGGRR to the picture's B,G,R,X order:
  // kFocusBlue 0xD77800 becomes 0x0078D7.
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Right and bottom are exclusive. clip() may return a box with r <= l or b <= t, which means
// empty, so its users test for that.
struct Box {
  int l, t, r, b;
};

Box clip(const PixelTarget& t, Box b) {
  return Box{std::max(b.l, 0), std::max(b.t, 0), std::min(b.r, t.width), std::min(b.b, t.height)};
}

void fill(const PixelTarget& t, Box box, std::uint32_t colour) {
  Box c = clip(t, box);
  if (c.r <= c.l || c.b <= c.t) return;
  std::uint32_t px = pixel_of(colour);
  for (int y = c.t; y < c.b; ++y) {
    // Rows are found through the pitch in bytes, which may be larger than width * 4.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(t.pixels) +
                                                 static_cast<std::size_t>(y) * t.pitch_bytes);
    std::fill(row + c.l, row + c.r, px);
  }
}

// Four one-pixel strips lying inside the box, so a frame does not touch the pixels of its
// neighbours.
void frame(const PixelTarget& t, Box b, std::uint32_t colour) {
  fill(t, Box{b.l, b.t, b.r, b.t + 1}, colour);
  fill(t, Box{b.l, b.b - 1, b.r, b.b}, colour);
  fill(t, Box{b.l, b.t, b.l + 1, b.b}, colour);
  fill(t, Box{b.r - 1, b.t, b.r, b.b}, colour);
}

// Text drawing clipped to a box: a context over just that part of the target.
class BoxText {
 public:
  // An empty clipped box or a failed dc_create leaves dc_ null; width() then answers 0 and draw()
  // does nothing, so callers need no check.
  BoxText(const PixelTarget& t, Box box, Font* font) : box_(clip(t, box)) {
    if (box_.r <= box_.l || box_.b <= box_.t) return;
    PixelTarget sub = t;
    // Points the copy at the box's top left pixel, 4 bytes per pixel. The pitch stays that of the
    // full picture, so each row still lands below the previous one.
    sub.pixels = static_cast<std::uint8_t*>(t.pixels) + static_cast<std::size_t>(box_.t) * t.pitch_bytes +
                 static_cast<std::size_t>(box_.l) * 4;
    sub.width = box_.r - box_.l;
    sub.height = box_.b - box_.t;
    dc_ = dc_create(sub);
    if (!dc_) return;
    dc_select_font(dc_, font);
    dc_set_bk_mode(dc_, kBkTransparent);
    TextMetrics tm{};
    // Without metrics cell_ keeps its default of 12, so the vertical centring still has a height
    // to work with.
    if (get_text_metrics(dc_, &tm)) cell_ = tm.height;
  }
  ~BoxText() {
    if (dc_) {
      // The font belongs to the dialog and is used again by later contexts, so it is deselected
      // here and not destroyed.
      dc_select_font(dc_, nullptr);
      dc_destroy(dc_);
    }
  }
  BoxText(const BoxText&) = delete;
  BoxText& operator=(const BoxText&) = delete;

  // The extent of the first n bytes, not cut to the box, so a result wider than the box is
  // possible.
  int width(const std::string& s, std::size_t n) {
    return dc_ ? text_extent(dc_, s.data(), static_cast<int>(n)) : 0;
  }
  int cell() const { return cell_; }
  // Draws at (x, y) in the target's pixels.
  void draw(int x, int y, const std::string& s, std::size_t n, std::uint32_t colour) {
    if (!dc_ || n == 0) return;
    dc_set_text_colour(dc_, colour);
    // text_out works from the corner of the clipped box, so the target's coordinates are shifted
    // by it. At box_.l = 20, x = 23 becomes 3.
    text_out(dc_, x - box_.l, y - box_.t, s.data(), static_cast<int>(n));
  }

 private:
  Box box_;
  DeviceContext* dc_ = nullptr;
  int cell_ = 12;
};

// Rows of a sign, each a span [l, r) of x for the row y: the sign is filled row by row.
template <class Span>
void fill_rows(const PixelTarget& t, Box b, std::uint32_t colour, Span span) {
  for (int y = b.t; y < b.b; ++y) {
    int l = 0, r = 0;
    // The span gets the row counted from the top of b and answers offsets from b.l; leaving both
    // at 0 skips the row.
    span(y - b.t, &l, &r);
    if (r > l) fill(t, Box{b.l + l, y, b.l + r, y + 1}, colour);
  }
}

// A disc of diameter n inside b, shrunk by `in` pixels on every side.
void disc(const PixelTarget& t, Box b, int in, std::uint32_t colour) {
  const int n = std::min(b.r - b.l, b.b - b.t);
  const double rr = n / 2.0 - in, c = n / 2.0;
  fill_rows(t, Box{b.l, b.t, b.l + n, b.t + n}, colour, [&](int y, int* l, int* r) {
    // Measured at the middle of the pixel row. For n = 32 and in = 0, row 0 has dy = -15.5 and w2
    // = 256 - 240.25 = 15.75, so w is about 3.97 and the span is [12, 20).
    const double dy = y + 0.5 - c, w2 = rr * rr - dy * dy;
    if (w2 <= 0) return;
    const double w = std::sqrt(w2);
    *l = static_cast<int>(std::lround(c - w));
    *r = static_cast<int>(std::lround(c + w));
  });
}

// A triangle standing on the bottom of b, its apex at the top middle, shrunk by `in` pixels.
void triangle(const PixelTarget& t, Box b, int in, std::uint32_t colour) {
  const int w = b.r - b.l, h = b.b - b.t;
  fill_rows(t, b, colour, [&](int y, int* l, int* r) {
    // The apex drops by 2 * in and the base rises by in, leaving h - 3 * in rows. When none are
    // left every row returns here, before the division below could meet a zero.
    if (y < 2 * in || y >= h - in) return;
    // Grows evenly to half the shrunken width at the last row. With w = h = 32 and in = 2, rows 4
    // to 29 are drawn, and row 29 has half = 26 * 28 / 52 = 14, the span [2, 30).
    const double half = (y + 1.0 - 2 * in) * (w - 2.0 * in) / (2.0 * (h - 3 * in));
    *l = static_cast<int>(std::lround(w / 2.0 - half));
    *r = static_cast<int>(std::lround(w / 2.0 + half));
  });
}

// A bold mark of text centred in b.
void centred_mark(const PixelTarget& t, Box b, Font* font, const char* mark, std::uint32_t colour, int dy) {
  BoxText bt(t, b, font);
  const std::string m = mark;
  const int x = b.l + (b.r - b.l - bt.width(m, m.size())) / 2, y = b.t + (b.b - b.t - bt.cell()) / 2 + dy;
  // Drawn twice, one pixel apart, which thickens the strokes without a second font.
  for (int k = 0; k < 2; ++k) bt.draw(x + k, y, m, m.size(), colour);
}

constexpr std::uint32_t kSignOutline = 0x404040;
constexpr std::uint32_t kWarningYellow = 0x00C8FF;  // RGB(255, 200, 0)
constexpr std::uint32_t kErrorRed = 0x2828D8;       // RGB(216, 40, 40)
constexpr std::uint32_t kInfoBlue = 0xC86E1E;       // RGB(30, 110, 200)

// `kind` is the first character of the control's text. The outline comes from drawing the shape in
// the dark colour and then a smaller one over it. Another character draws nothing.
void paint_icon(const PixelTarget& t, Box box, char kind, Font* font) {
  switch (kind) {
    case '!':
      triangle(t, box, 0, kSignOutline);
      triangle(t, box, 2, kWarningYellow);
      // The mark's box starts a sixth lower, 5 pixels for a 32-pixel icon, because the triangle is
      // narrow at the top.
      centred_mark(t, Box{box.l, box.t + (box.b - box.t) / 6, box.r, box.b}, font, "!", kTextColour, 0);
      break;
    case 'x': {
      disc(t, box, 0, kSignOutline);
      disc(t, box, 1, kErrorRed);
      // The cross: two diagonals three pixels thick through the middle half of the disc.
      const int n = std::min(box.r - box.l, box.b - box.t), a = n / 4, z = n - n / 4;
      // For n = 32, i runs from 8 to 23. Row 8 gets the spans [7, 10) and [22, 25), mirror images,
      // and the strokes meet in the middle.
      for (int i = a; i < z; ++i) {
        fill(t, Box{box.l + i - 1, box.t + i, box.l + i + 2, box.t + i + 1}, kWhite);
        fill(t, Box{box.l + n - 1 - i - 1, box.t + i, box.l + n - 1 - i + 2, box.t + i + 1}, kWhite);
      }
      break;
    }
    case 'i':
    case '?': {
      disc(t, box, 0, kSignOutline);
      disc(t, box, 1, kInfoBlue);
      const char mark[2] = {kind, '\0'};
      centred_mark(t, box, font, mark, kWhite, 0);
      break;
    }
    default: break;
  }
}

// Creates the font on the first call and caches it, also for a const dialog, since painting and
// measuring change nothing else. A failed creation is tried again at the next call.
Font* dialog_font(const Dialog* d) {
  Dialog* m = const_cast<Dialog*>(d);
  if (!m->font) m->font = font_create(&m->logfont);
  return m->font;
}

void paint_control(const Dialog* d, const Control& c, int index, const PixelTarget& t) {
  const ControlSpec& s = c.spec;
  Box box{s.x, s.y, s.x + s.width, s.y + s.height};
  Font* font = dialog_font(d);
  bool focused = d->focus == index;
  switch (s.kind) {
    case ControlKind::Text:
    case ControlKind::Field: {
      // Asked anew at every paint, so the procedure can change a colour by calling
      // dialog_invalidate. It must not destroy the dialog here, because d and c are used after the
      // call.
      std::intptr_t bg = call(const_cast<Dialog*>(d), DialogEvent::ControlColour, s.id, 0, 0);
      if (bg != kDefaultColour) fill(t, box, static_cast<std::uint32_t>(bg));
      Box inner = box;
      if (s.kind == ControlKind::Field) {
        frame(t, box, kBorder);
        inner = Box{box.l + 2, box.t + 1, box.r - 2, box.b - 1};
      }
      BoxText bt(t, inner, font);
      // line_len cuts the text at its first CR or LF. Centring uses the full control height, not
      // that of the inner box, so a Field and a Text of equal height share a baseline.
      bt.draw(inner.l, box.t + (s.height - bt.cell()) / 2, c.text, line_len(c.text), kTextColour);
      break;
    }
    case ControlKind::Edit: {
      fill(t, box, kWhite);
      frame(t, box, focused ? kFocusBlue : kBorder);
      Box inner{box.l + 3, box.t + 1, box.r - 3, box.b - 1};
      BoxText bt(t, inner, font);
      int ty = box.t + (s.height - bt.cell()) / 2;
      std::uint32_t colour = kTextColour;
      // An empty field with the flag set gets no highlight.
      if (focused && c.all_selected && !c.text.empty()) {
        int w = bt.width(c.text, c.text.size());
        // The highlight goes down before the text, which is then drawn in white over it. It stops
        // at the inner right edge when the text is longer than the field.
        fill(t, Box{inner.l, ty, std::min(inner.l + w, inner.r), ty + bt.cell()}, kFocusBlue);
        colour = kWhite;
      }
      bt.draw(inner.l, ty, c.text, c.text.size(), colour);
      // No caret bar while everything is selected, as the highlight stands for it.
      if (focused && !c.all_selected) {
        int cx = inner.l + bt.width(c.text, c.caret);
        fill(t, Box{cx, ty, cx + 1, ty + bt.cell()}, kTextColour);
      }
      break;
    }
    case ControlKind::Button: {
      // The pressed look follows d->pressed alone, so it remains until the mouse button is
      // released, even if the pointer leaves the button.
      fill(t, box, d->pressed == index ? kButtonPressed : kButtonFace);
      frame(t, box, focused ? kFocusBlue : kBorder);
      BoxText bt(t, Box{box.l + 1, box.t + 1, box.r - 1, box.b - 1}, font);
      int w = bt.width(c.text, c.text.size());
      bt.draw(box.l + (s.width - w) / 2, box.t + (s.height - bt.cell()) / 2, c.text, c.text.size(),
              kTextColour);
      break;
    }
    case ControlKind::Icon: paint_icon(t, box, c.text.empty() ? '\0' : c.text[0], font); break;
    case ControlKind::Group: {
      BoxText bt(t, box, font);
      int half = bt.cell() / 2;
      // The top line runs through the middle of the caption's height. The interior is not filled,
      // so controls drawn earlier inside the group stay visible.
      frame(t, Box{box.l, box.t + half, box.r, box.b}, kFrameLine);
      int w = bt.width(c.text, c.text.size());
      // Clears the line behind the caption, from 2 pixels before the text at +8 to 2 pixels after
      // its end. Without a caption the line stays whole.
      if (w > 0) fill(t, Box{box.l + 6, box.t, box.l + 10 + w, box.t + bt.cell()}, kFace);
      bt.draw(box.l + 8, box.t, c.text, c.text.size(), kTextColour);
      break;
    }
  }
}

// --- editing ---------------------------------------------------------------------------------

void edit_key(Control& c, int vk) {
  // Each branch leaves the caret on a character boundary within the text, as the drawing and
  // dialog_type need it. Redrawing is left to the caller.
  std::string& s = c.text;
  if (c.all_selected && (vk == kVkBack || vk == kVkDelete)) {
    s.clear();
    c.caret = 0;
    c.all_selected = false;
    return;
  }
  if (c.all_selected) {
    // Moving the caret ends the selection at the side it moves to.
    c.all_selected = false;
    c.caret = (vk == kVkLeft || vk == kVkHome) ? 0 : s.size();
    return;
  }
  switch (vk) {
    case kVkBack:
      if (c.caret > 0) {
        std::size_t p = prev_boundary(s, c.caret);
        // Removes one whole character, so a two-byte one goes with a single Backspace.
        s.erase(p, c.caret - p);
        c.caret = p;
      }
      break;
    case kVkDelete:
      // The caret stays where it is, as the following text moves up to it.
      if (c.caret < s.size()) s.erase(c.caret, char_len(s, c.caret));
      break;
    case kVkLeft:
      if (c.caret > 0) c.caret = prev_boundary(s, c.caret);
      break;
    case kVkRight:
      if (c.caret < s.size()) c.caret += char_len(s, c.caret);
      break;
    case kVkHome: c.caret = 0; break;
    case kVkEnd: c.caret = s.size(); break;
    default: break;
  }
}

// Sets the focus and, for an edit field, the caret at the end. The field that loses the focus
// keeps its all_selected flag; this has no visible effect, since painting tests the focus too and
// the flag is set anew when the focus returns. Callers report the change.
void set_focus(Dialog* d, int index, bool select_all) {
  d->focus = index;
  if (index < 0) return;
  Control& c = d->controls[static_cast<std::size_t>(index)];
  if (c.spec.kind == ControlKind::Edit) {
    c.all_selected = select_all;
    c.caret = c.text.size();
  }
}

void move_focus(Dialog* d, bool backwards) {
  int n = static_cast<int>(d->controls.size());
  for (int step = 1; step <= n; ++step) {
    // Without a focus the start is chosen so that the first step lands on control 0 going forwards
    // and on the last one going backwards.
    int from = d->focus < 0 ? (backwards ? 0 : -1) : d->focus;
    // The second + n is needed because % keeps the sign: from control 0 of 4 backwards, -1 % 4 is
    // -1 and becomes 3. The last step, n, comes back to the start, so a single focusable control
    // keeps the focus. With no controls the loop does not run.
    int i = ((from + (backwards ? -step : step)) % n + n) % n;
    if (focusable(d->controls[static_cast<std::size_t>(i)])) {
      set_focus(d, i, true);
      return;
    }
  }
}

// The caret offset nearest to x (client pixels) in an edit field.
std::size_t caret_at(const Dialog* d, const Control& c, int x) {
  DeviceContext* dc = dc_create_measuring();
  // Without a way to measure, the click puts the caret at the end.
  if (!dc) return c.text.size();
  dc_select_font(dc, dialog_font(d));
  // The same 3 pixels by which paint_control insets an edit field's text; the two must change
  // together, or clicks would land beside the characters.
  int left = c.spec.x + 3;
  std::size_t best = 0, i = 0;
  while (i < c.text.size()) {
    std::size_t next = i + char_len(c.text, i);
    // Compares x with the middle of each character, measuring whole prefixes as the caret drawing
    // does. With characters 10 wide, a click 14 pixels into the text is past 5 but before 15, so
    // the caret goes after the first character.
    int mid = left + (text_extent(dc, c.text.data(), static_cast<int>(i)) +
                      text_extent(dc, c.text.data(), static_cast<int>(next))) /
                         2;
    if (x < mid) break;
    best = i = next;
  }
  dc_select_font(dc, nullptr);
  dc_destroy(dc);
  return best;
}

const char* kind_name(ControlKind k) {
  switch (k) {
    case ControlKind::Text: return "text";
    case ControlKind::Field: return "field";
    case ControlKind::Edit: return "edit";
    case ControlKind::Button: return "button";
    case ControlKind::Group: return "group";
    case ControlKind::Icon: return "icon";
  }
  return "?";
}

}  // namespace

// Copies everything it needs from the spec except the procedure and the user pointer, which must
// stay usable while the dialog lives. The dialog starts hidden and without a focus; dialog_show
// makes it visible.
Dialog* dialog_create(const DialogSpec& spec) {
  auto* d = new Dialog;
  d->number = spec.number;
  d->title = spec.title ? spec.title : "";
  d->width = std::max(spec.width, 1);
  d->height = std::max(spec.height, 1);
  d->x = spec.x;
  d->y = spec.y;
  // The height is raised to at least 1 before the sign is turned, so a font height of 0 is stored
  // as -1.
  d->logfont.height = -std::max(spec.font_height, 1);
  d->logfont.weight = kWeightNormal;
  d->logfont.charset = kJapaneseCharset;
  logfont_set_face(&d->logfont, spec.face ? spec.face : "");
  d->proc = spec.proc;
  d->user = spec.user;
  // A null control list makes an empty dialog, whatever the count says.
  for (int i = 0; i < spec.control_count && spec.controls; ++i) {
    Control c;
    c.spec = spec.controls[i];
    c.text = c.spec.text ? c.spec.text : "";
    c.spec.text = nullptr;  // the template's text is copied; its storage is not kept
    c.visible = c.spec.visible;
    d->controls.push_back(std::move(c));
  }
  // Listed before the backend hears of it, so dialog_find already knows the dialog during
  // dialog_opened.
  g_dialogs.push_back(d);
  if (Backend* b = backend()) b->dialog_opened(d);
  return d;
}

void dialog_destroy(Dialog* d) {
  if (!d) return;
  // Told first, while the dialog is still complete, so the backend can let go of its window before
  // the memory is freed.
  if (Backend* b = backend()) b->dialog_closed(d);
  g_dialogs.erase(std::remove(g_dialogs.begin(), g_dialogs.end(), d), g_dialogs.end());
  if (d->font) font_destroy(d->font);
  delete d;
}

int dialog_number(const Dialog* d) { return d ? d->number : 0; }
const char* dialog_title(const Dialog* d) { return d ? d->title.c_str() : ""; }

void dialog_show(Dialog* d, bool visible) {
  if (!d || d->visible == visible) return;
  d->visible = visible;
  changed(d);
}
bool dialog_visible(const Dialog* d) { return d && d->visible; }

void dialog_move(Dialog* d, int x, int y) {
  if (!d) return;
  d->x = x;
  d->y = y;
  changed(d);
}
void dialog_position(const Dialog* d, int* x, int* y) {
  if (x) *x = d ? d->x : 0;
  if (y) *y = d ? d->y : 0;
}

void dialog_resize(Dialog* d, int width, int height) {
  if (!d) return;
  d->width = std::max(width, 1);
  d->height = std::max(height, 1);
  changed(d);
}
void dialog_size(const Dialog* d, int* width, int* height) {
  if (width) *width = d ? d->width : 0;
  if (height) *height = d ? d->height : 0;
}

// Replaces the text without telling the procedure. The caret moves to the end because the old
// offset could lie past the new text or inside a character. A null text empties the control.
void dialog_set_text(Dialog* d, int id, const char* text) {
  Control* c = find(d, id);
  if (!c) return;
  c->text = text ? text : "";
  c->caret = c->text.size();
  c->all_selected = false;
  changed(d);
}

std::string dialog_text(const Dialog* d, int id) {
  const Control* c = find(d, id);
  return c ? c->text : std::string();
}

void dialog_show_control(Dialog* d, int id, bool visible) {
  Control* c = find(d, id);
  if (!c || c->visible == visible) return;
  c->visible = visible;
  // A hidden control must not go on receiving keys, so the focus is dropped and not passed to a
  // neighbour.
  if (!visible && d->focus >= 0 && &d->controls[static_cast<std::size_t>(d->focus)] == c) d->focus = -1;
  changed(d);
}

bool dialog_control_visible(const Dialog* d, int id) {
  const Control* c = find(d, id);
  return c && c->visible;
}

void dialog_focus(Dialog* d, int id, bool select_all) {
  Control* c = find(d, id);
  if (!c || !focusable(*c)) return;
  // c points into the controls vector, so the distance from its start is the index.
  set_focus(d, static_cast<int>(c - d->controls.data()), select_all);
  changed(d);
}

int dialog_focused(const Dialog* d) {
  if (!d || d->focus < 0) return kNoControl;
  return d->controls[static_cast<std::size_t>(d->focus)].spec.id;
}

std::intptr_t dialog_control_colour(const Dialog* d, int id) {
  const Control* c = find(d, id);
  if (!c || (c->spec.kind != ControlKind::Text && c->spec.kind != ControlKind::Field)) return kDefaultColour;
  return call(const_cast<Dialog*>(d), DialogEvent::ControlColour, id, 0, 0);
}

void dialog_invalidate(Dialog* d) {
  if (d) changed(d);
}

// A button sends Command on release, and then only if the release hits the same button; dragging
// off it cancels the press. A press that hits no focusable control goes to the procedure as
// ButtonDown with its position.
void dialog_mouse_button(Dialog* d, int x, int y, bool down) {
  if (!d) return;
  int hit = -1;
  for (std::size_t i = 0; i < d->controls.size(); ++i) {
    const Control& c = d->controls[i];
    if (focusable(c) && inside(c, x, y)) {
      hit = static_cast<int>(i);
      break;
    }
  }
  if (!down) {
    int was = d->pressed;
    // Cleared before the procedure runs, so the button is already up whatever Command does.
    d->pressed = -1;
    if (was < 0) return;
    changed(d);
    // Last use of d: the procedure may have destroyed the dialog on this command, which is why
    // changed() comes before it.
    if (hit == was) call(d, DialogEvent::Command, d->controls[static_cast<std::size_t>(was)].spec.id, 0, 0);
    return;
  }
  if (hit < 0) {
    call(d, DialogEvent::ButtonDown, kNoControl, x, y);
    return;
  }
  Control& c = d->controls[static_cast<std::size_t>(hit)];
  if (c.spec.kind == ControlKind::Button) {
    d->pressed = hit;
    set_focus(d, hit, false);
  } else {
    set_focus(d, hit, false);
    // After set_focus, which has just put the caret at the end.
    c.caret = caret_at(d, c, x);
  }
  changed(d);
}

void dialog_key(Dialog* d, int vk, bool shift) {
  if (!d) return;
  if (vk == kVkTab) {
    move_focus(d, shift);
    changed(d);
    return;
  }
  // Handled before the focus test, so Escape cancels a dialog in which nothing has the focus.
  if (vk == kVkEscape) {
    call(d, DialogEvent::Command, kCancelCommand, 0, 0);
    return;
  }
  if (d->focus < 0) return;
  Control& c = d->controls[static_cast<std::size_t>(d->focus)];
  if (c.spec.kind == ControlKind::Button) {
    if (vk == kVkSpace || vk == kVkReturn) call(d, DialogEvent::Command, c.spec.id, 0, 0);
    return;
  }
  // What holds the focus and is not a button must be an edit field, as focusable() admits no other
  // kind.
  edit_key(c, vk);
  changed(d);
}

// Inserts text at the caret, replacing a full selection. It is taken in the same encoding as the
// control's own text, since its bytes go in unchanged.
void dialog_type(Dialog* d, const char* text) {
  if (!d || !text || d->focus < 0) return;
  Control& c = d->controls[static_cast<std::size_t>(d->focus)];
  if (c.spec.kind != ControlKind::Edit) return;
  if (c.all_selected) {
    c.text.clear();
    c.caret = 0;
    c.all_selected = false;
  }
  // The test avoids an unsigned wrap when dialog_set_text has stored more than the limit. With 399
  // bytes in the field, room is 1, so a two-byte character is left out whole.
  std::size_t room = kEditLimit > c.text.size() ? kEditLimit - c.text.size() : 0;
  std::size_t n = fitting_prefix(text, room);
  c.text.insert(c.caret, text, n);
  c.caret += n;
  changed(d);
}

// Only passes the request on; the dialog stays open until the procedure hides or destroys it.
void dialog_close_request(Dialog* d) {
  if (d) call(d, DialogEvent::Close, kNoControl, 0, 0);
}

// Draws the dialog at the target's top left corner, whether or not it is visible. Controls are
// painted in template order, so later ones cover earlier ones. Other depths than 32 bits are
// refused because fill() writes whole 32-bit pixels.
void dialog_paint(const Dialog* d, const PixelTarget& t) {
  if (!d || !t.pixels || t.bits_per_pixel != 32 || t.width < 1 || t.height < 1) return;
  fill(t, Box{0, 0, d->width, d->height}, kFace);
  for (std::size_t i = 0; i < d->controls.size(); ++i)
    if (d->controls[i].visible) paint_control(d, d->controls[i], static_cast<int>(i), t);
}

// With several dialogs of one number, the oldest living one is returned.
Dialog* dialog_find(int number) {
  for (Dialog* d : g_dialogs)
    if (d->number == number) return d;
  return nullptr;
}

// One line per control, hidden ones included, with tab-separated id, kind, visibility, background
// and text. It asks the procedure for colours just as painting does.
std::string dialog_dump(const Dialog* d) {
  std::string out;
  if (!d) return out;
  for (const Control& c : d->controls) {
    char colour[16] = "-";
    if (c.spec.kind == ControlKind::Text || c.spec.kind == ControlKind::Field) {
      std::intptr_t bg = call(const_cast<Dialog*>(d), DialogEvent::ControlColour, c.spec.id, 0, 0);
      if (bg != kDefaultColour)
        std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(bg) & 0xFFFFFFu);
    }
    std::string text;
    // Converted before escaping: in CP932 the second byte of a character can equal a backslash,
    // and escaping the raw bytes would split it. The escapes keep line ends and tabs of the text
    // from breaking the columns.
    for (char ch : cp932_to_utf8(c.text)) {
      if (ch == '\r')
        text += "\\r";
      else if (ch == '\n')
        text += "\\n";
      else if (ch == '\t')
        text += "\\t";
      else if (ch == '\\')
        text += "\\\\";
      else
        text += ch;
    }
    out += std::to_string(c.spec.id) + "\t" + kind_name(c.spec.kind) + "\t" +
           (c.visible ? "shown" : "hidden") + "\t" + colour + "\t" + text + "\n";
  }
  return out;
}

}  // namespace plat
