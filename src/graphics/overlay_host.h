// What the game overlay and the particle effects need from the program above them: the display,
// the image folder, the define file's animation records, the current game state, the message
// window and the notice's text writer. The clock, the random generator and the window timers
// default to the platform's; tests replace them. GUI thread only.
#pragma once
#include "core/rect.h"
#include "core/types.h"
#include "graphics/display_device.h"

class RasterSurface;
class Surface;

// The twelve parameters p0..p11 of one animation record of the define file.
struct OverlayPart {
  i32 params[12] = {};
};

// The local date and time stamped on a save slot.
struct SaveStamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

class OverlayHost {
 public:
  virtual ~OverlayHost() = default;

  // The display whose screen surface the overlay draws on; null before it exists.
  virtual DisplayDevice* display() = 0;
  // Loads image part `name` into `surface` (which it resizes); 1, or 0 after telling the user.
  virtual int load_image(Surface* surface, const char* name) = 0;

  // The define file's records; false when there is none of that name.
  virtual bool find_mepachi(const char* name, OverlayPart* out) = 0;
  virtual bool find_kuti(const char* name, OverlayPart* out) = 0;
  virtual bool find_kuti_in_group(const char* name, const char* group, OverlayPart* out) = 0;
  // The full animation named `name` whose place within its group is `index`.
  virtual bool find_full_anime(int index, const char* name, OverlayPart* out) = 0;
  // The eye-blink timing of the define file: [0] base delay ms, [1] random range ms, [2] kept.
  // Null while there is no define data.
  virtual i32* mepachi_time() = 0;

  // The current game state: its colour mode (0 none, 1 multiply, 2 screen, 3 sepia, 4 grey) with
  // the mode's COLORREF, and its full-animation switch.
  virtual int colour_mode(u32* colour) = 0;
  virtual bool full_anims_on() = 0;
  // The scene as the last transition put it on the screen: what the screen shows wherever nothing
  // is drawn over it (the message window, a choice menu, text, pieces drawn since). Null when
  // there is none.
  virtual RasterSurface* composed_scene() = 0;
  // The stamp of save slot `slot` (0..99) when the slot holds a save.
  virtual bool save_stamp(int slot, SaveStamp* out) = 0;

  // True while the message window is shown.
  virtual bool message_window_visible() = 0;
  // The message window's rectangle on the screen.
  virtual Rect message_window_rect() = 0;

  // The quick notice's text writer: a 400 x 32 text surface with the notice style (font 20 x 8,
  // white text, black shadow, double strike). create: false when the style could not be set.
  // draw: the text drawn on its surface, keyed on 0xFF00FF; null when nothing could be drawn.
  virtual bool create_notice_writer() = 0;
  virtual Surface* draw_notice_text(const char* text) = 0;
  virtual void release_notice_writer() = 0;

  virtual u32 now();
  virtual int random();  // 0..32767
  virtual void set_timer(u32 id, u32 period_ms);
  virtual void kill_timer(u32 id);
};

// Hands each surface back to `display` (when there is one) and forgets it.
template <class... S>
void destroy_surfaces(DisplayDevice* display, S*&... surfaces);

// The host the overlay and the effects hold until the program installs its own: no display, no
// image and no record is found, no message window is shown; the platform's clock and timers.
OverlayHost* quiet_overlay_host();

template <class... S>
void destroy_surfaces(DisplayDevice* display, S*&... surfaces) {
  if (display) (static_cast<void>(display->destroy_surface(surfaces)), ...);
  ((surfaces = nullptr), ...);
}
