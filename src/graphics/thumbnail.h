// Save thumbnails: a picture shrunk into a box keeping its aspect ratio, averaged by boxes, and the
// part names the save screen writes them under.
//
// Both surfaces are 32-bit (0xXXRRGGBB); a 16-bit surface is left alone. The source is read by its
// pitch, so heap and drawing-context surfaces give the same thumbnail. GUI thread only.
#pragma once
#include "core/types.h"

class String;
class Surface;

// The box a save thumbnail is fitted into.
inline constexpr int kThumbnailWidth = 640;
inline constexpr int kThumbnailHeight = 480;
inline constexpr int kThumbnailSlots = 100;

// The largest size within bw x bh that keeps sw : sh, never larger than the source. A taller
// than wide source is fitted by its height first, any other by its width first; each step scales
// the other side by the floating-point ratio and truncates.
void fit_size(int sw, int sh, int* w, int* h, int bw, int bh);

// Sizes `dst` to w rounded up to a multiple of 8 by h and fills it with averages of boxes of the
// source (trunc(ratio) pixels a side, at least 1; the ratios are single-precision source / target
// sizes). Source pixels are taken by their index in a width-packed picture: an index at or past
// width x height counts as white. The fourth byte of every result is 0. Nothing is done when a
// size is below 1, a surface is not 32-bit, or creating or locking fails.
void box_downscale(int w, int h, Surface* src, Surface* dst);

// fit_size into bw x bh, then box_downscale.
void make_thumbnail(Surface* src, Surface* dst, int bw, int bh);

// "p_SaveThumb00" to "p_SaveThumb99" for slots 0 to 99 (the part name, without ".kzx"); false and
// an empty name for any other slot or when out of memory.
bool thumbnail_part_name(int slot, String* out);
