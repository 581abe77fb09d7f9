// Drawing surfaces: surfaces that also carry the raster operations. The screen surface, the work
// surfaces and the surfaces of the screens, text layers and effects are drawing surfaces; plain
// surfaces (surface.h) only hold pictures.
//
// Class families: RasterSurface16 draws on RGB555 pixels, RasterSurface32 on 0xXXRRGGBB words; each
// comes with a heap-backed and a DIB-backed concrete class, made by the display device's
// create_raster_surface(kind).
//
// The raster operations. Coordinates are pixels of the surface named; rectangles are
// {left, top, right, bottom} with right and bottom exclusive, passed by pointer and never changed;
// a null rectangle means the whole surface (area operations) or the whole source (blits).
// - Colour and key arguments are COLORREF values (red in the low byte, blue in the third): the
//   32-bit form turns them into the pixel word 0x00RRGGBB, the 16-bit form into RGB555 from the top
//   5 bits of each byte. An alpha argument weighs each channel by its own byte (red by the low
//   byte); 16-bit weights are the top 5 bits (0-31).
// - Keys and masks are tested on the whole pixel word: a source pixel with a non-zero fourth byte
//   never equals a key, and a mask pixel 0xFF000000 counts as set.
// - Operations that compute a colour write the fourth byte of a 32-bit pixel (bit 15 of a 16-bit
//   one) as 0; plain copies (blit, the keyed, checker and pattern blits, blit_mask_level) carry it.
// - Area operations clip their rectangle to this surface. Blits copy the source rectangle to
//   (x, y), clipped against this surface and the source; masked blits also against the mask,
//   whose pixel (mx, my) lies under (x, y); positions move together.
//
// Results (StatusCode): kOk on success, also when clipping leaves nothing to draw; kBadArgument for a block
// size, radius or sampling step below 1, a pattern level outside 0-15, a pattern range whose end
// lies before its start, or an opacity outside 0.0-1.0 (checked before anything is locked); 3 for
// a null source, mask or destination surface; 26 (or whatever the surface recorded) when a surface
// has no pixels to lock; 27 when a source, mask or destination holds another pixel form than this
// surface; 28 from frame_rect for a rectangle without rows or columns; 29 from a blit (and
// colour_dodge_fill) whose clipped width and height are both negative.
//
// GUI thread only.
#pragma once
#include "core/rect.h"
#include "graphics/surface.h"

// The raster operations, in their fixed order: OP(name, parameters). Every drawing surface
// implements each of them (the 16-bit form draws nothing for a few, as its class says).
#define RASTER_OPERATIONS(OP)                                                                                \
  /* --- Area operations --- */                                                                              \
  OP(fill_rect, (u32 colour, const Rect* rect))                                                              \
  /* One-pixel outline of the clamped rectangle; kEmptyRect when it has no rows or no columns. */            \
  OP(frame_rect, (u32 colour, const Rect* rect))                                                             \
  /* min(d + c, 255) */                                                                                      \
  OP(add_colour, (u32 colour, const Rect* rect))                                                             \
  /* max(d - c, 0) */                                                                                        \
  OP(sub_colour, (u32 colour, const Rect* rect))                                                             \
  /* d + ((255 - d) c >> 8) */                                                                               \
  OP(screen_colour, (u32 colour, const Rect* rect))                                                          \
  /* d c >> 8 */                                                                                             \
  OP(mul_colour, (u32 colour, const Rect* rect))                                                             \
  OP(grey_average, (const Rect* rect))                                                                       \
  OP(grey_weighted, (const Rect* rect))                                                                      \
  /* Blocks of `block` pixels aligned on (origin_x, origin_y), each filled with the average of */            \
  /* samples every `step` pixels (the 32-bit form samples every block / 8 pixels when a block holds */       \
  /* 16 steps or more). */                                                                                   \
  OP(mosaic, (int block, const Rect* rect, int step, int origin_x, int origin_y))                            \
  /* This surface's rectangle := box average of the source over +-radius, sampled every `step`. */           \
  OP(blur, (int radius, Surface* source, const Rect* rect, int step))                                        \
  OP(sepia, (const Rect* rect))                                                                              \
  /* This surface turned by `angle` radians about its centre, written into `dest` (pixels whose */           \
  /* source falls outside this surface are left as they were). */                                            \
  OP(rotate, (Surface * dest, float angle, int unused))                                                      \
  /* --- Blits --- */                                                                                        \
  OP(blit, (int x, int y, Surface* source, const Rect* source_rect))                                         \
  OP(blit_key, (int x, int y, Surface* source, const Rect* source_rect, u32 key))                            \
  OP(blit_key_checker, (int x, int y, Surface* source, const Rect* source_rect, u32 key))                    \
  OP(blit_key_alpha, (int x, int y, Surface* source, const Rect* source_rect, u32 key, u32 alpha))           \
  /* Copies every second pixel: in row i of the clipped area, the columns of the parity of i. */             \
  OP(blit_checker, (int x, int y, Surface* source, const Rect* source_rect))                                 \
  /* blit_pattern for the levels first..end-1 (their results are not looked at). */                          \
  OP(blit_pattern_range, (int x, int y, Surface* source, const Rect* source_rect, int first, int end))       \
  /* Copies one pixel of each 4 x 4 cell of the clipped area; levels 0-15 together copy all. */              \
  OP(blit_pattern, (int x, int y, Surface* source, const Rect* source_rect, int level))                      \
  OP(blit_add, (int x, int y, Surface* source, const Rect* source_rect))                                     \
  OP(blit_sub, (int x, int y, Surface* source, const Rect* source_rect))                                     \
  OP(blit_mul, (int x, int y, Surface* source, const Rect* source_rect))                                     \
  /* blit_alpha with the low byte of `alpha` in all three channels. */                                       \
  OP(blit_alpha_grey, (int x, int y, Surface* source, const Rect* source_rect, u32 alpha))                   \
  /* (s a + d (255 - a)) >> 8 per channel: a = 255 gives s - 1, not s. */                                    \
  OP(blit_alpha, (int x, int y, Surface* source, const Rect* source_rect, u32 alpha))                        \
  OP(blit_half, (int x, int y, Surface* source, const Rect* source_rect))                                    \
  /* --- Masked blits: the mask's channels weigh the source --- */                                           \
  OP(blit_mask_alpha,                                                                                        \
     (int x, int y, Surface* source, const Rect* source_rect, Surface* mask, int mx, int my))                \
  OP(blit_mask_alpha_opacity,                                                                                \
     (int x, int y, Surface* source, const Rect* source_rect, Surface* mask, int mx, int my, float opacity)) \
  OP(blit_mask_alpha_mul,                                                                                    \
     (int x, int y, Surface* source, const Rect* source_rect, Surface* mask, int mx, int my))                \
  OP(blit_mask_mul, (int x, int y, Surface* source, const Rect* source_rect, Surface* mask, int mx, int my)) \
  /* Copies where the mask pixel's blue channel (16-bit: its low 5 bits) equals `level`. */                  \
  OP(blit_mask_level,                                                                                        \
     (int x, int y, Surface* source, const Rect* source_rect, Surface* mask, int mx, int my, int level))     \
  /* Colour dodge: min(255, trunc((d + 1) / (256 - s) x 255)). */                                            \
  OP(colour_dodge, (int x, int y, Surface* source, const Rect* source_rect))                                 \
  OP(colour_dodge_key, (int x, int y, Surface* source, const Rect* source_rect, u32 key))                    \
  /* Dodge with one colour over an area of the rectangle's size placed at (x, y); the rectangle's */         \
  /* left and top are not used. Clipped to this surface like a blit. */                                      \
  OP(colour_dodge_fill, (int x, int y, u32 colour, const Rect* rect))                                        \
  OP(blit_mul_dodge_mask,                                                                                    \
     (int x, int y, Surface* source, const Rect* source_rect, Surface* mask, int mx, int my))                \
  /* Overlay of the red channels, written as grey. */                                                        \
  OP(blit_overlay_mask,                                                                                      \
     (int x, int y, Surface* source, const Rect* source_rect, Surface* mask, int mx, int my))

// Implementations declare every operation of the list as an override.
#define RASTER_DECLARE_OVERRIDE(name, params) [[nodiscard]] StatusCode name params override;

class RasterSurface : public Surface {
 public:
  // The drawing context holding the pixels (null for heap surfaces): the source of presentation.
  virtual plat::DeviceContext* blit_dc() { return get_dc(); }
  virtual void no_op() {}

  // The raster operations (RASTER_OPERATIONS above).
#define RASTER_DECLARE_PURE(name, params) [[nodiscard]] virtual StatusCode name params = 0;
  RASTER_OPERATIONS(RASTER_DECLARE_PURE)
#undef RASTER_DECLARE_PURE

  // --- clipping helpers shared by the operations ---
  // `rect` clamped to this surface; null gives {0, 0, width, height}.
  void clip_rect(Rect* out, const Rect* rect) const;
  // In place: left and top raised to 0, right and bottom lowered to the size; an empty or
  // inverted rectangle stays so.
  void clamp_rect(Rect* rect) const;
  // A copy of `rect`, or the whole source; not clamped.
  static void source_rect(Rect* out, const Rect* rect, const Surface* source);
  // Clips a blit of `r` of `source` to (x, y) against this surface and the source; the width or
  // height of `r` may come out zero or negative.
  void clip_blit(int* x, int* y, const Surface* source, Rect* r) const;
  // The same with a mask whose pixel (mx, my) lies under (x, y); all positions move together.
  void clip_blit3(int* x, int* y, const Surface* source, Rect* r, const Surface* mask, int* mx,
                  int* my) const;

 protected:
  RasterSurface(DisplayDevice* device, PixelStorage storage, PixelType type)
      : Surface(device, storage, type) {}
};

class RasterSurface16 : public RasterSurface {
 public:
  // Every raster operation. What this form does differently:
  // - blit_mask_alpha weighs every pixel, a mask word of 0 included;
  // - blit_mul_dodge_mask runs blit_mask_alpha;
  // - blit_mask_alpha_opacity, blit_mask_alpha_mul, colour_dodge, colour_dodge_key,
  //   colour_dodge_fill and blit_overlay_mask draw nothing (kOk).
  RASTER_OPERATIONS(RASTER_DECLARE_OVERRIDE)

 protected:
  // The first one built fills the shared 5-bit blend tables.
  RasterSurface16(DisplayDevice* device, PixelStorage storage);
};

class RasterSurface32 : public RasterSurface {
 public:
  // Every raster operation. What this form does differently:
  // - blit_mask_alpha: Where the mask word is 0 the destination stays as it was.
  // - blit_mask_alpha_opacity: The weight of each channel is trunc(m x opacity).
  // - blit_mask_mul: Divides by 255, unlike the other blends, which shift by 8.
  RASTER_OPERATIONS(RASTER_DECLARE_OVERRIDE)

 protected:
  RasterSurface32(DisplayDevice* device, PixelStorage storage)
      : RasterSurface(device, storage, pixel_type::kXrgb32) {}
};

class MemoryRasterSurface16 : public RasterSurface16 {
 public:
  explicit MemoryRasterSurface16(DisplayDevice* device) : RasterSurface16(device, PixelStorage::heap) {}
};
class DibRasterSurface16 : public RasterSurface16 {
 public:
  explicit DibRasterSurface16(DisplayDevice* device) : RasterSurface16(device, PixelStorage::dib) {}
};
class MemoryRasterSurface32 : public RasterSurface32 {
 public:
  explicit MemoryRasterSurface32(DisplayDevice* device) : RasterSurface32(device, PixelStorage::heap) {}
};
class DibRasterSurface32 : public RasterSurface32 {
 public:
  explicit DibRasterSurface32(DisplayDevice* device) : RasterSurface32(device, PixelStorage::dib) {}
};
