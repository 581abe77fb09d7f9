/*
 * Draws on 32-bit XRGB and 16-bit 555 surfaces: fills, tints, greys, blurs, rotations and blits
 * with colour keys, weights and masks. A drawing method checks its plain arguments, captures them
 * in a lambda around a pixel kernel, and passes that to a driver template such as area_op or
 * blit_op. The driver locks the surfaces, works out the part to draw, runs the lambda and unlocks
 * again before returning. Rectangles are clipped before the kernel runs, except in rotate_op,
 * which passes on both sizes instead. The 32-bit methods mostly choose among three kernels with
 * pick(); the 16-bit ones call ref16 directly.
 */
#include "graphics/raster_surface.h"

#include "graphics/blend_tables.h"
#include "graphics/raster_kernels.h"

using namespace raster;

namespace {

// A blit's positions during clipping, in 64 bits so that no argument can overflow on the way;
// once the clipped width and height are positive every value lies inside its surface.
struct Clip {
  // The blit's size is not stored: it is r - l by b - t, with r and b exclusive. Raising l or t
  // therefore shrinks the blit, and the other points must move by the same amount to stay on the
  // same pixels.
  i64 x, y;        // destination point
  i64 mx, my;      // mask point
  i64 l, t, r, b;  // source rectangle
};

struct Size {
  i64 w, h;
};

// Destination first, then the source, then (when given) the mask; each step moves the positions
// of all three together.
void clip_positions(Clip& c, Size dst, Size src, const Size* mask) {
  // A start above the destination skips rows in the source and mask too. With y = -3, rows 0 to 10
  // and a destination 5 high, t becomes 3 and y becomes 0; the 7 rows left are then cut to 5 by
  // setting b = 5 - 0 + 3 = 8.
  if (c.y < 0) {
    c.t -= c.y;
    c.my -= c.y;
    c.y = 0;
  }
  // This must follow the top step, since it measures from the corrected y. A blit that starts
  // below the destination gets b < t here, which the callers read as a negative height.
  if (c.y + (c.b - c.t) > dst.h) c.b = dst.h - c.y + c.t;
  if (c.x < 0) {
    c.l -= c.x;
    c.mx -= c.x;
    c.x = 0;
  }
  if (c.x + (c.r - c.l) > dst.w) c.r = dst.w - c.x + c.l;
  // A source rectangle may start outside its surface; the missing rows are skipped in the
  // destination rather than closed up. With t = -2 and y = 1, drawing starts at y = 3. As y and t
  // grow together, y + (b - t) keeps its value, so the destination limit set above still holds and
  // need not be tested again.
  if (c.t < 0) {
    c.y -= c.t;
    c.my -= c.t;
    c.t = 0;
  }
  if (c.b > src.h) c.b = src.h;
  if (c.l < 0) {
    c.x -= c.l;
    c.mx -= c.l;
    c.l = 0;
  }
  if (c.r > src.w) c.r = src.w;
  // Without a mask, mx and my have been moved along but limit nothing.
  if (!mask) return;
  // A negative mask point pushes the other two forward by the same amount. They only grow here, so
  // the zero limits already set for y and t still hold, and b has not moved, so the lower limits
  // hold as well.
  if (c.my < 0) {
    c.t -= c.my;
    c.y -= c.my;
    c.my = 0;
  }
  if (c.my + (c.b - c.t) > mask->h) c.b = mask->h - c.my + c.t;
  if (c.mx < 0) {
    c.l -= c.mx;
    c.x -= c.mx;
    c.mx = 0;
  }
  if (c.mx + (c.r - c.l) > mask->w) c.r = mask->w - c.mx + c.l;
}

// Saturates instead of wrapping when a 64-bit position goes back into an int: 3000000000 becomes
// 2147483647. Such values can remain when the clipped area is empty, as positions are only sure to
// lie inside the surfaces when width and height are positive.
int to_int(i64 v) {
  constexpr i64 lo = -2147483647 - 1, hi = 2147483647;
  return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}

Size size_of(const Surface* s) { return {s->width(), s->height()}; }

// The pixel forms: which surfaces hold them and how a COLORREF turns into a pixel.
struct Form32 {
  using P = u32;
  // Two pixel types share this form, so a blit between them is accepted and runs the same kernel.
  static bool holds(const Surface& s) {
    return s.pixel_type() == pixel_type::kXrgb32 || s.pixel_type() == pixel_type::kXrgb32Alt;
  }
  static P colour(u32 c) { return px32::from_colorref(c); }
};
struct Form16 {
  using P = u16;
  // Blits, blurs and rotations of the 16-bit form accept this one type for the other surfaces, so
  // even a mask must be a 555 surface.
  static bool holds(const Surface& s) { return s.pixel_type() == pixel_type::kRgb555; }
  static P colour(u32 c) { return px16::from_colorref(c); }
};

// The pixel pointer and size of a surface, usable only between its lock and unlock. The defaults
// matter in blit_op, where the mask's entry stays null and zero-sized for a blit without a mask.
template <class P>
struct Locked {
  P* px = nullptr;
  int w = 0;
  int h = 0;
  int pitch = 0;
  Plane<P> plane() const { return {px, pitch}; }
  Plane<const P> cplane() const { return {px, pitch}; }
};

// Returns false with `out` untouched if the lock gives no pointer; the surface's last_status()
// then tells why. The cast to P checks nothing, so a caller has to test F::holds on a foreign
// surface before it reads or writes pixels through the result.
template <class P>
bool lock_as(Surface& s, Locked<P>& out) {
  void* p = s.lock();
  if (!p) return false;
  out = {static_cast<P*>(p), s.width(), s.height(), s.pitch()};
  return true;
}

// Needs a non-empty rectangle already clipped to the surface: it forms a reference to the pixel at
// the top left corner, and for an empty or outside rectangle there may be no such pixel.
template <class P>
Area<P> area_of(const Locked<P>& d, const Rect& r) {
  return {&d.plane().at(r.left, r.top), d.pitch, r.right - r.left, r.bottom - r.top};
}

// The kernel of the current level (set_fast_kernels).
template <class Fn>
Fn pick(Fn sse2, Fn avx2, Fn ref) {
  // The level is read at each call, so a change of level takes effect with the next operation. The
  // three kernels share one type Fn and so must have the same signature; swapping two arguments
  // would still compile, so keep the order SSE2, AVX2, reference.
  switch (kernel_level()) {
    case KernelLevel::kReference: return ref;
    case KernelLevel::kSse2: return sse2;
    case KernelLevel::kAvx2: return avx2;
  }
  // Reached only for a level outside the three named ones, which then gets the reference kernel.
  return ref;
}

constexpr StatusCode kOk = status::kOk;

// An area operation: lock, clip the rectangle, run the kernel on what is left, unlock.
template <class F, class K>
StatusCode area_op(RasterSurface& self, const Rect* rect, K kernel) {
  // The surface itself is not tested with F::holds; the class that calls the driver settles the
  // form of its own pixels.
  Locked<typename F::P> d;
  if (!lock_as(self, d)) return self.last_status();
  Rect r;
  self.clip_rect(&r, rect);
  // An empty rectangle is no error here: nothing is drawn and the unlock status is returned.
  // frame_op differs and reports kEmptyRect.
  if (r.right > r.left && r.bottom > r.top) kernel(d, r);
  return self.unlock();
}

// A blit, masked or not: lock this surface, the source and the mask in that order (a failure
// unlocks what was locked and returns the failing surface's status), clip, run the kernel, unlock
// in the reverse order and return this surface's unlock result.
template <class F, class K>
StatusCode blit_op(RasterSurface& self, int x, int y, Surface* source, const Rect* source_rect, Surface* mask,
                   int mx, int my, bool masked, K kernel) {
  using P = typename F::P;
  // Tested before anything is locked, so this return has nothing to undo. A missing mask counts as
  // an error only for the masked blits.
  if (!source || (masked && !mask)) return status::kMissingArgument;
  Locked<P> d, s, m;
  if (!lock_as(self, d)) return self.last_status();
  if (!lock_as(*source, s)) {
    self.unlock();
    return source->last_status();
  }
  if (masked && !lock_as(*mask, m)) {
    source->unlock();
    self.unlock();
    return mask->last_status();
  }
  StatusCode result = kOk;
  // Checked after locking, so a surface that cannot be locked reports its own status rather than
  // kUnsupportedPixelType. The error is kept in `result` instead of being returned at once,
  // because the locks taken above must still be released below.
  if (!F::holds(*source) || (masked && !F::holds(*mask))) {
    result = status::kUnsupportedPixelType;
  } else {
    Rect sr;
    // The rectangle is taken as given, not clamped to the source. clip_positions must see a
    // negative left or top edge to shift the destination by the same amount; clamping first would
    // draw the picture in the wrong place.
    RasterSurface::source_rect(&sr, source_rect, source);
    Clip c{x, y, mx, my, sr.left, sr.top, sr.right, sr.bottom};
    const Size ms{m.w, m.h};
    clip_positions(c, {d.w, d.h}, {s.w, s.h}, masked ? &ms : nullptr);
    const i64 w = c.r - c.l;
    const i64 h = c.b - c.t;
    // Only two negative extents give kClippedAway. On a 100 x 100 surface an 8 x 8 blit at (110,
    // 110) clips to -10 by -10 and reports it; at (110, 0) the size is -10 by 8, nothing is drawn
    // and the unlock status comes back.
    if (w < 0 && h < 0) {
      result = status::kClippedAway;
    } else if (w > 0 && h > 0) {
      Blit<P> b;
      // The casts lose nothing: with a positive width and height, each position lies inside a
      // surface whose size is an int. For the same reason the pixel addresses must be formed
      // inside this branch and not before it.
      b.d = &d.plane().at(static_cast<int>(c.x), static_cast<int>(c.y));
      b.dpitch = d.pitch;
      b.s = &s.cplane().at(static_cast<int>(c.l), static_cast<int>(c.t));
      b.spitch = s.pitch;
      if (masked) {
        b.m = &m.cplane().at(static_cast<int>(c.mx), static_cast<int>(c.my));
        b.mpitch = m.pitch;
      }
      b.w = static_cast<int>(w);
      b.h = static_cast<int>(h);
      b.x = static_cast<int>(c.x);
      kernel(b);
    }
  }
  if (masked) mask->unlock();
  source->unlock();
  const StatusCode u = self.unlock();
  // An error found while the surfaces were locked wins over the unlock status. The unlock results
  // of the source and mask are not passed on.
  return result != kOk ? result : u;
}

template <class F, class K>
StatusCode plain_blit(RasterSurface& self, int x, int y, Surface* source, const Rect* source_rect, K kernel) {
  // The zero mask point is still carried through the clipping, but with `masked` false it is
  // neither tested nor used.
  return blit_op<F>(self, x, y, source, source_rect, nullptr, 0, 0, false, kernel);
}

template <class F, class K>
StatusCode mask_blit(RasterSurface& self, int x, int y, Surface* source, const Rect* source_rect,
                     Surface* mask, int mx, int my, K kernel) {
  return blit_op<F>(self, x, y, source, source_rect, mask, mx, my, true, kernel);
}

template <class F, class K>
StatusCode frame_op(RasterSurface& self, const Rect* rect, K kernel) {
  Locked<typename F::P> d;
  if (!lock_as(self, d)) return self.last_status();
  Rect r;
  self.clip_rect(&r, rect);
  // The surface is already locked, so it has to be unlocked before this early return; the status
  // reported is kEmptyRect whatever the unlock gives.
  if (r.right <= r.left || r.bottom <= r.top) {
    self.unlock();
    return status::kEmptyRect;
  }
  // The kernel gets the clipped rectangle and cannot tell a cut edge from a real one: for a
  // rectangle from -5 to 20 it sees a left edge at column 0.
  kernel(d.plane(), r);
  return self.unlock();
}

// blur: the rectangle clipped to this surface and then to the source's size.
template <class F, class K>
StatusCode blur_op(RasterSurface& self, int radius, Surface* source, const Rect* rect, int step, K kernel) {
  using P = typename F::P;
  // A radius of 0 is refused, not treated as a plain copy. Bad numbers are reported before a
  // missing source.
  if (radius < 1 || step < 1) return status::kBadArgument;
  if (!source) return status::kMissingArgument;
  Locked<P> d, s;
  if (!lock_as(self, d)) return self.last_status();
  if (!lock_as(*source, s)) {
    self.unlock();
    return source->last_status();
  }
  StatusCode result = kOk;
  if (!F::holds(*source)) {
    result = status::kUnsupportedPixelType;
  } else {
    Rect r;
    self.clip_rect(&r, rect);
    // One rectangle serves both surfaces, at the same coordinates. With a destination 100 wide and
    // a source 60 wide, a null rectangle ends at column 60 and the columns beyond it are not
    // passed for drawing. Left and top were already raised to 0 by clip_rect.
    if (r.right > s.w) r.right = s.w;
    if (r.bottom > s.h) r.bottom = s.h;
    if (r.right > r.left && r.bottom > r.top) kernel(d.plane(), s.cplane(), r);
  }
  source->unlock();
  const StatusCode u = self.unlock();
  return result != kOk ? result : u;
}

// rotate: this surface is the source, `dest` receives the turned picture.
template <class F, class K>
StatusCode rotate_op(RasterSurface& self, Surface* dest, K kernel) {
  using P = typename F::P;
  if (!dest) return status::kMissingArgument;
  Locked<P> s, d;
  if (!lock_as(self, s)) return self.last_status();
  if (!lock_as(*dest, d)) {
    self.unlock();
    return dest->last_status();
  }
  StatusCode result = kOk;
  // Nothing is clipped on this path: the kernel gets both planes with their full sizes, so keeping
  // inside them is its own task.
  if (!F::holds(*dest))
    result = status::kUnsupportedPixelType;
  else
    kernel(s.cplane(), s.w, s.h, d.plane(), d.w, d.h);
  dest->unlock();
  const StatusCode u = self.unlock();
  return result != kOk ? result : u;
}

// colour_dodge_fill: an area of the rectangle's size at (x, y), clipped like a blit destination.
template <class F, class K>
StatusCode dodge_fill_op(RasterSurface& self, int x, int y, const Rect* rect, K kernel) {
  Locked<typename F::P> d;
  if (!lock_as(self, d)) return self.last_status();
  const Rect whole{0, 0, d.w, d.h};
  // `whole` has to be a named object that outlives the reference, since `r` refers either to it or
  // to the caller's rectangle.
  const Rect& r = rect ? *rect : whole;
  // The widest rectangle two ints can describe is 2^32 - 1, well below 2^40, so the source limits
  // in clip_positions cannot cut anything.
  constexpr i64 kFar = i64{1} << 40;  // no source to clip against
  // Only the rectangle's size is used, its own position is dropped: {10, 10, 30, 20} at (5, 5)
  // covers 20 x 10 pixels from (5, 5). The subtraction is done in 64 bits because right - left may
  // not fit an int. At x = -4 a width of 10 becomes l = 4, x = 0 and 6 columns remain.
  Clip c{x, y, 0, 0, 0, 0, i64{r.right} - r.left, i64{r.bottom} - r.top};
  clip_positions(c, {d.w, d.h}, {kFar, kFar}, nullptr);
  const i64 w = c.r - c.l;
  const i64 h = c.b - c.t;
  StatusCode result = kOk;
  if (w < 0 && h < 0) {
    result = status::kClippedAway;
  } else if (w > 0 && h > 0) {
    kernel(Area<typename F::P>{&d.plane().at(static_cast<int>(c.x), static_cast<int>(c.y)), d.pitch,
                               static_cast<int>(w), static_cast<int>(h)});
  }
  const StatusCode u = self.unlock();
  return result != kOk ? result : u;
}

bool valid_level(int level) { return level >= 0 && level < 16; }

// Copies the low byte into three channels and ignores the higher bits: 0x180 gives 0x80 and then
// 0x808080. With equal channels the order of red and blue makes no difference.
u32 grey_alpha(u32 alpha) {
  const u32 a = alpha & 0xFF;
  return a | (a << 8) | (a << 16);
}

// Half weight in every channel: 127, so white on black gives (255 x 127) >> 8 = 126.
constexpr u32 kHalfAlpha = 0x7F7F7F;

}  // namespace

// ---- base -----------------------------------------------------------------------------------

// The operations the 16-bit form does not draw.
StatusCode RasterSurface16::colour_dodge(int, int, Surface*, const Rect*) { return kOk; }
StatusCode RasterSurface16::colour_dodge_key(int, int, Surface*, const Rect*, u32) { return kOk; }
StatusCode RasterSurface16::colour_dodge_fill(int, int, u32, const Rect*) { return kOk; }
StatusCode RasterSurface16::blit_overlay_mask(int, int, Surface*, const Rect*, Surface*, int, int) {
  return kOk;
}

// Works on a copy, so the caller's rectangle stays as it was; a null rectangle stands for the
// whole surface.
void RasterSurface::clip_rect(Rect* out, const Rect* rect) const {
  if (!rect) {
    *out = Rect{0, 0, width(), height()};
    return;
  }
  *out = *rect;
  clamp_rect(out);
}

// Each edge is held to one limit only, so a rectangle lying outside comes out inverted, not as
// zeros. On a surface 100 wide, left = 200 and right = 250 become 200 and 100. Users must test
// right > left and bottom > top before drawing.
void RasterSurface::clamp_rect(Rect* rect) const {
  if (rect->left < 0) rect->left = 0;
  if (rect->top < 0) rect->top = 0;
  if (rect->right > width()) rect->right = width();
  if (rect->bottom > height()) rect->bottom = height();
}

void RasterSurface::source_rect(Rect* out, const Rect* rect, const Surface* source) {
  *out = rect ? *rect : Rect{0, 0, source->width(), source->height()};
}

// Applies the same clipping as the blits to the caller's own variables, without locking or
// drawing. Nothing tells the caller that the result is empty: the rectangle may come back inverted
// and has to be tested.
void RasterSurface::clip_blit(int* x, int* y, const Surface* source, Rect* r) const {
  Clip c{*x, *y, 0, 0, r->left, r->top, r->right, r->bottom};
  clip_positions(c, size_of(this), size_of(source), nullptr);
  *x = to_int(c.x);
  *y = to_int(c.y);
  *r = Rect{to_int(c.l), to_int(c.t), to_int(c.r), to_int(c.b)};
}

// As clip_blit, with the mask point moved along and the mask's size as a further limit. The mask
// must not be null, as its size is read unconditionally.
void RasterSurface::clip_blit3(int* x, int* y, const Surface* source, Rect* r, const Surface* mask, int* mx,
                               int* my) const {
  Clip c{*x, *y, *mx, *my, r->left, r->top, r->right, r->bottom};
  const Size ms = size_of(mask);
  clip_positions(c, size_of(this), size_of(source), &ms);
  *x = to_int(c.x);
  *y = to_int(c.y);
  *mx = to_int(c.mx);
  *my = to_int(c.my);
  *r = Rect{to_int(c.l), to_int(c.t), to_int(c.r), to_int(c.b)};
}

// ---- 32-bit form ----------------------------------------------------------------------------

using L32 = Locked<u32>;

// The pattern for the area methods: the lambda may capture by reference because area_op runs it
// before returning, and the colour is converted only if some of the rectangle is left.
StatusCode RasterSurface32::fill_rect(u32 colour, const Rect* rect) {
  return area_op<Form32>(*this, rect, [&](const L32& d, const Rect& r) {
    pick(fast32::fill, avx2_32::fill, ref32::fill)(area_of(d, r), Form32::colour(colour));
  });
}
// Uses the reference kernel at every level, so changing the kernel level does not affect frames.
StatusCode RasterSurface32::frame_rect(u32 colour, const Rect* rect) {
  return frame_op<Form32>(
      *this, rect, [&](const Plane<u32>& p, const Rect& r) { ref32::frame(p, r, Form32::colour(colour)); });
}
StatusCode RasterSurface32::add_colour(u32 colour, const Rect* rect) {
  return area_op<Form32>(*this, rect, [&](const L32& d, const Rect& r) {
    pick(fast32::add_colour, avx2_32::add_colour, ref32::add_colour)(area_of(d, r), Form32::colour(colour));
  });
}
StatusCode RasterSurface32::sub_colour(u32 colour, const Rect* rect) {
  return area_op<Form32>(*this, rect, [&](const L32& d, const Rect& r) {
    pick(fast32::sub_colour, avx2_32::sub_colour, ref32::sub_colour)(area_of(d, r), Form32::colour(colour));
  });
}
StatusCode RasterSurface32::screen_colour(u32 colour, const Rect* rect) {
  return area_op<Form32>(*this, rect, [&](const L32& d, const Rect& r) {
    pick(fast32::screen_colour, avx2_32::screen_colour, ref32::screen_colour)(area_of(d, r),
                                                                              Form32::colour(colour));
  });
}
StatusCode RasterSurface32::mul_colour(u32 colour, const Rect* rect) {
  return area_op<Form32>(*this, rect, [&](const L32& d, const Rect& r) {
    pick(fast32::mul_colour, avx2_32::mul_colour, ref32::mul_colour)(area_of(d, r), Form32::colour(colour));
  });
}
StatusCode RasterSurface32::grey_average(const Rect* rect) {
  return area_op<Form32>(*this, rect, [](const L32& d, const Rect& r) {
    pick(fast32::grey_average, avx2_32::grey_average, ref32::grey_average)(area_of(d, r));
  });
}
StatusCode RasterSurface32::grey_weighted(const Rect* rect) {
  return area_op<Form32>(*this, rect, [](const L32& d, const Rect& r) {
    pick(fast32::grey_weighted, avx2_32::grey_weighted, ref32::grey_weighted)(area_of(d, r));
  });
}
// The kernel gets the whole plane and the rectangle in surface coordinates, not an Area that
// starts at the corner, so the origin is in the same coordinates as the rectangle.
StatusCode RasterSurface32::mosaic(int block, const Rect* rect, int step, int origin_x, int origin_y) {
  if (block < 1 || step < 1) return status::kBadArgument;
  return area_op<Form32>(*this, rect, [&](const L32& d, const Rect& r) {
    pick(fast32::mosaic, avx2_32::mosaic, ref32::mosaic)(d.plane(), r, block, step, origin_x, origin_y);
  });
}
StatusCode RasterSurface32::blur(int radius, Surface* source, const Rect* rect, int step) {
  return blur_op<Form32>(*this, radius, source, rect, step,
                         [&](const Plane<u32>& d, const Plane<const u32>& s, const Rect& r) {
                           pick(fast32::blur, avx2_32::blur, ref32::blur)(d, s, r, radius, step);
                         });
}
StatusCode RasterSurface32::sepia(const Rect* rect) {
  return area_op<Form32>(*this, rect, [](const L32& d, const Rect& r) {
    pick(fast32::sepia, avx2_32::sepia, ref32::sepia)(area_of(d, r));
  });
}
// The last argument is ignored. The turned picture goes to `dest`; this surface is handed to the
// kernel as read-only pixels.
StatusCode RasterSurface32::rotate(Surface* dest, float angle, int) {
  return rotate_op<Form32>(*this, dest,
                           [&](const Plane<const u32>& s, int w, int h, const Plane<u32>& d, int dw, int dh) {
                             pick(fast32::rotate, avx2_32::rotate, ref32::rotate)(s, w, h, d, dw, dh, angle);
                           });
}
StatusCode RasterSurface32::blit(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form32>(*this, x, y, source, source_rect,
                            [](const Blit<u32>& b) { pick(fast32::blit, avx2_32::blit, ref32::blit)(b); });
}
// The key arrives as a COLORREF and goes through the same conversion as a fill colour, so it
// reaches the kernel in the form of the pixels it is compared with.
StatusCode RasterSurface32::blit_key(int x, int y, Surface* source, const Rect* source_rect, u32 key) {
  return plain_blit<Form32>(*this, x, y, source, source_rect, [&](const Blit<u32>& b) {
    pick(fast32::blit_key, avx2_32::blit_key, ref32::blit_key)(b, Form32::colour(key));
  });
}
StatusCode RasterSurface32::blit_key_checker(int x, int y, Surface* source, const Rect* source_rect,
                                             u32 key) {
  return plain_blit<Form32>(*this, x, y, source, source_rect,
                            [&](const Blit<u32>& b) { ref32::blit_key_checker(b, Form32::colour(key)); });
}
// The alpha is not one number but a weight for each channel, packed like a COLORREF. It is
// converted as a colour is, which keeps each weight in the place of its channel.
StatusCode RasterSurface32::blit_key_alpha(int x, int y, Surface* source, const Rect* source_rect, u32 key,
                                           u32 alpha) {
  return plain_blit<Form32>(*this, x, y, source, source_rect, [&](const Blit<u32>& b) {
    pick(fast32::blit_key_alpha, avx2_32::blit_key_alpha, ref32::blit_key_alpha)(b, Form32::colour(key),
                                                                                 Form32::colour(alpha));
  });
}
StatusCode RasterSurface32::blit_checker(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form32>(*this, x, y, source, source_rect,
                            [](const Blit<u32>& b) { ref32::blit_checker(b); });
}
// Runs the levels from `first` up to but not including `end`: -2 and 3 give levels 0, 1 and 2,
// while 14 and 40 give 14 and 15. Each level is a full blit with its own locks. Their statuses are
// dropped, so kOk says only that the range was in order, not that anything was drawn; equal bounds
// draw nothing.
StatusCode RasterSurface32::blit_pattern_range(int x, int y, Surface* source, const Rect* source_rect,
                                               int first, int end) {
  if (end < first) return status::kBadArgument;
  // Levels outside 0-15 would each be refused without drawing, so only the valid ones are run.
  for (int level = first < 0 ? 0 : first; level < end && level < 16; ++level)
    (void)blit_pattern(x, y, source, source_rect, level);
  return kOk;
}
// The level is tested before any lock, so a bad one leaves the surfaces alone.
StatusCode RasterSurface32::blit_pattern(int x, int y, Surface* source, const Rect* source_rect, int level) {
  if (!valid_level(level)) return status::kBadArgument;
  return plain_blit<Form32>(*this, x, y, source, source_rect,
                            [&](const Blit<u32>& b) { ref32::blit_pattern(b, level); });
}
StatusCode RasterSurface32::blit_add(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form32>(*this, x, y, source, source_rect, [](const Blit<u32>& b) {
    pick(fast32::blit_add, avx2_32::blit_add, ref32::blit_add)(b);
  });
}
StatusCode RasterSurface32::blit_sub(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form32>(*this, x, y, source, source_rect, [](const Blit<u32>& b) {
    pick(fast32::blit_sub, avx2_32::blit_sub, ref32::blit_sub)(b);
  });
}
StatusCode RasterSurface32::blit_mul(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form32>(*this, x, y, source, source_rect, [](const Blit<u32>& b) {
    pick(fast32::blit_mul, avx2_32::blit_mul, ref32::blit_mul)(b);
  });
}
StatusCode RasterSurface32::blit_alpha_grey(int x, int y, Surface* source, const Rect* source_rect,
                                            u32 alpha) {
  // Goes through blit_alpha, so a change to its kernel or clipping also changes this method and
  // blit_half.
  return blit_alpha(x, y, source, source_rect, grey_alpha(alpha));
}
StatusCode RasterSurface32::blit_alpha(int x, int y, Surface* source, const Rect* source_rect, u32 alpha) {
  return plain_blit<Form32>(*this, x, y, source, source_rect, [&](const Blit<u32>& b) {
    pick(fast32::blit_alpha, avx2_32::blit_alpha, ref32::blit_alpha)(b, Form32::colour(alpha));
  });
}
StatusCode RasterSurface32::blit_half(int x, int y, Surface* source, const Rect* source_rect) {
  return blit_alpha(x, y, source, source_rect, kHalfAlpha);
}
StatusCode RasterSurface32::blit_mask_alpha(int x, int y, Surface* source, const Rect* source_rect,
                                            Surface* mask, int mx, int my) {
  return mask_blit<Form32>(*this, x, y, source, source_rect, mask, mx, my, [](const Blit<u32>& b) {
    pick(fast32::blit_mask_alpha, avx2_32::blit_mask_alpha, ref32::blit_mask_alpha)(b);
  });
}
StatusCode RasterSurface32::blit_mask_alpha_opacity(int x, int y, Surface* source, const Rect* source_rect,
                                                    Surface* mask, int mx, int my, float opacity) {
  // Written as a negated range because comparisons with NaN are false; testing for opacity < 0 or
  // opacity > 1 would let NaN through to the kernel.
  if (!(opacity >= 0.0f && opacity <= 1.0f)) return status::kBadArgument;  // NaN too
  return mask_blit<Form32>(*this, x, y, source, source_rect, mask, mx, my, [&](const Blit<u32>& b) {
    pick(fast32::blit_mask_alpha_opacity, avx2_32::blit_mask_alpha_opacity, ref32::blit_mask_alpha_opacity)(
        b, opacity);
  });
}
StatusCode RasterSurface32::blit_mask_alpha_mul(int x, int y, Surface* source, const Rect* source_rect,
                                                Surface* mask, int mx, int my) {
  return mask_blit<Form32>(*this, x, y, source, source_rect, mask, mx, my, [](const Blit<u32>& b) {
    pick(fast32::blit_mask_alpha_mul, avx2_32::blit_mask_alpha_mul, ref32::blit_mask_alpha_mul)(b);
  });
}
StatusCode RasterSurface32::blit_mask_mul(int x, int y, Surface* source, const Rect* source_rect,
                                          Surface* mask, int mx, int my) {
  return mask_blit<Form32>(*this, x, y, source, source_rect, mask, mx, my, [](const Blit<u32>& b) {
    pick(fast32::blit_mask_mul, avx2_32::blit_mask_mul, ref32::blit_mask_mul)(b);
  });
}
StatusCode RasterSurface32::blit_mask_level(int x, int y, Surface* source, const Rect* source_rect,
                                            Surface* mask, int mx, int my, int level) {
  return mask_blit<Form32>(*this, x, y, source, source_rect, mask, mx, my, [&](const Blit<u32>& b) {
    pick(fast32::blit_mask_level, avx2_32::blit_mask_level, ref32::blit_mask_level)(b, level);
  });
}
StatusCode RasterSurface32::colour_dodge(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form32>(*this, x, y, source, source_rect, [](const Blit<u32>& b) {
    pick(fast32::colour_dodge, avx2_32::colour_dodge, ref32::colour_dodge)(b);
  });
}
StatusCode RasterSurface32::colour_dodge_key(int x, int y, Surface* source, const Rect* source_rect,
                                             u32 key) {
  return plain_blit<Form32>(*this, x, y, source, source_rect, [&](const Blit<u32>& b) {
    pick(fast32::colour_dodge_key, avx2_32::colour_dodge_key, ref32::colour_dodge_key)(b,
                                                                                       Form32::colour(key));
  });
}
// The source-less form of the dodge: it has no surface to read, hence its own driver and a kernel
// that takes an Area instead of a Blit.
StatusCode RasterSurface32::colour_dodge_fill(int x, int y, u32 colour, const Rect* rect) {
  return dodge_fill_op<Form32>(*this, x, y, rect, [&](const Area<u32>& a) {
    pick(fast32::colour_dodge_fill, avx2_32::colour_dodge_fill, ref32::colour_dodge_fill)(
        a, Form32::colour(colour));
  });
}
// Has a kernel of its own here, while the 16-bit form sends the same call to blit_mask_alpha; the
// two forms are not expected to give matching pictures.
StatusCode RasterSurface32::blit_mul_dodge_mask(int x, int y, Surface* source, const Rect* source_rect,
                                                Surface* mask, int mx, int my) {
  return mask_blit<Form32>(*this, x, y, source, source_rect, mask, mx, my, [](const Blit<u32>& b) {
    pick(fast32::blit_mul_dodge_mask, avx2_32::blit_mul_dodge_mask, ref32::blit_mul_dodge_mask)(b);
  });
}
StatusCode RasterSurface32::blit_overlay_mask(int x, int y, Surface* source, const Rect* source_rect,
                                              Surface* mask, int mx, int my) {
  return mask_blit<Form32>(*this, x, y, source, source_rect, mask, mx, my, [](const Blit<u32>& b) {
    pick(fast32::blit_overlay_mask, avx2_32::blit_overlay_mask, ref32::blit_overlay_mask)(b);
  });
}

// ---- 16-bit form ----------------------------------------------------------------------------

using L16 = Locked<u16>;

// The base class is given kRgb555, the type Form16::holds tests for, so a surface of this class
// can serve as source or mask for another one. The blend tables are built here, before an
// operation can be called on the surface.
RasterSurface16::RasterSurface16(DisplayDevice* device, PixelStorage storage)
    : RasterSurface(device, storage, pixel_type::kRgb555) {
  build_blend_tables();
}

// The 16-bit methods share the drivers with the 32-bit ones, and so the clipping and status rules,
// but they skip pick(): the kernel level has no effect on them.
StatusCode RasterSurface16::fill_rect(u32 colour, const Rect* rect) {
  return area_op<Form16>(
      *this, rect, [&](const L16& d, const Rect& r) { ref16::fill(area_of(d, r), Form16::colour(colour)); });
}
StatusCode RasterSurface16::frame_rect(u32 colour, const Rect* rect) {
  return frame_op<Form16>(
      *this, rect, [&](const Plane<u16>& p, const Rect& r) { ref16::frame(p, r, Form16::colour(colour)); });
}
StatusCode RasterSurface16::add_colour(u32 colour, const Rect* rect) {
  return area_op<Form16>(*this, rect, [&](const L16& d, const Rect& r) {
    ref16::add_colour(area_of(d, r), Form16::colour(colour));
  });
}
StatusCode RasterSurface16::sub_colour(u32 colour, const Rect* rect) {
  return area_op<Form16>(*this, rect, [&](const L16& d, const Rect& r) {
    ref16::sub_colour(area_of(d, r), Form16::colour(colour));
  });
}
StatusCode RasterSurface16::screen_colour(u32 colour, const Rect* rect) {
  return area_op<Form16>(*this, rect, [&](const L16& d, const Rect& r) {
    ref16::screen_colour(area_of(d, r), Form16::colour(colour));
  });
}
StatusCode RasterSurface16::mul_colour(u32 colour, const Rect* rect) {
  return area_op<Form16>(*this, rect, [&](const L16& d, const Rect& r) {
    ref16::mul_colour(area_of(d, r), Form16::colour(colour));
  });
}
StatusCode RasterSurface16::grey_average(const Rect* rect) {
  return area_op<Form16>(*this, rect,
                         [](const L16& d, const Rect& r) { ref16::grey_average(area_of(d, r)); });
}
StatusCode RasterSurface16::grey_weighted(const Rect* rect) {
  return area_op<Form16>(*this, rect,
                         [](const L16& d, const Rect& r) { ref16::grey_weighted(area_of(d, r)); });
}
StatusCode RasterSurface16::mosaic(int block, const Rect* rect, int step, int origin_x, int origin_y) {
  if (block < 1 || step < 1) return status::kBadArgument;
  return area_op<Form16>(*this, rect, [&](const L16& d, const Rect& r) {
    ref16::mosaic(d.plane(), r, block, step, origin_x, origin_y);
  });
}
// The step and radius limits are tested in blur_op, so unlike mosaic this method needs no check of
// its own.
StatusCode RasterSurface16::blur(int radius, Surface* source, const Rect* rect, int step) {
  return blur_op<Form16>(*this, radius, source, rect, step,
                         [&](const Plane<u16>& d, const Plane<const u16>& s, const Rect& r) {
                           ref16::blur(d, s, r, radius, step);
                         });
}
StatusCode RasterSurface16::sepia(const Rect* rect) {
  return area_op<Form16>(*this, rect, [](const L16& d, const Rect& r) { ref16::sepia(area_of(d, r)); });
}
StatusCode RasterSurface16::rotate(Surface* dest, float angle, int) {
  return rotate_op<Form16>(*this, dest,
                           [&](const Plane<const u16>& s, int w, int h, const Plane<u16>& d, int dw, int dh) {
                             ref16::rotate(s, w, h, d, dw, dh, angle);
                           });
}
StatusCode RasterSurface16::blit(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form16>(*this, x, y, source, source_rect, [](const Blit<u16>& b) { ref16::blit(b); });
}
// A 555 pixel has 32 steps a channel, so several COLORREF keys share one key pixel; source colours
// that differ only slightly in 24 bits can match the same key.
StatusCode RasterSurface16::blit_key(int x, int y, Surface* source, const Rect* source_rect, u32 key) {
  return plain_blit<Form16>(*this, x, y, source, source_rect,
                            [&](const Blit<u16>& b) { ref16::blit_key(b, Form16::colour(key)); });
}
StatusCode RasterSurface16::blit_key_checker(int x, int y, Surface* source, const Rect* source_rect,
                                             u32 key) {
  return plain_blit<Form16>(*this, x, y, source, source_rect,
                            [&](const Blit<u16>& b) { ref16::blit_key_checker(b, Form16::colour(key)); });
}
StatusCode RasterSurface16::blit_key_alpha(int x, int y, Surface* source, const Rect* source_rect, u32 key,
                                           u32 alpha) {
  return plain_blit<Form16>(*this, x, y, source, source_rect, [&](const Blit<u16>& b) {
    ref16::blit_key_alpha(b, Form16::colour(key), Form16::colour(alpha));
  });
}
StatusCode RasterSurface16::blit_checker(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form16>(*this, x, y, source, source_rect,
                            [](const Blit<u16>& b) { ref16::blit_checker(b); });
}
StatusCode RasterSurface16::blit_pattern_range(int x, int y, Surface* source, const Rect* source_rect,
                                               int first, int end) {
  // Equal bounds pass this test and the loop then runs no level, so an empty range gives kOk and
  // only a reversed one is refused.
  if (end < first) return status::kBadArgument;
  for (int level = first < 0 ? 0 : first; level < end && level < 16; ++level)
    (void)blit_pattern(x, y, source, source_rect, level);
  return kOk;
}
StatusCode RasterSurface16::blit_pattern(int x, int y, Surface* source, const Rect* source_rect, int level) {
  if (!valid_level(level)) return status::kBadArgument;
  return plain_blit<Form16>(*this, x, y, source, source_rect,
                            [&](const Blit<u16>& b) { ref16::blit_pattern(b, level); });
}
StatusCode RasterSurface16::blit_add(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form16>(*this, x, y, source, source_rect, [](const Blit<u16>& b) { ref16::blit_add(b); });
}
StatusCode RasterSurface16::blit_sub(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form16>(*this, x, y, source, source_rect, [](const Blit<u16>& b) { ref16::blit_sub(b); });
}
StatusCode RasterSurface16::blit_mul(int x, int y, Surface* source, const Rect* source_rect) {
  return plain_blit<Form16>(*this, x, y, source, source_rect, [](const Blit<u16>& b) { ref16::blit_mul(b); });
}
StatusCode RasterSurface16::blit_alpha_grey(int x, int y, Surface* source, const Rect* source_rect,
                                            u32 alpha) {
  return blit_alpha(x, y, source, source_rect, grey_alpha(alpha));
}
// The weights are converted to a 555 pixel too, so they are coarser than in the 32-bit form, and
// nearby alphas can give the same result.
StatusCode RasterSurface16::blit_alpha(int x, int y, Surface* source, const Rect* source_rect, u32 alpha) {
  return plain_blit<Form16>(*this, x, y, source, source_rect,
                            [&](const Blit<u16>& b) { ref16::blit_alpha(b, Form16::colour(alpha)); });
}
StatusCode RasterSurface16::blit_half(int x, int y, Surface* source, const Rect* source_rect) {
  // The weight of 127 is reduced to five bits on the way, so the value of 126 worked out at
  // kHalfAlpha applies to 8-bit channels, not to these.
  return blit_alpha(x, y, source, source_rect, kHalfAlpha);
}
StatusCode RasterSurface16::blit_mask_alpha(int x, int y, Surface* source, const Rect* source_rect,
                                            Surface* mask, int mx, int my) {
  return mask_blit<Form16>(*this, x, y, source, source_rect, mask, mx, my,
                           [](const Blit<u16>& b) { ref16::blit_mask_alpha(b); });
}
// This method and the next draw nothing and return kOk without looking at their arguments. An
// opacity of 2.0 or a null source, which the 32-bit form refuses, gives kOk here, so the status
// cannot show whether an effect is supported.
StatusCode RasterSurface16::blit_mask_alpha_opacity(int, int, Surface*, const Rect*, Surface*, int, int,
                                                    float) {
  return kOk;
}
StatusCode RasterSurface16::blit_mask_alpha_mul(int, int, Surface*, const Rect*, Surface*, int, int) {
  return kOk;
}
StatusCode RasterSurface16::blit_mask_mul(int x, int y, Surface* source, const Rect* source_rect,
                                          Surface* mask, int mx, int my) {
  return mask_blit<Form16>(*this, x, y, source, source_rect, mask, mx, my,
                           [](const Blit<u16>& b) { ref16::blit_mask_mul(b); });
}
StatusCode RasterSurface16::blit_mask_level(int x, int y, Surface* source, const Rect* source_rect,
                                            Surface* mask, int mx, int my, int level) {
  return mask_blit<Form16>(*this, x, y, source, source_rect, mask, mx, my,
                           [&](const Blit<u16>& b) { ref16::blit_mask_level(b, level); });
}
// Falls back to the plain masked blend, with the same clipping, pixel type check and statuses as
// blit_mask_alpha, so the picture still appears but without the effect of the 32-bit kernel.
StatusCode RasterSurface16::blit_mul_dodge_mask(int x, int y, Surface* source, const Rect* source_rect,
                                                Surface* mask, int mx, int my) {
  return blit_mask_alpha(x, y, source, source_rect, mask, mx, my);
}
