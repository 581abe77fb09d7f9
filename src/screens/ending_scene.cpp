/*
 * Plays a timed staff roll over changing background pictures, with a logo rising near the end. The
 * start state stops other sound, loads the pictures and sets the clock; each rolling step then
 * draws one frame, and an input code leads through a transition to the game script or the title.
 * Roll, picture and logo are all worked out from the time since start_time, so a slow frame skips
 * ahead instead of delaying the roll. Only the fade between backgrounds counts frames. The staff
 * position also decides when rolling ends and the scene just waits for input.
 */
#include "screens/ending_scene.h"

#include <algorithm>
#include <iterator>

#include "core/input.h"
#include "core/rect.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "screens/screen_host.h"

namespace {
constexpr int kBand = 50;
constexpr int kStripLeft = 189, kStripRight = 613;
constexpr int kStripMaskOffset = 800;
constexpr int kBandsDrawn = 21;
constexpr int kRollBottom = 640;  // bands starting at or below this are off the screen
constexpr u32 kFirstBackgroundMs = 2000;
constexpr u32 kBackgroundMs = 19000;
constexpr u32 kRollMs = 195000;     // the roll reaches its length
constexpr u32 kRollEndMs = 205000;  // the roll stops
constexpr u32 kLogoRiseStartMs = 185000;
constexpr int kLogoRiseMsPerPixel = 25;
constexpr int kLogoRise = 400;
constexpr int kFadeFrames = 5;  // four half blends, then a full copy
constexpr u32 kDarken = 0xAAAAAAAA;
constexpr int kAmbientFirst = 0x50000, kAmbientLast = 0x100000, kAmbientStep = 0x10000;

// Screen band index -> strip band; every other index is blank.
struct LayoutEntry {
  int index;
  int band;
};
// The index times 50 is the distance down the roll, so index 24 lies 1200 pixels down. A strip
// band may be used repeatedly: band 1 stands at 32, 89, 103, 137 and 146.
constexpr LayoutEntry kLayout[] = {
    {24, 23},  {25, 0},   {31, 24},  {32, 1},   {38, 25},  {39, 2},   {45, 26},  {46, 3},   {52, 27},
    {53, 4},   {54, 5},   {60, 28},  {61, 6},   {67, 29},  {68, 6},   {69, 7},   {70, 8},   {71, 9},
    {72, 10},  {73, 11},  {75, 12},  {81, 30},  {82, 13},  {88, 31},  {89, 1},   {95, 32},  {96, 14},
    {102, 33}, {103, 1},  {109, 34}, {110, 35}, {111, 36}, {113, 37}, {114, 38}, {116, 39}, {117, 40},
    {119, 41}, {120, 42}, {122, 43}, {123, 44}, {129, 45}, {130, 15}, {136, 46}, {137, 1},  {138, 16},
    {144, 47}, {145, 0},  {146, 1},  {147, 17}, {148, 16}, {149, 18}, {150, 19}, {156, 48}, {157, 20},
    {163, 49}, {164, 17}, {170, 50}, {171, 17}, {177, 51}, {178, 18}, {184, 52}, {185, 19}, {186, 18},
    {192, 53}, {193, 21},
};
}  // namespace

const char* const EndingScene::kBackgroundNames[kBackgrounds] = {
    "BG001E", "BG003E", "BG008Na", "BG002Na", "BG005", "BG006", "BG004", "BG010", "BG007E", "BG011", "bgb"};

EndingScene::~EndingScene() = default;

void EndingScene::release() {
  DisplayDevice* display = host_.display();
  // The pointer is cleared even without a display; a null strip is what makes start() create the
  // surfaces again.
  auto give_back = [display](Surface*& s) {
    if (s && display) (void)display->destroy_surface(s);
    s = nullptr;
  };
  give_back(strip);
  for (Surface*& b : backgrounds) give_back(b);
  give_back(logo);
  // A RasterSurface* member cannot bind to the Surface*& parameter, hence the local copy and the
  // separate clearing of work.
  Surface* w = work;
  give_back(w);
  work = nullptr;
}

int EndingScene::staff_position(u32 e, bool* finished) {
  if (finished) *finished = false;
  if (e > kRollEndMs - 1) {
    if (finished) *finished = true;
    return kRollLength;
  }
  // e x 10200 reaches 2.09e9 near the end: 64-bit.
  return static_cast<int>(static_cast<i64>(e) * kRollLength / kRollMs);
}

// Picture 0 shows from 2000 to 18999 ms only, as the index counts from time 0; picture 10 starts
// at 190000.
int EndingScene::background_index(u32 e) {
  if (e < kFirstBackgroundMs) return -1;
  // A frame arriving very late (a stalled process) would point past the eleven pictures.
  return std::min(static_cast<int>(e / kBackgroundMs), kBackgrounds - 1);
}

// At 25 ms per pixel the rise takes 10 seconds: e = 190000 gives y = 600 - 200 = 400, and from
// 195000 on y stays at 200. When it returns false, y is left unset.
bool EndingScene::logo_top(u32 e, int* y) {
  if (e >= kRollEndMs) {
    *y = 600 - kLogoRise;
    return true;
  }
  if (e > kLogoRiseStartMs) {
    *y = 600 - std::min(static_cast<int>((e - kLogoRiseStartMs) / kLogoRiseMsPerPixel), kLogoRise);
    return true;
  }
  return false;
}

void EndingScene::build_staff_layout() {
  std::fill(std::begin(layout), std::end(layout), kBlankBand);
  for (const LayoutEntry& entry : kLayout) layout[entry.index] = entry.band;
  current_background = -1;
  fade_counter = 0;
}

void EndingScene::start() {
  host_.stop_bgm();
  host_.stop_se_a();
  host_.stop_se_b();
  for (int h = kAmbientFirst; h <= kAmbientLast; h += kAmbientStep) host_.stop_channel(h);
  host_.stop_voice();
  DisplayDevice* display = host_.display();
  // The strip stands for the whole set: surfaces are created once and kept for later visits, while
  // the images are loaded each time.
  if (display && !strip) {
    strip = display->create_surface(surface_kind::kHeap);
    for (Surface*& b : backgrounds) b = display->create_surface(surface_kind::kHeap);
    logo = display->create_surface(surface_kind::kHeap);
    work = display->create_raster_surface(surface_kind::kHeap);
    if (work) (void)work->create(800, 600);
  }
  if (strip) host_.load_image(strip, "p_endstaff");
  if (logo) host_.load_image(logo, "p_endlogo");
  for (int i = 0; i < kBackgrounds; ++i) {
    if (backgrounds[i]) host_.load_image(backgrounds[i], kBackgroundNames[i]);
  }
  if (RasterSurface* screen = host_.screen()) (void)screen->fill_rect(0, nullptr);
  host_.play_bgm(kEndingTrack, 0);
  build_staff_layout();
  // The clock is read after loading, so loading time does not use up the start of the roll.
  start_time = last_frame_time = host_.now();
  sub_state = kRolling;
}

int EndingScene::step() {
  g_input.tick();
  if (sub_state == kStart) start();
  switch (sub_state) {
    case kRolling:
      if (g_input.has_code()) {
        sub_state = kLeave;
      } else {
        draw_frame(host_.screen(), host_.now());
      }
      break;
    case kFinished:
      if (g_input.has_code()) sub_state = kLeave;
      break;
    case kLeave:
      if (work) (void)work->fill_rect(0, nullptr);
      (void)g_transition.run(work, kLeaveEffect, nullptr, nullptr, nullptr);
      // Set before leaving so that the next visit begins with start() again.
      sub_state = kStart;
      if (entry_flag == 1) {
        host_.set_scene(scene_index::kGame);
        host_.run_script();
      } else {
        host_.set_scene(scene_index::kTitle);
      }
      break;
    default: break;
  }
  return 0;
}

void EndingScene::draw_frame(RasterSurface* target, u32 now) {
  last_frame_time = now;
  draw_background(target, now);
  draw_staff(target, now);
  draw_logo(target, now);
  if (DisplayDevice* display = host_.display()) (void)display->present_all();
}

void EndingScene::draw_background(RasterSurface* target, u32 now) {
  // Both times are unsigned, so the difference stays right even if the clock wraps past its 32-bit
  // limit.
  const int n = background_index(now - start_time);
  if (n < 0 || !target) return;
  if (n != current_background) {
    current_background = n;
    fade_counter = 1;
  }
  Surface* picture = backgrounds[n];
  if (!picture) return;
  if (fade_counter == 0) {
    // Once the fade is over, only the column under the roll is renewed, which wipes the last
    // frame's text. The picture is copied afresh before darkening, as darkening the same pixels
    // each frame would turn them black.
    const Rect column{kStripLeft, 0, kStripRight, 600};
    (void)target->blit(kStripLeft, 0, picture, &column);
    (void)target->mul_colour(kDarken, &column);
    return;
  }
  if (fade_counter < kFadeFrames) {
    (void)target->blit_half(0, 0, picture, nullptr);
  } else {
    (void)target->blit(0, 0, picture, nullptr);
  }
  (void)target->mul_colour(kDarken, nullptr);
  // Runs 1 to 5 after a picture change and then rests at 0, which selects the column-only path.
  fade_counter = fade_counter >= kFadeFrames ? 0 : fade_counter + 1;
}

void EndingScene::draw_staff(RasterSurface* target, u32 now) {
  bool finished = false;
  const int position = staff_position(now - start_time, &finished);
  // Set even when nothing can be drawn, so the scene still reaches its waiting state. The logo of
  // this last frame is still drawn afterwards.
  if (finished) sub_state = kFinished;
  if (!target || !strip) return;
  for (int k = 0; k < kBandsDrawn; ++k) {
    // Position 1234 gives y = -34 and index 24 for k = 0. That is strip band 23, rows 1150 to
    // 1200, cut below to 1184 to 1200 and drawn at y = 0.
    int y = kBand * k - position % kBand;
    if (y >= kRollBottom) break;
    const int index = position / kBand + k;
    const int band = index < kLayoutSize ? layout[index] : kBlankBand;
    if (band == kBlankBand) continue;
    int top = kBand * band;
    const int bottom = top + kBand;
    if (y < 0) {
      // y is negative here, so subtracting it moves the source down by the rows hidden above the
      // screen.
      top -= y;
      y = 0;
    }
    const Rect src{kStripLeft, top, kStripRight, bottom};
    (void)target->blit_mask_alpha(kStripLeft, y, strip, &src, strip, kStripLeft + kStripMaskOffset, top);
  }
}

void EndingScene::draw_logo(RasterSurface* target, u32 now) {
  int y = 0;
  if (!target || !logo || !logo_top(now - start_time, &y)) return;
  const Rect src{0, 0, 800, logo->height()};
  (void)target->blit_mask_alpha(0, y, logo, &src, logo, 800, 0);
}
