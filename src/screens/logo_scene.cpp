/*
 * Runs the two start-up pictures as a small state machine. The load state blackens the screen,
 * loads both surfaces and makes the first clock check in the same step; later steps just check the
 * clock until both pictures have had their time. The leave state then hands over to the title and
 * gives the surfaces back.
 */
#include "screens/logo_scene.h"

#include "core/rect.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/transition.h"
#include "screens/screen_host.h"

LogoScene::~LogoScene() = default;

void LogoScene::release() {
  DisplayDevice* display = host_.display();
  // The pointers become null even without a display device, so a repeated release finds nothing to
  // destroy.
  for (Surface** s : {&logo, &warning}) {
    if (*s && display) (void)display->destroy_surface(*s);
    *s = nullptr;
  }
}

int LogoScene::step() {
  switch (sub_state) {
    case kLoad: {
      release();
      host_.start_silent_bgm();
      if (RasterSurface* screen = host_.screen()) (void)screen->fill_rect(0, nullptr);
      if (DisplayDevice* display = host_.display()) {
        (void)display->present_all();
        logo = display->create_surface(surface_kind::kHeap);
        warning = display->create_surface(surface_kind::kHeap);
      }
      if (logo) host_.load_image(logo, "plogo");
      if (warning) host_.load_image(warning, "pwarn");
      shown = 0;
      // A zero deadline has already passed, so run_sequence starts the logo at once.
      deadline = 0;
      sub_state = kSequence;
      run_sequence();
      break;
    }
    case kSequence: run_sequence(); break;
    case kLeave:
      host_.set_scene(scene_index::kTitle);
      release();
      break;
    default: break;
  }
  return 0;
}

void LogoScene::run_sequence() {
  const u32 now = host_.now();
  if (now < deadline) return;
  if (shown >= 2) {
    sub_state = kLeave;
    return;
  }
  // The deadline is set before the transition runs, so the transition is part of the three seconds.
  deadline = now + kShowMs;
  Surface* picture = shown == 0 ? logo : warning;
  ++shown;
  (void)g_transition.run(picture, kEffect, nullptr, nullptr, nullptr);
}
