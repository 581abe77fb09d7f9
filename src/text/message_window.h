// The message window of the reading screen (g_message_window): its fonts, the markup layout of a
// message into text runs and glyph cells, the drawing of the runs into an off-screen text layer,
// the typewriter reveal of the cells onto the screen, the window skin with its buttons and
// indicators, and the 61-entry backlog with the save comment and the backlog view.
//
// Coordinates: the window, text and button rectangles are screen pixels (800 x 600). A glyph cell
// has a place in the text layer (layer x/y, where each line and each size change gets its own row)
// and a place in the window (window x/y, relative to the top left of text_rect). Colours are
// COLORREF values (red in the low byte).
//
// Messages and names are CP932. The message markup is lower case and case-sensitive:
//   @n @h @p        line breaks (size + 2, size / 2, size / 3 pixels further down)
//   @m              end of the speaker-name line      @msNNNN  delay before each glyph, ms
//   @lNN            face NN of the font list          @b @i    bold, italic
//   @ccRRGGBB @csRRGGBB  text and shadow colour       @whNN    size NN
//   @sNNN @fNNN @gNNN    string variable, local flag, system flag (inserted as plain text)
//   @kw             click pause after the next glyph  @r       back to the message's defaults
//   @{name}         alias (expanded when the message enters the backlog)
// Any other '@' is dropped and the byte after it is shown.
//
// The reveal tells the rest of the program when to wait through MessageWindowHost. GUI thread
// only.
#pragma once
#include <memory>
#include <string>

#include "core/rect.h"
#include "core/string.h"
#include "core/types.h"
#include "platform/font.h"

class DisplayDevice;
class RasterSurface;
class ScriptTextReader;
struct ColourRecord;
class Surface;
namespace plat {
struct DeviceContext;
}

// What the message window needs from the program above it. The default answers as a program
// without a display: no surfaces, no pictures, nobody to notify.
class MessageWindowHost {
 public:
  virtual ~MessageWindowHost() = default;
  // The device that makes the window's surfaces, and the screen surface; null without a display.
  virtual DisplayDevice* display() { return nullptr; }
  virtual RasterSurface* screen() { return nullptr; }
  // Loads an image part into the surface; 0 when it is missing (the host reports it).
  virtual int load_image(Surface*, const char*) { return 0; }
  // 1: glyphs are drawn anti-aliased from grey glyph bitmaps; 0: bi-level text out.
  virtual int text_antialias() { return 0; }
  virtual void set_text_antialias(int) {}
  // CP932 engine path of the folder "fonttype.txt" is read from, ending in '\' (or empty).
  virtual std::string base_folder() { return std::string(); }
  // A warning box with the window title as caption (owned: by the main window, OK only).
  virtual void message_box(const char*, bool /*owned*/) {}
  // Notices to the screens: the glyph delay to the game screen, a mode (12 click pause, 13 message
  // complete) to the current screen, the click-wait cursor at a screen point.
  virtual void set_glyph_delay(int) {}
  virtual void set_scene_mode(int) {}
  virtual void show_wait_cursor(int /*x*/, int /*y*/, bool /*restart_animation*/) {}
  virtual void play_voice(const char*) {}
  // 1 while the choice menu is open.
  virtual int select_menu_active() { return 0; }
};

// One run of text drawn at once into the text layer: a piece of a line in one style.
struct TextRun {
  static constexpr int kTextSize = 240;  // 239 bytes and the NUL; longer pieces are split
  int layer_x;
  int layer_y;
  u32 text_colour;
  u32 shadow_colour;
  char text[kTextSize];
  plat::LogFont font;
  int bold;
  int valid;  // 0 ends the list
  TextRun* next;
};

// One character of a laid-out message, revealed by copying its layer rectangle
// (layer x, layer y) + (advance, size) to text_rect's corner + (window x, window y).
struct GlyphCell {
  int layer_x;
  int layer_y;
  int advance;
  int size;
  int window_x;
  int window_y;
  int valid;      // 0 ends the list
  int name_flag;  // a speaker-name cell: all of them appear in the first reveal step
  u32 text_colour;
  u32 shadow_colour;
  int glyph_delay;  // ms the game screen waits before the next cell
  int wait_kind;    // 12: the screen pauses for a click after this cell; 14: no pause
  GlyphCell* next;
};

class MessageWindow {
 public:
  static constexpr int kFontSlots = 100;
  static constexpr int kBacklogSize = 61;
  static constexpr int kLayerWidth = 870;
  static constexpr int kLayerHeight = 417;
  static constexpr int kLineWidth = 660;  // window x where a line is full
  static constexpr int kDefaultTextSize = 20;
  static constexpr u32 kDefaultTextColour = 0xFFFFFF;
  static constexpr u32 kDefaultShadowColour = 0x444444;
  static constexpr int kWaitClick = 12;
  static constexpr int kWaitNone = 14;
  static constexpr int kModeClickPause = 12;
  static constexpr int kModeComplete = 13;
  static constexpr int kOutNameSize = 1000;  // the out-name buffer of push_backlog, NUL included

  MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  // Frees the lists and the backlog; the surfaces stay with their device (which deletes whatever
  // it still holds at its own shutdown, and may be gone already).
  virtual ~MessageWindow();

  // Not owned; null restores the quiet default.
  void set_host(MessageWindowHost* host);
  MessageWindowHost& host() { return *host_; }

  // --- window (start-up, skin, buttons, showing and hiding) ---
  // Makes the surfaces, loads the parts, collects the installed faces, reads "fonttype.txt".
  int init();
  // Every surface back to the device, the backlog and both lists freed. Safe to call again.
  void release();
  // Keeps the target's picture under the window and composes the window image over it.
  void draw_frame(Surface* target);
  void compose_skin();
  // The composed window at window_rect on the target (null: the screen). A status of the blit.
  StatusCode redraw(Surface* target);
  // The reveal starts again from the first cell; then redraw.
  void restart_reveal(Surface* target);
  void restart_reveal() { restart_reveal(nullptr); }
  // Shown: the picture under the window back on the target, hidden. Hidden: marked visible only.
  void toggle_visible(Surface* target);
  // The nine buttons (hovered 0..8 highlighted) and the auto / skip indicators.
  void draw_buttons(Surface* target, int hovered, int, int, int auto_mode, int skip_mode);
  void draw_menu(Surface*, int, int, int) {}
  void reset_text_rect() { text_rect = Rect{20, 456, 790, 595}; }
  // The layout colours and the colour surfaces := the settings' text and shadow colours.
  void apply_text_colours();

  // --- fonts ---
  void reset_font();
  void set_face(const char* face);
  void select_font(int n);
  void add_font(const char* face);
  int is_font_installed(const char* face) const;
  void set_default_font(const char* face);
  void fill_logfont(plat::LogFont* out) const;
  void select_font_dc(const plat::LogFont* lf);
  void release_font();
  void recreate_font(const plat::LogFont* lf);
  // Reads "fonttype.txt" from the base folder (a missing file changes nothing).
  void read_font_settings();
  // Its four tokens from a loaded reader: face, anti-aliasing, size, font-list log.
  void apply_font_settings(ScriptTextReader* reader);

  // --- layout ---
  // Variables and aliases of a message expanded (before it enters the backlog).
  void expand_text_vars(String* out, const char* text);
  // Composes, lays out and renders backlog entry `entry` (0..60): 1, or -1 when it has nothing.
  int show_message(int entry);
  void layout_text(const char* text, TextRun* run, GlyphCell* cell, int indent_flag);
  TextRun* close_run(TextRun* run, int x, const char* line);

  // --- glyphs and reveal ---
  int char_advance(plat::DeviceContext* dc, const char* ch, plat::AbcWidths* abc, int* bitmap_size,
                   int single_byte);
  // Grey coverage of a string in the font selected into dc, into a 32-bit surface: each level v
  // 1..64 becomes the pixel 0xFF000000 | (4v - 1) * 0x010101.
  void draw_text_aa(plat::DeviceContext* dc, int x, int y, const char* text, RasterSurface* surface);
  void render_runs(int entry);
  // Shows the pending name cells and one more cell of the entry (-1: the shown one) on the target:
  // 1 while cells remain, 0 when the message is complete or nothing was shown. Only a live message
  // (entry 0, normal colours) notifies the screens.
  int reveal_step(Surface* target, int entry, int backlog_colours);

  // --- backlog ---
  void push_backlog(const char* voice, const char* name, const char* text, char* out_name = nullptr);
  void set_current_entry(const char* voice, const char* name, const char* text);
  void clear_backlog();
  void replay_voice(int entry);
  void backlog_open();
  void backlog_draw_rows(int = 0);
  void backlog_draw_controls(Surface* target, int hovered, int, int);
  void backlog_voice(int region);
  const char* backlog_voice_of(int e) const { return e >= 0 && e < kBacklogSize ? voice_[e] : nullptr; }
  const char* backlog_name(int e) const { return e >= 0 && e < kBacklogSize ? name_[e] : nullptr; }
  const char* backlog_text(int e) const { return e >= 0 && e < kBacklogSize ? text_[e] : nullptr; }

  // --- state read and written by the rest of the program ---
  int shown_entry = 0;
  plat::LogFont window_font{};
  int base_text_size = kDefaultTextSize;
  int text_size = kDefaultTextSize;
  Rect button_strip{198, 457, 800, 485};
  Rect window_rect{0, 444, 800, 600};
  Rect text_rect{20, 456, 790, 595};
  int visible = 1;
  int style = 0;             // 0..4
  String fonts[kFontSlots];  // message faces (CP932); entry 0 is the default face
  int font_count = 1;
  int current_font = 0;
  int backlog_top = 0;    // the entry in the lowest row of the view
  int backlog_count = 0;  // leading non-empty entries

  // The lists and surfaces, for the screens that draw with them and for tests.
  TextRun* first_run() const { return first_run_; }
  GlyphCell* first_cell() const { return first_cell_; }
  GlyphCell* reveal_cursor() const { return cursor_; }
  RasterSurface* text_layer() const { return layer_; }
  RasterSurface* text_colour_surface() const { return text_colour_surface_; }
  RasterSurface* shadow_colour_surface() const { return shadow_colour_surface_; }
  RasterSurface* composed_window() const { return composed_; }
  RasterSurface* saved_background() const { return saved_background_; }
  RasterSurface* style_sheet(int n) const { return n >= 0 && n < 5 ? sheets_[n] : nullptr; }
  RasterSurface* backlog_sheet() const { return backlog_sheet_; }
  RasterSurface* backlog_image() const { return backlog_image_; }
  RasterSurface* indicator_sheet() const { return indicator_sheet_; }
  u32 layer_fill() const { return layer_fill_; }

 private:
  void make_surfaces();
  void release_surfaces();
  RasterSurface* make(int kind, int width, int height);
  // The backlog and both lists freed, with every pointer into them.
  void free_lists();
  // The COLORREF of a settings colour record (whose bytes are level, red, green, blue).
  static u32 colourref(const ColourRecord& c);
  void free_runs(TextRun* from);
  void free_glyphs(GlyphCell* from);
  void reset_layout_state();
  // The cell at the current position; then the next (made when missing) becomes current.
  void place_cell(int advance, int size);
  void draw_cell(RasterSurface* target, const GlyphCell& cell, int entry);
  void ensure_colour_surfaces(int width, int height);
  void fill_colour(RasterSurface* s, u32 colour);
  void draw_indicator(RasterSurface* target, int first_row, u32 period);
  void fatal_memory(int place);
  plat::DeviceContext* measure_dc();

  MessageWindowHost quiet_host_;
  MessageWindowHost* host_ = &quiet_host_;

  // Surfaces, made by init and handed back by release; owned by the device.
  RasterSurface* sheets_[5] = {};
  RasterSurface* saved_background_ = nullptr;
  RasterSurface* composed_ = nullptr;
  RasterSurface* backlog_sheet_ = nullptr;
  RasterSurface* backlog_image_ = nullptr;
  RasterSurface* layer_ = nullptr;
  RasterSurface* shadow_colour_surface_ = nullptr;
  RasterSurface* text_colour_surface_ = nullptr;
  RasterSurface* indicator_sheet_ = nullptr;
  RasterSurface* indicator_save_ = nullptr;
  DisplayDevice* device_ = nullptr;  // the device the surfaces came from

  u32 indicator_deadline_ = 0;
  int indicator_frame_ = 0;
  // An indicator was drawn by the last draw_buttons: the indicator save holds what it covers.
  bool indicator_up_ = false;

  // Backlog: three parallel arrays of owned heap copies (null = none).
  char* voice_[kBacklogSize] = {};
  char* name_[kBacklogSize] = {};
  char* text_[kBacklogSize] = {};

  TextRun* first_run_ = nullptr;     // owned list
  GlyphCell* first_cell_ = nullptr;  // owned list
  GlyphCell* cursor_ = nullptr;
  GlyphCell* cell_ = nullptr;  // the cell the layout places next

  // Layout state, reset for each message.
  int run_x_ = 0;
  int run_row_ = 0;
  int line_x_ = 0;
  int window_y_ = 4;
  int indent_ = 0;
  int bold_ = 0;
  u8 italic_ = 0;
  int name_flag_ = 0;
  u32 text_colour_ = kDefaultTextColour;
  u32 shadow_colour_ = kDefaultShadowColour;
  int size_changed_ = 0;
  int wait_kind_ = kWaitNone;
  int glyph_delay_ = 0;
  u32 layer_fill_ = 0xFFFF00FF;

  // The layout font, selected into layout_dc between select_font_dc and release_font.
  plat::DeviceContext* layout_dc_ = nullptr;
  plat::Font* layout_font_ = nullptr;
  plat::Font* previous_font_ = nullptr;
  plat::DeviceContext* measuring_dc_ = nullptr;  // owned; when there is no text layer

  // The colours the colour surfaces hold now, and the view's colours from the settings that cells
  // in the layout's default colours show.
  u32 filled_text_colour_ = kDefaultTextColour;
  u32 filled_shadow_colour_ = kDefaultShadowColour;
  u32 filled_view_text_ = kDefaultTextColour;
  u32 filled_view_shadow_ = kDefaultShadowColour;
};

extern MessageWindow g_message_window;
