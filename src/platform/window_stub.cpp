// The window service before a window exists: nothing can be shown.
#include "platform/window.h"

namespace plat {

bool window_present(const void*, int, int, int, int, const PresentRect&) { return false; }

// Every display server a Linux desktop runs on offers true colour in 32-bit pixels.
int desktop_bits_per_pixel() { return 32; }

}  // namespace plat
