// The music room (scene 6): seven track buttons (music tracks 1 to 7, looping), a stop button and a
// return button over the sheet "p_music". The track started last shows its playing mark; a new
// track fades the playing one out over a second and starts when the fade ends (the music front
// end's pending track).
//
// Region ids: 0..6 the tracks, track i + 1 at (56, 112 + 64i), 328 x 60; 7 return; 8 stop. Sheet:
// the page in its top 800 x 600, the tracks' hover sprites at (328, 701 + 60i) and their playing
// marks at (656, 701 + 60i), 328 x 60 each. GUI thread only.
#pragma once
#include "core/scene.h"
#include "screens/menu_pattern.h"
#include "screens/screen_parts.h"

class RasterSurface;
class ScreenHost;

class MusicRoomScene : public Scene {
 public:
  static constexpr int kLoad = 0, kEnter = 1, kRunning = 3;
  static constexpr int kTracks = 7;
  static constexpr int kReturn = 7, kStop = 8;

  // Not owned; it outlives the screen.
  explicit MusicRoomScene(ScreenHost& host) : host_(host) {}
  // The surfaces stay with the display device, which deletes every surface it still holds.
  ~MusicRoomScene() override;

  void reset() override { sub_state = kLoad; }
  // Gives the surfaces back; the next visit loads them again.
  void release() override;
  int step() override;

  void load_parts();
  void set_regions();
  // The page, the playing mark and the hover sprite of `hovered_id`.
  void draw(RasterSurface* target, int hovered_id);
  void draw_playing(RasterSurface* target);
  void click(int id);

  int sub_state = kLoad;
  MenuHover hover;
  int playing = -1;  // track button started last, -1 for none
  ScreenSheet page_surface;
  ScreenSheet sheet;

 private:
  void handle_input();
  void redraw();
  void leave();
  ScreenHost& host_;
};
