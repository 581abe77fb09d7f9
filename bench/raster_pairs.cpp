// Raster pairs on a full 800 x 600 frame: the engine's operation on its own surfaces against
// memcpy or pixman on the same pixel memory (pixman reads extra pictures derived once from the
// same source and mask where its operator needs another form: an a8 mask, a premultiplied or
// keyed source, per-channel weights).
//
// Contents: "random" (every byte random; a grey mask of random levels) and "sprite" (an ellipse
// covering 54 % of the frame with a soft edge 16 pixels wide: the mask opaque inside and clear
// outside, the source the key colour outside), because real game pictures are mostly opaque or
// clear and the kernels of both sides shortcut such pixels.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "pairs.h"

namespace pairs {

namespace {

constexpr int kW = 800, kH = 600;
constexpr u32 kKey = 0xFF00FF;      // COLORREF and pixel word alike
constexpr float kOpacity = 0.7f;
constexpr u32 kAlphaWeights = 0x408020;  // COLORREF: red 0x20, green 0x80, blue 0x40

enum class Content { kRandom, kSprite };

struct Frame {
  DisplayDevice32 device;
  RasterSurface* dst = nullptr;  // DIB kind, as the game's screen
  RasterSurface* src = nullptr;
  Surface* mask = nullptr;       // grey: the three channels equal
  std::vector<u32> start;        // the destination's first pixels, restored before a comparison
  std::vector<u8> a8;            // the mask level, one byte a pixel
  std::vector<u32> premul;       // the source premultiplied by the mask level (a8r8g8b8)
  std::vector<u32> keyed;        // the source opaque, the key pixels clear (a8r8g8b8)
  std::vector<u32> weights;      // trunc(level x opacity) in each channel (a8r8g8b8)
  pixman_image_t *p_dst, *p_src, *p_a8, *p_premul, *p_keyed, *p_weights, *p_half, *p_alpha;

  explicit Frame(Content content) {
    dst = device.create_raster_surface(surface_kind::kDib);
    src = device.create_raster_surface(surface_kind::kHeap);
    mask = device.create_surface(surface_kind::kHeap);
    dst->create(kW, kH);
    src->create(kW, kH);
    mask->create(kW, kH);
    u32 x = content == Content::kRandom ? 12345u : 54321u;
    auto next = [&x] {
      x = x * 1664525u + 1013904223u;
      return x >> 8;
    };
    u32* d = px(dst);
    u32* s = px(src);
    u32* m = px(mask);
    for (int i = 0; i < kH; ++i)
      for (int j = 0; j < kW; ++j) {
        d[i * dst->pitch() + j] = next() & 0xFFFFFF;
        u32 level = next() & 0xFF;
        u32 colour = next() & 0xFFFFFF;
        if (colour == kKey) colour ^= 1;
        if (content == Content::kSprite) {
          const double dx = (j + 0.5 - kW / 2.0) / (kW * 0.415), dy = (i + 0.5 - kH / 2.0) / (kH * 0.415);
          // Distance inside the edge in pixels (roughly): the edge ramps over 16 pixels.
          const double inside = (1.0 - std::sqrt(dx * dx + dy * dy)) * (kH * 0.415);
          level = inside <= 0 ? 0 : inside >= 16 ? 255 : static_cast<u32>(inside * 255 / 16);
          if (level == 0) colour = kKey;
        }
        s[i * src->pitch() + j] = colour;
        m[i * mask->pitch() + j] = level * 0x010101u;
      }
    start.assign(d, d + static_cast<std::size_t>(dst->pitch()) * kH);
    a8.resize(static_cast<std::size_t>(kW) * kH);
    premul.resize(a8.size());
    keyed.resize(a8.size());
    weights.resize(a8.size());
    for (int i = 0; i < kH; ++i)
      for (int j = 0; j < kW; ++j) {
        const std::size_t k = static_cast<std::size_t>(i) * kW + j;
        const u32 level = m[i * mask->pitch() + j] & 0xFF;
        const u32 colour = s[i * src->pitch() + j];
        a8[k] = static_cast<u8>(level);
        u32 p = level << 24;
        for (int c = 0; c < 24; c += 8) p |= (((colour >> c) & 0xFF) * level + 127) / 255 << c;
        premul[k] = p;
        keyed[k] = colour == kKey ? 0 : 0xFF000000u | colour;
        const u32 w = static_cast<u32>(static_cast<float>(level) * kOpacity);
        weights[k] = w * 0x01010101u;
      }
    p_dst = bits(PIXMAN_x8r8g8b8, d, dst->pitch() * 4);
    p_src = bits(PIXMAN_x8r8g8b8, s, src->pitch() * 4);
    p_a8 = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(a8.data()), kW);
    p_premul = bits(PIXMAN_a8r8g8b8, premul.data(), kW * 4);
    p_keyed = bits(PIXMAN_a8r8g8b8, keyed.data(), kW * 4);
    p_weights = bits(PIXMAN_a8r8g8b8, weights.data(), kW * 4);
    pixman_image_set_component_alpha(p_weights, 1);
    // blit_alpha_grey(0x80): every channel weighs 128 / 255 of the source.
    const pixman_color_t half{0x8080, 0x8080, 0x8080, 0x8080};
    p_half = pixman_image_create_solid_fill(&half);
    const pixman_color_t alpha{0x2020, 0x8080, 0x4040, 0xFFFF};
    p_alpha = pixman_image_create_solid_fill(&alpha);
    pixman_image_set_component_alpha(p_alpha, 1);
  }

  ~Frame() {
    for (pixman_image_t* i : {p_dst, p_src, p_a8, p_premul, p_keyed, p_weights, p_half, p_alpha}) pixman_image_unref(i);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  static u32* px(Surface* s) { return static_cast<u32*>(s->lock()); }
  static pixman_image_t* bits(pixman_format_code_t f, u32* p, int stride) {
    return pixman_image_create_bits(f, kW, kH, reinterpret_cast<uint32_t*>(p), stride);
  }

  void restore() { std::memcpy(px(dst), start.data(), start.size() * sizeof(u32)); }
  std::vector<u32> colours() {
    const u32* d = px(dst);
    std::vector<u32> out(static_cast<std::size_t>(kW) * kH);
    for (int i = 0; i < kH; ++i)
      for (int j = 0; j < kW; ++j) out[static_cast<std::size_t>(i) * kW + j] = d[i * dst->pitch() + j] & 0xFFFFFF;
    return out;
  }
};

Frame& frame(Content c) {
  static std::unique_ptr<Frame> frames[2];
  std::unique_ptr<Frame>& f = frames[c == Content::kSprite];
  if (!f) f = std::make_unique<Frame>(c);
  return *f;
}

const Rect kAll{0, 0, kW, kH};

// The engine's operations, each on the whole frame.
using Op = void (*)(Frame&);
void check(StatusCode st) {
  if (st != status::kOk) std::abort();
}

// The references.
void composite(Frame& f, pixman_op_t op, pixman_image_t* src, pixman_image_t* mask) {
  pixman_image_composite32(op, src, mask, f.p_dst, 0, 0, 0, 0, 0, 0, kW, kH);
}
void solid(Frame& f, pixman_op_t op, u32 colorref) {
  const pixman_color_t c{static_cast<uint16_t>((colorref & 0xFF) * 0x101),
                         static_cast<uint16_t>(((colorref >> 8) & 0xFF) * 0x101),
                         static_cast<uint16_t>(((colorref >> 16) & 0xFF) * 0x101), 0xFFFF};
  pixman_image_t* s = pixman_image_create_solid_fill(&c);
  composite(f, op, s, nullptr);
  pixman_image_unref(s);
}
void row_copy(Frame& f) {
  u32* d = Frame::px(f.dst);
  const u32* s = Frame::px(f.src);
  for (int i = 0; i < kH; ++i)
    std::memcpy(d + i * f.dst->pitch(), s + i * f.src->pitch(), kW * sizeof(u32));
}

// Largest channel difference between the engine's and the reference's output from the same start.
int compare(Frame& f, const std::function<void()>& engine, const std::function<void()>& reference) {
  f.restore();
  engine();
  const std::vector<u32> a = f.colours();
  f.restore();
  reference();
  const std::vector<u32> b = f.colours();
  f.restore();
  int worst = 0;
  for (std::size_t k = 0; k < a.size(); ++k)
    for (int c = 0; c < 24; c += 8)
      worst = std::max(worst, std::abs(static_cast<int>((a[k] >> c) & 0xFF) - static_cast<int>((b[k] >> c) & 0xFF)));
  return worst;
}

struct Spec {
  const char* op;
  const char* ref;
  Content content;
  int tolerance;  // -1: time only
  void (*engine)(Frame&);
  void (*reference)(Frame&);
};

// Tolerances: an engine blend takes the weighted sum >> 8 where pixman divides by 255 and rounds,
// so the two differ by less than 1 + 0.5 per rounded term; saturating adds and fills are exact.
const Spec kSpecs[] = {
    {"blit", "memcpy", Content::kRandom, 0, [](Frame& f) { check(f.dst->blit(0, 0, f.src, &kAll)); }, row_copy},
    {"blit", "pixman_src", Content::kRandom, 0, [](Frame& f) { check(f.dst->blit(0, 0, f.src, &kAll)); },
     [](Frame& f) { composite(f, PIXMAN_OP_SRC, f.p_src, nullptr); }},
    {"blit_key", "memcpy", Content::kRandom, 0, [](Frame& f) { check(f.dst->blit_key(0, 0, f.src, &kAll, kKey)); }, row_copy},
    {"blit_key", "memcpy", Content::kSprite, -1, [](Frame& f) { check(f.dst->blit_key(0, 0, f.src, &kAll, kKey)); }, row_copy},
    {"blit_key", "pixman_over_keyed", Content::kSprite, 0, [](Frame& f) { check(f.dst->blit_key(0, 0, f.src, &kAll, kKey)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_keyed, nullptr); }},
    {"blit_alpha_grey", "pixman_over_solid", Content::kRandom, 2,
     [](Frame& f) { check(f.dst->blit_alpha_grey(0, 0, f.src, &kAll, 0x80)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_src, f.p_half); }},
    {"blit_alpha", "pixman_over_solid_ca", Content::kRandom, 2,
     [](Frame& f) { check(f.dst->blit_alpha(0, 0, f.src, &kAll, kAlphaWeights)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_src, f.p_alpha); }},
    {"blit_key_alpha", "pixman_over_solid", Content::kRandom, 2,
     [](Frame& f) { check(f.dst->blit_key_alpha(0, 0, f.src, &kAll, kKey, 0x808080)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_src, f.p_half); }},
    {"blit_mask_alpha", "pixman_a8_over", Content::kRandom, 2,
     [](Frame& f) { check(f.dst->blit_mask_alpha(0, 0, f.src, &kAll, f.mask, 0, 0)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_src, f.p_a8); }},
    {"blit_mask_alpha", "pixman_a8_over", Content::kSprite, 2,
     [](Frame& f) { check(f.dst->blit_mask_alpha(0, 0, f.src, &kAll, f.mask, 0, 0)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_src, f.p_a8); }},
    {"blit_mask_alpha", "pixman_premul_over", Content::kRandom, 2,
     [](Frame& f) { check(f.dst->blit_mask_alpha(0, 0, f.src, &kAll, f.mask, 0, 0)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_premul, nullptr); }},
    {"blit_mask_alpha", "pixman_premul_over", Content::kSprite, 2,
     [](Frame& f) { check(f.dst->blit_mask_alpha(0, 0, f.src, &kAll, f.mask, 0, 0)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_premul, nullptr); }},
    {"blit_mask_alpha_opacity", "pixman_ca_over", Content::kRandom, 2,
     [](Frame& f) { check(f.dst->blit_mask_alpha_opacity(0, 0, f.src, &kAll, f.mask, 0, 0, kOpacity)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_src, f.p_weights); }},
    {"blit_mask_alpha_opacity", "pixman_ca_over", Content::kSprite, 2,
     [](Frame& f) { check(f.dst->blit_mask_alpha_opacity(0, 0, f.src, &kAll, f.mask, 0, 0, kOpacity)); },
     [](Frame& f) { composite(f, PIXMAN_OP_OVER, f.p_src, f.p_weights); }},
    {"blit_mask_alpha_mul", "memcpy", Content::kRandom, -1,
     [](Frame& f) { check(f.dst->blit_mask_alpha_mul(0, 0, f.src, &kAll, f.mask, 0, 0)); }, row_copy},
    {"blit_mask_mul", "memcpy", Content::kRandom, -1,
     [](Frame& f) { check(f.dst->blit_mask_mul(0, 0, f.src, &kAll, f.mask, 0, 0)); }, row_copy},
    {"blit_mask_level", "memcpy", Content::kRandom, -1,
     [](Frame& f) { check(f.dst->blit_mask_level(0, 0, f.src, &kAll, f.mask, 0, 0, 7)); }, row_copy},
    {"blit_add", "pixman_add", Content::kRandom, 0, [](Frame& f) { check(f.dst->blit_add(0, 0, f.src, &kAll)); },
     [](Frame& f) { composite(f, PIXMAN_OP_ADD, f.p_src, nullptr); }},
    {"blit_sub", "pixman_add", Content::kRandom, -1, [](Frame& f) { check(f.dst->blit_sub(0, 0, f.src, &kAll)); },
     [](Frame& f) { composite(f, PIXMAN_OP_ADD, f.p_src, nullptr); }},
    {"blit_mul", "pixman_multiply", Content::kRandom, 2, [](Frame& f) { check(f.dst->blit_mul(0, 0, f.src, &kAll)); },
     [](Frame& f) { composite(f, PIXMAN_OP_MULTIPLY, f.p_src, nullptr); }},
    {"fill_rect", "pixman_fill", Content::kRandom, 0, [](Frame& f) { check(f.dst->fill_rect(0x336699, &kAll)); },
     [](Frame& f) { pixman_fill(reinterpret_cast<uint32_t*>(Frame::px(f.dst)), f.dst->pitch(), 32, 0, 0, kW, kH, 0x996633); }},
    {"add_colour", "pixman_add_solid", Content::kRandom, 0, [](Frame& f) { check(f.dst->add_colour(0x102030, &kAll)); },
     [](Frame& f) { solid(f, PIXMAN_OP_ADD, 0x102030); }},
    {"sub_colour", "memcpy", Content::kRandom, -1, [](Frame& f) { check(f.dst->sub_colour(0x102030, &kAll)); }, row_copy},
    {"screen_colour", "pixman_screen_solid", Content::kRandom, 1,
     [](Frame& f) { check(f.dst->screen_colour(0x102030, &kAll)); }, [](Frame& f) { solid(f, PIXMAN_OP_SCREEN, 0x102030); }},
    {"mul_colour", "pixman_multiply_solid", Content::kRandom, 2,
     [](Frame& f) { check(f.dst->mul_colour(0xF0E0D0, &kAll)); }, [](Frame& f) { solid(f, PIXMAN_OP_MULTIPLY, 0xF0E0D0); }},
    {"grey_average", "memcpy", Content::kRandom, -1, [](Frame& f) { check(f.dst->grey_average(&kAll)); }, row_copy},
    {"grey_weighted", "memcpy", Content::kRandom, -1, [](Frame& f) { check(f.dst->grey_weighted(&kAll)); }, row_copy},
    {"sepia", "memcpy", Content::kRandom, -1, [](Frame& f) { check(f.dst->sepia(&kAll)); }, row_copy},
};

}  // namespace

void add_raster_pairs(std::vector<Pair>& out) {
  for (const Spec& s : kSpecs) {
    const Content c = s.content;
    auto engine = [c, fn = s.engine] { fn(frame(c)); };
    auto reference = [c, fn = s.reference] { fn(frame(c)); };
    Pair p;
    p.name = std::string(s.op) + ":" + s.ref + ":" + (c == Content::kRandom ? "random" : "sprite");
    p.engine = engine;
    p.reference = reference;
    p.tolerance = s.tolerance;
    if (s.tolerance >= 0) p.compare = [c, engine, reference] { return compare(frame(c), engine, reference); };
    out.push_back(std::move(p));
  }
}

}  // namespace pairs
