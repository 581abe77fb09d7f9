// Status codes of the raster operations and what a refused or empty call leaves: null, empty
// and wrong-form surfaces, bad arguments, areas clipped away or inverted; and the fourth-byte rule
// over every operation.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "graphics/raster_test_support.h"

using namespace raster_test;

namespace {

// What a case has to work with: a drawing surface `d`, source and mask of its form, surfaces
// without pixels, and surfaces of the other form.
struct Ctx {
  // The drawing calls are made on `d` or `empty_d`, so these two are RasterSurface while the rest
  // are passed as plain Surface arguments. `other` has the size of `s` and `m` and differs from
  // them only in bit depth, so a refusal of it comes from its form and not from its area.
  RasterSurface* d;
  Surface* s;
  Surface* m;
  RasterSurface* empty_d;
  Surface* empty;
  Surface* other;
};

using BlitFn = StatusCode (*)(RasterSurface* d, Surface* s, const Rect* r, Surface* m);

// One blit behind a uniform signature. Position, key, alpha and level are fixed inside the lambda,
// so a scenario can vary only the surfaces and the source rectangle. Operations with `masked`
// false ignore `m`.
struct BlitOp {
  const char* name;
  bool masked;
  bool drawn16;  // false for the operations the 16-bit form does not draw
  BlitFn fn;
};

// All entries draw at (1, 1) and, where there is a mask, read it from (0, 0). With a null
// rectangle the 6 x 5 source therefore reaches 5 x 4 destination pixels, and mask pixel (0, 0)
// belongs to destination pixel (1, 1). A new entry is picked up by both blit tests below without
// further changes.
const BlitOp kBlitOps[] = {
    {"blit", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit(1, 1, s, r); }},
    {"blit_key", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_key(1, 1, s, r, 0xFF00FF); }},
    {"blit_key_checker", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_key_checker(1, 1, s, r, 0xFF00FF); }},
    {"blit_key_alpha", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_key_alpha(1, 1, s, r, 0xFF00FF, 0x808080); }},
    {"blit_checker", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_checker(1, 1, s, r); }},
    {"blit_pattern", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_pattern(1, 1, s, r, 4); }},
    {"blit_add", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_add(1, 1, s, r); }},
    {"blit_sub", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_sub(1, 1, s, r); }},
    {"blit_mul", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_mul(1, 1, s, r); }},
    {"blit_alpha_grey", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_alpha_grey(1, 1, s, r, 0x80); }},
    {"blit_alpha", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_alpha(1, 1, s, r, 0x204080); }},
    {"blit_half", false, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->blit_half(1, 1, s, r); }},
    {"colour_dodge", false, false, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->colour_dodge(1, 1, s, r); }},
    {"colour_dodge_key", false, false, [](RasterSurface* d, Surface* s, const Rect* r, Surface*) { return d->colour_dodge_key(1, 1, s, r, 0xFF00FF); }},
    {"blit_mask_alpha", true, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface* m) { return d->blit_mask_alpha(1, 1, s, r, m, 0, 0); }},
    {"blit_mask_alpha_opacity", true, false, [](RasterSurface* d, Surface* s, const Rect* r, Surface* m) { return d->blit_mask_alpha_opacity(1, 1, s, r, m, 0, 0, 0.75f); }},
    {"blit_mask_alpha_mul", true, false, [](RasterSurface* d, Surface* s, const Rect* r, Surface* m) { return d->blit_mask_alpha_mul(1, 1, s, r, m, 0, 0); }},
    {"blit_mask_mul", true, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface* m) { return d->blit_mask_mul(1, 1, s, r, m, 0, 0); }},
    {"blit_mask_level", true, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface* m) { return d->blit_mask_level(1, 1, s, r, m, 0, 0, 0); }},
    {"blit_mul_dodge_mask", true, true, [](RasterSurface* d, Surface* s, const Rect* r, Surface* m) { return d->blit_mul_dodge_mask(1, 1, s, r, m, 0, 0); }},
    {"blit_overlay_mask", true, false, [](RasterSurface* d, Surface* s, const Rect* r, Surface* m) { return d->blit_overlay_mask(1, 1, s, r, m, 0, 0); }},
};

// One way to call an operation so that it must not draw. `expect` holds for operations that the
// form under test draws; the others are expected to give kOk whatever they are passed.
struct Scenario {
  const char* name;
  bool masked_only;
  StatusCode expect;
  // Runs the operation in the scenario; returns its status.
  StatusCode (*run)(const BlitOp& op, const Ctx& c);
};

// These four rectangles fix when clipping is reported: kClippedAway is expected only if width and
// height are both negative after clipping. Here the left and top edges move to 0 while right and
// bottom stay at -10, so both sizes are -10.
const Rect kLeftAndAbove{-20, -20, -10, -10};
// Only the width turns negative: left is clipped to 0 and right stays at -10, while the height is
// 4. The call draws nothing yet returns kOk.
const Rect kOnlyLeft{-20, 0, -10, 4};
// Width 2 - 5 = -3 with height 4, inverted on one axis only, so kOk is expected.
const Rect kNegativeWidth{5, 0, 2, 4};
// Height 1 - 4 = -3 with width 5, the same case on the other axis.
const Rect kNegativeHeight{0, 4, 5, 1};

// Eight scenarios apply to every operation and four to masked ones only. The row with a null mask
// and an empty destination has two faults at once and so fixes their order: the missing argument
// is reported before the missing pixels.
const Scenario kScenarios[] = {
    {"null source", false, status::kMissingArgument, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, nullptr, nullptr, c.m); }},
    {"source without pixels", false, status::kNoPixels, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.empty, nullptr, c.m); }},
    {"source of the other form", false, status::kUnsupportedPixelType, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.other, nullptr, c.m); }},
    {"destination without pixels", false, status::kNoPixels, [](const BlitOp& op, const Ctx& c) { return op.fn(c.empty_d, c.s, nullptr, c.m); }},
    {"source rect left of and above the source", false, status::kClippedAway, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.s, &kLeftAndAbove, c.m); }},
    {"source rect only left of the source", false, status::kOk, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.s, &kOnlyLeft, c.m); }},
    {"negative width, positive height", false, status::kOk, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.s, &kNegativeWidth, c.m); }},
    {"positive width, negative height", false, status::kOk, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.s, &kNegativeHeight, c.m); }},
    {"null mask", true, status::kMissingArgument, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.s, nullptr, nullptr); }},
    {"null mask before an empty destination", true, status::kMissingArgument, [](const BlitOp& op, const Ctx& c) { return op.fn(c.empty_d, c.s, nullptr, nullptr); }},
    {"mask without pixels", true, status::kNoPixels, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.s, nullptr, c.empty); }},
    {"mask of the other form", true, status::kUnsupportedPixelType, [](const BlitOp& op, const Ctx& c) { return op.fn(c.d, c.s, nullptr, c.other); }},
};

// The parameter is the bit depth, 16 or 32. GoogleTest builds a new fixture for each test and
// parameter, so whatever one test draws into the surfaces does not reach the next.
class StatusTable : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const int bits = GetParam();
    const int other = bits == 32 ? 16 : 32;
    c_.d = f_.raster(bits, 6, 5);
    c_.s = f_.plain(bits, 6, 5);
    c_.m = f_.plain(bits, 6, 5);
    // A surface without pixels is made by creating an ordinary one and releasing it below, so the
    // pointer stays valid and null checks do not catch it.
    c_.empty_d = f_.raster(bits, 3, 3);
    c_.empty = f_.plain(bits, 3, 3);
    c_.other = f_.plain(other, 6, 5);
    c_.empty_d->release();
    c_.empty->release();
    // The fixed seed makes failures repeatable. The three surfaces draw from one generator in
    // turn, so destination, source and mask hold different pixels and a blit has something to
    // change.
    Rng rng(77);
    for (Surface* s : {static_cast<Surface*>(c_.d), c_.s, c_.m})
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
          // Setting bit 0 keeps every pixel nonzero and its blue value odd. No random mask pixel
          // can then select level 0 of blit_mask_level, which leaves the one pixel set below as
          // the only match.
          if (bits == 32)
            at32(s, x, y) = rng.u32v() | 1;
          else
            at16(s, x, y) = static_cast<u16>(rng.u32v() | 1);
        }
    // The mask pixel under the first destination pixel selects level 0 of blit_mask_level.
    if (bits == 32)
      at32(c_.m, 0, 0) = 0x12345600;
    else
      at16(c_.m, 0, 0) = 0x1240;
  }
  // Copies the 30 visible destination pixels row by row, 16-bit ones widened to u32 so that both
  // forms compare as the same type. Pixel (x, y) is at index y * 6 + x, which
  // BlitsDrawOnTheNormalPath uses to write them back. Padding beyond column 5 is not covered.
  std::vector<u32> snapshot() const {
    std::vector<u32> v;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) v.push_back(GetParam() == 32 ? at32(c_.d, x, y) : at16(c_.d, x, y));
    return v;
  }
  Surfaces f_;
  Ctx c_{};
};

// The generator turns the depth into the test name's suffix, as in
// Raster/StatusTable.SurfaceChecksOfBlurAndRotate/bits16, so one form can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Raster, StatusTable, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& i) { return "bits" + std::to_string(i.param); });

// Runs 21 operations through 8 scenarios and the 7 masked ones through 4 more, 196 calls per form,
// all against the same destination.
TEST_P(StatusTable, BlitsRefuseOrSkipAndLeaveTheDestination) {
  const std::vector<u32> before = snapshot();
  for (const BlitOp& op : kBlitOps) {
    const bool drawn = GetParam() == 32 || op.drawn16;
    for (const Scenario& sc : kScenarios) {
      // An operation without a mask would ignore the bad one and draw normally, since the source
      // and rectangle of these scenarios are valid; the destination comparison would then fail.
      if (sc.masked_only && !op.masked) continue;
      // The 16-bit form answers kOk for an operation it does not draw, even with a null source, so
      // its argument and surface checks are not expected to be reached.
      const StatusCode want = drawn ? sc.expect : status::kOk;
      EXPECT_EQ(sc.run(op, c_), want) << op.name << ": " << sc.name;
      // An assertion, unlike the status check above: once a call has written to the destination,
      // the comparisons after it would fail too and blame the wrong operations.
      ASSERT_EQ(snapshot(), before) << op.name << ": " << sc.name;
    }
  }
}

// The counterpart of the test above: with valid arguments the same table must change the
// destination. Without it, an operation that always returned early could pass most of the refusal
// scenarios.
TEST_P(StatusTable, BlitsDrawOnTheNormalPath) {
  const std::vector<u32> before = snapshot();
  for (const BlitOp& op : kBlitOps) {
    for (int y = 0; y < 5; ++y)  // each operation starts from the same destination
      for (int x = 0; x < 6; ++x) {
        if (GetParam() == 32)
          at32(c_.d, x, y) = before[y * 6 + x];
        else
          at16(c_.d, x, y) = static_cast<u16>(before[y * 6 + x]);
      }
    EXPECT_EQ(op.fn(c_.d, c_.s, nullptr, c_.m), status::kOk) << op.name;
    // Operations the 16-bit form does not draw are checked for their status alone.
    if (GetParam() == 32 || op.drawn16) {
      // One changed pixel is enough. blit_mask_level depends on that: only mask pixel (0, 0)
      // selects its level, so it can change only destination pixel (1, 1).
      EXPECT_NE(snapshot(), before) << op.name << " drew nothing";
    }
  }
}

TEST_P(StatusTable, ArgumentChecksComeBeforeLocking) {
  RasterSurface* d = c_.d;
  RasterSurface* e = c_.empty_d;
  // The same calls go to a surface with pixels and to one without. On the second, a check of the
  // pixels made first would return kNoPixels, so getting the argument's status there proves the
  // order.
  for (RasterSurface* t : {d, e}) {
    EXPECT_EQ(t->mosaic(0, nullptr, 1, 0, 0), status::kBadArgument);
    EXPECT_EQ(t->mosaic(-4, nullptr, 1, 0, 0), status::kBadArgument);
    EXPECT_EQ(t->mosaic(8, nullptr, 0, 0, 0), status::kBadArgument);  // step 0 would divide by 0
    EXPECT_EQ(t->mosaic(8, nullptr, -2, 0, 0), status::kBadArgument);
    EXPECT_EQ(t->blur(0, c_.s, nullptr, 1), status::kBadArgument);
    EXPECT_EQ(t->blur(3, c_.s, nullptr, 0), status::kBadArgument);  // step 0 would divide by 0
    EXPECT_EQ(t->blur(0, nullptr, nullptr, 1), status::kBadArgument);  // the radius is checked first
    // With a valid radius the null source is reported, and on the empty destination this still
    // comes before kNoPixels.
    EXPECT_EQ(t->blur(2, nullptr, nullptr, 1), status::kMissingArgument);
    // Pattern levels run from 0 to 15, so 16 is the first one refused. As the end of a range it is
    // allowed, because the end is exclusive.
    EXPECT_EQ(t->blit_pattern(0, 0, c_.s, nullptr, 16), status::kBadArgument);
    // The range is inverted, 6 to 5, and is refused as a whole before any level is drawn.
    EXPECT_EQ(t->blit_pattern_range(0, 0, c_.s, nullptr, 6, 5), status::kBadArgument);
    EXPECT_EQ(t->rotate(nullptr, 0.5f, 0), status::kMissingArgument);
  }
  // Only the 32-bit form draws this operation; the 16-bit form would return kOk for these
  // opacities too.
  if (GetParam() == 32) {
    // NaN is listed because it compares false with both limits: a test written as o < 0 or o > 1
    // would let it through.
    for (float o : {-0.01f, 1.01f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
      EXPECT_EQ(d->blit_mask_alpha_opacity(0, 0, c_.s, nullptr, c_.m, 0, 0, o), status::kBadArgument) << o;
    for (float o : {0.0f, 1.0f}) EXPECT_EQ(d->blit_mask_alpha_opacity(0, 0, c_.s, nullptr, c_.m, 0, 0, o), status::kOk) << o;
  }
  // Each level would refuse the null source, but blit_pattern_range reports only on its own range,
  // and 0 to 16 is valid.
  EXPECT_EQ(d->blit_pattern_range(0, 0, nullptr, nullptr, 0, 16), status::kOk);  // results of the levels are not passed on
}

// Each call has one unusable surface, as the argument or as the receiver. For rotate the argument
// is the target and the receiver is the picture, the way the sweep test calls it, so its roles are
// the reverse of blur's.
TEST_P(StatusTable, SurfaceChecksOfBlurAndRotate) {
  const std::vector<u32> before = snapshot();
  EXPECT_EQ(c_.d->blur(2, c_.empty, nullptr, 1), status::kNoPixels);
  EXPECT_EQ(c_.d->blur(2, c_.other, nullptr, 1), status::kUnsupportedPixelType);
  EXPECT_EQ(c_.empty_d->blur(2, c_.s, nullptr, 1), status::kNoPixels);
  EXPECT_EQ(c_.d->rotate(c_.empty, 0.5f, 0), status::kNoPixels);
  EXPECT_EQ(c_.d->rotate(c_.other, 0.5f, 0), status::kUnsupportedPixelType);
  EXPECT_EQ(c_.empty_d->rotate(c_.s, 0.5f, 0), status::kNoPixels);
  EXPECT_EQ(snapshot(), before);
}

using AreaFn = StatusCode (*)(RasterSurface* d, const Rect* r);
// An operation that works on the destination alone, within a rectangle; null means the whole
// surface.
struct AreaOp {
  const char* name;
  AreaFn fn;
};
const AreaOp kAreaOps[] = {
    {"fill_rect", [](RasterSurface* d, const Rect* r) { return d->fill_rect(0x123456, r); }},
    {"add_colour", [](RasterSurface* d, const Rect* r) { return d->add_colour(0x123456, r); }},
    {"sub_colour", [](RasterSurface* d, const Rect* r) { return d->sub_colour(0x123456, r); }},
    {"screen_colour", [](RasterSurface* d, const Rect* r) { return d->screen_colour(0x123456, r); }},
    {"mul_colour", [](RasterSurface* d, const Rect* r) { return d->mul_colour(0x123456, r); }},
    {"grey_average", [](RasterSurface* d, const Rect* r) { return d->grey_average(r); }},
    {"grey_weighted", [](RasterSurface* d, const Rect* r) { return d->grey_weighted(r); }},
    {"mosaic", [](RasterSurface* d, const Rect* r) { return d->mosaic(2, r, 1, 0, 0); }},
    {"sepia", [](RasterSurface* d, const Rect* r) { return d->sepia(r); }},
};

TEST_P(StatusTable, AreaOperationsWithEmptyOrInvertedRectanglesDrawNothing) {
  const std::vector<u32> before = snapshot();
  // In order: negative width, negative height, both negative, right of the surface, left of and
  // above it, and zero width. The third and fifth would be kClippedAway for a blit, but the area
  // operations return kOk for all six.
  const Rect rects[] = {{4, 1, 2, 3}, {1, 4, 3, 2}, {4, 4, 2, 2}, {10, 0, 20, 5}, {-9, -9, -1, -1}, {2, 2, 2, 4}};
  for (const AreaOp& op : kAreaOps) {
    for (const Rect& r : rects) EXPECT_EQ(op.fn(c_.d, &r), status::kOk) << op.name;
    // The null rectangle leaves no area to blame, so the status can come only from the missing
    // pixels.
    EXPECT_EQ(op.fn(c_.empty_d, nullptr), status::kNoPixels) << op.name;
    ASSERT_EQ(snapshot(), before) << op.name;
  }
  EXPECT_EQ(c_.empty_d->frame_rect(0, nullptr), status::kNoPixels);
}

// colour_dodge_fill clips its area like a blit destination (it wrote past the surface before).
TEST(Raster32, ColourDodgeFillIsClipped) {
  Surfaces f;
  RasterSurface* d = f.raster32(6, 5, surface_kind::kDib);  // pitch 8: padding must stay
  // The fill includes the two padding columns, which lets the loop below check columns 6 and 7 for
  // stray writes.
  fill_all<u32>(d, 0x00646464);
  const Rect r{100, 100, 105, 105};  // a 5 x 5 area: left and top are not used
  // The 5 x 5 area placed at (-2, -3) covers columns -2 to 2 and rows -3 to 1, so columns 0 to 2
  // and rows 0 to 1 remain.
  ASSERT_EQ(d->colour_dodge_fill(-2, -3, 0x808080, &r), status::kOk);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool in = x < 3 && y < 2;
      // Each channel goes from 0x64 to 0xC9: (100 + 1) x 255 / (256 - 128) = 25755 / 128, cut to
      // 201.
      EXPECT_EQ(at32(d, x, y), in ? 0x00C9C9C9u : 0x00646464u) << x << "," << y;
    }
  fill_all<u32>(d, 0x00646464);
  const Rect inverted{10, 10, 5, 5};
  // Width and height are both -5, hence kClippedAway; the next two calls lose one axis only and
  // return kOk.
  EXPECT_EQ(d->colour_dodge_fill(0, 0, 0x808080, &inverted), status::kClippedAway);
  EXPECT_EQ(d->colour_dodge_fill(-100, 0, 0x808080, &r), status::kOk);  // width -95 after clipping
  EXPECT_EQ(d->colour_dodge_fill(4, 900, 0x808080, &r), status::kOk);
  // The width of 2^30 must be cut to the 3 columns right of x = 3, and the height of 3 to the
  // single row 4.
  const Rect wide{0, 0, 1 << 30, 3};
  EXPECT_EQ(d->colour_dodge_fill(3, 4, 0x808080, &wide), status::kOk);  // the last row, columns 3..5
  for (int x = 0; x < 8; ++x) EXPECT_EQ(at32(d, x, 4), x >= 3 && x < 6 ? 0x00C9C9C9u : 0x00646464u) << x;
  ASSERT_EQ(d->colour_dodge_fill(0, 0, 0x808080, nullptr), status::kOk);  // null: the whole surface
  // Pixel (0, 0) was not reached by the calls since the refill, so it shows exactly one dodge.
  // Columns 3 to 5 of the last row have now been dodged twice and would not match.
  EXPECT_EQ(at32(d, 0, 0), 0x00C9C9C9u);
}

// Computed colours write the fourth byte as 0; copies carry the source word. Every 32-bit
// operation, on random pixels whose fourth bytes are all set.
TEST(Raster32, FourthByteRule) {
  struct Op {
    const char* name;
    // True: a changed pixel must equal the whole source word, fourth byte included. False: its
    // fourth byte must be 0.
    bool copies;
    StatusCode (*fn)(RasterSurface* d, Surface* s, Surface* m);
  };
  const Op ops[] = {
      {"fill_rect", false, [](RasterSurface* d, Surface*, Surface*) { return d->fill_rect(0x123456, nullptr); }},
      {"frame_rect", false, [](RasterSurface* d, Surface*, Surface*) { return d->frame_rect(0x123456, nullptr); }},
      {"add_colour", false, [](RasterSurface* d, Surface*, Surface*) { return d->add_colour(0x123456, nullptr); }},
      {"sub_colour", false, [](RasterSurface* d, Surface*, Surface*) { return d->sub_colour(0x123456, nullptr); }},
      {"screen_colour", false, [](RasterSurface* d, Surface*, Surface*) { return d->screen_colour(0x123456, nullptr); }},
      {"mul_colour", false, [](RasterSurface* d, Surface*, Surface*) { return d->mul_colour(0x123456, nullptr); }},
      {"grey_average", false, [](RasterSurface* d, Surface*, Surface*) { return d->grey_average(nullptr); }},
      {"grey_weighted", false, [](RasterSurface* d, Surface*, Surface*) { return d->grey_weighted(nullptr); }},
      {"mosaic", false, [](RasterSurface* d, Surface*, Surface*) { return d->mosaic(3, nullptr, 1, 1, 1); }},
      {"blur", false, [](RasterSurface* d, Surface* s, Surface*) { return d->blur(2, s, nullptr, 1); }},
      {"sepia", false, [](RasterSurface* d, Surface*, Surface*) { return d->sepia(nullptr); }},
      {"blit", true, [](RasterSurface* d, Surface* s, Surface*) { return d->blit(0, 0, s, nullptr); }},
      {"blit_key", true, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key(0, 0, s, nullptr, 0); }},
      {"blit_key_checker", true, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key_checker(0, 0, s, nullptr, 0); }},
      {"blit_key_alpha", false, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_key_alpha(0, 0, s, nullptr, 0, 0x804020); }},
      {"blit_checker", true, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_checker(0, 0, s, nullptr); }},
      {"blit_pattern_range", true, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_pattern_range(0, 0, s, nullptr, 3, 11); }},
      {"blit_pattern", true, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_pattern(0, 0, s, nullptr, 9); }},
      {"blit_add", false, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_add(0, 0, s, nullptr); }},
      {"blit_sub", false, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_sub(0, 0, s, nullptr); }},
      {"blit_mul", false, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_mul(0, 0, s, nullptr); }},
      {"blit_alpha_grey", false, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha_grey(0, 0, s, nullptr, 0x90); }},
      {"blit_alpha", false, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_alpha(0, 0, s, nullptr, 0x10F080); }},
      {"blit_half", false, [](RasterSurface* d, Surface* s, Surface*) { return d->blit_half(0, 0, s, nullptr); }},
      {"blit_mask_alpha", false, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_mask_alpha_opacity", false, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha_opacity(0, 0, s, nullptr, m, 0, 0, 0.6f); }},
      {"blit_mask_alpha_mul", false, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_alpha_mul(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_mask_mul", false, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_mul(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_mask_level", true, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mask_level(0, 0, s, nullptr, m, 0, 0, 0x33); }},
      {"colour_dodge", false, [](RasterSurface* d, Surface* s, Surface*) { return d->colour_dodge(0, 0, s, nullptr); }},
      {"colour_dodge_key", false, [](RasterSurface* d, Surface* s, Surface*) { return d->colour_dodge_key(0, 0, s, nullptr, 0); }},
      {"colour_dodge_fill", false, [](RasterSurface* d, Surface*, Surface*) { return d->colour_dodge_fill(0, 0, 0x203040, nullptr); }},
      {"blit_mul_dodge_mask", false, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_mul_dodge_mask(0, 0, s, nullptr, m, 0, 0); }},
      {"blit_overlay_mask", false, [](RasterSurface* d, Surface* s, Surface* m) { return d->blit_overlay_mask(0, 0, s, nullptr, m, 0, 0); }},
  };
  Surfaces f;
  RasterSurface* d = f.raster32(13, 9);
  Surface* s = f.plain32(13, 9);
  Surface* m = f.plain32(13, 9);
  for (const Op& op : ops) {
    // Reseeding inside the loop gives every operation the same three pictures, so results do not
    // depend on the table's order.
    Rng rng(1234);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x) {
        // The forced bits keep the fourth byte nonzero in the destination here and in the source
        // below. A computed pixel that let either one through would fail the check for 0.
        at32(d, x, y) = rng.u32v() | 0xA0000000u;
        at32(s, x, y) = rng.u32v() | 0x50000000u;
        // Half the mask words are zero, some of the rest have blue 0x33 (blit_mask_level's level).
        const u32 mv = rng.u32v();
        // Bit 0 decides the zero half; of the rest, bit 1 selects the words with blue 0x33, about
        // a quarter of all. The others stay random.
        at32(m, x, y) = (mv & 1) ? 0 : (mv & 2) ? ((mv & 0xFFFFFF00u) | 0x33) : mv;
      }
    const auto dst_before = pixels<u32>(d);
    const auto src = pixels<u32>(s);
    ASSERT_EQ(op.fn(d, s, m), status::kOk) << op.name;
    const auto after = pixels<u32>(d);
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      // A pixel that kept its word counts as not drawn, as under a key or a zero mask. A correctly
      // computed pixel cannot be mistaken for one, because its fourth byte falls from at least
      // 0xA0 to 0.
      if (after[i] == dst_before[i]) continue;
      ++changed;
      // Source and destination have the same size and are drawn at (0, 0), so equal indices mean
      // the same pixel.
      if (op.copies)
        ASSERT_EQ(after[i], src[i]) << op.name << " pixel " << i;
      else
        ASSERT_EQ(after[i] >> 24, 0u) << op.name << " pixel " << i;
    }
    // Guards against an empty pass: if nothing had been drawn, the loop above would have checked
    // no pixel.
    EXPECT_GT(changed, 0) << op.name;
  }
}

}  // namespace

namespace {

// Positions, rectangles, block sizes and radii at the ends of int: nothing overflows (the
// sanitizers watch), nothing is written outside the surfaces, the results are ordinary.
void extreme_arguments() {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  Surfaces f;
  RasterSurface* d = f.raster32(7, 5, surface_kind::kDib);
  Surface* s = f.plain32(7, 5);
  Surface* m = f.plain32(7, 5);
  fill_all<u32>(d, 0x00102030);
  fill_all<u32>(s, 0x00FFFFFF);
  fill_all<u32>(m, 0x00FFFFFF);
  // In order: an area whose width, kMax - kMin, does not fit in int; the same one inverted; a zero
  // width at the lowest position; and a single row far below the surface.
  const Rect rects[] = {{kMin, kMin, kMax, kMax}, {kMax, kMax, kMin, kMin}, {kMin, 0, kMin, 5}, {0, kMax - 1, 3, kMax}};
  const int points[] = {kMin, -1, 0, 3, kMax};
  for (const Rect& r : rects) {
    for (int x : points)
      for (int y : points) {
        const StatusCode a = d->blit(x, y, s, &r);
        const StatusCode b = d->blit_mask_alpha(x, y, s, &r, m, x, y);
        const StatusCode c = d->blit_mask_mul(x, y, s, &r, m, kMin, kMax);
        const StatusCode e = d->colour_dodge_fill(x, y, 0x808080, &r);
        // Either status is ordinary here, since which axes are clipped away changes with the point
        // and the rectangle. That makes 4 x 25 x 4 = 400 statuses.
        for (StatusCode st : {a, b, c, e}) EXPECT_TRUE(st == status::kOk || st == status::kClippedAway) << status_name(st);
      }
    // Area operations and blur are held to kOk alone, even for the rectangle inverted on both
    // axes.
    EXPECT_EQ(d->fill_rect(0x123456, &r), status::kOk);
    EXPECT_EQ(d->mosaic(kMax, &r, 1, kMin, kMax), status::kOk);
    // A window of 2 x radius + 1 would overflow int at this radius, so the radius has to be
    // limited or widened before such a sum.
    EXPECT_EQ(d->blur(kMax, s, &r, 1), status::kOk);
    EXPECT_EQ(d->blur(kMax, s, &r, kMax), status::kOk);
  }
  EXPECT_EQ(d->mosaic(kMax, nullptr, kMax, kMax, kMin), status::kOk);
  EXPECT_EQ(static_cast<RasterSurface*>(d)->rotate(f.plain32(7, 5), std::numeric_limits<float>::quiet_NaN(), 0), status::kOk);
  EXPECT_EQ(static_cast<RasterSurface*>(d)->rotate(f.plain32(7, 5), std::numeric_limits<float>::infinity(), 0), status::kOk);
  // A finite angle close to the largest float, so a check for NaN and infinity alone does not
  // cover it.
  EXPECT_EQ(d->rotate(f.plain32(7, 5), 3.0e38f, 0), status::kOk);
}

TEST(Raster32, ExtremeArgumentsStayInside) { extreme_arguments(); }

TEST(Raster32, ExtremeArgumentsStayInsideReferenceKernels) {
  // The kernel choice outlives the test, so it is set back afterwards or later tests would run on
  // the reference kernels. Failed expectations in extreme_arguments() do not stop the test before
  // that.
  raster::set_fast_kernels(false);
  extreme_arguments();
  raster::set_fast_kernels(true);
}

}  // namespace
