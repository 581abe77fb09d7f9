// The first screen after start-up (scene 0): the logo picture, then the warning picture, each
// shown by transition 21 and kept for three seconds from the start of its transition, then the
// title. It reads no input: a key pressed meanwhile stays pending for the title.
//
// Times are milliseconds of the host's clock. GUI thread only.
#pragma once
#include "core/scene.h"
#include "core/types.h"

class ScreenHost;
class Surface;

class LogoScene : public Scene {
 public:
  static constexpr int kLoad = 0, kSequence = 1, kLeave = 2;
  static constexpr u32 kShowMs = 3000;  // from the start of one picture's transition to the next
  static constexpr int kEffect = 21;

  explicit LogoScene(ScreenHost& host) : host_(host) {}
  // The surfaces stay with the display device, which deletes every surface it still holds.
  ~LogoScene() override;
  void reset() override {
    sub_state = kLoad;
    shown = 0;
  }
  void release() override;
  int step() override;
  // One check of the clock: the next picture when its time has come, or the leave.
  void run_sequence();

  int sub_state = kLoad;
  int shown = 0;     // pictures shown, 0..2
  u32 deadline = 0;  // when the next picture (or the leave) is due
  Surface* logo = nullptr;
  Surface* warning = nullptr;

 private:
  ScreenHost& host_;
};
