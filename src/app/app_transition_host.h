// The transition engine's host of the program: the music front end, the image folder and the
// program's end on a failed allocation.
#pragma once
#include "graphics/transition.h"

// The program's own: g_app.
class AppTransitionHost : public TransitionHost {
 public:
  void feed_bgm() override;
  int load_image(Surface* surface, const char* name) override;
  // The memory message with the window title as caption, then the program ends with code 0.
  void out_of_memory() override;
};
