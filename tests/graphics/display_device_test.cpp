/*
 * Runs the 32-bit and 16-bit display devices without a real window: descriptor checks, the surface
 * registry, clamped presentation and the 16-bit device's choice between direct and converted
 * output. Most presenting tests hand the device a recording presenter, call init, draw into the
 * locked screen surface, then call present or on_paint and compare the recorded rectangle, pitch
 * and pixels. The last fixture goes through the platform's window backend instead. The 16-bit
 * tests share one global desktop depth, which has to be set before init or on_paint because those
 * calls read it to pick the mode. Status codes are part of the contract and are compared exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/surface.h"
#include "graphics/surface_test_support.h"
#include "platform/backend.h"
#include "platform/desktop.h"

namespace {

using surface_test::descriptor;
using surface_test::MemoryFailure;
using surface_test::RecordingPresenter;

// The desktop depth the 16-bit devices of these tests see.
int g_desktop_depth = 16;
// A plain function, so its address can be handed to a device as the depth source. It reads the
// global on each call, which lets a test change the desktop under a device that is already
// running.
int desktop_depth() { return g_desktop_depth; }

// --- descriptor and init ---------------------------------------------------------------------

TEST(DisplayDevice, InitRefusesNullAndWrongSizeWordAndChangesNothing) {
  // Both device classes run the same checks through the base pointer, so the refusal rules have to
  // hold for either one.
  for (int sixteen = 0; sixteen < 2; ++sixteen) {
    std::unique_ptr<DisplayDevice> device;
    if (sixteen) device = std::make_unique<DisplayDevice16>();
    else device = std::make_unique<DisplayDevice32>();
    EXPECT_EQ(device->init(nullptr), status::kMissingArgument);
    // The valid size word is 28. The neighbours 27 and 29 show that the comparison is exact, and
    // 32 that a larger structure is not accepted either.
    for (u32 size : {0u, 27u, 29u, 32u}) {
      DisplayDescriptor d = descriptor(800, 600, 24);
      d.size = size;
      EXPECT_EQ(device->init(&d), status::kBadState) << size;
    }
    // After one null and four wrong-sized calls, the device's own descriptor must still be all
    // zero and no registry may exist. A refused init therefore has to check its argument before it
    // copies or creates anything.
    const DisplayDescriptor* kept = device->descriptor();
    EXPECT_EQ(kept->size, 0u);
    EXPECT_EQ(kept->width, 0);
    EXPECT_EQ(kept->window, 0u);
    EXPECT_EQ(device->screen_surface(), nullptr);
    EXPECT_EQ(device->registry_count(), 0);
    EXPECT_EQ(device->registry_capacity(), 0);
    EXPECT_EQ(device->pixel_type(), 0);
    EXPECT_EQ(device->present_mode(), 0);
  }
}

// Pins the memory layout by copying the structure into seven 32-bit words. Reordering, widening or
// inserting a field breaks either the static_assert or the word comparison.
TEST(DisplayDevice, DescriptorIsSevenWords) {
  static_assert(sizeof(DisplayDescriptor) == 28);
  DisplayDescriptor d = descriptor(800, 600, 24, 0x11223344);
  d.reserved0 = 0xAABBCCDD;
  d.reserved1 = 0x01020304;
  u32 words[7];
  std::memcpy(words, &d, sizeof words);
  const u32 expected[7] = {28, 0xAABBCCDD, 0x01020304, 800, 600, 24, 0x11223344};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(words[i], expected[i]) << i;
}

TEST(DisplayDevice32, InitMakesTheScreenSurface) {
  DisplayDevice32 device;
  DisplayDescriptor d = descriptor(800, 600, 24, 7);
  d.reserved0 = 11;
  d.reserved1 = 12;
  ASSERT_EQ(device.init(&d), status::kOk);
  // The comparison covers every byte, including both reserved words, so init must keep the whole
  // descriptor and not just the fields it uses. With 28 bytes for seven words there is no padding
  // to upset memcmp.
  EXPECT_EQ(std::memcmp(device.descriptor(), &d, sizeof d), 0);
  EXPECT_EQ(device.pixel_type(), 5);
  EXPECT_EQ(device.present_mode(), 32);
  RasterSurface* screen = device.screen_surface();
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(dynamic_cast<DibRasterSurface32*>(screen), nullptr);
  EXPECT_EQ(screen->width(), 800);
  EXPECT_EQ(screen->pitch(), 800);
  EXPECT_EQ(screen->height(), 600);
  EXPECT_NE(screen->blit_dc(), nullptr);
  // The screen goes through the same registry as other surfaces: it carries the device's id and,
  // being the first one made, takes entry 0.
  EXPECT_EQ(screen->id(), device.id());
  EXPECT_EQ(device.registry_entry(0), screen);
}

TEST(DisplayDevice32, InitPassesOnTheScreenCreateStatus) {
  DisplayDevice32 device;
  RecordingPresenter presenter;
  device.set_presenter(&presenter);
  // A zero width makes the screen's own create fail. Init returns that status unchanged, yet the
  // surface object stays in place without pixels, so callers cannot take a non-null screen as
  // proof of success.
  DisplayDescriptor d = descriptor(0, 600, 24);
  EXPECT_EQ(device.init(&d), status::kBadArgument);
  ASSERT_NE(device.screen_surface(), nullptr);
  EXPECT_EQ(device.screen_surface()->lock(), nullptr);
  EXPECT_EQ(device.present(nullptr), status::kNoDc);  // a screen without pixels has no context to copy from
  EXPECT_TRUE(presenter.calls.empty());
}

TEST(DisplayDevice16, InitPixelTypeFollowsTheDescriptorDepth) {
  struct Case {
    int depth;
    PixelType type;
  };
  // Descriptor depths 15 and 16 give the device the same type as its surfaces; the other depths
  // tried give 6. The desktop is held at 16, so only the descriptor varies between cases.
  constexpr Case kCases[] = {{15, 2}, {16, 2}, {8, 6}, {24, 6}, {32, 6}};
  for (const Case& c : kCases) {
    DisplayDevice16 device;
    device.set_desktop_depth_source([] { return 16; });
    DisplayDescriptor d = descriptor(64, 48, c.depth);
    ASSERT_EQ(device.init(&d), status::kOk);
    EXPECT_EQ(device.pixel_type(), c.type) << c.depth;
    EXPECT_NE(dynamic_cast<DibRasterSurface16*>(device.screen_surface()), nullptr);
    EXPECT_EQ(device.screen_surface()->pixel_type(), 2);  // the surfaces are RGB555 either way
    EXPECT_EQ(device.screen_surface()->pitch(), 64);
  }
}

TEST(DisplayDevice, ShutdownDeletesEverySurfaceAndForgetsTheWindow) {
  DisplayDevice32 device;
  RecordingPresenter presenter;
  device.set_presenter(&presenter);
  DisplayDescriptor d = descriptor(32, 32, 24);
  ASSERT_EQ(device.init(&d), status::kOk);
  // Together with the screen this puts six surfaces in the registry, so shutdown has more to
  // delete than the one surface that init made.
  for (int i = 0; i < 5; ++i) device.create_raster_surface(0)->create(8, 8);
  EXPECT_EQ(device.shutdown(), status::kOk);
  EXPECT_EQ(device.screen_surface(), nullptr);
  EXPECT_EQ(device.registry_count(), 0);
  EXPECT_EQ(device.registry_capacity(), 0);
  EXPECT_EQ(device.descriptor()->size, 0u);
  EXPECT_EQ(device.descriptor()->window, 0u);
  EXPECT_EQ(device.present(nullptr), status::kNoDc);
  EXPECT_TRUE(presenter.calls.empty());
  EXPECT_EQ(device.shutdown(), status::kOk);  // twice is harmless
  // The device can be brought up again.
  ASSERT_EQ(device.init(&d), status::kOk);
  // Success here also shows that the presenter outlives shutdown: it was set once, before the
  // first init, and is not set again.
  EXPECT_EQ(device.present(nullptr), status::kOk);
}

// --- factories and registry ------------------------------------------------------------------

TEST(DisplayDevice, FactoriesBuildTheClassOfTheKind) {
  DisplayDevice32 d32;
  DisplayDevice16 d16;
  for (SurfaceKind kind : {0, 1, 2}) {
    // Kind 0 selects plain memory surfaces, while kinds 1 and 2 both select the DIB classes.
    const bool dib = kind != 0;
    Surface* p32 = d32.create_surface(kind);
    Surface* r32 = d32.create_raster_surface(kind);
    Surface* p16 = d16.create_surface(kind);
    Surface* r16 = d16.create_raster_surface(kind);
    EXPECT_EQ(dynamic_cast<MemorySurface32*>(p32) != nullptr, !dib);
    EXPECT_EQ(dynamic_cast<DibSurface32*>(p32) != nullptr, dib);
    // The two factories differ in more than name: what create_surface returns must not be a raster
    // surface, whatever the kind.
    EXPECT_EQ(dynamic_cast<RasterSurface*>(p32), nullptr);
    EXPECT_EQ(dynamic_cast<MemoryRasterSurface32*>(r32) != nullptr, !dib);
    EXPECT_EQ(dynamic_cast<DibRasterSurface32*>(r32) != nullptr, dib);
    EXPECT_EQ(dynamic_cast<MemorySurface16*>(p16) != nullptr, !dib);
    EXPECT_EQ(dynamic_cast<DibSurface16*>(p16) != nullptr, dib);
    EXPECT_EQ(dynamic_cast<MemoryRasterSurface16*>(r16) != nullptr, !dib);
    EXPECT_EQ(dynamic_cast<DibRasterSurface16*>(r16) != nullptr, dib);
    for (Surface* s : {p32, r32, p16, r16}) {
      EXPECT_EQ(s->width(), 0);  // made, registered, not yet sized
      EXPECT_EQ(s->pixel_type(), 0);
    }
  }
  // Three kinds through two factories make six entries on each device, as every successful
  // creation registers its surface.
  EXPECT_EQ(d32.registry_count(), 6);
  EXPECT_EQ(d16.registry_count(), 6);
  // Values just below and just above the valid range, and one far beyond it, yield null. The count
  // checked afterwards shows that a refused kind leaves no entry behind.
  for (SurfaceKind kind : {-1, 3, 100}) {
    EXPECT_EQ(d32.create_surface(kind), nullptr) << kind;
    EXPECT_EQ(d32.create_raster_surface(kind), nullptr) << kind;
    EXPECT_EQ(d16.create_surface(kind), nullptr) << kind;
    EXPECT_EQ(d16.create_raster_surface(kind), nullptr) << kind;
  }
  EXPECT_EQ(d32.registry_count(), 6);
}

TEST(DisplayDevice, EachDeviceStampsItsOwnId) {
  DisplayDevice32 a;
  DisplayDevice16 b;
  DisplayDevice32 c;
  // Ids come from one sequence shared by both device classes. Only the differences are compared,
  // because devices built by earlier tests in the same process have already used up numbers.
  // Building another device between these three would break the expectations.
  EXPECT_GT(a.id(), 0);
  EXPECT_EQ(b.id(), a.id() + 1);
  EXPECT_EQ(c.id(), b.id() + 1);
  EXPECT_EQ(a.create_surface(0)->id(), a.id());
  EXPECT_EQ(b.create_raster_surface(1)->id(), b.id());
}

TEST(DisplayDevice, RegistryGrowsByTenAndReusesTheLowestFreeEntry) {
  DisplayDevice32 device;
  EXPECT_EQ(device.registry_capacity(), 0);
  std::vector<Surface*> made;
  // The first registration allocates 30 entries at once, and later growth adds 10. Thirty surfaces
  // fill the registry exactly, so the next creation is the one that must grow it.
  for (int i = 0; i < 30; ++i) made.push_back(device.create_surface(0));
  EXPECT_EQ(device.registry_capacity(), 30);
  EXPECT_EQ(device.registry_count(), 30);
  made.push_back(device.create_surface(1));  // the 31st
  EXPECT_EQ(device.registry_capacity(), 40);
  EXPECT_EQ(device.registry_count(), 31);
  // Growth has to carry the old entries over at their old indexes, with the 31st surface following
  // at index 30.
  for (int i = 0; i < 31; ++i) EXPECT_EQ(device.registry_entry(i), made[i]) << i;
  // An unused entry, a negative index and the index equal to the capacity all read as null, so a
  // caller may probe without checking the range first.
  EXPECT_EQ(device.registry_entry(31), nullptr);
  EXPECT_EQ(device.registry_entry(-1), nullptr);
  EXPECT_EQ(device.registry_entry(40), nullptr);

  // Opens holes at 5 and 9, leaving 31 - 2 = 29 surfaces. The next two creations must fill 5 and
  // then 9, although entry 31 is free as well, and the capacity stays at 40.
  EXPECT_EQ(device.destroy_surface(made[5]), status::kOk);
  EXPECT_EQ(device.destroy_surface(made[9]), status::kOk);
  EXPECT_EQ(device.registry_count(), 29);
  Surface* again = device.create_raster_surface(0);
  EXPECT_EQ(device.registry_entry(5), again);
  Surface* next = device.create_raster_surface(0);
  EXPECT_EQ(device.registry_entry(9), next);
  EXPECT_EQ(device.registry_capacity(), 40);
}

TEST(DisplayDevice, DestroySurfaceRefusesWhatItDoesNotHold) {
  DisplayDevice32 device;
  DisplayDevice32 other;
  Surface* stray = nullptr;
  // A missing registry is reported before the pointer is looked at, so null gives kNotFound here
  // and kOutOfMemory below, once a registry exists.
  EXPECT_EQ(device.destroy_surface(stray), status::kNotFound);  // no registry yet
  Surface* mine = device.create_surface(0);
  Surface* theirs = other.create_surface(0);
  EXPECT_EQ(device.destroy_surface(nullptr), status::kOutOfMemory);
  // A surface is accepted only by the device whose registry holds it. The other device's count at
  // the end confirms that the refused surface was left alone.
  EXPECT_EQ(device.destroy_surface(theirs), status::kNotFound);
  EXPECT_EQ(device.destroy_surface(mine), status::kOk);
  EXPECT_EQ(device.destroy_surface(mine), status::kNotFound);  // already gone: refused, not freed twice
  EXPECT_EQ(other.registry_count(), 1);
}

TEST(DisplayDevice, DestroyAllFreesTheRegistryUntilTheNextRegistration) {
  DisplayDevice32 device;
  EXPECT_EQ(device.destroy_all_surfaces(), status::kNotFound);
  Surface* a = device.create_surface(1);
  ASSERT_EQ(a->create(50, 50), status::kOk);
  device.create_raster_surface(0)->create(10, 10);
  EXPECT_EQ(device.destroy_all_surfaces(), status::kOk);
  EXPECT_EQ(device.registry_count(), 0);
  EXPECT_EQ(device.registry_capacity(), 0);
  // Null gives kNotFound again, not kOutOfMemory, which shows that the registry itself was
  // released and not merely emptied.
  EXPECT_EQ(device.destroy_surface(nullptr), status::kNotFound);
  EXPECT_EQ(device.destroy_all_surfaces(), status::kNotFound);
  Surface* b = device.create_surface(0);
  // The next registration starts over with a first block of 30 entries and uses entry 0.
  EXPECT_EQ(device.registry_capacity(), 30);
  EXPECT_EQ(device.registry_entry(0), b);
  EXPECT_EQ(device.destroy_surface(b), status::kOk);
}

TEST(DisplayDevice, DestroyingTheScreenSurfaceLeavesNoDanglingScreen) {
  RecordingPresenter presenter;
  // The screen can disappear by two routes, singly or with all the others, and both must clear the
  // device's screen pointer. Otherwise present would read a deleted surface.
  for (int via_all = 0; via_all < 2; ++via_all) {
    DisplayDevice32 device;
    device.set_presenter(&presenter);
    DisplayDescriptor d = descriptor(16, 16, 24);
    ASSERT_EQ(device.init(&d), status::kOk);
    if (via_all) {
      EXPECT_EQ(device.destroy_all_surfaces(), status::kOk);
    } else {
      EXPECT_EQ(device.destroy_surface(device.screen_surface()), status::kOk);
    }
    EXPECT_EQ(device.screen_surface(), nullptr);
    EXPECT_EQ(device.present(nullptr), status::kNoDc);
  }
  // The presenter is declared outside the loop, so this one check covers both passes.
  EXPECT_TRUE(presenter.calls.empty());
}

TEST(DisplayDevice, FailedRegistryGrowthMakesNoSurface) {
  DisplayDevice32 device;
  {
    // The simulated failure lasts as long as this object lives. The inner scope ends it before the
    // 30 creations below, which need memory again.
    MemoryFailure memory;
    memory.fail_all = true;
    EXPECT_EQ(device.create_surface(0), nullptr);  // no first registry: no free entry
    EXPECT_EQ(device.registry_capacity(), 0);
  }
  std::vector<Surface*> made;
  // Fills the first block exactly, so that the next creation has to grow the registry and meets
  // the failure.
  for (int i = 0; i < 30; ++i) made.push_back(device.create_raster_surface(0));
  {
    MemoryFailure memory;
    memory.fail_all = true;
    EXPECT_EQ(device.grow_registry(), status::kOutOfMemory);
    EXPECT_EQ(device.create_surface(0), nullptr);  // the new object is deleted, not leaked
    EXPECT_EQ(device.create_raster_surface(1), nullptr);
  }
  EXPECT_EQ(device.registry_capacity(), 30);
  EXPECT_EQ(device.registry_count(), 30);
  // A failed growth must leave the old registry usable: same capacity, same count, same surfaces
  // at the same indexes.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(device.registry_entry(i), made[i]);
  EXPECT_EQ(device.register_surface(nullptr), status::kOutOfMemory);
}

TEST(DisplayDevice, RegisterSurfaceReportsAFullRegistryAndStampsOnSuccess) {
  DisplayDevice32 device;
  // Built directly and not through a factory, so it belongs to no registry yet. Registration can
  // then be tried twice on the same object.
  auto* surface = new MemorySurface32(&device);
  {
    MemoryFailure memory;
    memory.fail_all = true;
    // A failed registration does not take ownership or delete the surface; it is still used below
    // and registered on the second attempt.
    EXPECT_EQ(device.register_surface(surface), status::kSeekFailed);
  }
  EXPECT_EQ(surface->id(), -1);
  // Until registration stamps the device's id over the initial -1, create is refused even for a
  // valid size.
  EXPECT_EQ(surface->create(4, 4), status::kBadState);
  EXPECT_EQ(device.register_surface(surface), status::kOk);  // the device owns it from here on
  EXPECT_EQ(surface->id(), device.id());
  EXPECT_EQ(surface->create(4, 4), status::kOk);
}

TEST(DisplayDevice, InitReports19WhenNoScreenSurfaceCanBeMade) {
  DisplayDevice32 device;
  DisplayDescriptor d = descriptor(8, 8, 24);
  // Declared after the device and in force during init, so the registry cannot be allocated and
  // the screen has nowhere to go.
  MemoryFailure memory;
  memory.fail_all = true;
  EXPECT_EQ(device.init(&d), status::kNoSurface);
  EXPECT_EQ(device.screen_surface(), nullptr);
  EXPECT_EQ(device.present(nullptr), status::kNoDc);
}

// --- presenting ------------------------------------------------------------------------------

struct ClampCase {
  const char* name;
  Rect given;
  bool shown;
  Rect presented;
};

// Rectangles are half-open, against an 800 x 600 screen. For example, {800, 0, 900, 10} has its
// right edge cut to 800, which leaves no width, so nothing is shown. {799, 599, 800, 600} still
// covers one pixel.
constexpr ClampCase kClampCases[] = {
    {"inside", {10, 20, 30, 40}, true, {10, 20, 30, 40}},
    {"left edge", {-10, 0, 100, 100}, true, {0, 0, 100, 100}},
    {"bottom right", {700, 500, 900, 700}, true, {700, 500, 800, 600}},
    {"all sides", {-5, -5, 805, 605}, true, {0, 0, 800, 600}},
    {"one pixel corner", {799, 599, 800, 600}, true, {799, 599, 800, 600}},
    {"right of the screen", {800, 0, 900, 10}, false, {}},
    {"above the screen", {0, -20, 50, 0}, false, {}},
    {"inverted", {50, 50, 10, 10}, false, {}},
    {"empty", {30, 30, 30, 60}, false, {}},
};

TEST(DisplayDevice32, PresentClampsTheRectangleToTheScreen) {
  DisplayDevice32 device;
  RecordingPresenter presenter;
  device.set_presenter(&presenter);
  DisplayDescriptor d = descriptor(800, 600, 24);
  ASSERT_EQ(device.init(&d), status::kOk);
  const void* pixels = device.screen_surface()->lock();
  for (const ClampCase& c : kClampCases) {
    SCOPED_TRACE(c.name);
    presenter.calls.clear();
    // A rectangle that clamps to nothing is not an error: present returns kOk and the presenter is
    // simply not called.
    EXPECT_EQ(device.present(&c.given), status::kOk);
    ASSERT_EQ(presenter.calls.size(), c.shown ? 1u : 0u);
    if (!c.shown) continue;
    const auto& call = presenter.calls[0];
    EXPECT_EQ(call.rect, c.presented);
    // The presenter receives the screen's own memory, not a copy. The 800-pixel rows need no
    // padding, so the pitch is 800 * 4 = 3200 bytes.
    EXPECT_EQ(call.pixels, pixels);
    EXPECT_EQ(call.pitch_bytes, 3200);
    EXPECT_EQ(call.width, 800);
    EXPECT_EQ(call.height, 600);
    EXPECT_EQ(call.bits_per_pixel, 32);
  }
  presenter.calls.clear();
  EXPECT_EQ(device.present_all(), status::kOk);
  ASSERT_EQ(presenter.calls.size(), 1u);
  EXPECT_EQ(presenter.calls[0].rect, (Rect{0, 0, 800, 600}));
  presenter.calls.clear();
  // A paint request passes through the same clamping: the left edge of -10 becomes 0.
  EXPECT_EQ(device.on_paint(&kClampCases[1].given), status::kOk);
  ASSERT_EQ(presenter.calls.size(), 1u);
  EXPECT_EQ(presenter.calls[0].rect, (Rect{0, 0, 100, 100}));
}

TEST(DisplayDevice32, PresentHandsOverPaddedRowsAndTheirPixels) {
  DisplayDevice32 device;
  RecordingPresenter presenter;
  device.set_presenter(&presenter);
  DisplayDescriptor d = descriptor(801, 3, 24);
  ASSERT_EQ(device.init(&d), status::kOk);
  RasterSurface* screen = device.screen_surface();
  auto* px = static_cast<u32*>(screen->lock());
  // A width of 801 is padded to a pitch of 808 pixels, so rows must be stepped by 808. The index
  // is 808 + 800 = 1608; stepping by the width would land in another column.
  px[1 * 808 + 800] = 0x00123456;  // last pixel of the middle row
  screen->unlock();
  // Only columns 799 and 800 of row 1 survive the clamp from 900 to 801. The recorded pixels are
  // therefore one untouched zero and the marked value, with no padding included.
  const Rect r{799, 1, 900, 2};
  EXPECT_EQ(device.present(&r), status::kOk);
  ASSERT_EQ(presenter.calls.size(), 1u);
  EXPECT_EQ(presenter.calls[0].pitch_bytes, 808 * 4);
  EXPECT_EQ(presenter.calls[0].width, 801);
  EXPECT_EQ(presenter.calls[0].rect, (Rect{799, 1, 801, 2}));
  EXPECT_EQ(presenter.calls[0].rect_pixels32, (std::vector<u32>{0, 0x00123456}));
}

// A screen surface made smaller than the descriptor after init is never read past its edges.
TEST(DisplayDevice, PresentStaysInsideAScreenSmallerThanTheDescriptor) {
  for (int form = 0; form < 3; ++form) {  // 32-bit, 16-bit direct, 16-bit converting
    SCOPED_TRACE(form);
    std::unique_ptr<DisplayDevice> device;
    if (form == 0) {
      device = std::make_unique<DisplayDevice32>();
    } else {
      auto d16 = std::make_unique<DisplayDevice16>();
      // Must come before init, which reads the depth to choose between direct and converting
      // presentation.
      g_desktop_depth = form == 1 ? 16 : 32;
      d16->set_desktop_depth_source(&desktop_depth);
      device = std::move(d16);
    }
    RecordingPresenter presenter;
    device->set_presenter(&presenter);
    DisplayDescriptor d = descriptor(800, 600, form == 0 ? 24 : 16);
    ASSERT_EQ(device->init(&d), status::kOk);
    // Resizes the screen behind the device's back: the descriptor still says 800 x 600 while only
    // 10 x 7 pixels exist. Clamping must therefore respect the surface's real size, so {5, 5, 700,
    // 500} becomes {5, 5, 10, 7}.
    ASSERT_EQ(device->screen_surface()->create(10, 7), status::kOk);
    EXPECT_EQ(device->present(nullptr), status::kOk);
    const Rect r{5, 5, 700, 500};
    EXPECT_EQ(device->present(&r), status::kOk);
    ASSERT_EQ(presenter.calls.size(), 2u);
    EXPECT_EQ(presenter.calls[0].rect, (Rect{0, 0, 10, 7}));
    EXPECT_EQ(presenter.calls[1].rect, (Rect{5, 5, 10, 7}));
  }
}

TEST(DisplayDevice, PresentWithoutAWindowOrWhenNothingIsShownReports23) {
  RecordingPresenter presenter;
  {
    DisplayDevice32 device;
    device.set_presenter(&presenter);
    DisplayDescriptor d = descriptor(40, 30, 24, 0);  // names no window
    ASSERT_EQ(device.init(&d), status::kOk);
    // Without a window the request ends before the presenter is called, unlike the last case
    // below, where the presenter is asked once and answers false. Both end in the same status.
    EXPECT_EQ(device.present(nullptr), status::kNoDc);
    EXPECT_TRUE(presenter.calls.empty());
  }
  {
    DisplayDevice32 device;  // never initialised
    EXPECT_EQ(device.present(nullptr), status::kNoDc);
  }
  {
    DisplayDevice32 device;
    device.set_presenter(&presenter);
    DisplayDescriptor d = descriptor(40, 30, 24);
    ASSERT_EQ(device.init(&d), status::kOk);
    presenter.answer = false;  // the window could not show it
    EXPECT_EQ(device.present(nullptr), status::kNoDc);
    EXPECT_EQ(presenter.calls.size(), 1u);
  }
}

TEST(DisplayDevice, WithNoWindowOpenThePlatformShowsNothing) {
  DisplayDevice32 device;  // the game window's presenter
  DisplayDescriptor d = descriptor(40, 30, 24);
  // Init does not depend on an open window. Only present reports the absence, since no presenter
  // was set to stand in for the platform's.
  ASSERT_EQ(device.init(&d), status::kOk);
  EXPECT_EQ(device.present(nullptr), status::kNoDc);
}

// --- the 16-bit device -----------------------------------------------------------------------

class Device16 : public testing::Test {
 protected:
  void SetUp() override {
    // Tests change this global and do not restore it, so each one starts from 16 here. The source
    // is hooked up before any test calls init.
    g_desktop_depth = 16;
    device.set_desktop_depth_source(&desktop_depth);
    device.set_presenter(&presenter);
  }
  // The descriptor depth is fixed at 16, so the desktop depth alone decides the presentation mode.
  // Passing window 0 builds a device with nowhere to present.
  StatusCode init(int width, int height, u32 window = 1) {
    DisplayDescriptor d = descriptor(width, height, 16, window);
    return device.init(&d);
  }
  DisplayDevice16 device;
  RecordingPresenter presenter;
};

TEST_F(Device16, ModeFollowsTheDesktopDepth) {
  struct Case {
    int depth;
    int mode;
    bool buffer;
  };
  // Desktop depths 24 and 32 need the conversion buffer, while 15 and 16 take the screen as it is.
  // Depth 8 selects no mode of its own, so a new device stays at its starting mode of 16.
  constexpr Case kCases[] = {{15, 16, false}, {16, 16, false}, {24, 32, true}, {32, 32, true}, {8, 16, false}};
  for (const Case& c : kCases) {
    DisplayDevice16 d;
    g_desktop_depth = c.depth;
    d.set_desktop_depth_source(&desktop_depth);
    DisplayDescriptor desc = descriptor(20, 10, 16);
    ASSERT_EQ(d.init(&desc), status::kOk);
    EXPECT_EQ(d.present_mode(), c.mode) << c.depth;
    EXPECT_EQ(d.has_present_dib(), c.buffer) << c.depth;
  }
}

TEST_F(Device16, OnPaintFollowsADesktopChangeAndBuildsTheBufferOnce) {
  ASSERT_EQ(init(20, 10), status::kOk);
  EXPECT_EQ(device.present_mode(), 16);
  EXPECT_EQ(device.on_paint(nullptr), status::kOk);
  EXPECT_EQ(device.present_mode(), 16);
  EXPECT_EQ(presenter.calls.back().bits_per_pixel, 16);

  // The depth is read again on each paint, so the running device switches to converting and
  // creates its buffer without a new init.
  g_desktop_depth = 32;
  EXPECT_EQ(device.on_paint(nullptr), status::kOk);
  EXPECT_EQ(device.present_mode(), 32);
  ASSERT_TRUE(device.has_present_dib());
  // The address is kept to prove that later paints reuse this buffer, even after a spell of direct
  // presentation in between.
  const void* buffer = presenter.calls.back().pixels;
  EXPECT_EQ(presenter.calls.back().bits_per_pixel, 32);
  EXPECT_EQ(device.on_paint(nullptr), status::kOk);
  EXPECT_EQ(presenter.calls.back().pixels, buffer);

  g_desktop_depth = 8;  // leaves the mode as it was
  EXPECT_EQ(device.on_paint(nullptr), status::kOk);
  EXPECT_EQ(device.present_mode(), 32);

  g_desktop_depth = 16;  // back to direct presentation; the buffer stays until the device goes
  EXPECT_EQ(device.on_paint(nullptr), status::kOk);
  EXPECT_EQ(device.present_mode(), 16);
  EXPECT_TRUE(device.has_present_dib());
  g_desktop_depth = 32;
  EXPECT_EQ(device.on_paint(nullptr), status::kOk);
  EXPECT_EQ(presenter.calls.back().pixels, buffer);
}

TEST_F(Device16, DirectModePresentsTheRgb555Screen) {
  ASSERT_EQ(init(801, 4), status::kOk);
  // Clamps to {0, 2, 801, 4}. The screen is passed on directly, so its padded pitch shows through:
  // 808 words of 2 bytes.
  const Rect r{-3, 2, 2000, 9};
  EXPECT_EQ(device.present(&r), status::kOk);
  ASSERT_EQ(presenter.calls.size(), 1u);
  const auto& call = presenter.calls[0];
  EXPECT_EQ(call.pixels, device.screen_surface()->lock());
  EXPECT_EQ(call.bits_per_pixel, 16);
  EXPECT_EQ(call.pitch_bytes, 808 * 2);
  EXPECT_EQ(call.width, 801);
  EXPECT_EQ(call.height, 4);
  EXPECT_EQ(call.rect, (Rect{0, 2, 801, 4}));
}

TEST_F(Device16, ConvertingModeExpandsOnlyThePresentedRectangle) {
  g_desktop_depth = 24;
  ASSERT_EQ(init(9, 3), status::kOk);
  ASSERT_EQ(device.present_mode(), 32);
  RasterSurface* screen = device.screen_surface();
  // Nine pixels are padded to a pitch of 16 words, so row 1 starts at word 16. The buffer has no
  // such padding, and the conversion has to step source and destination rows by different amounts.
  ASSERT_EQ(screen->pitch(), 16);
  auto* px = static_cast<u16*>(screen->lock());
  // Row 1: white, red, green, blue, the smallest blue, mid grey, a word with bit 15 set, ...
  const u16 row[9] = {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x0001, 0x4210, 0x801F, 0xFFFF, 0x1234};
  for (int x = 0; x < 9; ++x) px[16 + x] = row[x];
  px[0] = 0x7FFF;  // outside the presented rectangle
  screen->unlock();

  const Rect r{-1, 1, 20, 2};
  EXPECT_EQ(device.present(&r), status::kOk);
  ASSERT_EQ(presenter.calls.size(), 1u);
  const auto& call = presenter.calls[0];
  EXPECT_EQ(call.bits_per_pixel, 32);
  EXPECT_EQ(call.width, 9);
  EXPECT_EQ(call.height, 3);
  EXPECT_EQ(call.pitch_bytes, 9 * 4);  // the buffer's rows are the descriptor width apart
  EXPECT_EQ(call.rect, (Rect{0, 1, 9, 2}));
  // Each 5-bit channel c becomes (c << 3) | (c >> 2); bit 15 is no part of the colour.
  const std::vector<u32> expected = {0x00FFFFFF, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000008,
                                     0x00848484, 0x000000FF, 0x00FFFFFF, 0x00218CA5};
  // Copying the top bits into the low ones maps 0 to 0 and 31 to 255. For 0x4210 each channel is
  // 16, giving 128 | 4 = 0x84. For 0x1234 the channels are 4, 17 and 20, giving 0x21, 0x8C and
  // 0xA5.
  EXPECT_EQ(call.rect_pixels32, expected);

  // Row 0 was not presented, so it was not converted either.
  presenter.calls.clear();
  const Rect top{0, 0, 1, 1};
  const Rect nothing{0, 0, 0, 0};
  // An empty rectangle succeeds without a call in converting mode too. The one-pixel rectangle
  // after it brings out the white word stored at the start of row 0.
  EXPECT_EQ(device.present(&nothing), status::kOk);
  EXPECT_TRUE(presenter.calls.empty());
  EXPECT_EQ(device.present(&top), status::kOk);
  EXPECT_EQ(presenter.calls[0].rect_pixels32, (std::vector<u32>{0x00FFFFFF}));
}

TEST_F(Device16, TableCoversEveryRgb555Word) {
  g_desktop_depth = 32;
  ASSERT_EQ(init(4, 4), status::kOk);
  // The counter is 32 bits wide because a 16-bit one would wrap to 0 before reaching the limit.
  // The upper half of the range repeats the lower with bit 15 set, so 0x801F must give the same
  // blue as 0x001F.
  for (u32 word = 0; word < 0x10000; ++word) {
    const u32 r = (word >> 10) & 31, g = (word >> 5) & 31, b = word & 31;
    const u32 expected = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    // ASSERT stops at the first wrong word; EXPECT could print up to 65536 failures.
    ASSERT_EQ(device.present_table_entry(static_cast<u16>(word)), expected) << word;
  }
}

TEST_F(Device16, WithoutTheBufferThePresentationStaysDirect) {
  g_desktop_depth = 32;
  {
    MemoryFailure memory;
    memory.fail_bytes = 32768 * 4;  // the conversion table
    // Losing the table (131072 bytes) does not fail init. The device falls back to direct mode and
    // still presents, only in 16 bits.
    ASSERT_EQ(init(10, 10), status::kOk);
  }
  EXPECT_EQ(device.present_mode(), 16);
  EXPECT_FALSE(device.has_present_dib());
  EXPECT_EQ(device.present(nullptr), status::kOk);
  EXPECT_EQ(presenter.calls.back().bits_per_pixel, 16);
  {
    MemoryFailure memory;
    memory.fail_all = true;
    // Asking for the buffer directly reports the failure, while on_paint absorbs it and goes on in
    // direct mode.
    EXPECT_EQ(device.create_present_dib(), status::kDibFailed);
    EXPECT_EQ(device.on_paint(nullptr), status::kOk);
    EXPECT_EQ(device.present_mode(), 16);
  }
  EXPECT_EQ(device.on_paint(nullptr), status::kOk);  // memory is back: the next paint switches
  EXPECT_EQ(device.present_mode(), 32);
  EXPECT_EQ(presenter.calls.back().bits_per_pixel, 32);
}

TEST_F(Device16, PresentationBufferNeedsAWindow) {
  g_desktop_depth = 32;
  ASSERT_EQ(init(10, 10, 0), status::kOk);
  // The missing window is reported as kBadState, not as a memory failure. Init still succeeds, and
  // the mode stays direct although the desktop is 32-bit.
  EXPECT_EQ(device.create_present_dib(), status::kBadState);
  EXPECT_EQ(device.present_mode(), 16);
  EXPECT_EQ(device.present(nullptr), status::kNoDc);
}

TEST_F(Device16, ShutdownDropsTheBuffer) {
  g_desktop_depth = 32;
  ASSERT_EQ(init(10, 10), status::kOk);
  // Confirms that a buffer exists first; otherwise the check after shutdown would prove nothing.
  ASSERT_TRUE(device.has_present_dib());
  EXPECT_EQ(device.shutdown(), status::kOk);
  EXPECT_FALSE(device.has_present_dib());
  EXPECT_EQ(device.screen_surface(), nullptr);
  EXPECT_EQ(device.present(nullptr), status::kNoDc);
}

// --- the desktop depth comes from the platform ---------------------------------------------------

TEST(DesktopDepth, ALinuxDesktopIsTrueColourSoThe16BitDeviceConverts) {
  const int depth = plat::desktop_display_mode().bits_per_pixel;
  EXPECT_TRUE(depth == 24 || depth == 32) << depth;
  DisplayDevice16 device;  // reads the platform's depth
  DisplayDescriptor d = descriptor(8, 8, 16);
  ASSERT_EQ(device.init(&d), status::kOk);
  EXPECT_EQ(device.present_mode(), 32);
  EXPECT_TRUE(device.has_present_dib());
}

}  // namespace

// --- through the platform's window service ----------------------------------------------------

// A window service with one window that records what it is asked to show; a desktop of the given
// depth. Like the real window, it shows only 32-bit pictures.
class RecordingBackend : public plat::InertBackend {
 public:
  bool create_window(const char*, int, int) override { return true; }
  bool has_window() const override { return true; }
  bool is_active() const override { return true; }
  // Built afresh on each call, so a test can change desktop_depth between devices and the next
  // query sees it.
  plat::DisplayMode desktop_mode() const override { return {1920, 1080, desktop_depth, 60}; }
  bool present(const plat::PixelTarget& source, int l, int t, int r, int b) override {
    // Records before answering, so pictures the window refuses can still be examined afterwards.
    sources.push_back(source);
    rects.push_back(Rect{l, t, r, b});
    return source.bits_per_pixel == 32;
  }

  int desktop_depth = 24;
  std::vector<plat::PixelTarget> sources;
  std::vector<Rect> rects;
};

class WindowService : public testing::Test {
 protected:
  void SetUp() override { plat::set_backend(&backend); }
  // The backend is a member of the fixture and dies with it. Resetting the pointer here keeps
  // later tests from reaching a destroyed object.
  void TearDown() override { plat::set_backend(nullptr); }
  RecordingBackend backend;
};

TEST_F(WindowService, TheScreenReachesTheWindow) {
  // No presenter is set, so present takes the default path through the platform service to the
  // installed backend.
  DisplayDevice32 device;
  DisplayDescriptor d = descriptor(801, 600, 24);
  ASSERT_EQ(device.init(&d), status::kOk);
  const Rect r{-10, 0, 100, 100};
  EXPECT_EQ(device.present(&r), status::kOk);
  ASSERT_EQ(backend.sources.size(), 1u);
  const plat::PixelTarget& source = backend.sources[0];
  // The backend sees the screen's own pixels with their padded pitch, and the rectangle arrives
  // already clamped from -10 to 0.
  EXPECT_EQ(source.pixels, device.screen_surface()->lock());
  EXPECT_EQ(source.width, 801);
  EXPECT_EQ(source.height, 600);
  EXPECT_EQ(source.pitch_bytes, 808 * 4);
  EXPECT_EQ(source.bits_per_pixel, 32);
  EXPECT_EQ(backend.rects[0], (Rect{0, 0, 100, 100}));
}

TEST_F(WindowService, TheDesktopDepthDecidesThe16BitMode) {
  struct Case {
    int desktop;
    int mode;
    StatusCode presented;  // the window shows only 32-bit pictures
  };
  // On a 16-bit desktop the device hands over 16-bit pixels, which this window refuses, so present
  // returns kNoDc. The 24-bit and 32-bit desktops lead to converted 32-bit pictures, which it
  // accepts.
  constexpr Case kCases[] = {{24, 32, status::kOk}, {32, 32, status::kOk}, {16, 16, status::kNoDc}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.desktop);
    backend.desktop_depth = c.desktop;
    DisplayDevice16 device;
    DisplayDescriptor d = descriptor(20, 10, 16);
    ASSERT_EQ(device.init(&d), status::kOk);
    EXPECT_EQ(device.present_mode(), c.mode);
    EXPECT_EQ(device.present(nullptr), c.presented);
    // Checks the last picture offered, which in the 16-bit case is the refused one. The list is
    // not cleared between cases, hence back().
    EXPECT_EQ(backend.sources.back().bits_per_pixel, c.mode);
  }
}
