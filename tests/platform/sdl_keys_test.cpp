/*
 * Checks how an SDL scancode and keycode pair becomes a virtual-key number, one table row per key.
 * Left and right modifiers share a number (16 for both shifts, 17 for both ctrls), as do the two
 * enter keys (13), while the numpad digits have their own range (96 + digit) apart from the top
 * row (48 + digit). A key with no number gives 0.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/real/sdl_keys.h"

namespace {

TEST(SdlKeys, DesktopVirtualKeyCodes) {
  struct Row {
    const char* name;
    // Both codes are passed because they can disagree: the scancode names the position, the
    // keycode what the layout puts there. For Q's position with SDLK_a the letter decides, giving
    // 65 and not 81.
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    std::uintptr_t vk;
  } rows[] = {
      {"A", SDL_SCANCODE_A, SDLK_a, 65},
      {"Z", SDL_SCANCODE_Z, SDLK_z, 90},
      {"0", SDL_SCANCODE_0, SDLK_0, 48},
      {"9", SDL_SCANCODE_9, SDLK_9, 57},
      {"numpad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
      {"numpad 3", SDL_SCANCODE_KP_3, SDLK_KP_3, 99},
      {"numpad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, 105},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, 112},
      {"F4", SDL_SCANCODE_F4, SDLK_F4, 115},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 123},
      {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
      {"up", SDL_SCANCODE_UP, SDLK_UP, 38},
      {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
      {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
      {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 33},
      {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34},
      {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 16},
      {"right shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 16},
      {"left ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 17},
      {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 17},
      {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
      {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
      {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
      {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
      {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
      {"tab", SDL_SCANCODE_TAB, SDLK_TAB, 9},
      {"insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 45},
      {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
      // A French layout's A key (in the Q position) still gives the letter's code.
      {"layout letter", SDL_SCANCODE_Q, SDLK_a, 65},
      {"no code", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(plat::sdl_virtual_key(r.scancode, r.keycode), r.vk) << r.name;
}

}  // namespace
