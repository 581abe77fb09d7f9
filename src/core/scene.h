// The screens and the scene table. A Scene is one screen of the program; the Application owns one
// object of each, built at start-up, and steps the current one once per main-loop pass.
#pragma once

namespace scene_index {
inline constexpr int kLogo = 0;
inline constexpr int kTitle = 1;
inline constexpr int kGame = 3;
inline constexpr int kCgGallery = 4;
inline constexpr int kMemory = 5;
inline constexpr int kMusicRoom = 6;
inline constexpr int kConfig = 7;
inline constexpr int kSaveLoad = 8;
inline constexpr int kSeries = 9;
inline constexpr int kEnding = 11;
inline constexpr int kQuit = 12;   // selecting it ends the main loop
inline constexpr int kCount = 14;  // table entries 0..13; 2, 10, 12 and 13 hold no screen
}  // namespace scene_index

class Scene {
 public:
  virtual ~Scene() = default;
  // Back to the first sub-state, so that the next step loads everything again.
  virtual void reset() = 0;
  // Frees the screen's surfaces (screens call it themselves when the current scene changed).
  virtual void release() = 0;
  // One step; nonzero asks to be stepped again at once within the same pass.
  virtual int step() = 0;
  virtual int get_mode() { return -1; }
  // The entry value of the screen (return scene, start flag, game mode), given right after the
  // switch to it.
  virtual void set_mode(int) {}
  virtual void reset_hover() {}
  virtual void set_glyph_delay(int) {}
  virtual void set_shown_entry(int) {}
  virtual void set_start_page(int) {}
};
