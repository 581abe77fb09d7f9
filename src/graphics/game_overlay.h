// The layer over the game screen: the blinking click-wait cursor, the define file's eye-blink,
// mouth and full animations of the character and background parts, and the quick save/load
// notice and the volume bars. It draws straight onto the screen surface, records what it changed
// in the dirty-rectangle list and leaves presenting to the caller.
//
// Mouth slots and eye-blink slots are 0..19 (a character slot, or a running number for background
// parts); full animation slots are 0..9. x is the horizontal offset of the part's picture on the
// scene. Surfaces handed in are not owned. Window timers 2..41 belong to the eye-blink slots
// (2 + 2 slot and 3 + 2 slot); they only wake the message loop. Times are ms of the host clock.
//
// The animation starts are virtual so that a test can watch what the define data asks of it.
// GUI thread only.
#pragma once
#include "core/rect.h"
#include "core/types.h"
#include "graphics/overlay_host.h"

class RasterSurface;
class Surface;

// One eye-blink or mouth part.
struct AnimSlot {
  RasterSurface* surface = nullptr;  // the character (or face) picture
  int frame_x = 0, frame_y = 0;      // first frame in the picture (p0, p1)
  int frame_w = 0, frame_h = 0;      // (p2, p3)
  int mask_x = 0, mask_y = 0;        // the mask's point under the part; (0, 0): no mask
  int x = 0, y = 0;                  // on the screen
  char name[260] = {};               // eye-blink slots only
  int frame = 0;                     // eye-blink slots: 1 while the closed eyes are up, else 0
};

// One full animation: frame f lies at (frame_x, frame_y + f frame_h), its mask at
// (mask_x, mask_y + f frame_h) in the same picture.
struct FullAnimSlot {
  RasterSurface* surface = nullptr;
  int frame_x = 0, frame_y = 0;  // p0, p1
  int frame_w = 0, frame_h = 0;  // p2, p3
  int mask_x = 0, mask_y = 0;    // p4, p5; both 0: copied without a mask
  int x = 0, y = 0;
  int frame_count = 0;   // p8; 0 or less: never drawn
  int frame_time = 0;    // p9, ms per frame
  int pause = 0;         // p10, ms of rest after each cycle
  int pause_random = 0;  // p11, range of a random extra rest
  u32 pause_end = 0;     // no drawing until after this time
  int frame = 0;
};

class GameOverlay {
 public:
  static constexpr int kAnimSlots = 20;
  static constexpr int kFullSlots = 10;
  static constexpr u32 kFirstBlinkTimer = 2;
  static constexpr u32 kLastBlinkTimer = 41;
  static constexpr u32 kNoticeKey = 0xFF00FF;

  GameOverlay();
  GameOverlay(const GameOverlay&) = delete;
  GameOverlay& operator=(const GameOverlay&) = delete;
  virtual ~GameOverlay();

  // Not owned; null restores the quiet host.
  void set_host(OverlayHost* host);

  // Takes the define data's blink timing, makes the cursor picture ("anime_cursor": two 16 x 16
  // frames at x 0 and 16, their masks at x 32 and 48) and the save-unders, and sets up the notice
  // writer. 1, or 0 when the notice style could not be set.
  int load_parts();
  void release_parts();

  // --- click-wait cursor ---
  void set_cursor_pos(int x, int y);
  // Saves the 16 x 17 under the cursor from `target` (null: the screen) and shows frame 0.
  void show_wait_cursor(RasterSurface* target);
  // While the message window is shown and the cursor is up: switches frames every 400 ms and draws.
  void draw_wait_cursor();
  // The cursor is down; the caller redraws what lay under it.
  void forget_wait_cursor() { cursor_shown = 0; }
  // Puts the saved 16 x 16 back on `target` (null: the screen); the cursor is down.
  void hide_wait_cursor(RasterSurface* target);

  // --- quick notice and volume bars ---
  void save_under_quick_notice(RasterSurface* s);
  int draw_quick_notice();
  void hide_quick_notice();
  void save_under_volume_bars(RasterSurface* s);
  void draw_volume_bars();
  void hide_volume_bars();

  // --- eye blinks ---
  // The slot waits the blink delay (timing [0] + a random part below [1]; "s014" 1 ms) from now.
  // A slot showing its closed eyes opens them first.
  void start_blink_anim(int slot, const char* name, RasterSurface* surface, int x);
  // -1: every slot, every blink timer, and the volume bars come down. Closed eyes on the screen
  // are opened.
  void stop_blink_anim(int slot);
  void set_blink_timing(i32 base, i32 range, i32 third);
  // Once per game-screen step, while eye blinks are on in the settings: each slot whose delay has
  // run out shows its closed eyes for one frame time (timing [2], ms) wherever the screen shows the
  // composed scene, then opens them and waits a new delay.
  void draw_blink_anims();

  // --- mouths ---
  // Draws every active mouth once in its first frame (when mouths are switched on in the
  // settings) and ends them.
  virtual void stop_mouth_anims();
  virtual void start_mouth_anim(int slot, const char* name, RasterSurface* surface, int x);
  virtual void start_group_mouth_anim(int slot, const char* name, RasterSurface* surface, int x,
                                      const char* group);

  // --- full animations ---
  virtual void stop_full_anims();
  virtual void start_full_anim(int slot, const char* name, RasterSurface* surface, int x);
  void draw_full_anims();

  // The game state's colour mode applied to a rectangle of the screen.
  void blit_with_mode(const Rect& r);

  AnimSlot blink_slots[kAnimSlots];
  int blink_active[kAnimSlots] = {};
  u32 blink_next[kAnimSlots] = {};  // when the slot next closes (frame 0) or opens (frame 1)
  i32* blink_timing = nullptr;      // the define data's three timing values; not owned
  Surface* cursor_image = nullptr;
  RasterSurface* cursor_under = nullptr;  // 16 x 17
  int cursor_x = 0, cursor_y = 0;
  u32 cursor_deadline = 0;
  int cursor_frame = 0;
  int cursor_shown = 0;
  int cursor_frame_base = 0;            // reset whenever the cursor is shown; the drawing uses frames 0 and 1
  Surface* bar_image = nullptr;         // never loaded
  RasterSurface* bars_under = nullptr;  // 656 x 64
  u32 bars_deadline = 0;
  int bars_shown = 0;                     // nothing sets it
  RasterSurface* notice_under = nullptr;  // 656 x 64
  u32 notice_deadline = 0;
  int notice_shown = 0;  // nothing sets it
  int notice_is_save = 0;
  int notice_slot = 0;
  AnimSlot mouth_slots[kAnimSlots];
  int mouth_active[kAnimSlots] = {};
  FullAnimSlot full_slots[kFullSlots];
  int full_active[kFullSlots] = {};
  u32 full_next_frame[kFullSlots] = {};

 private:
  RasterSurface* screen() const;
  // Draws a part frame at (x, y): a copy, or through the mask with blit_mask_mul. Under a colour
  // mode the mode is applied to the frame's own pixels only, so what the mask leaves of the screen
  // (already in the mode) is not filtered again on every step.
  void draw_part(RasterSurface* s, const Rect& src, int x, int y, int mask_x, int mask_y);
  // Frame `src` of `part` copied into the scratch surface and filtered by the game state's colour
  // mode; null when no mode applies or either surface is not 32-bit (the frame is drawn as it is).
  RasterSurface* frame_in_mode(RasterSurface* part, const Rect& src);
  void place(AnimSlot* slot, const OverlayPart& part, RasterSurface* surface, int x, bool masked);
  // The wait before the slot's next blink, ms.
  u32 blink_delay();
  // Shows the closed eyes wherever the screen shows the composed scene.
  void close_eyes(int slot);
  // Puts back what lay under the closed eyes wherever the screen still shows them: a pixel that has
  // been drawn over since (the composed scene never holds the closed eyes) keeps its new value.
  void open_eyes(int slot);

  OverlayHost* host_;
  RasterSurface* scratch_ = nullptr;  // a frame in the colour mode; owned by the display
  // Per eye-blink slot, made when it first closes, for the part's rectangle clipped to the screen
  // (blink_shown_, empty while the eyes are open): what lay under the closed eyes, and what the
  // screen showed with them.
  RasterSurface* blink_under_[kAnimSlots] = {};
  RasterSurface* blink_drawn_[kAnimSlots] = {};
  Rect blink_shown_[kAnimSlots] = {};
};

extern GameOverlay g_overlay;
