// The typesetter: renders a CP932 text written in its own '@' command language onto a DIB surface of
// its own, line by line, in fixed character cells (a single-byte character is one font width wide, a
// two-byte character two, whatever the face's real glyph widths), with hanging line-start-forbidden
// characters, Latin word wrap and 100 numbered string slots (00-99) that persist between texts.
//
// Use: create (device, w, h) -> default_style into a local TextStyle -> change fields -> set_style
// -> any number of draw_text, each followed by a blit of surface() keyed with the background colour
// (magenta 0xFF00FF by default) -> release.
//
// Commands (letters in either case; nnn = three bytes read as decimal digits, a non-digit counting
// as 0 in its place; RRGGBB = six hexadecimal bytes, read as a COLORREF):
//   @AB @AI @AS @AU  double strike, italic, shadow, underline on; the same with a trailing E: off;
//   @AE all four off.  @CRRGGBB / @CSRRGGBB text / shadow colour.
//   @LCnnn pen x := nnn cells   @LDnnn line gap   @LHnnn line height
//   @ME margins := (0, surface width)   @MLnnn / @MRnnn left / right margin
//   @N break   @NAnnn break with nnn extra pixels   @NH break with half a font height extra
//   @NC @NM @NR break (their centring is undone by the break itself; kept so for stored texts)
//   @PDnnn @PUnnn @PRnnn @PLnnn move the pen down, up, right, left
//   @R back to the saved style, keeping the pen   @Snnn height nnn, width nnn/2
//   @SHnnn height   @SWnnn width   @ZSnn text @ZE define slot nn   @Znn (before the commands run)
//   the text of slot nn.
// Anything else after '@' is text (only the '@' is dropped); "@@" is no literal '@'.
//
// Pen, margins and line metrics are 16-bit and wrap; the text service clips whatever lands outside
// the surface. No read goes past the text's terminating NUL, and every text ends: slot expansion is
// bounded and every line takes at least one character. GUI thread only.
#pragma once
#include <memory>

#include "core/string.h"
#include "core/types.h"
#include "text/font_style.h"
#include "text/text_painter.h"

class DisplayDevice;
class RasterSurface;

class TextWriter {
 public:
  static constexpr int kSlotCount = 100;
  static constexpr int kMaxExpansions = 100;       // slot references replaced per text at most
  static constexpr u16 kReserveForbidden = 0x001;  // flags: two cells kept for a hanging character
  static constexpr u16 kLatinWordWrap = 0x100;     // flags: Latin words move whole to the next line

  TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // The steps of rendering, exposed for tests.
  // Copies the text and replaces every reference @Znn / @znn to a filled slot by its text.
  virtual StatusCode set_text(const char* text);
  // Fills the line buffer with the next segment: runs the commands at the read position, then
  // takes characters until the line is full, a break is pending, the text ends or an '@' follows.
  virtual StatusCode layout_line();
  // 7 when the read position is not at '@'; else runs one command. 0.
  virtual StatusCode parse_command();
  virtual int read_number(int digits);
  virtual u32 read_colour();
  // 1 when the Latin word at the read position (not yet measured on this line) does not fit.
  virtual int word_overflows();
  virtual StatusCode rewind();
  virtual StatusCode begin_lines();
  virtual StatusCode new_line();
  // Draws the line at the pen (whose y is the line's bottom) and moves the pen by its cells.
  virtual StatusCode draw_line(const char* line);

  // Frees the slots; the surface stays with the device that made it, which deletes every surface
  // it still holds when it shuts down (the device may be gone before this object).
  virtual ~TextWriter();

  // 3 for a null device, 2 for a size below 1, 19 when the device gives no DIB surface, a
  // Surface::create failure as it is (no surface is kept then); else the status of reset_style.
  virtual StatusCode create(DisplayDevice* device, int width, int height);
  // Frees the slots and hands the surface back to its device. 0.
  virtual StatusCode release();
  virtual void set_flags(u16 flags);
  // Null before create and after release. Owned by the device.
  virtual RasterSurface* surface();
  // The defaults: the painter's font style, background 0xFF00FF, pen (0, 0), margins (0, surface
  // width), line height 20, gap 4. 3 for null.
  virtual StatusCode default_style(TextStyle* out);
  virtual StatusCode reset_style();
  // 3 for null; 8 for a size word other than 96 (nothing changes); else the saved style := *style.
  virtual StatusCode set_style(const TextStyle* style);
  virtual StatusCode set_default_forbidden_chars();
  // The characters that may hang past the limit instead of starting a line: a non-empty text of
  // two-byte characters only. 3 for null; 2 otherwise when refused (the set stays as it was).
  virtual StatusCode set_forbidden_chars(const char* set);
  // clear, then render. 19 without a surface.
  virtual StatusCode draw_text(const char* text);
  // Fills the surface with the saved background. 19 without a surface.
  virtual StatusCode clear();
  // rewind, then render_lines. 3 for null.
  virtual StatusCode render(const char* text);
  // Renders over what the surface holds, continuing from the current pen. 3 for null.
  virtual StatusCode render_lines(const char* text);

  // State, for the owners that edit in place and for tests.
  const TextStyle& saved_style() const { return saved_; }
  const TextStyle& current_style() const { return current_; }
  const char* text() const { return text_.c_str(); }
  const char* line() const { return line_.c_str(); }
  int read_position() const { return pos_; }
  bool break_pending() const { return break_pending_ != 0; }
  const char* slot(int n) const;  // null when empty or out of range
  u16 flags() const { return flags_; }
  const char* forbidden_chars() const { return forbidden_.get(); }
  TextPainter& painter() { return painter_; }

 private:
  u8 byte_at(int pos) const;  // NUL at and past the end
  bool is_forbidden(u8 lead, u8 trail) const;
  void define_slot();
  void free_slots();
  int font_width() const { return current_.font_style.font.width; }
  int font_height() const { return current_.font_style.font.height; }

  u16 flags_ = 0;
  int forbidden_length_ = 0;
  std::unique_ptr<char[]> forbidden_;
  int word_end_ = 0;
  int pos_ = 0;
  String text_;
  String line_;
  int break_pending_ = 0;
  int extra_space_ = 0;
  bool line_started_ = false;  // a character was placed since the last line start
  TextStyle saved_{};
  TextStyle current_{};
  std::unique_ptr<char[]> slots_[kSlotCount];
  DisplayDevice* device_ = nullptr;
  RasterSurface* surface_ = nullptr;
  TextPainter painter_;
};
