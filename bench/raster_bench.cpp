// Raster operations on a full 800 x 600 screen and on a 64 x 64 sprite, 32-bit form, with the
// fast kernels and (for the operations that have them) with the reference kernels only. The
// comparisons with memcpy and pixman are the pairs of raster_pairs.cpp, run side by side.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/display_device.h"
#include "graphics/raster_kernels.h"
#include "graphics/raster_surface.h"


namespace {

// Turns a table of raster operations into benchmarks, one per operation, area and kernel choice.
// Registration happens while the program's globals are initialised and stores just references to
// table entries and areas; the surfaces are built later, when the first benchmark runs. All
// benchmarks share one Scene and draw on its screen, which is not repainted in between, so an
// operation starts from the pixels the previous one left. The kernel choice is a global setting
// that run() makes before its loop and puts back to fast afterwards.
struct Scene {
  DisplayDevice32 device;
  RasterSurface* screen = nullptr;  // DIB kind, as the game's screen
  RasterSurface* picture = nullptr;
  Surface* mask = nullptr;
  RasterSurface* sprite_dst = nullptr;

  Scene() {
    screen = device.create_raster_surface(surface_kind::kDib);
    picture = device.create_raster_surface(surface_kind::kHeap);
    Surface* m = device.create_surface(surface_kind::kHeap);
    sprite_dst = device.create_raster_surface(surface_kind::kHeap);
    screen->create(800, 600);
    picture->create(800, 600);
    m->create(800, 600);
    sprite_dst->create(800, 600);
    mask = m;
    // One fixed-seed sequence runs on through all three surfaces, so they differ from each other
    // but are the same on every run.
    u32 x = 12345;
    for (Surface* s : {static_cast<Surface*>(screen), static_cast<Surface*>(picture), mask}) {
      u32* p = static_cast<u32*>(s->lock());
      // Counts pitch times height, not width times height, so any padding at the row ends is
      // filled as well.
      for (int i = 0; i < s->pitch() * s->height(); ++i) {
        x = x * 1664525u + 1013904223u;
        // Keeps the 24 colour bits and clears the top byte. Such noise almost never equals the key
        // 0xFF00FF used in the table, so the keyed blits are measured with practically no
        // transparent pixels.
        p[i] = x & 0x00FFFFFF;
      }
    }
  }
};

// Nothing in registration calls this, so merely listing the benchmarks does not build the
// surfaces. The first run() pays for it, before its timed loop.
Scene& scene() {
  static Scene s;
  return s;
}

using Op = std::function<StatusCode(RasterSurface* d, Surface* s, Surface* m, const Rect* area)>;

struct Entry {
  // Becomes the middle part of the benchmark's name; register_all() also compares it with
  // "rotate", so renaming that entry would give it a sprite run as well.
  const char* name;
  // True adds a second set of runs under "raster_ref/" with the fast kernels switched off. False
  // leaves that set out, as both settings would time the same code.
  bool has_fast;
  // Called as op(screen, picture, mask, area); an entry ignores the arguments it has no use for.
  Op op;
};

// `area` is the part of the screen drawn (the sprite or the whole screen); blits take their
// source rectangle from it and draw at its corner.
const std::vector<Entry>& entries() {
  // Must live as long as the program and not change after registration: the registered lambdas
  // hold references to its elements, which a reallocation would leave dangling.
  static const std::vector<Entry> list = {
      {"fill_rect", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->fill_rect(0x336699, r); }},
      {"frame_rect", false, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->frame_rect(0x336699, r); }},
      {"add_colour", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->add_colour(0x102030, r); }},
      {"sub_colour", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->sub_colour(0x102030, r); }},
      {"screen_colour", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->screen_colour(0x102030, r); }},
      {"mul_colour", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->mul_colour(0xF0E0D0, r); }},
      {"grey_average", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->grey_average(r); }},
      {"grey_weighted", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->grey_weighted(r); }},
      {"mosaic_8_1", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->mosaic(8, r, 1, 0, 0); }},
      {"blur_4_1", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blur(4, s, r, 1); }},
      {"sepia", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->sepia(r); }},
      {"rotate", true, [](RasterSurface* d, Surface* s, Surface*, const Rect*) { return static_cast<RasterSurface*>(s)->rotate(d, 0.3f, 0); }},
      {"blit", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit(r->left, r->top, s, r); }},
      {"blit_key", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_key(r->left, r->top, s, r, 0xFF00FF); }},
      {"blit_key_checker", false, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_key_checker(r->left, r->top, s, r, 0xFF00FF); }},
      {"blit_key_alpha", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_key_alpha(r->left, r->top, s, r, 0xFF00FF, 0x808080); }},
      {"blit_checker", false, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_checker(r->left, r->top, s, r); }},
      {"blit_pattern_range", false, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_pattern_range(r->left, r->top, s, r, 0, 16); }},
      {"blit_pattern", false, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_pattern(r->left, r->top, s, r, 5); }},
      {"blit_add", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_add(r->left, r->top, s, r); }},
      {"blit_sub", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_sub(r->left, r->top, s, r); }},
      {"blit_mul", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_mul(r->left, r->top, s, r); }},
      {"blit_alpha_grey", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_alpha_grey(r->left, r->top, s, r, 0x80); }},
      {"blit_alpha", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_alpha(r->left, r->top, s, r, 0x408020); }},
      {"blit_half", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->blit_half(r->left, r->top, s, r); }},
      {"blit_mask_alpha", true, [](RasterSurface* d, Surface* s, Surface* m, const Rect* r) { return d->blit_mask_alpha(r->left, r->top, s, r, m, r->left, r->top); }},
      {"blit_mask_alpha_opacity", true, [](RasterSurface* d, Surface* s, Surface* m, const Rect* r) { return d->blit_mask_alpha_opacity(r->left, r->top, s, r, m, r->left, r->top, 0.7f); }},
      {"blit_mask_alpha_mul", true, [](RasterSurface* d, Surface* s, Surface* m, const Rect* r) { return d->blit_mask_alpha_mul(r->left, r->top, s, r, m, r->left, r->top); }},
      {"blit_mask_mul", true, [](RasterSurface* d, Surface* s, Surface* m, const Rect* r) { return d->blit_mask_mul(r->left, r->top, s, r, m, r->left, r->top); }},
      {"blit_mask_level", false, [](RasterSurface* d, Surface* s, Surface* m, const Rect* r) { return d->blit_mask_level(r->left, r->top, s, r, m, r->left, r->top, 7); }},
      {"colour_dodge", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->colour_dodge(r->left, r->top, s, r); }},
      {"colour_dodge_key", true, [](RasterSurface* d, Surface* s, Surface*, const Rect* r) { return d->colour_dodge_key(r->left, r->top, s, r, 0xFF00FF); }},
      {"colour_dodge_fill", true, [](RasterSurface* d, Surface*, Surface*, const Rect* r) { return d->colour_dodge_fill(r->left, r->top, 0x404040, r); }},
      {"blit_mul_dodge_mask", true, [](RasterSurface* d, Surface* s, Surface* m, const Rect* r) { return d->blit_mul_dodge_mask(r->left, r->top, s, r, m, r->left, r->top); }},
      {"blit_overlay_mask", true, [](RasterSurface* d, Surface* s, Surface* m, const Rect* r) { return d->blit_overlay_mask(r->left, r->top, s, r, m, r->left, r->top); }},
  };
  return list;
}

const Rect kScreen{0, 0, 800, 600};
// 64 x 64 pixels in the middle of the screen: (800 - 64) / 2 = 368 and (600 - 64) / 2 = 268.
const Rect kSprite{368, 268, 432, 332};

void run(benchmark::State& state, const Entry& e, const Rect* area, bool fast) {
  Scene& s = scene();
  // Set before the loop so that switching is not timed, and set on every run because the choice is
  // shared by the whole process.
  raster::set_fast_kernels(fast);
  for (auto _ : state) {
    StatusCode st = e.op(s.screen, s.picture, s.mask, area);
    benchmark::DoNotOptimize(st);
    // Makes the compiler treat the drawn pixels as used, so it can't drop or merge the writes of
    // successive passes.
    benchmark::ClobberMemory();
  }
  // Later benchmarks in the same process would otherwise inherit the reference kernels.
  raster::set_fast_kernels(true);
  // The size of the area, 480,000 pixels for the screen and 4,096 for the sprite, whatever number
  // the operation really touches. It is widened to i64 before multiplying, and the library turns
  // the total into a rate per second.
  const i64 pixels = i64{area->right - area->left} * (area->bottom - area->top);
  state.SetItemsProcessed(state.iterations() * pixels);
}


int register_all() {
  // An entry with fast kernels gets four benchmarks (two areas, two kernel settings) and one
  // without gets two. rotate also gets two, because its loop ends after the full screen. The
  // reference to e stays valid after the loop as it points into the static table.
  for (const Entry& e : entries()) {
    // rotate turns the whole surface: only the full screen.
    for (int big = 1; big >= (std::string(e.name) == "rotate" ? 1 : 0); --big) {
      // Points to a namespace-scope constant, so the lambdas can keep the pointer until they run.
      const Rect* area = big ? &kScreen : &kSprite;
      const std::string size = big ? "/800x600" : "/64x64";
      // Gives names such as "raster/blit/64x64", with "raster_ref/blit/64x64" as the counterpart,
      // so a name filter can pick one kernel setting or one size.
      benchmark::RegisterBenchmark((std::string("raster/") + e.name + size).c_str(),
                                   [&e, area](benchmark::State& st) { run(st, e, area, true); })
          ->Unit(benchmark::kMicrosecond);
      if (e.has_fast)
        benchmark::RegisterBenchmark((std::string("raster_ref/") + e.name + size).c_str(),
                                     [&e, area](benchmark::State& st) { run(st, e, area, false); })
            ->Unit(benchmark::kMicrosecond);
    }
  }
  return 0;
}

// The value is of no interest; initialising this constant is what calls register_all(), so the
// benchmarks are known before the library is asked to run them. It stands below the table and the
// areas it depends on.
const int registered = register_all();

}  // namespace
