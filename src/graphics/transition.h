// The screen-transition engine. Not built yet: every transition is a plain cut.
#pragma once
class TransitionEffect {
 public:
  virtual ~TransitionEffect() = default;
  void init() {}
};
extern TransitionEffect g_transition;
