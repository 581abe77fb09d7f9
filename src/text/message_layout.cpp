// Message markup: expansion of variables and aliases, composition of a backlog entry with its
// speaker name, and the layout into text runs and glyph cells.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/settings.h"
#include "core/system_texts.h"
#include "graphics/raster_surface.h"
#include "scenario/define_data.h"
#include "scenario/game_state.h"
#include "scenario/scenario.h"
#include "text/message_window.h"

namespace {

constexpr int kChoicePrefixMessage = 7;  // the system message put before a chosen choice

bool is_digit(u8 b) { return b >= '0' && b <= '9'; }

// Bytes of a text, NUL past its end: no read goes beyond the terminator.
struct Bytes {
  const std::string& s;
  u8 operator[](std::size_t i) const { return i < s.size() ? static_cast<u8>(s[i]) : 0; }
};

// A decimal number of at most `width` bytes from i, stopping at the first non-digit; *consumed
// is the bytes taken, all `width` of them unless the text ends first.
int read_digits(const Bytes& t, std::size_t i, int width, int* consumed) {
  int value = 0;
  bool digits = true;
  int n = 0;
  for (; n < width && t[i + n] != 0; ++n) {
    const u8 b = t[i + n];
    if (!digits || !is_digit(b)) {
      digits = false;
      continue;
    }
    value = value * 10 + (b - '0');
  }
  *consumed = n;
  return value;
}

int hex_digit(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Six hex bytes (missing ones count as 0) as a COLORREF with RR in the low byte.
u32 read_colour(const Bytes& t, std::size_t i, int* consumed) {
  int v[6] = {};
  int n = 0;
  for (; n < 6 && t[i + n] != 0; ++n) v[n] = hex_digit(t[i + n]);
  *consumed = n;
  return static_cast<u32>(v[0] * 16 + v[1]) | static_cast<u32>(v[2] * 16 + v[3]) << 8 |
         static_cast<u32>(v[4] * 16 + v[5]) << 16;
}

// The value of @sNNN, @fNNN or @gNNN; numbers outside the tables give an empty string or 0.
std::string variable_value(u8 kind, int n) {
  if (kind == 's') {
    if (n < 0 || n >= GameState::kStringVarCount) return std::string();
    const char* v = g_game_state.string_vars[n];
    return std::string(v, strnlen(v, GameState::kStringVarSize));
  }
  if (kind == 'f') {
    const int value = (n >= 0 && n < GameState::kLocalFlagCount) ? g_game_state.local_flags[n] : 0;
    return std::to_string(value);
  }
  return std::to_string(g_settings_block.system_flag(n));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Expansion

void MessageWindow::expand_text_vars(String* out, const char* text) {
  if (!out) return;
  std::string in = text ? text : "";
  std::string o;
  std::size_t i = 0;
  while (i < in.size()) {
    const Bytes t{in};
    const u8 b = t[i];
    if (is_sjis_lead(b)) {
      if (t[i + 1] == 0) break;  // a lead byte without its trail ends the text
      o.append(in, i, 2);
      i += 2;
      continue;
    }
    if (b != '@') {
      o.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const u8 c = t[i + 1];
    if (c == 's' || c == 'f' || c == 'g') {
      int used = 0;
      const int n = read_digits(t, i + 2, 3, &used);
      o += variable_value(c, n);  // appended as it stands: values are not scanned again
      i += 2 + used;
      continue;
    }
    if (c == '{') {
      const std::size_t close = in.find('}', i + 2);
      if (close == std::string::npos) {  // no reference: the '@' stays
        o.push_back('@');
        ++i;
        continue;
      }
      const std::string name = in.substr(i + 2, close - i - 2);
      const char* value = g_scenario.resolve_alias(name.c_str());
      const u8 v0 = value ? static_cast<u8>(value[0]) : 0;
      const u8 lower = static_cast<u8>(v0 | 0x20);
      if (lower == 'f' || lower == 's' || lower == 'g') {
        int number = 0;
        for (int k = 1; k < 10 && is_digit(static_cast<u8>(value[k])); ++k)
          number = number * 10 + (value[k] - '0');
        char code[24];
        std::snprintf(code, sizeof code, "@%c%03d", static_cast<char>(lower), number);
        in.replace(i, close + 1 - i, code);  // expanded on the next pass of the loop
        continue;
      }
      std::string box = message_text::kAliasErrorHead;
      box += name;
      box += message_text::kAliasErrorTail;
      host_->message_box(box.c_str(), false);
      g_scenario.write_alias_log();
      i = close + 1;
      continue;
    }
    o.push_back('@');
    ++i;
  }
  out->assign(o.c_str());
}

// ---------------------------------------------------------------------------------------------
// Composition

void MessageWindow::reset_layout_state() {
  // Every message, the chosen-choice form included, starts from the same state: a stale indent,
  // glyph delay, wait kind or name flag of the previous message would leak into this one.
  indent_ = 0;
  run_x_ = 0;
  run_row_ = 0;
  line_x_ = 0;
  window_y_ = 4;
  bold_ = 0;
  italic_ = 0;
  current_font = 0;
  if (size_changed_ == 1) text_size = base_text_size;
  size_changed_ = 0;
  text_colour_ = kDefaultTextColour;
  shadow_colour_ = kDefaultShadowColour;
  glyph_delay_ = 0;
  wait_kind_ = kWaitNone;
  name_flag_ = 0;
}

int MessageWindow::show_message(int entry) {
  if (entry < 0 || entry >= kBacklogSize) return -1;
  const char* name = name_[entry];
  const char* text = text_[entry];
  // An empty name is no name (the choice list is pushed with one).
  const bool has_name = name && name[0];
  if (!has_name && !(text && text[0])) return -1;
  visible = 1;
  layer_fill_ = host_->text_antialias() == 1 ? 0xFF000000 : 0xFFFF00FF;

  const bool choice = has_name && std::strcmp(name, message_text::kChoiceName) == 0;
  reset_layout_state();
  std::string composed;
  int indent_flag = -1;
  if (choice) {
    composed = g_define_data.system_message(kChoicePrefixMessage);
  } else if (has_name) {
    composed = name;
    composed += style == 0 ? "@m@p" : (style <= 3 ? "@m" : "");
    name_flag_ = 1;
    indent_flag = 1;
  } else {
    composed = style == 0 ? " @n@p" : (style <= 3 ? " @n" : "");
  }
  if (text) composed += text;  // a name without a text lays out the name

  if (!first_run_) first_run_ = new (std::nothrow) TextRun{};
  if (!first_cell_) first_cell_ = new (std::nothrow) GlyphCell{};
  if (!first_run_ || !first_cell_) fatal_memory(first_run_ ? 2 : 1);
  // The font that measures is the font that draws.
  plat::LogFont lf;
  fill_logfont(&lf);
  select_font_dc(&lf);
  layout_text(composed.c_str(), first_run_, first_cell_, indent_flag);
  release_font();
  if (layer_) (void)layer_->fill_rect(layer_fill_, nullptr);
  render_runs(entry);
  shown_entry = entry;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Layout

TextRun* MessageWindow::close_run(TextRun* run, int x, const char* line) {
  run->layer_x = run_x_;
  run->layer_y = run_row_;
  run_x_ = x;
  std::snprintf(run->text, sizeof run->text, "%s", line ? line : "");
  run->valid = 1;
  run->bold = bold_;
  run->text_colour = text_colour_;
  run->shadow_colour = shadow_colour_;
  run->font = window_font;
  run->font.height = text_size;
  run->font.width = text_size / 2;
  run->font.italic = italic_;
  run->font.weight = (host_->text_antialias() == 1 && bold_ == 1) ? plat::kWeightBold : plat::kWeightNormal;
  const int n = (current_font >= 0 && current_font < kFontSlots) ? current_font : 0;
  plat::logfont_set_face(&run->font, fonts[n].c_str());
  if (!run->next) run->next = new (std::nothrow) TextRun{};
  if (!run->next) fatal_memory(18);
  return run->next;
}

void MessageWindow::place_cell(int advance, int size) {
  GlyphCell* c = cell_;
  c->layer_x = line_x_;
  c->layer_y = run_row_;
  c->advance = advance;
  c->size = size;
  c->window_x = indent_ + line_x_;
  int wy = window_y_;
  // Characters of another size stand on the same line bottom.
  if (size_changed_ == 1 && size != base_text_size) {
    if (size > base_text_size)
      wy = window_y_ - (size - base_text_size) + size / 10;
    else
      wy = window_y_ + (base_text_size - size);
  }
  c->window_y = wy;
  c->valid = 1;
  c->name_flag = name_flag_;
  c->text_colour = text_colour_;
  c->shadow_colour = shadow_colour_;
  c->glyph_delay = glyph_delay_;
  c->wait_kind = wait_kind_;
  wait_kind_ = kWaitNone;
  line_x_ += advance;
  if (!c->next) c->next = new (std::nothrow) GlyphCell{};
  if (!c->next) fatal_memory(9);
  cell_ = c->next;
  cell_->valid = 0;
}

void MessageWindow::layout_text(const char* text, TextRun* run, GlyphCell* cell, int indent_flag) {
  if (!run || !cell) return;
  std::string buf = text ? text : "";
  const Bytes t{buf};
  cell_ = cell;
  cell_->valid = 0;
  // Bytes before literal_end were inserted by @s/@f/@g or follow a dropped '@': no codes there.
  std::size_t literal_end = 0;
  std::size_t i = 0;
  std::string line;
  bool placed = false;  // a cell stands on this line already
  line_x_ = 0;
  run_x_ = 0;

  auto is_code = [&](std::size_t k) { return t[k] == '@' && k >= literal_end; };
  auto rebuild = [&] {
    plat::LogFont lf;
    fill_logfont(&lf);
    recreate_font(&lf);
  };
  auto run_break = [&] {
    run = close_run(run, line_x_, line.c_str());
    line.clear();
  };
  auto line_break = [&](int advance, bool update_indent) {
    run = close_run(run, 0, line.c_str());
    line.clear();
    run_row_ += text_size;
    window_y_ += advance;
    if (update_indent) {
      plat::AbcWidths abc{};
      int bitmap = 0;
      indent_ = indent_flag == 1 ? char_advance(layout_dc_, message_text::kIndentChar, &abc, &bitmap, 0) : 0;
    }
    line_x_ = 0;
    run_x_ = 0;
    placed = false;
  };
  // One character into the line (a run is split before it would pass its 239 bytes) and a cell.
  auto put = [&](std::size_t at, int bytes) {
    if (line.size() + static_cast<std::size_t>(bytes) >= static_cast<std::size_t>(TextRun::kTextSize))
      run_break();
    plat::AbcWidths abc{};
    int bitmap = 0;
    const int advance = char_advance(layout_dc_, buf.c_str() + at, &abc, &bitmap, bytes == 1 ? 1 : 0);
    line.append(buf, at, static_cast<std::size_t>(bytes));
    place_cell(advance, text_size);
    placed = true;
  };
  auto measure_byte = [&](u8 b) {
    const char one[2] = {static_cast<char>(b), 0};
    plat::AbcWidths abc{};
    int bitmap = 0;
    return char_advance(layout_dc_, one, &abc, &bitmap, 1);
  };

  for (;;) {
    while (t[i] != 0 && (indent_ + line_x_ < kLineWidth || !placed)) {
      const u8 b = t[i];
      if (is_sjis_lead(b)) {
        if (t[i + 1] == 0) {  // a lead byte without its trail ends the text
          buf.resize(i);
          break;
        }
        put(i, 2);
        i += 2;
        continue;
      }
      if (is_code(i)) {
        const u8 c = t[i + 1];
        int used = 0;
        if (c == 'n') {
          i += 2;
          line_break(text_size + 2, true);
        } else if (c == 'm') {
          if (t[i + 2] == 's' && is_digit(t[i + 3]) && is_digit(t[i + 4]) && is_digit(t[i + 5]) &&
              is_digit(t[i + 6])) {
            run_break();
            glyph_delay_ = read_digits(t, i + 3, 4, &used);
            i += 7;
          } else {
            i += 2;
            name_flag_ = 0;
            line_break(text_size, false);
          }
        } else if (c == 'h') {
          i += 2;
          line_break(text_size / 2, false);
        } else if (c == 'p') {
          i += 2;
          line_break(static_cast<int>(text_size / 3.0), false);
        } else if (c == 'l') {
          run_break();
          current_font = read_digits(t, i + 2, 2, &used);
          i += 2 + used;
          rebuild();
        } else if (c == 'b') {
          run_break();
          bold_ = 1;
          i += 2;
          rebuild();
        } else if (c == 'c') {
          run_break();
          const u8 which = t[i + 2];
          if (which == 'c' || which == 's') {
            const u32 colour = read_colour(t, i + 3, &used);
            (which == 'c' ? text_colour_ : shadow_colour_) = colour;
            i += 3 + used;
          } else {
            i += 1;  // the 'c' is text
          }
        } else if (c == 'w' && t[i + 2] == 'h') {
          run_break();
          text_size = read_digits(t, i + 3, 2, &used);
          i += 3 + used;
          run_row_ += text_size;
          size_changed_ = 1;
          rebuild();
        } else if (c == 'i') {
          run_break();
          italic_ = 1;
          i += 2;
        } else if (c == 's' || c == 'f' || c == 'g') {
          run_break();
          const int n = read_digits(t, i + 2, 3, &used);
          i += 2 + used;
          const std::string value = variable_value(c, n);
          buf.insert(i, value);
          literal_end = i + value.size();
        } else if (c == 'k' && t[i + 2] == 'w') {
          run_break();
          wait_kind_ = kWaitClick;
          i += 3;
        } else if (c == 'r') {
          run_break();
          run_row_ += text_size;
          bold_ = 0;
          italic_ = 0;
          text_colour_ = kDefaultTextColour;
          shadow_colour_ = kDefaultShadowColour;
          glyph_delay_ = 0;
          wait_kind_ = kWaitNone;
          text_size = base_text_size;
          size_changed_ = 0;
          current_font = 0;
          i += 2;
          rebuild();
        } else {
          // No code: the '@' is dropped and the next byte is an ordinary one.
          i += 1;
          if (literal_end < i + 1) literal_end = i + 1;
        }
        continue;
      }
      // A Latin word: up to a space, a code, a lead byte or the end.
      int width = 0;
      for (std::size_t j = i; t[j] != 0 && t[j] != ' ' && !is_code(j) && !is_sjis_lead(t[j]); ++j)
        width += measure_byte(t[j]);
      const bool too_wide = indent_ + line_x_ + width > kLineWidth;
      if (too_wide && placed) {
        line_break(text_size, true);
        continue;
      }
      // On an empty line a word wider than the line is broken between its characters.
      for (;;) {
        const u8 c = t[i];
        put(i, 1);
        ++i;
        if (c == ' ' || t[i] == 0 || is_code(i) || is_sjis_lead(t[i])) break;
        if (too_wide && indent_ + line_x_ >= kLineWidth) break;
      }
    }
    if (t[i] == 0) break;
    // A full line: up to two hanging characters stay on it.
    for (int k = 0; k < 2 && is_sjis_lead(t[i]) && t[i + 1] != 0; ++k) {
      const char* set = message_text::kHangingChars;
      bool hangs = false;
      for (std::size_t s = 0; set[s] && set[s + 1]; s += 2)
        if (static_cast<u8>(set[s]) == t[i] && static_cast<u8>(set[s + 1]) == t[i + 1]) hangs = true;
      if (!hangs) break;
      put(i, 2);
      i += 2;
    }
    if (t[i] == 0) break;
    line_break(text_size + 4, true);
  }
  // The end of the text.
  run = close_run(run, line_x_, line.c_str());
  run->valid = 0;
  run_row_ += text_size;
  window_y_ += text_size;
}
