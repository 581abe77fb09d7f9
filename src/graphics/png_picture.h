// Standard PNG files in and out of 32-bit surfaces, in the picture's own colours: a PNG pixel
// (R, G, B, A) is the surface word 0xAARRGGBB, the opposite of the ".kzx" container's raw sample
// order. For the tools that turn pictures made elsewhere into parts and back; the engine itself
// reads only its container and BMP.
#pragma once
#include "core/types.h"

class Surface;

// Any PNG (palette, grey, 16-bit, with or without alpha; a missing alpha is 255), sized within
// the decoders' caps. 3 null, 27 the surface is not 32-bit or the layout cannot be expanded,
// 2 a size beyond the caps, 16 truncated, 32 damaged; the file and surface statuses passed on.
StatusCode load_png_picture(Surface* surface, const char* path);
// The surface as an 8-bit RGBA PNG (with `opaque`: an RGB PNG, the fourth byte left out), written
// through a temporary file. 3 null, 25 no pixels, 27 not 32-bit, 4 out of memory, 32 libpng
// failed; the file status passed on.
StatusCode save_png_picture(const char* path, Surface* surface, bool opaque = false);
