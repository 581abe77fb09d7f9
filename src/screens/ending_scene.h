// The ending (scene 11): the staff roll scrolling over a slideshow of eleven backgrounds while the
// ending music plays once, the end logo rising from the bottom, and on any key or click (or after
// the roll, on the next one) a fade to black and the switch to the title, or back to the game
// when the script asked for that.
//
// All times are milliseconds since the roll started, on the host's clock. Pictures: the staff
// strip "p_endstaff" (bands 50 px high at x 189..612, band b at rows 50b.., masks 800 px to the
// right), the end logo "p_endlogo" (800 px wide, mask at x 800) and the eleven backgrounds.
// GUI thread only.
#pragma once
#include "core/scene.h"
#include "core/types.h"

class RasterSurface;
class ScreenHost;
class Surface;

class EndingScene : public Scene {
 public:
  static constexpr int kStart = 0, kRolling = 1, kFinished = 2, kLeave = 3;
  static constexpr int kLayoutSize = 230;  // 50-pixel bands of the roll
  static constexpr int kBlankBand = 54;
  static constexpr int kRollLength = 10200;  // pixels: (203 + 1) bands of 50
  static constexpr int kBackgrounds = 11;
  static constexpr int kBackgroundSurfaces = 13;
  static constexpr int kLeaveEffect = 12;
  static constexpr int kEndingTrack = 7;
  static const char* const kBackgroundNames[kBackgrounds];

  explicit EndingScene(ScreenHost& host) : host_(host) {}
  // The surfaces stay with the display device, which deletes every surface it still holds.
  ~EndingScene() override;
  void reset() override { sub_state = kStart; }
  void release() override;
  int step() override;
  // 0: back to the title afterwards; 1: back to the game, whose script then runs on.
  void set_mode(int v) override { entry_flag = v; }

  void build_staff_layout();
  void draw_frame(RasterSurface* target, u32 now);
  void draw_background(RasterSurface* target, u32 now);
  void draw_staff(RasterSurface* target, u32 now);
  void draw_logo(RasterSurface* target, u32 now);

  // The roll's schedule, pure. Position of the roll's top in pixels at e ms; *finished when the
  // roll is over (e past 204999).
  static int staff_position(u32 e, bool* finished);
  // The background shown at e ms (clamped to the eleven pictures); -1 before 2000 ms.
  static int background_index(u32 e);
  // Top of the end logo at e ms; false while it is not drawn.
  static bool logo_top(u32 e, int* y);

  int fade_counter = 0;
  u32 start_time = 0;
  u32 last_frame_time = 0;
  int layout[kLayoutSize] = {};
  int sub_state = kStart;
  int current_background = -1;
  int entry_flag = 0;
  Surface* strip = nullptr;
  Surface* backgrounds[kBackgroundSurfaces] = {};
  Surface* logo = nullptr;
  RasterSurface* work = nullptr;

 private:
  void start();
  ScreenHost& host_;
};
