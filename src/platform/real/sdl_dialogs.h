// The program's small windows (platform/dialog.h) on SDL: a desktop window for each dialog, kept
// above the main window, drawn from the dialog's model and fed the input that arrives for it. Part
// of the SDL backend; GUI thread only.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace plat {

struct Dialog;

class SdlDialogs {
 public:
  void open(Dialog* dialog, SDL_Window* owner);
  void changed(Dialog* dialog);
  void closed(Dialog* dialog);
  // Brings the dialog's window to the front with the keyboard focus (a message box).
  void activate(Dialog* dialog);
  // True when the dialog got a desktop window of its own.
  bool has_window(const Dialog* dialog) const;
  // True when the event belongs to one of the dialogs' windows (it has then been handled and
  // must not reach the main window).
  bool take(const SDL_Event& e);
  // Draws the dialogs whose looks changed; without force, one is drawn at most every kMinRedraw ms.
  void draw_pending(bool force);
  void shutdown();

 private:
  struct Window {
    Dialog* model = nullptr;
    SDL_Window* window = nullptr;
    // What the desktop window was last given, so that a change of the model is passed on once and
    // a move by the user is not undone.
    int x = 0, y = 0, w = 0, h = 0;
    bool shown = false;
    bool dirty = true;
    std::uint32_t last_draw = 0;
    std::vector<std::uint32_t> pixels;
  };

  Window* by_event_window(std::uint32_t window_id);
  void sync(Window& w);
  void draw(Window& w);

  std::vector<Window> windows_;
};

}  // namespace plat
