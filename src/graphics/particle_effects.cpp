/*
 * Runs one effect at a time over the 800 x 600 screen, picked by `type`, where 0 means none.
 * update() hands a due tick to the streak, flake or petal routine; streaks are painted in the tick
 * itself, while flakes and petals are only moved there and painted by draw(). The backup holds the
 * picture without particles and serves for blending, for masking and for erasing.
 * draw_over_screen() refreshes it from the screen, so put_back() has to run between two such
 * frames, or old particles would become part of the clean picture.
 */
#include "graphics/particle_effects.h"

#include "core/input.h"
#include "core/rect.h"
#include "graphics/display_device.h"
#include "graphics/raster_surface.h"

// Drawing results are not tested (the (void) calls): the raster operations clip to their surfaces
// and an unsized or unlockable surface draws nothing, which is all an effect could do about it.

namespace {

constexpr Rect kWhole{0, 0, 800, 600};
// Streak colours (COLORREF): a bluish grey for the plain streaks, a grey for the others.
constexpr u32 kBlueStreak = 0xFFBB9999;
constexpr u32 kGreyStreak = 0xFF999999;

// The unsigned difference read as signed keeps the order right across the clock's wrap, for times
// less than 2^31 ms apart: a = 5 and b = 0xFFFFFFFB give 10, so a is later.
inline i32 after(u32 a, u32 b) { return static_cast<i32>(a - b); }

// Has to name the same types that update() sends to streak_tick(): draw_over_screen() uses it to
// choose between putting back the whole screen and single rectangles.
bool is_streak_type(int t) { return t == 1 || t == 2 || (t >= 8 && t <= 11) || t == 20; }

void add_dirty(int l, int t, int r, int b) { g_dirty_rects.add(ScreenRect{l, t, r, b}); }

// r mod n / 10 and the like, in floats.
inline float tenths(int v) { return static_cast<float>(v) / 10.0f; }

}  // namespace

ParticleEffects::ParticleEffects() : host_(quiet_overlay_host()) {}

ParticleEffects::~ParticleEffects() { release_parts(); }

// Release loaded parts before changing hosts, because release_parts() hands them to the display of
// the host held at that moment.
void ParticleEffects::set_host(OverlayHost* host) { host_ = host ? host : quiet_overlay_host(); }

RasterSurface* ParticleEffects::screen() const {
  DisplayDevice* d = host_->display();
  return d ? d->screen_surface() : nullptr;
}

void ParticleEffects::load_parts() {
  DisplayDevice* d = host_->display();
  if (!d) return;
  const Rect w = host_->message_window_rect();
  backup = d->create_raster_surface(surface_kind::kHeap);
  // Unsized surfaces draw nothing; the effects go on without them.
  if (backup) (void)backup->create(800, 600);
  window_copy = d->create_raster_surface(surface_kind::kHeap);
  // The copy keeps the window size found at load time, and update() moves no larger area than
  // this.
  if (window_copy) (void)window_copy->create(w.width(), w.height());
  snow_image = d->create_surface(surface_kind::kHeap);
  if (snow_image) host_->load_image(snow_image, "ef_snow");
  large_petal_image = d->create_surface(surface_kind::kHeap);
  if (large_petal_image) host_->load_image(large_petal_image, "p_rosel");
  small_petal_image = d->create_surface(surface_kind::kHeap);
  if (small_petal_image) host_->load_image(small_petal_image, "p_roses");
  foreground_mask = d->create_raster_surface(surface_kind::kHeap);
}

void ParticleEffects::release_parts() {
  destroy_surfaces(host_->display(), backup, window_copy, snow_image, large_petal_image, small_petal_image,
                   foreground_mask);
}

void ParticleEffects::clear_particles() {
  for (Flake& f : flakes) f = Flake{};
  for (Petal& p : petals) p = Petal{};
}

void ParticleEffects::start(int t) {
  RasterSurface* s = screen();
  if (backup && s) (void)backup->blit(0, 0, s, &kWhole);
  // -1 only renews the snapshot; a running effect keeps its type, particles and timer.
  if (t == -1) return;
  type = t;
  no_spawn = 0;
  clear_particles();
  segment_count_ = 0;
  on_screen_ = follows_screen_ = false;
  host_->kill_timer(kTimer);
  host_->set_timer(kTimer, kRunningPeriod);
}

void ParticleEffects::stop() {
  if (type == 0) return;
  type = 0;
  RasterSurface* s = screen();
  // Decided before the flags are cleared, because put_back() does nothing once on_screen_ is
  // false.
  if (follows_screen_)
    put_back();  // the screen keeps its own picture: only the particles leave it
  else if (s && backup)
    (void)s->blit(0, 0, backup, &kWhole);  // the snapshot taken at the start
  on_screen_ = follows_screen_ = false;
  segment_count_ = 0;
  if (DisplayDevice* d = host_->display()) (void)d->present(&kWhole);
  next_tick = 0;
  clear_particles();
  no_spawn = 0;
  host_->kill_timer(kTimer);
  host_->set_timer(kTimer, kIdlePeriod);
}

void ParticleEffects::reset() {
  type = 0;
  // With on_screen_ dropped, a later put_back() does nothing, so particles still on the screen
  // stay until the caller redraws it.
  on_screen_ = follows_screen_ = false;
  segment_count_ = 0;
  next_tick = 0;
  clear_particles();
  no_spawn = 0;
  host_->kill_timer(kTimer);
  host_->set_timer(kTimer, kIdlePeriod);
}

void ParticleEffects::set_particle_image(const char* name) {
  if (foreground_mask && name) host_->load_image(foreground_mask, name);
}

void ParticleEffects::update() {
  RasterSurface* s = screen();
  const Rect w = host_->message_window_rect();
  // Done on each call, before the due test, so that erasing or masking from the backup brings back
  // the current message window and not an older one.
  if (s && window_copy && backup) {
    (void)window_copy->blit(0, 0, s, &w);
    const Rect all{0, 0, window_copy->width(), window_copy->height()};
    (void)backup->blit(w.left, w.top, window_copy, &all);
  }
  // A tick due at 1000 runs from 1001 on. One call makes at most one tick, and the next due time
  // counts from the clock after it, so missed ticks are not made up.
  if (after(host_->now(), next_tick) <= 0) return;
  switch (type) {
    case 1:
    case 2:
    case 8:
    case 9:
    case 10:
    case 11:
    case 20: streak_tick(); break;
    case 3:
    case 4:
    case 5: flake_tick(); break;
    case 6:
    case 7:
    case 21: petal_tick(); break;
    default: break;
  }
}

void ParticleEffects::segment(u32 colour, int x, int y, int length, u32 alpha) {
  RasterSurface* s = screen();
  if (!s) return;
  const Rect r{x, y, x + 1, y + length};
  (void)s->frame_rect(colour, &r);
  (void)s->blit_alpha_grey(x, y, backup, &r, alpha);
}

void ParticleEffects::keep_segment(int x, int y, int length, u32 alpha) {
  // A full list drops further pieces; the largest tick, type 20, needs at most 30 * 67 = 2010 of
  // the 2048 places.
  if (segment_count_ < kMaxSegments) segments_[segment_count_++] = Segment{x, y, length, alpha};
}

// Draws from the kept list without new random numbers, so a repeat between ticks shows the same
// streaks.
void ParticleEffects::paint_streaks() {
  RasterSurface* s = screen();
  const u32 colour = (type == 1 || type == 8 || type == 9) ? kBlueStreak : kGreyStreak;
  for (int i = 0; i < segment_count_; ++i) {
    const Segment& g = segments_[i];
    segment(colour, g.x, g.y, g.length, g.alpha);
    // Type 20 masks each dot as it is drawn, one pixel at a time; type 11 makes a single pass over
    // the whole screen after its last segment.
    if (type == 20 && s) {
      const Rect one{g.x, g.y, g.x + 1, g.y + 1};
      (void)s->blit_mask_alpha(g.x, g.y, backup, &one, foreground_mask, g.x, g.y);
    }
  }
  if (type == 11 && s) (void)s->blit_mask_alpha(0, 0, backup, &kWhole, foreground_mask, 0, 0);
}

void ParticleEffects::streak_tick() {
  const int count = (type == 2 || type == 10 || type == 11) ? 100 : type == 20 ? 30 : 10;
  segment_count_ = 0;
  for (int n = 0; n < count; ++n) {
    const int x = host_->random() % 800;
    const int y = host_->random() % 550 - 50;
    switch (type) {
      case 1: keep_segment(x, y, 120, 125); break;
      case 2: {
        const int length = 40 + (host_->random() & 127);
        const u32 a = static_cast<u32>(100 + (host_->random() & 127));
        keep_segment(x, y, length, a);
        break;
      }
      case 8:
      case 9:
        for (int k = 0; k < 6; ++k) keep_segment(type == 8 ? x + k : x + 5 - k, y + 20 * k, 20, 125);
        break;
      case 10:
      case 11: {
        // A length of 40 to 167 is cut to whole pieces of 20: 115 gives 5, and m lies between 2
        // and 8.
        const int m = (40 + (host_->random() & 127)) / 20;
        const u32 a = static_cast<u32>(100 + (host_->random() & 127));
        // Type 10 goes down as x grows, type 11 up: with y = 0 and m = 3 its pieces start at 60,
        // 40 and 20.
        for (int k = 0; k < m; ++k) keep_segment(x + k, type == 10 ? y + 20 * k : y + 20 * (m - k), 20, a);
        break;
      }
      default: {  // 20: dotted diagonal lines behind the foreground mask
        // 0x2F lacks bit 4, so m is 20 to 35 or 52 to 67, with nothing between.
        const int m = 20 + (host_->random() & 0x2F);
        const u32 a = static_cast<u32>(60 + (host_->random() & 127));
        for (int k = 0; k < m; ++k) {
          const int px = x + k, py = y + m - k;
          keep_segment(px, py, 1, a);
          if (px >= 800) break;
        }
        break;
      }
    }
  }
  paint_streaks();
  next_tick = host_->now() + 10;
  add_dirty(0, 0, 800, 600);
}

void ParticleEffects::flake_tick() {
  const int count = type == 5 ? 256 : 64;
  // The chance in 256 that an empty slot is filled in a tick: one in eight for type 5, while 64
  // empty slots of the other types start about one flake in four ticks.
  const int p = type == 5 ? 32 : 1;
  for (int i = 0; i < count; ++i) {
    Flake& f = flakes[i];
    if (f.active) {
      const int ix = static_cast<int>(f.x), iy = static_cast<int>(f.y);
      // Marks the old place before the move; draw() marks the new one.
      add_dirty(ix, iy, ix + 16, iy + 16);
      f.x += f.vx;
      f.y += f.vy;
      if (((type == 4 || type == 5) && f.x < -15) || f.y >= 600 || f.x >= 800) {
        f.active = 0;
      } else if ((type == 3 && f.x < 0) || (type == 4 && f.x < 1)) {
        // Turns a flake back at the left edge: in type 3, one at 0.2 with vx -0.5 reaches -0.3,
        // then creeps right by 0.1 a tick.
        f.vx = 0.1f;
      }
      continue;
    }
    if ((host_->random() & 255) >= p || no_spawn) continue;
    f.x = static_cast<float>(host_->random() % 800);
    f.y = -16;
    if (type == 5) {
      f.vx = tenths(host_->random() % 30);
      f.vy = tenths(host_->random() % 70) + 10.0f;
    } else {
      f.vx = tenths(host_->random() % 10 - 5);
      f.vy = tenths(host_->random() % 20) + (type == 3 ? 1.0f : 0.7f);
      f.kind = type == 3 ? 1 : 0;
    }
    f.active = 1;
  }
  next_tick = host_->now() + 20;
}

void ParticleEffects::petal_tick() {
  const bool fast = type == 7;
  const int count = fast ? 256 : 64;
  const int p = fast ? 16 : 1;
  for (int i = 0; i < count; ++i) {
    Petal& pt = petals[i];
    if (pt.active) {
      const int ix = static_cast<int>(pt.x), iy = static_cast<int>(pt.y), size = pt.small ? 16 : 24;
      add_dirty(ix, iy, ix + size, iy + size);
      // Counts ticks, not pictures: draw() divides by 8 for small petals and by 2 for large ones,
      // so both cycles run through 14 pictures.
      if (!fast) pt.frame = (pt.frame + 1) % (pt.small ? 112 : 28);
      pt.x += pt.vx;
      pt.y += pt.vy;
      // The left edge needs no test, since petals are turned back there, and each falls at least 1
      // pixel a tick and so reaches the bottom.
      if (pt.y >= 600 || pt.x >= 800) {
        pt.active = 0;
      } else if (!fast && pt.x < 1) {
        pt.vx = 0.1f;
      } else if (fast && pt.x < 0) {
        pt.vx = 0.1f;
        pt.frame = (pt.frame + 1) % 14;
      }
      continue;
    }
    if ((host_->random() & 255) >= p || no_spawn) continue;
    pt.x = static_cast<float>(host_->random() % 800);
    pt.y = -16;
    if (fast) {
      pt.vx = tenths(host_->random() % 30 - 15);
      pt.vy = tenths(host_->random() % 30) + 8.0f;
    } else {
      pt.vx = tenths(host_->random() % 50 - 25);
      pt.vy = tenths(host_->random() % 20) + 5.0f;
    }
    pt.frame = host_->random() % 14;
    pt.small = (host_->random() & 3) == 0 ? 1 : 0;
    if (pt.small) {
      if (fast) {
        pt.vy += 1.0f;
      } else {
        // Replaces both speeds drawn above: a small slow petal falls 1.0 to 1.9 pixels a tick
        // instead of 5.0 to 6.9.
        pt.vx = tenths(host_->random() % 6 - 3);
        pt.vy = tenths(host_->random() % 10) + 1.0f;
      }
    }
    pt.active = 1;
  }
  next_tick = host_->now() + 16;
}

int ParticleEffects::large_petal_x(int n) const {
  // Frames lie a frame width apart; a position past the picture's last frame wraps around.
  const int frames = large_petal_image ? large_petal_image->width() / 24 : 0;
  // A picture 72 pixels wide has 3 frames, so n = 4 gives column 24; without a whole frame the
  // column is 0, which also avoids a remainder by zero.
  return frames > 0 ? 24 * (n % frames) : 0;
}

void ParticleEffects::draw() {
  if (type == 0) return;
  RasterSurface* s = screen();
  if (!s) return;
  bool drawn = false;
  if (type >= 3 && type <= 5) {
    for (const Flake& f : flakes) {
      if (!f.active) continue;
      // Type 5 ignores kind and goes by speed: of its falls of 10.0 to 16.9 pixels a tick, those
      // below 15 take picture A.
      const bool a = type == 5 ? f.vy < 15 : f.kind == 0;
      const Rect src = a ? Rect{16, 0, 32, 16} : Rect{16, 16, 32, 32};
      const int x = static_cast<int>(f.x), y = static_cast<int>(f.y);
      (void)s->blit_mask_alpha(x, y, snow_image, &src, snow_image, 0, a ? 0 : 16);
      add_dirty(x, y, x + 16, y + 16);
      cover(x, y, 16);
      drawn = true;
    }
  } else if (type == 6 || type == 7 || type == 21) {
    for (const Petal& pt : petals) {
      if (!pt.active) continue;
      const int x = static_cast<int>(pt.x), y = static_cast<int>(pt.y);
      if (pt.small) {
        const int fx = type == 7 ? 16 * pt.frame : 16 * (pt.frame / 8);
        const Rect src{fx, 0, fx + 16, 16};
        (void)s->blit_mask_alpha(x, y, small_petal_image, &src, small_petal_image, fx, 16);
        // Lays the clean picture back over the petal where the mask says so; large petals of this
        // type stay in front.
        if (type == 21) {
          const Rect under{x, y, x + 16, y + 16};
          (void)s->blit_mask_alpha(x, y, backup, &under, foreground_mask, x, y);
        }
        add_dirty(x, y, x + 16, y + 16);
        cover(x, y, 16);
      } else {
        const int fx = large_petal_x(type == 7 ? pt.frame : pt.frame / 2);
        const Rect src{fx, 0, fx + 24, 24};
        (void)s->blit_mask_alpha(x, y, large_petal_image, &src, large_petal_image, fx, 24);
        add_dirty(x, y, x + 24, y + 24);
        cover(x, y, 24);
      }
      drawn = true;
    }
  }
  // Streak types draw nothing in this method, so they end at the first call after spawning is
  // switched off.
  if (no_spawn && !drawn) stop();
}

void ParticleEffects::cover(int x, int y, int size) {
  // draw() passes each particle once, so one frame fits. Only draw_over_screen() empties the list.
  if (covered_count_ < kParticles) covered_[covered_count_++] = Rect{x, y, x + size, y + size};
}

void ParticleEffects::draw_over_screen() {
  if (type == 0) return;
  RasterSurface* s = screen();
  if (!s || !backup) return;
  (void)backup->blit(0, 0, s, &kWhole);
  // Both flags are set before drawing because draw() may call stop(), which then has to erase
  // through put_back().
  follows_screen_ = true;
  on_screen_ = true;
  covered_count_ = 0;
  covered_whole_ = is_streak_type(type);
  const u32 tick_before = next_tick;
  update();
  // An unchanged next_tick means no tick has painted in this frame, and put_back() has already
  // taken the last streaks off the screen.
  if (covered_whole_ && next_tick == tick_before) paint_streaks();
  draw();
}

void ParticleEffects::put_back() {
  if (!on_screen_) return;
  on_screen_ = false;
  RasterSurface* s = screen();
  if (!s || !backup) return;
  if (covered_whole_) {
    (void)s->blit(0, 0, backup, &kWhole);
    return;
  }
  // Overlapping rectangles may be restored in any order, since all of them come from the same
  // clean picture.
  for (int i = 0; i < covered_count_; ++i) {
    const Rect& r = covered_[i];
    (void)s->blit(r.left, r.top, backup, &r);
  }
}
