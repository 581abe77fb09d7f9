// The backlog of the message window (61 entries, entry 0 on screen), the save comment that follows
// the latest message, and the backlog view.
#include <cstring>
#include <new>
#include <string>

#include "core/input.h"
#include "core/system_texts.h"
#include "graphics/raster_surface.h"
#include "scenario/game_state.h"
#include "text/message_window.h"

namespace {

// Counted in bytes of the expanded text, markup included: 399 bytes still go in, 400 do not.
constexpr std::size_t kCommentTextLimit = 400;  // texts this long stay out of the save comment

// The longest prefix of s within max bytes that does not end inside a two-byte character.
std::size_t sjis_cut(const char* s, std::size_t max) {
  std::size_t n = 0;
  while (s[n]) {
    // A lead byte right before the terminator counts as one byte, so the scan cannot step over the
    // end. Three two-byte characters with max 5 give 4, not 5.
    const std::size_t step = (is_sjis_lead(static_cast<u8>(s[n])) && s[n + 1]) ? 2 : 1;
    if (n + step > max) break;
    n += step;
  }
  return n;
}

// The message markup taken out of an expanded text, for the save comment (which the save screen
// draws with the typesetter, whose commands are different).
std::string strip_markup(const char* text) {
  std::string out;
  if (!text) return out;
  const auto* t = reinterpret_cast<const u8*>(text);
  // The terminator is not a digit, so the test stops there on a text that ends inside a command.
  auto digits_then = [&](std::size_t i, int n) {
    for (int k = 0; k < n; ++k)
      if (t[i + k] < '0' || t[i + k] > '9') return false;
    return true;
  };
  std::size_t i = 0;
  // Stops at the terminator, so a command cut short at the end of the text is dropped without
  // reading past it.
  auto skip = [&](std::size_t n) {
    for (std::size_t k = 0; k < n && t[i]; ++k) ++i;
  };
  while (t[i]) {
    // Two-byte characters are copied whole before the '@' test, since a trail byte can have the
    // value of '@'. A lead byte with nothing after it ends the copy.
    if (is_sjis_lead(t[i])) {
      if (!t[i + 1]) break;
      out.append(text + i, 2);
      i += 2;
      continue;
    }
    if (t[i] != '@') {
      out.push_back(static_cast<char>(t[i++]));
      continue;
    }
    const u8 c = t[i + 1];
    if (c == 'n' || c == 'h' || c == 'p') {
      out.push_back(' ');
      skip(2);
    } else if (c == 'm') {
      // "@ms0120Hi" loses seven bytes and leaves "Hi"; without four digits just "@m" goes, so
      // "@ms12" leaves "s12".
      skip(t[i + 2] == 's' && digits_then(i + 3, 4) ? 7 : 2);
    } else if (c == 'b' || c == 'i' || c == 'r') {
      skip(2);
    } else if (c == 'l') {
      skip(4);
    } else if (c == 'c' && (t[i + 2] == 'c' || t[i + 2] == 's')) {
      skip(9);
    } else if (c == 'w' && t[i + 2] == 'h') {
      skip(5);
    } else if (c == 'k' && t[i + 2] == 'w') {
      skip(3);
    } else {
      // The byte after an unknown '@' is kept as text: "@xA" becomes "xA".
      skip(1);  // the layout drops a lone '@' too
    }
  }
  return out;
}

// A heap copy, or null for null.
char* copy_of(const char* s, bool* failed) {
  // A null result alone does not mean failure; *failed tells the two cases apart. It is set but
  // not cleared here, so callers start it at false.
  if (!s) return nullptr;
  const std::size_t n = std::strlen(s) + 1;
  char* c = new (std::nothrow) char[n];
  if (!c) {
    *failed = true;
    return nullptr;
  }
  std::memcpy(c, s, n);
  return c;
}

bool empty(const char* s) { return !s || !s[0]; }

}  // namespace

// Makes the message entry 0 and drops the oldest. The voice is stored as given, name and text
// after variable expansion; the stored text is not stripped, since strip_markup serves the save
// comment alone.
void MessageWindow::push_backlog(const char* voice, const char* name, const char* text, char* out_name) {
  delete[] voice_[kBacklogSize - 1];
  delete[] name_[kBacklogSize - 1];
  delete[] text_[kBacklogSize - 1];
  // Pointers move from the old end down, so none is overwritten before it has moved. Afterwards
  // slots 0 and 1 hold the same pointers, which is why slot 0 is refilled without a delete.
  for (int e = kBacklogSize - 1; e > 0; --e) {
    voice_[e] = voice_[e - 1];
    name_[e] = name_[e - 1];
    text_[e] = text_[e - 1];
  }
  bool failed = false;
  voice_[0] = copy_of(voice, &failed);
  if (failed) fatal_memory(3);
  String expanded_name, expanded_text;
  if (name) expand_text_vars(&expanded_name, name);
  name_[0] = name ? copy_of(expanded_name.c_str(), &failed) : nullptr;
  if (failed) fatal_memory(4);
  if (text) expand_text_vars(&expanded_text, text);
  text_[0] = text ? copy_of(expanded_text.c_str(), &failed) : nullptr;
  if (failed) fatal_memory(5);

  if (out_name) {
    // "（" is an exact two-byte pair: folding case would make "！" (81 49) match its trail 'i'.
    const bool aside = text_[0] && std::strncmp(text_[0], message_text::kOpenParen, 2) == 0;
    // A text that opens with the parenthesis blanks the name handed out, while name_[0] and the
    // save comment keep it.
    const char* n = (name && !aside) ? expanded_name.c_str() : "";
    const std::size_t len = sjis_cut(n, kOutNameSize - 1);
    std::memcpy(out_name, n, len);
    out_name[len] = '\0';
  }

  const char* t = text_[0] ? text_[0] : "";
  std::string comment = name_[0] ? name_[0] : "";
  if (std::strlen(t) < kCommentTextLimit) {
    comment += strip_markup(t);
  } else {
    std::string box = message_text::kCommentTooLong;
    box += t;
    host_->message_box(box.c_str(), true);
  }
  const std::size_t len = sjis_cut(comment.c_str(), GameState::kCommentSize - 1);
  // Clearing the whole field removes the tail of a longer earlier comment and supplies the
  // terminator, as len is at most kCommentSize - 1.
  std::memset(g_game_state.save_comment, 0, sizeof g_game_state.save_comment);
  std::memcpy(g_game_state.save_comment, comment.data(), len);
}

// Replaces parts of entry 0 without shifting the backlog; a null argument leaves its part alone.
// The strings are stored without expansion, and the save comment is not rebuilt.
void MessageWindow::set_current_entry(const char* voice, const char* name, const char* text) {
  bool failed = false;
  if (voice) {
    // The copy is made before the old string is freed, so the argument may be the stored string
    // itself.
    char* c = copy_of(voice, &failed);
    if (failed) fatal_memory(6);
    delete[] voice_[0];
    voice_[0] = c;
  }
  if (name) {
    char* c = copy_of(name, &failed);
    if (failed) fatal_memory(7);
    delete[] name_[0];
    name_[0] = c;
  }
  if (text) {
    char* c = copy_of(text, &failed);
    if (failed) fatal_memory(8);
    delete[] text_[0];
    text_[0] = c;
  }
}

void MessageWindow::clear_backlog() {
  for (int e = 0; e < kBacklogSize; ++e) {
    delete[] voice_[e];
    delete[] name_[e];
    delete[] text_[e];
    // The pointers must become null, because push_backlog and set_current_entry delete whatever
    // the slots hold.
    voice_[e] = name_[e] = text_[e] = nullptr;
  }
}

void MessageWindow::replay_voice(int entry) {
  if (entry < 0 || entry >= kBacklogSize || !voice_[entry]) return;
  host_->play_voice(voice_[entry]);
}

// ---------------------------------------------------------------------------------------------
// The view

void MessageWindow::backlog_open() {
  RasterSurface* screen = host_->screen();
  if (screen) {
    if (saved_background_) (void)screen->blit(window_rect.left, window_rect.top, saved_background_, nullptr);
    (void)screen->mul_colour(0x88888888, nullptr);
    if (backlog_sheet_) {
      const Rect frame{0, 0, 800, 600};
      (void)screen->blit_mask_alpha(0, 0, backlog_sheet_, &frame, backlog_sheet_, 928, 0);
    }
    // The finished backdrop is copied from the screen into backlog_image_. The two draw methods
    // later restore from it at equal source and target coordinates, so this must come before any
    // row is drawn.
    if (backlog_image_) (void)backlog_image_->blit(0, 0, screen, nullptr);
  }
  g_input.deactivate_all();
  backlog_count = 0;
  // Counting stops at the first entry whose three parts are all empty. The index is tested first,
  // so a full backlog ends at kBacklogSize without a read beyond the arrays.
  while (backlog_count < kBacklogSize &&
         !(empty(voice_[backlog_count]) && empty(name_[backlog_count]) && empty(text_[backlog_count])))
    ++backlog_count;
  backlog_top = 0;
  for (int i = 0; i < 4; ++i) g_input.set_region(i, 762, 145 + 79 * i, 32, 74);
  g_input.set_region(7, 671, 6, 112, 30);
  // Regions 4, 5 and 6 run upwards and belong to entries backlog_top, backlog_top + 1 and
  // backlog_top + 2. Their positions must match the voice icons drawn below.
  g_input.set_region(4, 160, 400, 16, 16);
  g_input.set_region(5, 160, 255, 16, 16);
  g_input.set_region(6, 160, 110, 16, 16);
}

void MessageWindow::backlog_draw_rows(int) {
  RasterSurface* screen = host_->screen();
  if (!screen) return;
  const Rect area{50, 103, 780, 540};
  if (backlog_image_) (void)screen->blit(50, 103, backlog_image_, &area);
  for (int k = 0; k < 3; ++k) {
    const int e = backlog_top + k;
    if (e >= backlog_count) break;
    show_message(e);
    // The tops are 396, 251 and 106 for k = 0, 1 and 2, so the newest of the three entries is at
    // the bottom. text_rect and cursor_ are members and keep the values of the last row drawn.
    text_rect = Rect{50, 396 - 145 * k, 780, 456 - 145 * k};
    cursor_ = first_cell_;
    // Repeats the reveal until it answers 0, so the row is complete within this call; the guard
    // bounds the loop if that answer does not come.
    for (int guard = 0; reveal_step(screen, e, 1) != 0 && guard < 100000; ++guard) {
    }
    if (!empty(voice_[e]) && backlog_sheet_) {
      const Rect icon{0, 600, 16, 616};
      (void)screen->blit_mask_alpha(160, 400 - 145 * k, backlog_sheet_, &icon, backlog_sheet_, 16, 600);
    }
  }
}

void MessageWindow::backlog_draw_controls(Surface* target_surface, int hovered, int, int) {
  auto* target = dynamic_cast<RasterSurface*>(target_surface);
  if (!target) return;
  if (backlog_image_) {
    const Rect restore[] = {{160, 110, 176, 126},
                            {160, 255, 176, 271},
                            {160, 400, 176, 416},
                            {665, 15, 785, 45},
                            {762, 145, 809, 461}};
    for (const Rect& r : restore) (void)target->blit(r.left, r.top, backlog_image_, &r);
  }
  RasterSurface* s = backlog_sheet_;
  if (!s) return;
  for (int i = 0; i < 4; ++i) {
    const int top = 145 + 79 * i;
    // The hovered button takes its picture 32 pixels further right in the sheet, and its mask
    // likewise: for button 2, columns 832 to 864 with the mask from 896.
    const bool hot = i == hovered;
    const Rect r{hot ? 832 : 800, top, hot ? 864 : 832, top + 74};
    (void)target->blit_mask_alpha(762, top, s, &r, s, hot ? 896 : 864, top);
  }
  const Rect icon{0, 600, 16, 616};
  for (int region = 4; region <= 6; ++region) {
    const int e = backlog_top + (region - 4);
    // backlog_top + 2 can pass the last slot, so the bound is tested before the array is read.
    if (e >= kBacklogSize || empty(voice_[e])) continue;
    // Gives 400, 255 and 110 for regions 4, 5 and 6, the heights used by backlog_draw_rows.
    const int y = 980 - 145 * region;
    (void)target->blit_mask_alpha(160, y, s, &icon, s, region == hovered ? 32 : 16, 600);
  }
  const bool back = hovered == 7;
  const Rect button{back ? 112 : 0, 630, back ? 224 : 112, 660};
  (void)target->blit_mask_alpha(671, 6, s, &button, s, back ? 360 : 240, 600);
}

// Uses the same region-to-entry rule as the icons: with backlog_top 10, region 5 plays entry 11.
// Other regions and entries without a voice do nothing.
void MessageWindow::backlog_voice(int region) {
  if (region < 4 || region > 6) return;
  const int e = backlog_top + (region - 4);
  if (e < kBacklogSize && !empty(voice_[e])) host_->play_voice(voice_[e]);
}
