// Standard PNG files in and out of 32-bit surfaces, in the picture's own colours: a PNG pixel
// (R, G, B, A) is the surface word 0xAARRGGBB, the opposite of the ".kzx" container's raw sample
// order. For the tools that turn pictures made elsewhere into parts and back; the engine itself
// reads only its container and BMP.
#pragma once
#include "core/types.h"

class Surface;

// Any PNG (palette, grey, 16-bit, with or without alpha; a missing alpha is 255), sized within
// the decoders' caps. kMissingArgument null, kUnsupportedPixelType the surface is not 32-bit or the layout
// cannot be expanded, kBadArgument a size beyond the caps, kEndOfData truncated, kPngFailed damaged; the file
// and surface statuses passed on.
[[nodiscard]] StatusCode load_png_picture(Surface* surface, const char* path);
// The surface as an 8-bit RGBA PNG (with `opaque`: an RGB PNG, the fourth byte left out), written
// through a temporary file. kMissingArgument null, kNotFound no pixels, kUnsupportedPixelType not
// 32-bit, kOutOfMemory out of memory, kPngFailed libpng failed; the file status passed on.
[[nodiscard]] StatusCode save_png_picture(const char* path, Surface* surface, bool opaque = false);
