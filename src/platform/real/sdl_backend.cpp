// The desktop backend on SDL2: one window with a renderer, the logical 800x600 picture in a
// streaming texture scaled (and letterboxed) to the window, native events translated into the
// engine's window messages with virtual-key codes.
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/movie_overlay.h"
#include "platform/real/sdl_dialogs.h"
#include "platform/real/sdl_keys.h"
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
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x0D;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return 0x10;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 0x11;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 0x12;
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
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }

  bool create_window(const char* title_cp932, int width, int height) override {
    if (window_) return true;
    std::string title = cp932_to_utf8(title_cp932 ? title_cp932 : "");
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    SDL_RenderSetLogicalSize(renderer_, width, height);
    // XRGB: the fourth byte of the engine's pixels is ignored.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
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
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    fullscreen_ = on;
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
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer_, gx - wx, gy - wy, &lx, &ly);
    *x = static_cast<int>(lx);
    *y = static_cast<int>(ly);
  }

  DisplayMode desktop_mode() const override {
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
    const auto* first = static_cast<const std::uint8_t*>(src.pixels) +
                        static_cast<size_t>(t) * static_cast<size_t>(src.pitch_bytes) +
                        static_cast<size_t>(l) * 4;
    if (SDL_UpdateTexture(texture_, &rect, first, src.pitch_bytes) != 0) return false;
    flip_pending_ = true;
    if (static_cast<std::uint32_t>(time_ms() - last_flip_) >= kMinFlipInterval) flip();
    return true;
  }

  void flush_present() override {
    if (flip_pending_) flip();
  }

  int message_box(const char* text, const char* caption, BoxIcon icon) override {
    std::uint32_t flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                          : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                     : SDL_MESSAGEBOX_INFORMATION;
    std::string t = cp932_to_utf8(text ? text : "");
    std::string c = cp932_to_utf8(caption ? caption : "");
    flush_present();
    return SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), window_) == 0 ? 1 : 0;
  }

  bool open_url(const char* url) override { return SDL_OpenURL(url) == 0; }

  void pump(MessageQueue& q) override {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!dialogs_.take(e)) translate(e, q);
    dialogs_.draw_pending(false);
    if (movie_overlays_advance()) flip();
  }

  void wait(std::uint32_t timeout) override {
    flush_present();
    if (movie_overlays_running() && timeout > kMovieWakeInterval) timeout = kMovieWakeInterval;
    dialogs_.draw_pending(true);
    if (timeout == MessageQueue::kNoTimer)
      SDL_WaitEvent(nullptr);
    else if (timeout > 0)
      SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout));
  }

  void wake() override {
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
      m->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     o.width, o.height);
      if (!m->texture) return;
      SDL_SetTextureBlendMode(m->texture, SDL_BLENDMODE_NONE);
      m->width = o.width;
      m->height = o.height;
      m->serial = o.serial - 1;
    }
    if (m->serial != o.serial &&
        SDL_UpdateTexture(m->texture, nullptr, o.pixels, o.width * 4) == 0) {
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
        bool inside = dx * dx + dy * dy < 15 * 15;
        bool mark = inside && (x + y) % 8 < 4;
        px[y * (s->pitch / 4) + x] = !inside ? 0x00000000u : mark ? 0xFFE8D8F0u : 0xFF6A3D8Cu;
      }
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }

  void push(MessageQueue& q, std::uint32_t id, std::uintptr_t wp, std::intptr_t lp) {
    q.push(Message{id, wp, lp, time_ms()});
  }

  void translate(const SDL_Event& e, MessageQueue& q) {
    switch (e.type) {
      case SDL_QUIT:
        push(q, msg::kClose, 0, 0);
        break;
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
        std::uint32_t id = system ? (down ? msg::kSysKeyDown : msg::kSysKeyUp)
                                  : (down ? msg::kKeyDown : msg::kKeyUp);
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
        std::uintptr_t wp = (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) |
                            held_buttons(state);
        push(q, msg::kMouseWheel, wp, pack_point(static_cast<int>(lx), static_cast<int>(ly)));
        break;
      }
      case SDL_MOUSEMOTION:
        push(q, msg::kMouseMove, held_buttons(e.motion.state), pack_point(e.motion.x, e.motion.y));
        break;
      default:
        break;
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
  std::vector<MovieTexture> movies_;
};

}  // namespace

Backend* make_sdl_backend() {
  static SdlBackend backend;
  static bool started = backend.start();
  return started ? &backend : nullptr;
}

}  // namespace plat
