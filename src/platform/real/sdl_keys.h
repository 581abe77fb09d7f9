// The keyboard translation of the SDL backend (exposed for tests).
#pragma once
#include <cstdint>

namespace plat {

// The desktop virtual-key code of an SDL key (its scancode and keycode values), 0 for keys the
// program has no code for.
std::uintptr_t sdl_virtual_key(int scancode, int keycode);

}  // namespace plat
