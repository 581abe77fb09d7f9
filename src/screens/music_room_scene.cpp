/*
 * Runs a screen where a click on a track button starts that track and marks it. step loads the
 * pictures when needed, sets up the regions, and from then on passes the work to handle_input,
 * which turns an input code into a click, a redraw or a leave. sub_state picks the stage, while
 * playing and hover decide what draw puts over the page. Drawing goes to the host's screen
 * surface, which step presents at its end. Leaving only changes the current scene; step notices
 * that and releases the surfaces.
 */
#include "screens/music_room_scene.h"

#include "core/input.h"
#include "core/rect.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "screens/screen_host.h"

namespace {
constexpr int kKeyEnter = 13, kKeyEsc = 27;
constexpr int kArrowFirst = 37, kArrowLast = 40;
constexpr int kEnterEffect = 20;
constexpr int kFadeSeconds = 1;
constexpr int kTrackX = 56, kTrackY = 112, kTrackPitch = 64, kTrackW = 328, kTrackH = 60;
constexpr int kSpriteY = 701, kSpritePitch = 60;
constexpr int kHoverX = 328, kPlayingX = 656;
constexpr Rect kReturnRegion{671, 6, 783, 36};
constexpr Rect kStopRegion{556, 47, 708, 88};
constexpr Rect kReturnLit{112, 630, 224, 660};
constexpr Rect kStopLit{152, 660, 304, 701};

// Sprites are packed 60 px apart in the sheet, while the buttons stand 64 px apart on screen:
// track 2 is cut from y 821 to 881 and drawn at y 240.
Rect track_sprite(int left, int i) {
  return Rect{left, kSpriteY + kSpritePitch * i, left + kTrackW, kSpriteY + kSpritePitch * (i + 1)};
}
}  // namespace

MusicRoomScene::~MusicRoomScene() = default;

void MusicRoomScene::release() {
  page_surface.release(host_);
  sheet.release(host_);
  // Released surfaces must be loaded again by whatever way the screen is entered next.
  sub_state = kLoad;
}

void MusicRoomScene::load_parts() {
  if (page_surface.made()) return;
  page_surface.make(host_, 800, 600);
  sheet.load(host_, "p_music");
  copy_page(page_surface.get(), sheet.get());
}

void MusicRoomScene::set_regions() {
  g_input.deactivate_all();
  for (int i = 0; i < kTracks; ++i)
    (void)g_input.set_region(i, kTrackX, kTrackY + kTrackPitch * i, kTrackW, kTrackH);
  (void)g_input.set_region(kStop, kStopRegion.left, kStopRegion.top, kStopRegion.width(),
                           kStopRegion.height());
  (void)g_input.set_region(kReturn, kReturnRegion.left, kReturnRegion.top, kReturnRegion.width(),
                           kReturnRegion.height());
}

int MusicRoomScene::step() {
  if (sub_state == kLoad) load_parts();
  // kEnter skips the loading, so it relies on surfaces made by an earlier kLoad pass.
  if (sub_state == kLoad || sub_state == kEnter) {
    set_regions();
    (void)g_transition.run(page_surface.get(), kEnterEffect, nullptr, nullptr, nullptr);
    copy_page(page_surface.get(), sheet.get());
    hover.reset();
    playing = -1;
    sub_state = kRunning;
    // The waiting track is dropped along with the playing one, which matches playing being reset
    // to -1.
    host_.clear_pending_bgm();
    host_.stop_bgm();
  } else if (sub_state == kRunning) {
    handle_input();
  }
  // handle_input may have changed the scene in this pass. The surfaces are given back only now,
  // when it no longer draws with them.
  if (host_.current_scene() != scene_index::kMusicRoom) release();
  if (DisplayDevice* display = host_.display()) (void)display->present_all();
  return 0;
}

void MusicRoomScene::draw_playing(RasterSurface* target) {
  if (playing < 0 || playing >= kTracks) return;
  copy_sprite(target, sheet.get(), track_sprite(kPlayingX, playing), kTrackX,
              kTrackY + kTrackPitch * playing);
}

void MusicRoomScene::draw(RasterSurface* target, int hovered_id) {
  if (!target) return;
  // The bare page wipes old marks and highlights. A hovered track's sprite then lands on its
  // playing mark, as both share one position.
  copy_page(target, page_surface.get());
  draw_playing(target);
  if (hovered_id >= 0 && hovered_id < kTracks) {
    copy_sprite(target, sheet.get(), track_sprite(kHoverX, hovered_id), kTrackX,
                kTrackY + kTrackPitch * hovered_id);
  } else if (hovered_id == kReturn) {
    copy_sprite(target, sheet.get(), kReturnLit, kReturnRegion.left, kReturnRegion.top);
  } else if (hovered_id == kStop) {
    copy_sprite(target, sheet.get(), kStopLit, kStopRegion.left, kStopRegion.top);
  }
}

void MusicRoomScene::redraw() { draw(host_.screen(), hover.hovered); }

void MusicRoomScene::leave() {
  host_.set_scene(scene_index::kTitle);
  host_.stop_bgm();
}

void MusicRoomScene::click(int id) {
  if (id >= 0 && id < kTracks) {
    // A second click on the marked track neither fades nor restarts it.
    if (id == playing) return;
    // A playing track fades out first; the new one starts when the fade is over.
    host_.fade_out_bgm(kFadeSeconds);
    // Set before draw_playing, which reads it to pick the mark. The old mark goes when
    // handle_input redraws the page after the click.
    playing = id;
    host_.play_bgm(id + 1, 1);
    draw_playing(host_.screen());
  } else if (id == kReturn) {
    leave();
    g_input.consume();
  } else if (id == kStop) {
    host_.fade_out_bgm(kFadeSeconds);
    playing = -1;
  }
}

void MusicRoomScene::handle_input() {
  bool moved = false;
  const int before = hover.hovered;
  const int code = hover.begin_pass(g_input, &moved);
  if (code == input_code::kLeftButton || code == kKeyEnter) {
    click(hover.hovered);
    // A click on return has changed the scene already, and this page must not be painted again.
    if (host_.current_scene() == scene_index::kMusicRoom) redraw();
    return;
  }
  if (code == input_code::kRightButton || code == kKeyEsc) {
    leave();
    return;
  }
  if (code >= kArrowFirst && code <= kArrowLast) {
    redraw();
    return;
  }
  if (code == 33 || code == 34 || code == input_code::kWheelForward || code == input_code::kWheelBackward) {
    return;  // no pages here
  }
  if (code != 0 && !display_mode_key(host_, code) && !moved) {
    const int previous = hover.hovered;
    hover.follow_cursor(g_input);
    if (hover.hovered != previous) redraw();
    return;
  }
  if (moved && hover.hovered != before) redraw();
}
