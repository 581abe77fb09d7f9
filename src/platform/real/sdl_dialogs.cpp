#include "platform/real/sdl_dialogs.h"

#include <algorithm>
#include <string>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/real/sdl_keys.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

// A dialog full of fields is written many times per frame while a scenario runs; it only needs
// to reach the desktop a few times a second to be read.
constexpr std::uint32_t kMinRedraw = 50;

std::uint32_t event_window(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
  }
}

}  // namespace

void SdlDialogs::open(Dialog* d, SDL_Window* owner) {
  Window w;
  w.model = d;
  int width = 0, height = 0;
  dialog_size(d, &width, &height);
  int x = 0, y = 0;
  dialog_position(d, &x, &y);
  std::string title = cp932_to_utf8(dialog_title(d));
  w.window = SDL_CreateWindow(title.c_str(), x, y, width, height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY);
  if (!w.window) return;  // the dialog stays a model: it still answers the program
  // Owned by the main window: the desktop keeps it above its owner.
  if (owner) SDL_SetWindowModalFor(w.window, owner);
  // The click that brings a debug window to the front also presses what it lands on, as on the
  // desktop the program was made for (SDL would otherwise drop it; the hint holds for every window).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  w.x = x;
  w.y = y;
  w.w = width;
  w.h = height;
  windows_.push_back(std::move(w));
  sync(windows_.back());
}

void SdlDialogs::changed(Dialog* d) {
  for (auto& w : windows_)
    if (w.model == d) {
      w.dirty = true;
      sync(w);
    }
}

void SdlDialogs::closed(Dialog* d) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->model != d) continue;
    SDL_DestroyWindow(it->window);
    windows_.erase(it);
    return;
  }
}

void SdlDialogs::activate(Dialog* d) {
  for (auto& w : windows_)
    if (w.model == d && w.shown) {
      SDL_RaiseWindow(w.window);
      SDL_SetWindowInputFocus(w.window);
    }
}

bool SdlDialogs::has_window(const Dialog* d) const {
  for (const auto& w : windows_)
    if (w.model == d) return w.window != nullptr;
  return false;
}

SdlDialogs::Window* SdlDialogs::by_event_window(std::uint32_t id) {
  if (id == 0) return nullptr;
  for (auto& w : windows_)
    if (SDL_GetWindowID(w.window) == id) return &w;
  return nullptr;
}

void SdlDialogs::sync(Window& w) {
  int x = 0, y = 0, width = 0, height = 0;
  dialog_position(w.model, &x, &y);
  dialog_size(w.model, &width, &height);
  if (x != w.x || y != w.y) {
    SDL_SetWindowPosition(w.window, x, y);
    w.x = x;
    w.y = y;
  }
  if (width != w.w || height != w.h) {
    SDL_SetWindowSize(w.window, width, height);
    w.w = width;
    w.h = height;
  }
  bool visible = dialog_visible(w.model);
  if (visible != w.shown) {
    if (visible) {
      // Showing a debug window leaves the keyboard with the game.
      SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
      SDL_ShowWindow(w.window);
      SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
    } else {
      SDL_HideWindow(w.window);
    }
    w.shown = visible;
  }
}

// Drawn straight onto the window's own surface, asked for anew each time (a size change replaces
// it); the dialogs need no scaling and no renderer.
void SdlDialogs::draw(Window& w) {
  w.dirty = false;
  w.last_draw = time_ms();
  if (!w.shown) return;
  SDL_Surface* screen = SDL_GetWindowSurface(w.window);
  if (!screen) return;
  int width = screen->w, height = screen->h;
  w.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  PixelTarget t;
  t.pixels = w.pixels.data();
  t.width = width;
  t.height = height;
  t.pitch_bytes = width * 4;
  dialog_paint(w.model, t);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(w.pixels.data(), width, height, 32, t.pitch_bytes,
                                                            SDL_PIXELFORMAT_RGB888);
  if (!picture) return;
  SDL_BlitSurface(picture, nullptr, screen, nullptr);
  SDL_FreeSurface(picture);
  SDL_UpdateWindowSurface(w.window);
}

void SdlDialogs::draw_pending(bool force) {
  std::uint32_t now = time_ms();
  for (auto& w : windows_)
    if (w.dirty && (force || static_cast<std::uint32_t>(now - w.last_draw) >= kMinRedraw)) draw(w);
}

bool SdlDialogs::take(const SDL_Event& e) {
  Window* w = by_event_window(event_window(e));
  if (!w) return false;
  Dialog* d = w->model;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: dialog_close_request(d); break;
        // Typed text is only asked for while a debug window has the keyboard, so the game's
        // window never sees input-method text.
        case SDL_WINDOWEVENT_FOCUS_GAINED: SDL_StartTextInput(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SDL_StopTextInput(); break;
        // Shown, exposed, resized by the desktop...: its pixels may be gone.
        default: w->dirty = true; break;
      }
      break;
    case SDL_KEYDOWN: {
      if (e.key.keysym.mod & (KMOD_ALT | KMOD_CTRL)) break;
      std::uintptr_t vk = sdl_virtual_key(e.key.keysym.scancode, e.key.keysym.sym);
      if (vk) dialog_key(d, static_cast<int>(vk), (e.key.keysym.mod & KMOD_SHIFT) != 0);
      break;
    }
    case SDL_TEXTINPUT: dialog_type(d, utf8_to_cp932(e.text.text).c_str()); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        dialog_mouse_button(d, e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    default: break;  // motion, wheel and key releases mean nothing to a dialog
  }
  return true;
}

void SdlDialogs::shutdown() {
  for (auto& w : windows_) {
    SDL_DestroyWindow(w.window);
  }
  windows_.clear();
}

}  // namespace plat
