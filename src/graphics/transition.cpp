/*
 * Plays the change from the picture on the screen surface to a new one. run() stores the picture,
 * its area and the effect number; play() lowers the number to the configured effect level, then
 * hands over to one effect. An effect draws into screen_, presents what changed and paces itself
 * by next_frame, which wait_frame() moves on while also feeding music and dispatching messages.
 * init() has to supply a display before run() will play anything. The work surface is shared by
 * the effects: usually it holds the old screen, but rule_wipe() loads its rule picture there, so a
 * second copy of the screen comes from copy_screen() and must go back through destroy().
 */
#include "graphics/transition.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "core/input.h"
#include "core/settings.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/system.h"

// Drawing results are not tested (the (void) calls): the raster operations clip to their surfaces
// and an unsized or unlockable surface draws nothing, which is all an effect could do about it.

u32 TransitionHost::now() { return plat::time_ms(); }
void TransitionHost::sleep(u32 ms) { plat::sleep_ms(ms); }
// Handles at most one message per call, so a full queue cannot hold up a frame for long.
void TransitionHost::dispatch_one_message() {
  plat::Message m;
  if (plat::peek_message(&m)) plat::dispatch_message(m);
}
int TransitionHost::random() { return plat::random_next(); }

namespace {

// The host the engine holds until the program installs its own: no music to feed, no image is
// found, and running out of memory is left to the caller's plain cut.
class QuietTransitionHost : public TransitionHost {
 public:
  void feed_bgm() override {}
  // Zero means no picture was loaded, which sends rule_wipe() to its plain cut.
  int load_image(Surface*, const char*) override { return 0; }
  void out_of_memory() override {}
};
// Both the constructor and set_host(nullptr) fall back to this object, so host_ can be used
// without a null test.
QuietTransitionHost g_quiet_host;

constexpr int W = TransitionEffect::kScreenWidth;
constexpr int H = TransitionEffect::kScreenHeight;
constexpr Rect kWhole{0, 0, W, H};

// COLORREF: red in the low byte.
constexpr u32 rgb(int r, int g, int b) {
  return static_cast<u32>(r) | (static_cast<u32>(g) << 8) | (static_cast<u32>(b) << 16);
}

// The 32-bit pixels of a locked surface; empty (no pixels) for a surface without pixels or of
// another pixel form. The pixel loops never run outside width x height.
struct Pixels {
  // A null p also records that no lock is held; unlock() relies on it.
  u32* p = nullptr;
  int pitch = 0;
  int w = 0;
  int h = 0;
  // The row is widened before the multiplication, so the offset is not computed in int.
  u32* row(int r) const { return p + static_cast<std::ptrdiff_t>(r) * pitch; }
};
// The type test comes before lock(), so a null, unsized or 16-bit surface is turned away without
// owing an unlock.
Pixels lock32(Surface* s) {
  Pixels px;
  if (!s || s->pixel_type() != pixel_type::kXrgb32) return px;
  void* p = s->lock();
  if (!p) return px;
  px.p = static_cast<u32*>(p);
  px.pitch = s->pitch();
  px.w = s->width();
  px.h = s->height();
  return px;
}
// Does nothing for an empty Pixels, so callers can pass whatever lock32() gave them, including a
// null surface, and each successful lock still gets its one unlock.
void unlock(Surface* s, const Pixels& px) {
  if (px.p) (void)s->unlock();
}

// Per channel (a x i + b x (255 - i)) >> 8, fourth byte 0. Each channel's sum stays below 65536,
// so red and blue share one 32-bit multiply.
inline u32 mix(u32 a, u32 b, u32 i) {
  // i must be 0 to 255, or j wraps. With a = 200, b = 100 and i = 64 a channel gives (12800 +
  // 19100) >> 8 = 124. Even i = 255 is not an exact copy: 255 x 255 >> 8 is 254, so an effect that
  // must end on the true picture has to draw it afterwards.
  const u32 j = 255 - i;
  const u32 rb = (((a & 0xFF00FF) * i + (b & 0xFF00FF) * j) >> 8) & 0xFF00FF;
  const u32 g = (((a & 0x00FF00) * i + (b & 0x00FF00) * j) >> 8) & 0x00FF00;
  return rb | g;
}

int clamp_channel(i32 v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The signed distance from `now` to `deadline` on the wrapping millisecond clock.
inline i32 ms_until(u32 deadline, u32 now) { return static_cast<i32>(deadline - now); }

}  // namespace

TransitionEffect::TransitionEffect() : host_(&g_quiet_host) {}

void TransitionEffect::set_host(TransitionHost* host) { host_ = host ? host : &g_quiet_host; }

// Without a display screen_ is null and run() refuses to play. The work surface is made once and
// has no pixels until an effect sizes it.
void TransitionEffect::init(DisplayDevice* display) {
  display_ = display;
  screen_ = display ? display->screen_surface() : nullptr;
  if (display && !work) work = display->create_raster_surface(surface_kind::kHeap);
  frame_interval = 100;
}

// --- the effect numbers ---------------------------------------------------------------------------

bool TransitionEffect::has_effect(int n) {
  // A number missing from this list is played as a plain cut. Number 32 is one of them, although
  // reduce() still turns it into 10 at level 1.
  switch (n) {
    case 10:
    case 11:
    case 12:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 30:
    case 31:
    case 33:
    case 34:
    case 35:
    case 36:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 60:
    case 61:
    case 70:
    case 71:
    case 72:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87: return true;
    default: return false;
  }
}

// Level 1 swaps the listed effects for a dissolve (10) or a short crossfade (20) and keeps the
// rest. Level 2 turns every number into a plain cut except 70 and 71, which give no value and are
// skipped entirely. Any other level changes nothing.
std::optional<int> TransitionEffect::reduce(int n, int level) {
  if (level == 1) {
    switch (n) {
      case 11:
      case 12:
      case 31:
      case 32:
      case 40:
      case 41:
      case 42:
      case 50:
      case 60:
      case 61:
      case 80:
      case 81: return 10;
      case 21:
      case 22:
      case 23:
      case 30:
      case 46:
      case 47:
      case 48: return 20;
      default: return n;
    }
  }
  if (level == 2) {
    if (n == 70 || n == 71) return std::nullopt;
    return 0;
  }
  return n;
}

// --- entry and frame clock ------------------------------------------------------------------------

int TransitionEffect::run(Surface* new_image, int n, const TransitionParams* params, const Rect* new_area,
                          const Rect* dest) {
  if (!new_image || !screen_) return 0;
  // The position on screen is taken from dest, so an area without one cannot be placed.
  if (new_area && !dest) return 0;
  image = new_image;
  number = n;
  if (new_area) {
    area = *new_area;
    return play(dest->left, dest->top, params, dest);
  }
  area = kWhole;
  return play(0, 0, params, nullptr);
}

// Uses the frame_interval in force at the call, so the interval has to be set first.
void TransitionEffect::start_clock() { next_frame = host_->now() + static_cast<u32>(frame_interval); }

void TransitionEffect::wait_frame() {
  host_->feed_bgm();
  const u32 now = host_->now();
  // A signed difference, so a frame that straddles the clock's wrap is not taken for one due in
  // 49 days.
  if (ms_until(next_frame, now) > 0) {
    // The next deadline is counted from the old one, not from the time of waking, so oversleeping
    // does not add up. With an interval of 30, a deadline of 1000 and a clock at 990, it sleeps 10
    // and the next deadline is 1030.
    host_->sleep(next_frame - now);
    next_frame += static_cast<u32>(frame_interval);
  } else {
    // A late frame starts a new count from the present time, so missed frames are not made up in a
    // burst: a clock at 1045 gives 1075.
    next_frame = now + static_cast<u32>(frame_interval);
  }
  host_->dispatch_one_message();
}

// Returns 1 when the effect was played or is skipped at this level, and 0 only when an effect that
// needs params has none.
int TransitionEffect::play(int x, int y, const TransitionParams* params, const Rect* dest) {
  const std::optional<int> reduced = reduce(number, g_settings.block.effect_level());
  char line[64];
  std::snprintf(line, sizeof line, "transition %d effect %d", number, reduced ? *reduced : -1);
  plat::trace(line);
  if (!reduced) return 1;
  const int n = has_effect(*reduced) ? *reduced : 0;
  // Tested on the reduced number: effect 50 at level 2 has already become a cut and needs no
  // params. The cases below dereference the pointer, so this must stay ahead of the switch.
  if ((n == 50 || (n >= 70 && n <= 72)) && !params) return 0;
  x_ = x;
  y_ = y;
  presents_ = 0;
  switch (n) {
    case 10: pattern_dissolve(4, 4, nullptr); break;
    case 11: pattern_dissolve(8, 2, nullptr); break;
    case 12: pattern_dissolve(16, 1, dest); break;
    // Steps times step alpha stays under 256 in each crossfade row (3 x 64 = 192, 31 x 8 = 248);
    // the remaining jump to the full picture is made by finish().
    case 20: crossfade(3, 64, 100, nullptr); break;
    case 21: crossfade(7, 32, 100, dest); break;
    case 22: crossfade(15, 16, 100, dest); break;
    case 23: crossfade(31, 8, 100, dest); break;
    case 24: crossfade(3, 64, 10, nullptr); break;
    case 25: overlay(64); break;
    case 26: overlay(128); break;
    case 27: overlay(192); break;
    case 30: blur(false); break;
    case 31: blur(true); break;
    case 33: rotation(-10, -3, 15, 16); break;
    case 34: rotation(10, 3, 15, 16); break;
    case 35: rotation(-10, -2, 31, 8); break;
    case 36: rotation(10, 2, 31, 8); break;
    case 40: blinds(false); break;
    case 41: blinds(true); break;
    case 42: random_tiles(); break;
    case 43: interleaved_columns(); break;
    case 44: doors(); break;
    case 45: staggered_doors(); break;
    case 46: diagonal_soft_wipe(); break;
    case 47: soft_wipe(false); break;
    case 48: soft_wipe(true); break;
    case 49: column_wipe(); break;
    case 50: rule_wipe(*params); break;
    case 60: mosaic(false); break;
    case 61: mosaic(true); break;
    case 70: shake(*params); break;
    case 71: fade_to_white(*params); break;
    case 72: colour_flash(*params); break;
    case 80:
    case 81:
    case 82:
    case 83: moving_lines(n); break;
    case 84:
    case 85:
    case 86:
    case 87: push(n); break;
    default: plain_cut(dest); break;
  }
  std::snprintf(line, sizeof line, "transition end presents=%d", presents_);
  plat::trace(line);
  return 1;
}

// --- shorthands -----------------------------------------------------------------------------------

void TransitionEffect::present(const Rect& r) {
  // Counted even without a display, since the closing trace line reports the number.
  ++presents_;
  if (display_) (void)display_->present(&r);
}

void TransitionEffect::draw_new() { (void)screen_->blit(x_, y_, image, &area); }

void TransitionEffect::blend(u32 alpha) { (void)screen_->blit_alpha_grey(x_, y_, image, &area, alpha); }

void TransitionEffect::save_screen() {
  if (!work) return;
  (void)work->create(screen_->width(), screen_->height());  // unsized, it saves nothing
  (void)work->blit(x_, y_, screen_, &area);
}

void TransitionEffect::restore_screen() {
  if (work) (void)screen_->blit(x_, y_, work, &area);
}

// Only the pixels go; the surface stays, and the next effect that needs it calls create() again.
void TransitionEffect::release_work() {
  if (work) (void)work->release();
}

// The caller owns the duty to destroy() the copy and must cope with null. With whole set, pixels
// keep their screen coordinates, which rule_wipe() needs to index its surfaces alike.
RasterSurface* TransitionEffect::copy_screen(bool whole) {
  RasterSurface* copy = display_ ? display_->create_raster_surface(surface_kind::kHeap) : nullptr;
  if (!copy) return nullptr;
  (void)copy->create(screen_->width(), screen_->height());  // unsized, it copies nothing
  if (whole)
    (void)copy->blit(0, 0, screen_, &kWhole);
  else
    (void)copy->blit(x_, y_, screen_, &area);
  return copy;
}

void TransitionEffect::destroy(RasterSurface* s) {
  if (s && display_) display_->destroy_surface(s);
}

// Blends stop short of full weight, so the picture is drawn once more, unblended, before the last
// present.
void TransitionEffect::finish() {
  draw_new();
  present_area();
  release_work();
}

// --- the effects ----------------------------------------------------------------------------------

void TransitionEffect::plain_cut(const Rect* dest) {
  draw_new();
  present(dest ? *dest : area);
}

// The callers' arguments always multiply to 16, so pattern levels 0 to 15 are each drawn once:
// with 4 frames of 4, the second frame draws levels 4 to 7. Nothing is restored between frames
// because each level adds to the ones before.
void TransitionEffect::pattern_dissolve(int frames, int per_frame, const Rect* dest) {
  start(100);
  for (int f = 0; f < frames; ++f) {
    for (int l = per_frame * f; l < per_frame * (f + 1); ++l)
      (void)screen_->blit_pattern(x_, y_, image, &area, l);
    present(dest ? *dest : area);
    wait_frame();
  }
}

void TransitionEffect::crossfade(int steps, int step_alpha, int interval, const Rect* dest) {
  save_screen();
  start(interval);
  for (int i = 1; i <= steps; ++i) {
    // The old screen goes back before each blend; otherwise each step would blend onto the
    // previous one and the fade would run ahead of its alpha.
    restore_screen();
    blend(static_cast<u32>(step_alpha * i));
    present(dest ? *dest : area);
    wait_frame();
  }
  finish();
}

// Blends once and marks the area dirty instead of presenting it, so the trace reports no presents
// for this effect.
void TransitionEffect::overlay(u32 alpha) {
  blend(alpha);
  g_dirty_rects.add(ScreenRect{area.left, area.top, area.right, area.bottom});
}

// Surface a takes the old screen with a faint trace of the new picture, and b its blurred form.
// The plain form fades to b and from there to the picture; the dissolve form does both steps with
// the sixteen pattern levels.
void TransitionEffect::blur(bool dissolve) {
  const int sw = screen_->width(), sh = screen_->height();
  RasterSurface* a = copy_screen(false);
  RasterSurface* b = display_ ? display_->create_raster_surface(surface_kind::kHeap) : nullptr;
  if (a) (void)a->blit_alpha_grey(x_, y_, image, &area, 15);
  if (b) (void)b->create(sw, sh);  // unsized, the blur is skipped below
  const Pixels pa = lock32(a), pb = lock32(b);
  if (pa.p && pb.p) {
    const int w = std::min(pa.w, pb.w), h = std::min(pa.h, pb.h);
    // A sparse box: every second column and row from max(c - 5, 0) while below min(c + 5, size),
    // each channel the average rounded up.
    for (int r = 0; r < h; ++r) {
      const int y0 = std::max(r - 5, 0), y1 = std::min(r + 5, h);
      // The number of sampled rows, rounded up. Row 100 samples 95, 97, 99, 101 and 103, so 5; row
      // 0 samples 0, 2 and 4, so 3. The range always holds at least one row, so n below is never
      // zero.
      const u32 ny = static_cast<u32>((y1 - y0 + 1) / 2);
      u32* out = pb.row(r);
      for (int c = 0; c < w; ++c) {
        const int x0 = std::max(c - 5, 0), x1 = std::min(c + 5, w);
        const u32 n = static_cast<u32>((x1 - x0 + 1) / 2) * ny;
        u32 sr = 0, sg = 0, sb = 0;
        for (int yy = y0; yy < y1; yy += 2) {
          const u32* src = pa.row(yy);
          for (int xx = x0; xx < x1; xx += 2) {
            const u32 p = src[xx];
            sr += (p >> 16) & 0xFF;
            sg += (p >> 8) & 0xFF;
            sb += p & 0xFF;
          }
        }
        // Adding n - 1 rounds up: a sum of 51 over 25 samples gives 3. An average of bytes cannot
        // pass 255, so no channel spills into its neighbour.
        out[c] = 0xFF000000u | (((sr + n - 1) / n) << 16) | (((sg + n - 1) / n) << 8) | ((sb + n - 1) / n);
      }
    }
  }
  unlock(a, pa);
  unlock(b, pb);
  if (!b || !pb.p) {
    // Nothing to blur into: show the picture.
    destroy(a);
    destroy(b);
    if (!dissolve) {
      draw_new();
      present_area();
    }
    return;
  }
  if (!dissolve) {
    save_screen();
    start(100);
    for (int i = 1; i <= 15; ++i) {
      restore_screen();
      (void)screen_->blit_alpha_grey(x_, y_, b, &area, static_cast<u32>(16 * i));
      frame();
    }
    (void)screen_->blit(x_, y_, b, &area);
    present_area();
    // Sixty-three steps from alpha 4 to 252, each from a fresh copy of the blur.
    for (int i = 1; i <= 63; ++i) {
      (void)screen_->blit(x_, y_, b, &area);
      blend(static_cast<u32>(4 * i));
      frame();
    }
    finish();
  } else {
    start(100);
    for (int l = 0; l < 16; ++l) {
      (void)screen_->blit_pattern(x_, y_, b, &area, l);
      frame();
    }
    for (int l = 0; l < 16; ++l) {
      (void)screen_->blit_pattern(x_, y_, image, &area, l);
      frame();
    }
  }
  destroy(a);
  destroy(b);
}

void TransitionEffect::rotation(int s0, int ds, int n, int step_alpha) {
  save_screen();
  start(4);
  // Both s and its factor i + 1 grow, so the turn speeds up. From -10 by -3 the angles are -20,
  // -39 and -64 degrees for the first three frames.
  int s = s0;
  for (int i = 1; i <= n; ++i) {
    // Degrees to radians by the single-precision factor the effect was tuned with.
    const float angle = static_cast<float>(s * (i + 1)) * 0.01745f;
    if (work) (void)work->rotate(screen_, angle, 0);
    s += ds;
    blend(static_cast<u32>(step_alpha * i));
    frame();
  }
  finish();
}

// Frame f draws lines f, f + 20, f + 40 and so on, so twenty frames touch each line exactly once
// and no closing draw is needed. It works in whole-screen coordinates, not from x_ and y_.
void TransitionEffect::blinds(bool columns) {
  start(30);
  for (int f = 0; f < 20; ++f) {
    if (columns) {
      for (int c = f; c < W; c += 20) {
        const Rect r{c, 0, c + 1, H};
        (void)screen_->blit(c, 0, image, &r);
      }
    } else {
      for (int row = f; row < H; row += 20) {
        const Rect r{0, row, W, row + 1};
        (void)screen_->blit(0, row, image, &r);
      }
    }
    frame();
  }
}

void TransitionEffect::random_tiles() {
  constexpr int kTiles = 320;
  int order[kTiles];
  for (int k = 0; k < kTiles; ++k) order[k] = k;
  // Swapping keeps order a permutation, even when both indexes are equal. random() must not return
  // a negative number, as the remainder is used as an index.
  for (int i = 0; i < 1000; ++i) {
    // The first index is drawn first.
    const int a = host_->random() % kTiles;
    const int b = host_->random() % kTiles;
    std::swap(order[a], order[b]);
  }
  start(30);
  for (int t = 0; t < kTiles; ++t) {
    for (int k = 0; k < kTiles; ++k) {
      // A tile is drawn on ten successive passes, those with t from its rank - 9 up to its rank.
      if (order[k] < t || order[k] >= t + 10) continue;
      // Tiles are numbered along rows of twenty: tile 45 has its corner at 200, 80.
      const int left = (k % 20) * 40, top = (k / 20) * 40;
      const Rect r{left, top, left + 40, top + 40};
      (void)screen_->blit(left, top, image, &r);
    }
    // Every tenth pass is shown, 32 frames in all. The first, at t = 9, already has the tiles of
    // rank 0 to 18.
    if (t % 10 == 9) frame();
  }
}

// Strips at multiples of 16 fill in from the left while those between them fill in from the right,
// starting at column 792. At i = 50 the two start at 800 and -8, so that frame only holds the
// finished picture.
void TransitionEffect::interleaved_columns() {
  start(10);
  for (int i = 0; i <= 50; ++i) {
    const Rect even{16 * i, 0, 16 * i + 8, H};
    (void)screen_->blit(even.left, 0, image, &even);
    const int c = 16 * (49 - i) + 8;
    const Rect odd{c, 0, c + 8, H};
    (void)screen_->blit(c, 0, image, &odd);
    frame();
  }
}

// The halves of the old screen slide apart from column 400 and uncover the new picture, which
// stays still. At d = 100 old columns 100 to 399 are drawn from column 0, and new columns 300 to
// 499 show between the halves. The loop stops at 380; finish() draws the fully open state.
void TransitionEffect::doors() {
  RasterSurface* old = copy_screen(false);
  start(30);
  for (int d = 0; d <= 380; d += 20) {
    const Rect left{d, 0, 400, H}, right{400, 0, W - d, H}, middle{400 - d, 0, 400 + d, H};
    if (old) {
      (void)screen_->blit(0, 0, old, &left);
      (void)screen_->blit(400 + d, 0, old, &right);
    }
    (void)screen_->blit(400 - d, 0, image, &middle);
    frame();
  }
  finish();
  destroy(old);
}

void TransitionEffect::staggered_doors() {
  RasterSurface* old = copy_screen(false);
  start(30);
  for (int f = 0; f < 40; ++f) {
    const int big_d = 20 * f;
    for (int b = 0; b < 5; ++b) {
      // Each 120-row band opens 80 pixels, or four frames, after the one above it. Band b moves in
      // frames 4b to 4b + 20, so the last one is open at frame 36.
      if (big_d < 80 * b || big_d > 400 + 80 * b) continue;
      const int d = big_d - 80 * b, top = 120 * b, bottom = top + 120;
      const Rect left{d, top, 400, bottom}, right{400, top, W - d, bottom},
          middle{400 - d, top, 400 + d, bottom};
      if (old) {
        (void)screen_->blit(0, top, old, &left);
        (void)screen_->blit(400 + d, top, old, &right);
      }
      (void)screen_->blit(400 - d, top, image, &middle);
    }
    frame();
  }
  finish();
  destroy(old);
}

// Driven by elapsed time, not by a frame count: a slow machine draws fewer passes in the same two
// seconds. The front is the line where row plus column equals p; behind it is the new picture, and
// for 256 columns ahead the old one fades back in.
void TransitionEffect::diagonal_soft_wipe() {
  save_screen();
  const Pixels s = lock32(screen_), o = lock32(work), n = lock32(image);
  if (s.p && o.p && n.p) {
    // The common size: pixels outside a smaller picture stay old.
    const int w = std::min({s.w, o.w, n.w}), h = std::min({s.h, o.h, n.h});
    constexpr int kBand = 256, kTravel = kBand + 1400;
    const u32 t0 = host_->now();
    int q = -999;
    u32 last = t0;
    bool first = true;
    for (;;) {
      const u32 now = host_->now();
      // A pass at an unchanged clock would draw the same picture again; wait for the clock.
      if (!first && now == last) {
        host_->sleep(1);
        continue;
      }
      first = false;
      last = now;
      const u32 elapsed = now - t0;
      // Widened to 64 bits before multiplying. After 1000 ms, p is 1000 x 1656 / 2000 = 828.
      const int p = static_cast<int>(static_cast<u64>(elapsed) * kTravel / 2000);
      for (int r = 0; r < h; ++r) {
        u32* dst = s.row(r);
        const u32* old_row = o.row(r);
        const u32* new_row = n.row(r);
        const int e = p - r;
        // Only columns the front passed since the last pass need copying. In row 100, going from q
        // = 400 to p = 428 copies columns 300 to 327. The start value of q makes the first pass
        // reach back far enough.
        const int from = std::max(e - (p - q), 0), to = std::min(e, w);
        for (int c = from; c < to; ++c) dst[c] = new_row[c];
        const int b0 = std::max(e, 0), b1 = std::min(e + kBand, w);
        for (int c = b0; c < b1; ++c) dst[c] = mix(old_row[c], new_row[c], static_cast<u32>(c - e));
      }
      q = p;
      present_area();
      // The music is fed on every pass, as the frame loop does; messages wait for the end.
      host_->feed_bgm();
      // Tested after drawing, so the pass that reaches the full travel is still shown.
      if (elapsed >= 2000) break;
    }
  }
  unlock(screen_, s);
  unlock(work, o);
  unlock(image, n);
  finish();
}

void TransitionEffect::soft_wipe(bool rightwards) {
  save_screen();
  const Pixels s = lock32(screen_), o = lock32(work), n = lock32(image);
  if (!s.p || !o.p || !n.p) {
    // No 32-bit pixels to blend (the 16-bit form is never played): just the new picture.
    unlock(screen_, s);
    unlock(work, o);
    unlock(image, n);
    finish();
    return;
  }
  const int w = std::min({s.w, o.w, n.w}), h = std::min({s.h, o.h, n.h});
  constexpr int kBand = 256;
  start(30);
  if (!rightwards) {
    // The band moves 8 rows at a time and rows behind it are not copied again. Their last blend
    // had an old weight below 8 (row 100 ends at p = 96 with weight 4), and finish() replaces them
    // with exact pixels.
    for (int p = -256; p <= 592; p += 8) {
      for (int r = std::max(p, 0); r < std::min(p + kBand, h); ++r) {
        u32* dst = s.row(r);
        const u32* old_row = o.row(r);
        const u32* new_row = n.row(r);
        const u32 i = static_cast<u32>(r - p);
        for (int c = 0; c < w; ++c) dst[c] = mix(old_row[c], new_row[c], i);
      }
      present(Rect{0, p, W, p + kBand});
      wait_frame();
    }
  } else {
    // The same band, moving 16 columns at a time, so the old weight left behind is below 16.
    for (int p = -256; p <= 784; p += 16) {
      const int c0 = std::max(p, 0), c1 = std::min(p + kBand, w);
      for (int r = 0; r < h && c0 < c1; ++r) {
        u32* dst = s.row(r);
        const u32* old_row = o.row(r);
        const u32* new_row = n.row(r);
        for (int c = c0; c < c1; ++c) dst[c] = mix(old_row[c], new_row[c], static_cast<u32>(c - p));
      }
      present(Rect{p, 0, p + kBand, H});
      wait_frame();
    }
  }
  unlock(screen_, s);
  unlock(work, o);
  unlock(image, n);
  finish();
}

// Forty strips of 20 columns, from 780 down to 0. Only the new strip is presented, since nothing
// else has changed.
void TransitionEffect::column_wipe() {
  start(10);
  for (int i = 0; i < 40; ++i) {
    const int c = 780 - 20 * i;
    const Rect r{c, 0, c + 20, H};
    (void)screen_->blit(c, 0, image, &r);
    present(r);
    wait_frame();
  }
}

void TransitionEffect::rule_wipe(const TransitionParams& params) {
  char name[sizeof params.rule_name];
  std::copy(std::begin(params.rule_name), std::end(params.rule_name), name);
  // Ends the local copy even when the parameter fills its array without a terminator.
  name[sizeof name - 1] = '\0';
  // load_image sizes the work surface to the rule picture in any case.
  if (work) (void)work->create(screen_->width(), screen_->height());
  if (!work || !host_->load_image(work, name)) {
    draw_new();
    present_area();
    release_work();
    return;
  }
  RasterSurface* old = copy_screen(true);
  start(41);
  const Pixels s = lock32(screen_), rule = lock32(work), o = lock32(old), n = lock32(image);
  constexpr int kLevels = 32;
  // Pixel positions packed as row << 16 | column, grouped by level in pixel order.
  std::unique_ptr<u32[]> lists;
  // Level k occupies lists[first[k]] up to, but not including, lists[first[k + 1]]. Rule pixels
  // with a low byte of 32 or more enter no list, so the old picture stays there.
  int first[kLevels + 1] = {};
  bool ok = s.p && rule.p && o.p && n.p;
  if (ok) {
    const int w = std::min({s.w, rule.w, o.w, n.w}), h = std::min({s.h, rule.h, o.h, n.h});
    int count[kLevels] = {};
    for (int r = 0; r < h; ++r) {
      const u32* rr = rule.row(r);
      for (int c = 0; c < w; ++c)
        if ((rr[c] & 0xFF) < kLevels) ++count[rr[c] & 0xFF];
    }
    // Running totals: counts of 3, 0 and 5 give starts of 0, 3 and 3, followed by 8. An empty
    // level becomes an empty range.
    for (int k = 0; k < kLevels; ++k) first[k + 1] = first[k] + count[k];
    lists.reset(new (std::nothrow) u32[static_cast<std::size_t>(first[kLevels]) + 1]);
    if (!lists) {
      host_->out_of_memory();
      ok = false;
    } else {
      // A moving copy of the starts, so that first stays intact for the playing loop.
      int fill[kLevels];
      std::copy(first, first + kLevels, fill);
      for (int r = 0; r < h; ++r) {
        const u32* rr = rule.row(r);
        for (int c = 0; c < w; ++c) {
          const u32 level = rr[c] & 0xFF;
          // Row 3, column 5 is stored as 0x30005, so both numbers must fit in 16 bits. The pass
          // must select the same pixels as the counting pass, or a level would write into the next
          // one's range.
          if (level < kLevels) lists[fill[level]++] = static_cast<u32>(r) << 16 | static_cast<u32>(c);
        }
      }
    }
  }
  if (ok) {
    for (int f = 0; f < 49; ++f) {
      // Level k starts at frame k and gains 16 of weight a frame: level 5 has weight 80 at frame
      // 10. After sixteen frames the weight is capped at 255 and the level drops out a frame
      // later.
      for (int k = std::max(0, f - 16); k <= std::min(f, kLevels - 1); ++k) {
        const u32 a = static_cast<u32>(std::min(16 * (f - k), 255));
        for (int i = first[k]; i < first[k + 1]; ++i) {
          const int r = static_cast<int>(lists[i] >> 16), c = static_cast<int>(lists[i] & 0xFFFF);
          s.row(r)[c] = mix(n.row(r)[c], o.row(r)[c], a);
        }
      }
      frame();
    }
  }
  unlock(screen_, s);
  unlock(work, rule);
  unlock(old, o);
  unlock(image, n);
  // Reached when a lock or the list allocation failed; the effect then becomes a plain cut.
  if (!ok) {
    draw_new();
    present_area();
  }
  release_work();
  destroy(old);
}

// Blocks grow over the old picture, then shrink over the new one. The clean picture is put back
// after each present, so each block size is computed from real pixels and not from the previous
// mosaic.
void TransitionEffect::mosaic(bool coarse) {
  RasterSurface* old = copy_screen(false);
  const Rect whole = kWhole;
  start(coarse ? 160 : 30);
  if (coarse) {
    for (int block = 2; block <= 256; block *= 2) {
      (void)screen_->mosaic(block, &whole, 1, 0, 0);
      frame();
      if (old) (void)screen_->blit(x_, y_, old, &area);
    }
  } else {
    for (int block = 8; block <= 64; block *= 2) {
      (void)screen_->mosaic(block, &whole, 1, 0, 0);
      frame();
      if (old) (void)screen_->blit(x_, y_, old, &area);
    }
  }
  (void)screen_->blit(x_, y_, image, &whole);
  // The second half keeps its own pace from here.
  if (coarse) start(100);
  for (int block = coarse ? 256 : 128; block >= (coarse ? 4 : 8); block /= 2) {
    (void)screen_->mosaic(block, &whole, 1, W, H);
    frame();
    draw_new();
  }
  finish();
  destroy(old);
}

void TransitionEffect::shake(const TransitionParams& params) {
  // The vertical amplitude comes first, then the horizontal one; values[2] is the frame interval
  // and values[3] the duration in milliseconds. A duration of zero or less goes straight to the
  // new picture.
  const i32 v0 = params.values[0], v1 = params.values[1];
  start(params.values[2]);
  save_screen();
  const u32 end = host_->now() + static_cast<u32>(params.values[3]);
  // -amplitude .. amplitude - 2 in steps of 2, computed wide so no amplitude overflows.
  auto offset = [this](i32 amplitude) -> int {
    // Avoids a remainder by zero, and uses up no random number.
    if (amplitude == 0) return 0;
    // An amplitude of 10 gives -10, -8 and so on up to 8.
    const i64 v = static_cast<i64>(host_->random() % amplitude) * 2 - amplitude;
    return static_cast<int>(std::clamp<i64>(v, -0x40000000, 0x40000000));
  };
  while (ms_until(end, host_->now()) > 0) {
    const int dy = offset(v0);  // dy is drawn first
    const int dx = offset(v1);
    (void)screen_->fill_rect(0, nullptr);
    if (work) (void)screen_->blit(dx, dy, work, &area);
    frame();
  }
  (void)screen_->blit(0, 0, image, &area);
  present_area();
  release_work();
}

void TransitionEffect::fade_to_white(const TransitionParams& params) {
  // The duration is split over the 32 grey steps, 0 to 248 by 8. A duration of 3200 gives 100 ms a
  // step; one below 32 gives 0, which skips the loop and shows white at once.
  start(params.values[0] / 32);
  RasterSurface* copy = copy_screen(true);
  if (frame_interval != 0) {
    for (int v = 0; v <= 248; v += 8) {
      (void)screen_->screen_colour(rgb(v, v, v), &kWhole);
      present_area();
      // Put back after the present, so each grey is applied to the original screen and not on top
      // of the previous grey.
      if (copy) (void)screen_->blit(0, 0, copy, &kWhole);
      wait_frame();
    }
  }
  (void)screen_->screen_colour(rgb(255, 255, 255), &kWhole);
  present_area();
  destroy(copy);
}

void TransitionEffect::colour_flash(const TransitionParams& params) {
  const i32* v = params.values;
  const i32 step = v[0] / 32;
  u32 deadline = host_->now() + static_cast<u32>(step);
  RasterSurface* copy = copy_screen(true);
  // Colours are stored blue, green, red: values 1 to 3 are the first colour and 4 to 6 the last.
  // Clamping keeps each within its byte of the packed colour.
  const int fr = clamp_channel(v[3]), fg = clamp_channel(v[2]), fb = clamp_channel(v[1]);
  const int lr = clamp_channel(v[6]), lg = clamp_channel(v[5]), lb = clamp_channel(v[4]);
  // Whole-number steps fall short of the target: 0 to 255 moves by 7 and reaches 217 at step 31.
  // The exact last colour is therefore set after the loop.
  const int ir = (lr - fr) / 32, ig = (lg - fg) / 32, ib = (lb - fb) / 32;
  for (int i = 1; i <= 31; ++i) {
    (void)screen_->screen_colour(rgb(fr + ir * i, fg + ig * i, fb + ib * i), &kWhole);
    present_area();
    if (copy) (void)screen_->blit(0, 0, copy, &kWhole);
    while (ms_until(deadline, host_->now()) > 0) host_->sleep(1);
    // The music is fed every step, as the frame loop does; messages wait for the end.
    host_->feed_bgm();
    // Counted from the present time, so a slow step lengthens the effect and does not shorten the
    // next step.
    deadline = host_->now() + static_cast<u32>(step);
  }
  (void)screen_->screen_colour(rgb(lr, lg, lb), &kWhole);
  present_area();
  destroy(copy);
}

// Forty-one strips each move one line per frame, blending the picture in more strongly as they go:
// rows downwards for 80 and 82, columns leftwards for 81 and 83. Effects 82 and 83 start a strip
// every frame and present line by line; the other two start one every second frame and present the
// area once.
void TransitionEffect::moving_lines(int which) {
  const bool columns = which == 81 || which == 83;
  const bool each_line = which == 82 || which == 83;
  const int frames = which == 80 ? 108 : which == 81 ? 118 : which == 82 ? 69 : 80;
  const int c = columns ? 13 : 16;
  constexpr int kStrips = 41;
  struct Strip {
    int pos, counter, first, end;
  } strips[kStrips];
  for (int k = 0; k < kStrips; ++k) {
    const int span_start = each_line ? k : 2 * k;
    const int span = columns ? 40 : 30;
    strips[k] = {columns ? 20 * (k + 1) - 1 : 15 * k - 1, 1, span_start, span_start + span};
  }
  // Strip 40 would start at row 600. It is used instead on rows 0 to 15 in frames 0 to 15, giving
  // the top rows the second pass that lower rows get from the strip above.
  if (!columns) strips[40] = {-1, 1, -15, 15};
  start(10);
  for (int f = 0; f < frames; ++f) {
    for (Strip& st : strips) {
      if (!(st.first < f && f <= st.end)) continue;
      st.pos += columns ? -1 : 1;
      // Raised before use, so a strip's first line has weight 2c. For rows that is 32, and the
      // fifteenth line reaches 256, capped at 255.
      ++st.counter;
      // A column strip that has run off the left edge keeps counting but draws nothing.
      if (st.pos < 0) continue;
      const Rect line = columns ? Rect{st.pos, 0, st.pos + 1, H} : Rect{0, st.pos, W, st.pos + 1};
      (void)screen_->blit_alpha_grey(line.left, line.top, image, &line,
                                     static_cast<u32>(std::min(c * st.counter, 255)));
      if (each_line) present(line);
    }
    if (!each_line) present_area();
    wait_frame();
  }
}

// The old screen moves out by o while the new picture follows at its edge: downwards for 84,
// upwards for 85, to the right for 86 and to the left for 87. For 84 at o = 100 the old screen
// starts at row 100 and the last 100 rows of the new picture lie above it.
void TransitionEffect::push(int which) {
  RasterSurface* old = copy_screen(false);
  start(20);
  const int last = which == 86 ? 780 : which == 87 ? 800 : 580;
  const int iw = image->width(), ih = image->height();
  for (int o = 0; o <= last; o += 20) {
    Rect from_old, from_new;
    int ox = 0, oy = 0, nx = 0, ny = 0;
    switch (which) {
      case 84: oy = o, from_old = {0, 0, W, H - o}, from_new = {0, H - o, W, H}; break;
      case 85: from_old = {0, o, W, H}, ny = H - o, from_new = {0, 0, W, o}; break;
      // Effect 86 measures from the picture's own right edge, so its width may differ from the
      // screen's.
      case 86: ox = o, from_old = {0, 0, W - o, H}, from_new = {iw - o, 0, iw, ih}; break;
      default: from_old = {o, 0, W, H}, nx = W - o, from_new = {0, 0, o, H}; break;
    }
    if (old) (void)screen_->blit(ox, oy, old, &from_old);
    (void)screen_->blit(nx, ny, image, &from_new);
    frame();
  }
  finish();
  destroy(old);
}
