/*
 * Creates surfaces through real display devices and checks size, pitch, flags, status and pixel
 * memory after create, lock, release and failed creates. Most tests walk the kMakers table:
 * make_device builds the device, make asks it for a surface, and the test then drives that surface
 * through the common Surface interface. The tests that need allocation to fail put a MemoryFailure
 * in scope, which swaps the memory source for surfaces in general, so its lifetime decides which
 * create calls fail.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>
#include <memory>

#include "graphics/display_device.h"
#include "graphics/raster_surface.h"
#include "graphics/surface.h"
#include "graphics/surface_test_support.h"

namespace {

using surface_test::MemoryFailure;

// Which device form and which factory made a surface.
struct Maker {
  const char* name;
  bool sixteen_bit;
  bool raster;
  // 0 gives plain heap pixels. 1 and 2 give a picture with a drawing context and padded rows, and
  // the tests expect the same results from both.
  SurfaceKind kind;
};

std::unique_ptr<DisplayDevice> make_device(bool sixteen_bit) {
  if (sixteen_bit) return std::make_unique<DisplayDevice16>();
  return std::make_unique<DisplayDevice32>();
}

// The device owns what it makes, so the returned pointer is not deleted by the tests and must not
// be used after the device is gone.
Surface* make(DisplayDevice& device, const Maker& m) {
  if (m.raster) return device.create_raster_surface(m.kind);
  return device.create_surface(m.kind);
}

constexpr Maker kMakers[] = {
    {"plain32 heap", false, false, 0}, {"plain32 dib", false, false, 1},
    {"plain32 dib2", false, false, 2}, {"raster32 heap", false, true, 0},
    {"raster32 dib", false, true, 1},  {"raster32 dib2", false, true, 2},
    {"plain16 heap", true, false, 0},  {"plain16 dib", true, false, 1},
    {"raster16 heap", true, true, 0},  {"raster16 dib", true, true, 2},
};

TEST(Surface, SizesPitchAndFormOfEveryClass) {
  struct Size {
    int width, height, heap_pitch, dib_pitch;
  };
  // Heap rows are exactly as wide as the picture, while rows with a drawing context round up to a
  // multiple of 8 pixels: 9 becomes 16 and 801 becomes 808, but 8 and 800 stay as they are.
  constexpr Size kSizes[] = {{1, 1, 1, 8}, {8, 3, 8, 8}, {9, 2, 9, 16}, {801, 4, 801, 808}, {800, 600, 800, 800}};
  for (const Maker& m : kMakers) {
    auto device = make_device(m.sixteen_bit);
    Surface* s = make(*device, m);
    ASSERT_NE(s, nullptr) << m.name;
    const bool dib = m.kind != 0;
    const int bytes = m.sixteen_bit ? 2 : 4;
    // The same surface is created again for each size with no release between, so the check for
    // black pixels also covers blocks that replace older ones.
    for (const Size& z : kSizes) {
      SCOPED_TRACE(testing::Message() << m.name << " " << z.width << "x" << z.height);
      ASSERT_EQ(s->create(z.width, z.height), status::kOk);
      const int pitch = dib ? z.dib_pitch : z.heap_pitch;
      EXPECT_EQ(s->width(), z.width);
      EXPECT_EQ(s->height(), z.height);
      EXPECT_EQ(s->pitch(), pitch);
      // Padding counts towards the size: 801 x 4 with a context and 4-byte pixels is 4 * 808 * 4 =
      // 12928 bytes.
      EXPECT_EQ(s->byte_size(), static_cast<std::size_t>(z.height) * pitch * bytes);
      EXPECT_EQ(s->pixel_type(), m.sixteen_bit ? 2 : 5);
      EXPECT_EQ(s->flags(), dib ? 0x1002u : 0x1u);
      // The depth counts colour bits, not storage: 15 goes with 2-byte pixels and 24 with 4-byte
      // ones, so byte sizes cannot be derived from it.
      EXPECT_EQ(s->colour_depth(), m.sixteen_bit ? 15 : 24);
      EXPECT_EQ(s->get_dc() != nullptr, dib);
      if (m.raster) {
        // The cast is valid only because m.raster surfaces come from create_raster_surface. For
        // heap kinds both calls return null.
        EXPECT_EQ(static_cast<RasterSurface*>(s)->blit_dc(), s->get_dc());
      }
      // New pixels are black, padding included, and the whole block is addressable.
      const auto* p = static_cast<const unsigned char*>(s->lock());
      ASSERT_NE(p, nullptr);
      const std::vector<unsigned char> zero(s->byte_size(), 0);
      EXPECT_EQ(std::memcmp(p, zero.data(), zero.size()), 0);
      EXPECT_EQ(s->unlock(), status::kOk);
    }
  }
}

TEST(Surface, CreateRefusesSizesBelowOneAndKeepsTheOldPicture) {
  struct Case {
    int width, height;
  };
  constexpr Case kCases[] = {{0, 1}, {1, 0}, {0, 0}, {-1, 5}, {5, -1}, {INT_MIN, INT_MIN}};
  for (const Maker& m : kMakers) {
    auto device = make_device(m.sixteen_bit);
    Surface* s = make(*device, m);
    ASSERT_EQ(s->create(10, 7), status::kOk);
    auto* first = static_cast<unsigned char*>(s->lock());
    // A successful create hands out zeroed pixels, so this mark would be lost if a refused call
    // had replaced the block, even at the same address.
    first[0] = 0x5A;
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << m.name << " " << c.width << "x" << c.height);
      EXPECT_EQ(s->create(c.width, c.height), status::kBadArgument);
      EXPECT_EQ(s->width(), 10);
      EXPECT_EQ(s->height(), 7);
      EXPECT_EQ(s->lock(), first);
      EXPECT_EQ(first[0], 0x5A);
    }
  }
}

// The pixel block is capped at INT_MAX bytes, computed without overflow; sizes past the cap are
// refused before any memory is asked for, sizes at the cap are asked for.
TEST(Surface, CreateRefusesBlocksThatDoNotFit) {
  struct Case {
    const char* name;
    bool sixteen_bit;
    SurfaceKind kind;
    int width, height;
    std::size_t asked;  // 0: refused before asking
  };
  // The cap is 2147483647 bytes. 536870911 * 4 = 2147483644 fits, and one pixel more does not.
  // With a context the padding counts first: 536870905 rounds up to 536870912 and is refused,
  // while 536870904 is already a multiple of 8. 65536 * 16384 * 4 is exactly 2^32, which would
  // look like 0 in 32-bit arithmetic.
  constexpr Case kCases[] = {
      {"32 heap at cap", false, 0, 536870911, 1, 2147483644u},
      {"32 heap past cap", false, 0, 536870912, 1, 0},
      {"32 dib padded past cap", false, 1, 536870905, 1, 0},
      {"32 dib at cap", false, 1, 536870904, 1, 2147483616u},
      {"16 heap at cap", true, 0, 1073741823, 1, 2147483646u},
      {"16 heap past cap", true, 0, 1073741824, 1, 0},
      {"16 heap tall", true, 0, 1, 1073741824, 0},
      {"32 product wraps 32 bits", false, 0, 65536, 16384, 0},
      {"32 both huge", false, 0, INT_MAX, INT_MAX, 0},
      {"16 dib width at int max", true, 1, INT_MAX, 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto device = make_device(c.sixteen_bit);
    Surface* s = device->create_surface(c.kind);
    // This small picture has to be made before MemoryFailure exists, because afterwards no request
    // succeeds. It is what must survive the refused create.
    ASSERT_EQ(s->create(3, 3), status::kOk);
    MemoryFailure memory;
    memory.fail_all = true;  // never really hand out gigabytes
    const StatusCode r = s->create(c.width, c.height);
    if (c.asked == 0) {
      EXPECT_EQ(r, status::kOutOfMemory);
      EXPECT_TRUE(memory.requests.empty());
    } else {
      // A request that fails is reported by kind, but a size refused before asking gives
      // kOutOfMemory for both kinds.
      EXPECT_EQ(r, c.kind == 0 ? status::kOutOfMemory : status::kDibFailed);
      ASSERT_EQ(memory.requests.size(), 1u);
      EXPECT_EQ(memory.requests[0], c.asked);
    }
    EXPECT_EQ(s->width(), 3);
    EXPECT_EQ(s->height(), 3);
    EXPECT_NE(s->lock(), nullptr);
  }
}

TEST(Surface, FailedAllocationLeavesNoStaleSize) {
  for (const Maker& m : kMakers) {
    SCOPED_TRACE(m.name);
    auto device = make_device(m.sixteen_bit);
    const StatusCode failure = m.kind == 0 ? status::kOutOfMemory : status::kDibFailed;

    // A surface that never had pixels stays without pixels and without a size.
    Surface* fresh = make(*device, m);
    {
      // The inner block ends the failure as soon as the call is done, so that the later create(9,
      // 5) gets real memory.
      MemoryFailure memory;
      memory.fail_all = true;
      EXPECT_EQ(fresh->create(20, 20), failure);
    }
    EXPECT_EQ(fresh->width(), 0);
    EXPECT_EQ(fresh->pitch(), 0);
    EXPECT_EQ(fresh->height(), 0);
    EXPECT_EQ(fresh->byte_size(), 0u);
    EXPECT_EQ(fresh->pixel_type(), 0);
    // The lock has to come before the status check, since it is the failed lock that sets
    // kNoPixels.
    EXPECT_EQ(fresh->lock(), nullptr);
    EXPECT_EQ(fresh->last_status(), status::kNoPixels);

    // A surface with pixels keeps them, and the size that describes them.
    Surface* s = make(*device, m);
    ASSERT_EQ(s->create(9, 5), status::kOk);
    const std::size_t old_bytes = s->byte_size();
    auto* old_pixels = static_cast<unsigned char*>(s->lock());
    // Marking the last byte shows that the block is kept up to its end. For 9 x 5 with a context
    // and 4-byte pixels that is byte 319, inside the padding of the last row.
    old_pixels[old_bytes - 1] = 0xA5;
    {
      MemoryFailure memory;
      memory.fail_all = true;
      EXPECT_EQ(s->create(400, 300), failure);
    }
    EXPECT_EQ(s->width(), 9);
    EXPECT_EQ(s->height(), 5);
    EXPECT_EQ(s->byte_size(), old_bytes);
    EXPECT_EQ(s->lock(), old_pixels);
    EXPECT_EQ(old_pixels[old_bytes - 1], 0xA5);
    EXPECT_EQ(s->get_dc() != nullptr, m.kind != 0);
  }
}

TEST(Surface, CreateAgainReplacesThePixels) {
  for (const Maker& m : kMakers) {
    SCOPED_TRACE(m.name);
    auto device = make_device(m.sixteen_bit);
    Surface* s = make(*device, m);
    ASSERT_EQ(s->create(4, 4), status::kOk);
    ASSERT_EQ(s->create(33, 2), status::kOk);  // the old block and context are freed (the leak checker sees it)
    EXPECT_EQ(s->width(), 33);
    EXPECT_EQ(s->pitch(), m.kind == 0 ? 33 : 40);
    EXPECT_NE(s->lock(), nullptr);
  }
}

TEST(Surface, ReleaseKeepsTheSurfaceForALaterCreate) {
  for (const Maker& m : kMakers) {
    SCOPED_TRACE(m.name);
    auto device = make_device(m.sixteen_bit);
    Surface* s = make(*device, m);
    ASSERT_EQ(s->create(16, 16), status::kOk);
    const int count = device->registry_count();
    // Left locked on purpose of the check: release must succeed without a matching unlock.
    s->lock();
    EXPECT_EQ(s->release(), status::kOk);
    EXPECT_EQ(s->width(), 0);
    EXPECT_EQ(s->pitch(), 0);
    EXPECT_EQ(s->height(), 0);
    EXPECT_EQ(s->flags(), 0u);
    EXPECT_EQ(s->pixel_type(), 0);
    EXPECT_EQ(s->byte_size(), 0u);
    EXPECT_EQ(s->get_dc(), nullptr);
    EXPECT_EQ(s->id(), device->id());
    // Release gives up pixels, size and context but not the registration, so the surface stays in
    // slot 0 and can be created again.
    EXPECT_EQ(device->registry_count(), count);
    EXPECT_EQ(device->registry_entry(0), s);

    EXPECT_EQ(s->lock(), nullptr);
    EXPECT_EQ(s->last_status(), status::kNoPixels);
    EXPECT_EQ(s->release(), status::kOk);  // twice is harmless and clears the status
    EXPECT_EQ(s->last_status(), status::kOk);

    ASSERT_EQ(s->create(5, 6), status::kOk);
    EXPECT_NE(s->lock(), nullptr);
    EXPECT_EQ(s->width(), 5);
    EXPECT_EQ(s->get_dc() != nullptr, m.kind != 0);
    EXPECT_EQ(device->destroy_surface(s), status::kOk);
  }
}

TEST(Surface, LockWithoutPixelsFails) {
  DisplayDevice32 device;
  Surface* s = device.create_raster_surface(1);
  EXPECT_EQ(s->lock(), nullptr);
  EXPECT_EQ(s->last_status(), status::kNoPixels);
  // unlock and release_dc report kOk even when lock and get_dc returned null, so callers may pair
  // the calls without testing first.
  EXPECT_EQ(s->unlock(), status::kOk);
  EXPECT_EQ(s->get_dc(), nullptr);
  EXPECT_EQ(static_cast<RasterSurface*>(s)->blit_dc(), nullptr);
  EXPECT_EQ(s->release_dc(), status::kOk);
}

TEST(Surface, CreateRefusesASurfaceThatIsNotRegistered) {
  DisplayDevice32 device;
  // Constructing a surface directly does not register it with the device: its id stays -1 and
  // create answers kBadState before any pixels exist.
  MemorySurface32 heap(&device);
  DibRasterSurface16 dib(&device);
  EXPECT_EQ(heap.id(), -1);
  EXPECT_EQ(heap.create(10, 10), status::kBadState);
  EXPECT_EQ(dib.create(10, 10), status::kBadState);
  EXPECT_EQ(heap.width(), 0);
  EXPECT_EQ(heap.lock(), nullptr);
  EXPECT_EQ(device.registry_count(), 0);
}

TEST(Surface, ClearFlagTouchesOnlyItsBit) {
  DisplayDevice32 device;
  Surface* dib = device.create_surface(1);
  ASSERT_EQ(dib->create(2, 2), status::kOk);
  dib->clear_flag();
  // The value is the same as straight after create, so the context bit and the rest of the word
  // survive the call.
  EXPECT_EQ(dib->flags(), 0x1002u);
  EXPECT_NE(dib->flags() & 0x2u, 0u);  // text drawing needs the context bit
}

}  // namespace
