// The desktop backend on SDL2: one window with a renderer, the logical 800x600 picture in a
// streaming texture scaled (and letterboxed) to the window, native events translated into the
// engine's window messages with virtual-key codes.
#include <SDL.h>
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/movie_overlay.h"
#include "platform/real/sdl_dialogs.h"
#include "platform/real/sdl_keys.h"
#include "platform/real/x11_wait.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace {

// Flips are limited to one every 4 ms: some effects present dozens of rectangles per frame, and
// the picture only needs to reach the screen once per frame.
constexpr std::uint32_t kMinFlipInterval = 4;
// While a movie plays, waits for messages end this often so that its new pictures reach the screen.
constexpr std::uint32_t kMovieWakeInterval = 10;

}  // namespace

// Virtual-key codes of the desktop keyboard model: letters and digits by the key's meaning in the
// current layout (whatever the shift state), everything else by its position.
std::uintptr_t sdl_virtual_key(int scancode_value, int keycode) {
  SDL_Keysym k{};
  k.scancode = static_cast<SDL_Scancode>(scancode_value);
  k.sym = keycode;
  SDL_Keycode c = k.sym;
  if (c >= SDLK_a && c <= SDLK_z) return 'A' + (c - SDLK_a);
  if (c >= SDLK_0 && c <= SDLK_9) return '0' + (c - SDLK_0);
  switch (k.scancode) {
    case SDL_SCANCODE_BACKSPACE: return 0x08;
    case SDL_SCANCODE_TAB: return 0x09;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 0x0D;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 0x10;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x11;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 0x12;
    case SDL_SCANCODE_PAUSE: return 0x13;
    case SDL_SCANCODE_CAPSLOCK: return 0x14;
    case SDL_SCANCODE_ESCAPE: return 0x1B;
    case SDL_SCANCODE_SPACE: return 0x20;
    case SDL_SCANCODE_PAGEUP: return 0x21;
    case SDL_SCANCODE_PAGEDOWN: return 0x22;
    case SDL_SCANCODE_END: return 0x23;
    case SDL_SCANCODE_HOME: return 0x24;
    case SDL_SCANCODE_LEFT: return 0x25;
    case SDL_SCANCODE_UP: return 0x26;
    case SDL_SCANCODE_RIGHT: return 0x27;
    case SDL_SCANCODE_DOWN: return 0x28;
    case SDL_SCANCODE_PRINTSCREEN: return 0x2C;
    case SDL_SCANCODE_INSERT: return 0x2D;
    case SDL_SCANCODE_DELETE: return 0x2E;
    case SDL_SCANCODE_KP_0: return 0x60;
    case SDL_SCANCODE_KP_1: return 0x61;
    case SDL_SCANCODE_KP_2: return 0x62;
    case SDL_SCANCODE_KP_3: return 0x63;
    case SDL_SCANCODE_KP_4: return 0x64;
    case SDL_SCANCODE_KP_5: return 0x65;
    case SDL_SCANCODE_KP_6: return 0x66;
    case SDL_SCANCODE_KP_7: return 0x67;
    case SDL_SCANCODE_KP_8: return 0x68;
    case SDL_SCANCODE_KP_9: return 0x69;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x90;
    case SDL_SCANCODE_SCROLLLOCK: return 0x91;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    default: break;
  }
  if (k.scancode >= SDL_SCANCODE_F1 && k.scancode <= SDL_SCANCODE_F12)
    return 0x70 + (k.scancode - SDL_SCANCODE_F1);
  return 0;
}

namespace {

// True when the system shows a GPU device (a DRM card or render node).
bool has_gpu_device() {
  DIR* d = opendir("/dev/dri");
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, "renderD", 7) == 0 || std::strncmp(e->d_name, "card", 4) == 0) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// True when an OpenGL renderer draws through a software rasterizer (no GPU behind it).
bool drawn_in_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(name, soft)) return true;
  return false;
}

bool is_invisible_driver(const char* name) {
  return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0;
}

// True when SDL_VIDEODRIVER (one name or a comma-separated list) names the driver.
bool driver_requested(const char* name) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!asked) return false;
  const size_t n = std::strlen(name);
  for (const char* p = asked; *p;) {
    const char* end = std::strchr(p, ',');
    size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (len == n && SDL_strncasecmp(p, name, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

// Rebuilds the mask bit by bit because the layouts differ: SDL has middle at 2 and right at 4, so
// left plus right is 5 there but 3 in the message flags.
std::uintptr_t held_buttons(std::uint32_t state) {
  std::uintptr_t f = 0;
  if (state & SDL_BUTTON_LMASK) f |= kMouseLeftHeld;
  if (state & SDL_BUTTON_RMASK) f |= kMouseRightHeld;
  if (state & SDL_BUTTON_MMASK) f |= kMouseMiddleHeld;
  return f;
}

class SdlBackend final : public Backend {
 public:
  bool start() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // With no X or Wayland display SDL falls back to drivers that show nothing: the program would
    // run unseen until killed. They serve only when asked for by name (tests, tools).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && is_invisible_driver(driver) && !driver_requested(driver)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return false;
    }
    return true;
  }

  bool create_window(const char* title_cp932, int width, int height) override {
    if (window_) return true;
    std::string title = cp932_to_utf8(title_cp932 ? title_cp932 : "");
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    // OpenGL without a GPU (Mesa's llvmpipe in a container, a VM or under Xvfb) costs some 80 MB
    // and a thread per core to scale one 800x600 picture; SDL's software renderer does the same
    // for nothing. Without a GPU device OpenGL is not even loaded; where one exists but the
    // OpenGL renderer still turns out to be a software rasterizer, the software renderer takes
    // over. A renderer named in SDL_RENDER_DRIVER is left to SDL.
    const bool chosen_by_user = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const bool software = !chosen_by_user && !has_gpu_device();
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ && !chosen_by_user && drawn_in_software(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    SDL_RenderSetLogicalSize(renderer_, width, height);
    // XRGB: the fourth byte of the engine's pixels is ignored.
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
      shutdown();
      return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    width_ = width;
    height_ = height;
    set_icon();
    SDL_StopTextInput();  // keys arrive as plain key presses, never as input-method text
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    x11_wait_.open(window_);
    return true;
  }

  bool has_window() const override { return window_ != nullptr; }

  void show_window(bool visible) override {
    if (!window_) return;
    if (visible)
      SDL_ShowWindow(window_);
    else
      SDL_HideWindow(window_);
  }

  void raise_window() override {
    if (!window_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }

  void center_window() override {
    if (window_ && !fullscreen_)
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  bool set_fullscreen(bool on) override {
    if (!window_) return false;
    if (on == fullscreen_) return true;
    // Desktop full screen keeps the current display mode and lets the renderer scale the picture.
    // On failure fullscreen_ keeps its old value, so a later call can try again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    fullscreen_ = on;
    // The texture still holds the last picture, so it can be redrawn at the new size without
    // asking the engine for pixels.
    flip();
    return true;
  }

  bool is_fullscreen() const override { return fullscreen_; }
  bool is_active() const override { return window_ && active_; }

  void cursor(int* x, int* y) const override {
    *x = 0;
    *y = 0;
    if (!window_) return;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    // Global position minus window position also follows the pointer outside the window, so the
    // result can be negative or beyond the picture.
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer_, gx - wx, gy - wy, &lx, &ly);
    *x = static_cast<int>(lx);
    *y = static_cast<int>(ly);
  }

  DisplayMode desktop_mode() const override {
    // These values stand if SDL cannot report the desktop mode.
    DisplayMode m{800, 600, 32, 60};
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
      m.width = dm.w;
      m.height = dm.h;
      m.refresh_hz = dm.refresh_rate;
      int bpp = static_cast<int>(SDL_BITSPERPIXEL(dm.format));
      // A true-colour desktop reports 24 (packed) or 32; anything unreadable counts as 32.
      m.bits_per_pixel = bpp > 0 ? bpp : 32;
    }
    return m;
  }

  bool present(const PixelTarget& src, int l, int t, int r, int b) override {
    if (!texture_ || !src.pixels || src.bits_per_pixel != 32) return false;
    if (!clip_present_rect(src, width_, height_, &l, &t, &r, &b)) return true;  // nothing on screen
    SDL_Rect rect{l, t, r - l, b - t};
    // Address of the rectangle's top-left pixel at 4 bytes per pixel: with l = 10, t = 2 and a
    // pitch of 3200 the offset is 6400 + 40 = 6440. The full source pitch goes to SDL so that it
    // can step over the rest of each row.
    const auto* first = static_cast<const std::uint8_t*>(src.pixels) +
                        static_cast<size_t>(t) * static_cast<size_t>(src.pitch_bytes) +
                        static_cast<size_t>(l) * 4;
    if (SDL_UpdateTexture(texture_, &rect, first, src.pitch_bytes) != 0) return false;
    flip_pending_ = true;
    // The upload has already happened, so skipping the flip loses no pixels. After a flip at 1000,
    // a present at 1003 stays pending and one at 1004 flips; the unsigned difference holds across
    // the clock's wrap.
    if (static_cast<std::uint32_t>(time_ms() - last_flip_) >= kMinFlipInterval) flip();
    return true;
  }

  // Shows what the interval in present held back. Without it the last rectangles of a burst would
  // stay off screen until another flip.
  void flush_present() override {
    if (flip_pending_) flip();
  }

  // The box is a dialog of the program's own (platform/message_box.h), run modally here: until it
  // is answered only its window takes input; the main window is kept painted, and a request to
  // close it waits in SDL's queue for after the box; the box draws the sign of its icon.
  int message_box(const char* text, const char* caption, BoxIcon icon) override {
    flush_present();
    int cx = 0, cy = 0;
    if (window_) {
      int x = 0, y = 0, w = 0, h = 0;
      SDL_GetWindowPosition(window_, &x, &y);
      SDL_GetWindowSize(window_, &w, &h);
      cx = x + w / 2;
      cy = y + h / 2;
    } else {
      SDL_Rect r{0, 0, 800, 600};
      SDL_GetDisplayBounds(0, &r);
      cx = r.x + r.w / 2;
      cy = r.y + r.h / 2;
    }
    bool answered = false;
    Dialog* box = message_box_create(text, caption, icon, cx, cy, &answered);
    if (!dialogs_.has_window(box)) {
      // No window could be made for it: the text goes where a person may still read it.
      dialog_destroy(box);
      std::fprintf(stderr, "%s: %s\n", cp932_to_utf8(caption ? caption : "").c_str(),
                   cp932_to_utf8(text ? text : "").c_str());
      return 0;
    }
    dialog_show(box, true);
    dialogs_.draw_pending(true);
    dialogs_.activate(box);
    std::vector<SDL_Event> held;
    while (!answered) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100) && !dialogs_.take(e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
          held.push_back(e);
        } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
          flip();
        }
        // Input meant for the main window is dropped while the box is up.
      }
      dialogs_.draw_pending(true);
    }
    dialog_destroy(box);
    for (SDL_Event& e : held) SDL_PushEvent(&e);
    if (window_) SDL_RaiseWindow(window_);
    return 1;
  }

  bool open_url(const char* url) override { return SDL_OpenURL(url) == 0; }

  void pump(MessageQueue& q) override {
    // Reading the display connection costs several failing reads of its socket even when nothing
    // came, and one pass of the main loop pumps several times (the blocking get, the drain, the
    // screen's own peeks): within one millisecond the first read is enough. Events already read
    // are taken out of SDL's queue every time.
    const std::uint32_t now = time_ms();
    if (!pumped_once_ || now != last_pump_) {
      SDL_PumpEvents();
      last_pump_ = now;
      pumped_once_ = true;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      if (!dialogs_.take(e)) translate(e, q);
    dialogs_.draw_pending(false);
    if (movie_overlays_advance()) flip();
    // A movie window that hides the cursor (the full-window one) hides it while over its picture.
    int x = 0, y = 0;
    cursor(&x, &y);
    const bool hide = window_ && movie_overlays_hide_cursor_at(x, y);
    if (hide != cursor_hidden_) SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    cursor_hidden_ = hide;
  }

  void wait(std::uint32_t timeout) override {
    flush_present();
    if (movie_overlays_running() && timeout > kMovieWakeInterval) timeout = kMovieWakeInterval;
    dialogs_.draw_pending(true);
    if (x11_wait_.active()) {
      // Events SDL has read already wait in its queue.
      if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
      x11_wait_.wait(timeout == MessageQueue::kNoTimer ? -1 : static_cast<int>(timeout));
      pumped_once_ = false;  // what woke the wait is read by the next pump, whatever the clock
      return;
    }
    if (timeout == MessageQueue::kNoTimer)
      SDL_WaitEvent(nullptr);
    else if (timeout > 0)
      SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout));
    else
      return;
    // The wait read the connection itself; what it found waits in SDL's queue for pump().
    last_pump_ = time_ms();
    pumped_once_ = true;
  }

  // Any thread: both ways, so that whichever wait runs ends (the X11 wait's pipe, SDL's queue).
  void wake() override {
    x11_wait_.wake();
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  }

  void dialog_opened(Dialog* d) override { dialogs_.open(d, window_); }
  void dialog_changed(Dialog* d) override { dialogs_.changed(d); }
  void dialog_closed(Dialog* d) override { dialogs_.closed(d); }

  void shutdown() override {
    for (MovieTexture& m : movies_) SDL_DestroyTexture(m.texture);
    movies_.clear();
    x11_wait_.close();
    dialogs_.shutdown();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    fullscreen_ = false;
  }

 private:
  void flip() {
    if (!renderer_) return;
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    draw_movies();
    SDL_RenderPresent(renderer_);
    flip_pending_ = false;
    last_flip_ = time_ms();
  }

  // One texture per visible movie, updated when its picture changes, drawn over the screen's
  // picture in logical coordinates (so it scales and letterboxes with it).
  struct MovieTexture {
    const void* id = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t serial = 0;
    bool used = false;
  };

  void draw_movies() {
    movie_overlays_advance();
    for (MovieTexture& m : movies_) m.used = false;
    movie_overlays_each([](const MovieOverlay& o, void* c) { static_cast<SdlBackend*>(c)->draw_movie(o); },
                        this);
    for (size_t i = 0; i < movies_.size();) {
      if (movies_[i].used) {
        ++i;
        continue;
      }
      SDL_DestroyTexture(movies_[i].texture);
      movies_.erase(movies_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  void draw_movie(const MovieOverlay& o) {
    MovieTexture* m = nullptr;
    for (MovieTexture& t : movies_)
      if (t.id == o.id) m = &t;
    if (m && (m->width != o.width || m->height != o.height)) {
      SDL_DestroyTexture(m->texture);
      m->texture = nullptr;
    }
    if (!m) {
      movies_.push_back(MovieTexture{});
      m = &movies_.back();
      m->id = o.id;
    }
    m->used = true;
    if (!m->texture) {
      m->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, o.width,
                                     o.height);
      if (!m->texture) return;
      SDL_SetTextureBlendMode(m->texture, SDL_BLENDMODE_NONE);
      m->width = o.width;
      m->height = o.height;
      m->serial = o.serial - 1;
    }
    if (m->serial != o.serial && SDL_UpdateTexture(m->texture, nullptr, o.pixels, o.width * 4) == 0) {
      m->serial = o.serial;
    }
    SDL_Rect dst{o.x, o.y, o.w, o.h};
    SDL_RenderCopy(renderer_, m->texture, nullptr, &dst);
  }

  // A small generated emblem in place of an icon resource.
  void set_icon() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    auto* px = static_cast<std::uint32_t*>(s->pixels);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        int dx = x - 16, dy = y - 16;
        // A disc of radius 15 around (16, 16) with diagonal stripes 4 pixels wide: (16, 16) sums
        // to 32, remainder 0, and is light; (20, 16) leaves 4 and is dark; the corner (0, 0) is
        // transparent.
        bool inside = dx * dx + dy * dy < 15 * 15;
        bool mark = inside && (x + y) % 8 < 4;
        // The pitch is in bytes, so it is divided by 4 to index 32-bit pixels.
        px[y * (s->pitch / 4) + x] = !inside ? 0x00000000u : mark ? 0xFFE8D8F0u : 0xFF6A3D8Cu;
      }
    SDL_SetWindowIcon(window_, s);
    // SDL keeps its own copy of the icon, so the surface can be freed here.
    SDL_FreeSurface(s);
  }

  void push(MessageQueue& q, std::uint32_t id, std::uintptr_t wp, std::intptr_t lp) {
    q.push(Message{id, wp, lp, time_ms()});
  }

  void translate(const SDL_Event& e, MessageQueue& q) {
    switch (e.type) {
      case SDL_QUIT: push(q, msg::kClose, 0, 0); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: push(q, msg::kClose, 0, 0); break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            flip();
            q.request_paint();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: active_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: active_ = false; break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        std::uintptr_t vk = sdl_virtual_key(e.key.keysym.scancode, e.key.keysym.sym);
        if (!vk) break;
        bool down = e.type == SDL_KEYDOWN;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        // Alt, Alt combinations and F10 are system keys: they never reach the program as key
        // presses (Alt+F4 closes the window through the default handling).
        bool system = alt || vk == 0x12 || vk == 0x79;
        std::intptr_t lp = 1 | (alt ? (1 << 29) : 0) | (e.key.repeat ? (1 << 30) : 0);
        if (!down) lp |= static_cast<std::intptr_t>(3) << 30;
        std::uint32_t id =
            system ? (down ? msg::kSysKeyDown : msg::kSysKeyUp) : (down ? msg::kKeyDown : msg::kKeyUp);
        push(q, id, vk, lp);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        std::uint32_t id = 0;
        switch (e.button.button) {
          case SDL_BUTTON_LEFT: id = down ? msg::kLButtonDown : msg::kLButtonUp; break;
          case SDL_BUTTON_RIGHT: id = down ? msg::kRButtonDown : msg::kRButtonUp; break;
          case SDL_BUTTON_MIDDLE: id = down ? msg::kMButtonDown : msg::kMButtonUp; break;
          default: return;
        }
        push(q, id, held_buttons(SDL_GetMouseState(nullptr, nullptr)), pack_point(e.button.x, e.button.y));
        break;
      }
      case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;  // horizontal scrolling has no meaning here
        int mx = 0, my = 0;
        std::uint32_t state = SDL_GetMouseState(&mx, &my);
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(renderer_, mx, my, &lx, &ly);
        int delta = notches * kWheelStep;
        std::uintptr_t wp =
            (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) | held_buttons(state);
        push(q, msg::kMouseWheel, wp, pack_point(static_cast<int>(lx), static_cast<int>(ly)));
        break;
      }
      case SDL_MOUSEMOTION:
        push(q, msg::kMouseMove, held_buttons(e.motion.state), pack_point(e.motion.x, e.motion.y));
        break;
      default: break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SdlDialogs dialogs_;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool fullscreen_ = false;
  bool active_ = true;
  bool flip_pending_ = false;
  std::uint32_t last_flip_ = 0;
  std::uint32_t last_pump_ = 0;
  bool pumped_once_ = false;
  bool cursor_hidden_ = false;  // SDL_ShowCursor(SDL_DISABLE) by pump()
  X11Wait x11_wait_;
  std::vector<MovieTexture> movies_;
};

}  // namespace

// The backend is a function static, so callers must not delete it. start runs once, on the first
// call; if it fails, later calls return null too without another attempt.
Backend* make_sdl_backend() {
  static SdlBackend backend;
  static bool started = backend.start();
  return started ? &backend : nullptr;
}

}  // namespace plat
