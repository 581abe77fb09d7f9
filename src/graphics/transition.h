// The screen-transition engine. Not built yet: it shows nothing (the screen keeps what it holds).
#pragma once
struct Rect;
class Surface;
struct TransitionParams;
class TransitionEffect {
 public:
  virtual ~TransitionEffect() = default;
  void init() {}
  // Shows `image` by effect `number`; 0 when nothing was done, which is always the case here.
  int run(Surface* /*image*/, int /*number*/, const TransitionParams* /*params*/,
          const Rect* /*area*/, const Rect* /*dest*/) {
    return 0;
  }
};
extern TransitionEffect g_transition;
