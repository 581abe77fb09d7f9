// The message window. Not built yet: it shows no message; only its style is kept. Every message
// counts as complete at once (reveal_step reveals nothing and answers 0), the backlog holds no
// entry and no button, row or voice icon is drawn.
#pragma once
#include "core/rect.h"
#include "core/string.h"

class RasterSurface;
class Surface;
namespace plat { struct DeviceContext; }

class MessageWindow {
 public:
  static constexpr int kFontSlots = 100;

  virtual ~MessageWindow() = default;
  int init() { return 1; }
  void release() {}
  void set_default_font(const char*) {}
  void apply_text_colours() {}
  void clear_backlog() {}
  // The message line as backlog entry 0, its layout and the start of its reveal.
  void push_backlog(const char*, const char*, const char*) {}
  // Replaces the non-null strings of backlog entry 0 (voice, name, text).
  void set_current_entry(const char*, const char*, const char*) {}
  void show_message(int) {}
  void restart_reveal() {}
  void restart_reveal(Surface*) {}
  // One more glyph of the entry on the target: 1 while glyphs remain, 0 when complete.
  int reveal_step(Surface*, int, int) { return 0; }
  // Hidden: puts the picture under the window back on the target; shown: only marks it visible.
  void toggle_visible(Surface*) { visible = visible ? 0 : 1; }
  void draw_buttons(Surface*, int, int, int, int, int) {}
  void replay_voice(int) {}
  void reset_text_rect() { text_rect = Rect{20, 456, 790, 595}; }
  // Grey coverage of a string in the font selected into dc, drawn into a 32-bit surface.
  void draw_text_aa(plat::DeviceContext*, int, int, const char*, RasterSurface*) {}
  // The backlog view: opening dims the screen and registers its regions; rows and controls draw
  // the entries from backlog_top on.
  void backlog_open() {}
  void backlog_draw_rows(int) {}
  void backlog_draw_controls(Surface*, int, int, int) {}
  void backlog_voice(int) {}

  int style = 0;  // 0..4
  int visible = 1;
  Rect window_rect{0, 444, 800, 600};
  Rect text_rect{20, 456, 790, 595};
  int backlog_top = 0;    // newest entry shown in the view
  int backlog_count = 0;  // entries held
  String fonts[kFontSlots];  // message faces (CP932); entry 0 is the default face
};
extern MessageWindow g_message_window;
