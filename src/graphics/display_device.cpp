/*
 * Makes a device's surfaces, keeps them in a registry it owns and sends the screen surface's
 * pixels to the window through a presenter. init copies the descriptor, sets the pixel type and
 * present mode and then makes the screen surface; present clamps the rectangle, locks the screen
 * and passes pixels on. The 32-bit device passes the screen's own pixels, while the 16-bit one
 * does the same or converts them into a 32-bit buffer first, depending on present_mode_. Shutdown
 * deletes the surfaces and clears the window state, so init must run again before present can
 * succeed.
 */
#include "graphics/display_device.h"

#include <algorithm>
#include <climits>
#include <new>

#include "graphics/raster_surface.h"
#include "graphics/surface.h"
#include "platform/desktop.h"
#include "platform/gdi.h"

namespace {

// Each device takes the next id; its surfaces carry it once registered.
int g_display_id_counter = 1;

constexpr int kRegistryInitial = 30;
constexpr int kRegistryStep = 10;
// One entry for each 15-bit word, 0 to 0x7FFF; lookups mask bit 15 off to stay below this count.
constexpr int kRgb555Count = 32768;
constexpr StatusCode kNoFreeEntry = status::kSeekFailed;  // 1

// Shows presented pictures in the game window.
class WindowPresenter final : public Presenter {
 public:
  bool present(const void* pixels, int pitch_bytes, int width, int height, int bits_per_pixel,
               const Rect& rect) override {
    plat::PixelTarget source;
    // The cast is needed because PixelTarget holds a non-const pointer, while presenters receive
    // their pixels as const.
    source.pixels = const_cast<void*>(pixels);
    source.width = width;
    source.height = height;
    source.pitch_bytes = pitch_bytes;
    source.bits_per_pixel = bits_per_pixel;
    return plat::present(source, rect.left, rect.top, rect.right, rect.bottom);
  }
};
WindowPresenter g_window_presenter;

// Heap and Dib are the concrete classes of one pixel depth, Base the type handed back. Null means
// either an unknown kind or no memory; nothrow keeps the second case from throwing.
template <class Heap, class Dib, class Base>
Base* make_surface(SurfaceKind kind, DisplayDevice* device) {
  if (kind == surface_kind::kHeap) return new (std::nothrow) Heap(device);
  if (surface_kind::is_dib(kind)) return new (std::nothrow) Dib(device);
  return nullptr;
}

// Each 5-bit channel c becomes the 8-bit (c << 3) | (c >> 2), so 0 stays 0 and 31 becomes 255.
u32 expand_rgb555(u32 word) {
  const u32 r = (word >> 10) & 0x1F;
  const u32 g = (word >> 5) & 0x1F;
  const u32 b = word & 0x1F;
  // Repeating the top bits in the low ones spreads 0 to 31 over the full 0 to 255: 16 gives 128 |
  // 4 = 132, so the word 0x4210 becomes 0x848484.
  const auto wide = [](u32 c) { return (c << 3) | (c >> 2); };
  return (wide(r) << 16) | (wide(g) << 8) | wide(b);
}

}  // namespace

// --- DisplayDevice ------------------------------------------------------------------------------

DisplayDevice::DisplayDevice() : id_(g_display_id_counter++), presenter_(&g_window_presenter) {}

// Surfaces still registered die with the device, so a pointer to one must not be used afterwards.
DisplayDevice::~DisplayDevice() { destroy_all_surfaces(); }

// Null brings back the window presenter, so presenter_ is never null and present calls it
// unchecked. The device does not delete a presenter, which must therefore outlive its use here.
void DisplayDevice::set_presenter(Presenter* presenter) {
  presenter_ = presenter ? presenter : &g_window_presenter;
}

// Makes the table on first use, then enlarges it by a fixed step: 30, 40, 50 entries. New entries
// are nulled because null marks a free one. The old table is released only after the copy, so a
// failed allocation leaves it intact.
StatusCode DisplayDevice::grow_registry() {
  if (!registry_) {
    auto* entries = static_cast<Surface**>(surface_memory_allocate(sizeof(Surface*) * kRegistryInitial));
    if (!entries) return status::kOutOfMemory;
    std::fill_n(entries, kRegistryInitial, nullptr);
    registry_ = entries;
    registry_count_ = 0;
    registry_capacity_ = kRegistryInitial;
    return status::kOk;
  }
  if (registry_capacity_ > INT_MAX - kRegistryStep) return status::kOutOfMemory;
  const int capacity = registry_capacity_ + kRegistryStep;
  auto* entries =
      static_cast<Surface**>(surface_memory_allocate(sizeof(Surface*) * static_cast<std::size_t>(capacity)));
  if (!entries) return status::kOutOfMemory;
  std::copy_n(registry_, registry_capacity_, entries);
  std::fill_n(entries + registry_capacity_, kRegistryStep, nullptr);
  surface_memory_release(registry_);
  registry_ = entries;
  registry_capacity_ = capacity;
  return status::kOk;
}

// Takes the first free entry, so places given up by destroy_surface are reused before the table
// grows. registry_count_ counts occupied entries, not the highest index, and must change with
// every entry set or cleared for the full test to hold.
StatusCode DisplayDevice::register_surface(Surface* surface) {
  if (!surface) return status::kOutOfMemory;
  // A failed growth is not passed on: it shows as no free entry.
  if (!registry_ || registry_count_ == registry_capacity_) grow_registry();
  if (!registry_) return kNoFreeEntry;
  for (int i = 0; i < registry_capacity_; ++i) {
    if (!registry_[i]) {
      registry_[i] = surface;
      ++registry_count_;
      surface->id_ = id_;
      return status::kOk;
    }
  }
  return kNoFreeEntry;
}

Surface* DisplayDevice::registry_entry(int index) const {
  if (!registry_ || index < 0 || index >= registry_capacity_) return nullptr;
  return registry_[index];
}

StatusCode DisplayDevice::destroy_surface(Surface* surface) {
  if (!registry_) return status::kNotFound;
  // Without this test a null would match the first free entry and lower the count wrongly.
  if (!surface) return status::kOutOfMemory;
  for (int i = 0; i < registry_capacity_; ++i) {
    if (registry_[i] == surface) {
      registry_[i] = nullptr;
      --registry_count_;
      if (surface == screen_) screen_ = nullptr;
      delete surface;
      return status::kOk;
    }
  }
  return status::kNotFound;
}

// Empties the registry and releases the table itself, so a later registration starts again at 30
// entries. With no table it answers kNotFound, which shutdown_surfaces ignores.
StatusCode DisplayDevice::destroy_all_surfaces() {
  if (!registry_) return status::kNotFound;
  for (int i = 0; i < registry_capacity_; ++i) {
    Surface* surface = registry_[i];
    if (!surface) continue;
    registry_[i] = nullptr;
    surface->release();
    delete surface;
  }
  surface_memory_release(registry_);
  registry_ = nullptr;
  registry_count_ = 0;
  registry_capacity_ = 0;
  // The screen surface was among them; a later present must not reach it.
  screen_ = nullptr;
  return status::kOk;
}

StatusCode DisplayDevice::take_descriptor(const DisplayDescriptor* descriptor) {
  if (!descriptor) return status::kMissingArgument;
  if (descriptor->size != kDisplayDescriptorSize) return status::kBadState;
  descriptor_ = *descriptor;
  // Both present operations refuse to run while this is false, so a descriptor with a zero window
  // can still make surfaces but shows nothing.
  window_dc_ = descriptor_.window != 0;
  return status::kOk;
}

StatusCode DisplayDevice::make_screen() {
  // The virtual call makes a surface of the derived device's depth. If create then fails, screen_
  // stays set and the surface is deleted with the others.
  screen_ = create_raster_surface(surface_kind::kDib);
  if (!screen_) return status::kNoSurface;
  return screen_->create(descriptor_.width, descriptor_.height);
}

void DisplayDevice::shutdown_surfaces() {
  if (screen_) destroy_surface(screen_);
  screen_ = nullptr;
  destroy_all_surfaces();
  window_dc_ = false;  // the window is let go
  descriptor_ = DisplayDescriptor{};
}

// A null rectangle means the whole screen. With a 640 by 480 screen, {-10, 20, 700, 500} becomes
// {0, 20, 640, 480}. A rectangle wholly outside comes out inverted, as {-50, 0, -10, 40} gives
// left 0 and right -10, so callers test empty() before using the result.
Rect DisplayDevice::clamp_to_screen(const Rect* rect) const {
  Rect r = rect ? *rect : Rect{0, 0, descriptor_.width, descriptor_.height};
  int right_limit = descriptor_.width;
  int bottom_limit = descriptor_.height;
  if (screen_) {
    right_limit = std::min(right_limit, screen_->width());
    bottom_limit = std::min(bottom_limit, screen_->height());
  }
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, right_limit);
  r.bottom = std::min(r.bottom, bottom_limit);
  return r;
}

// --- DisplayDevice32 ----------------------------------------------------------------------------

StatusCode DisplayDevice32::init(const DisplayDescriptor* descriptor) {
  if (const StatusCode s = take_descriptor(descriptor); s != status::kOk) return s;
  pixel_type_ = pixel_type::kXrgb32;
  present_mode_ = 32;
  return make_screen();
}

StatusCode DisplayDevice32::shutdown() {
  shutdown_surfaces();
  return status::kOk;
}

Surface* DisplayDevice32::create_surface(SurfaceKind kind) {
  return adopt(make_surface<MemorySurface32, DibSurface32, Surface>(kind, this));
}

RasterSurface* DisplayDevice32::create_raster_surface(SurfaceKind kind) {
  return adopt(make_surface<MemoryRasterSurface32, DibRasterSurface32, RasterSurface>(kind, this));
}

StatusCode DisplayDevice32::present(const Rect* rect) {
  if (!window_dc_) return status::kNoDc;
  if (!screen_ || !screen_->blit_dc()) return status::kNoDc;
  const Rect area = clamp_to_screen(rect);
  if (area.empty()) return status::kOk;
  void* pixels = screen_->lock();
  if (!pixels) return screen_->last_status();
  const bool shown =
      presenter_->present(pixels, screen_->pitch() * 4, screen_->width(), screen_->height(), 32, area);
  if (const StatusCode s = screen_->unlock(); s != status::kOk) return s;
  return shown ? status::kOk : status::kNoDc;
}

StatusCode DisplayDevice32::on_paint(const Rect* paint_rect) { return present(paint_rect); }

// --- DisplayDevice16 ----------------------------------------------------------------------------

DisplayDevice16::~DisplayDevice16() { destroy_present_dib(); }

void DisplayDevice16::set_desktop_depth_source(int (*source)()) { desktop_depth_ = source; }

StatusCode DisplayDevice16::init(const DisplayDescriptor* descriptor) {
  if (const StatusCode s = take_descriptor(descriptor); s != status::kOk) return s;
  pixel_type_ =
      (descriptor_.depth == 15 || descriptor_.depth == 16) ? pixel_type::kRgb555 : pixel_type::kXrgb32Alt;
  // Direct presenting is the starting mode; check_desktop_depth compares against it and may switch
  // to 32. It also needs the descriptor already taken, since the conversion buffer uses its size
  // and window.
  present_mode_ = 16;
  check_desktop_depth();
  return make_screen();
}

StatusCode DisplayDevice16::shutdown() {
  shutdown_surfaces();
  destroy_present_dib();
  return status::kOk;
}

Surface* DisplayDevice16::create_surface(SurfaceKind kind) {
  return adopt(make_surface<MemorySurface16, DibSurface16, Surface>(kind, this));
}

RasterSurface* DisplayDevice16::create_raster_surface(SurfaceKind kind) {
  return adopt(make_surface<MemoryRasterSurface16, DibRasterSurface16, RasterSurface>(kind, this));
}

// wrong_mode is the mode that does not suit the desktop, and any other mode is left alone. At
// depth 32, mode 16 is wrong, so the buffer is made and the mode becomes 32. Back at depth 16,
// mode 32 is wrong and direct presenting returns, with the buffer kept for another switch. At
// depth 8, mode 16 counts as wrong but is simply set again.
void DisplayDevice16::check_desktop_depth() {
  const int depth = desktop_depth_ ? desktop_depth_() : plat::desktop_display_mode().bits_per_pixel;
  const int wrong_mode = (depth == 15 || depth == 16) ? 32 : 16;
  if (present_mode_ != wrong_mode) return;
  if (depth > 16) {
    // Converting needs the buffer and its table; without them the screen stays presented directly.
    if (create_present_dib() == status::kOk) present_mode_ = 32;
  } else {
    present_mode_ = 16;
  }
}

StatusCode DisplayDevice16::create_present_dib() {
  if (!window_dc_) return status::kBadState;
  // An existing buffer is reused, which makes repeated calls from check_desktop_depth cheap.
  if (present_pixels_) return status::kOk;
  const int width = descriptor_.width;
  const int height = descriptor_.height;
  if (width < 1 || height < 1) return status::kDibFailed;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  // Dividing the limit avoids forming a product that could overflow; the test above keeps the
  // divisor from being zero.
  if (row_bytes > kMaxSurfaceBytes / static_cast<std::size_t>(height)) return status::kDibFailed;
  auto* pixels = static_cast<u32*>(surface_memory_allocate(row_bytes * static_cast<std::size_t>(height)));
  if (!pixels) return status::kDibFailed;
  auto* table = static_cast<u32*>(surface_memory_allocate(sizeof(u32) * kRgb555Count));
  if (!table) {
    surface_memory_release(pixels);
    return status::kOutOfMemory;
  }
  for (int word = 0; word < kRgb555Count; ++word) table[word] = expand_rgb555(static_cast<u32>(word));
  // Both pointers are stored only once both allocations have succeeded, so a non-null
  // present_pixels_ implies a table. present tests only the pixels and relies on this.
  present_pixels_ = pixels;
  present_table_ = table;
  return status::kOk;
}

StatusCode DisplayDevice16::destroy_present_dib() {
  surface_memory_release(present_table_);
  present_table_ = nullptr;
  surface_memory_release(present_pixels_);
  present_pixels_ = nullptr;
  return status::kOk;
}

// Answers 0 while no table exists, which is also the entry for black.
u32 DisplayDevice16::present_table_entry(u16 rgb555) const {
  return present_table_ ? present_table_[rgb555 & 0x7FFF] : 0;
}

StatusCode DisplayDevice16::present(const Rect* rect) {
  if (!window_dc_) return status::kNoDc;
  if (!screen_) return status::kNoDc;
  if (present_mode_ != 32) {
    if (!screen_->blit_dc()) return status::kNoDc;
    const Rect area = clamp_to_screen(rect);
    if (area.empty()) return status::kOk;
    void* pixels = screen_->lock();
    if (!pixels) return screen_->last_status();
    const bool shown =
        presenter_->present(pixels, screen_->pitch() * 2, screen_->width(), screen_->height(), 16, area);
    if (const StatusCode s = screen_->unlock(); s != status::kOk) return s;
    return shown ? status::kOk : status::kNoDc;
  }

  if (!present_pixels_) return status::kNoDc;
  const Rect area = clamp_to_screen(rect);
  if (area.empty()) return status::kOk;
  const auto* screen = static_cast<const u16*>(screen_->lock());
  if (!screen) return screen_->last_status();
  const int pitch = screen_->pitch();
  // The buffer's rows are as wide as the descriptor, while the screen's rows follow its own pitch,
  // so the two are stepped separately. clamp_to_screen limits the area to both sizes, which keeps
  // both pointers in bounds.
  const int stride = descriptor_.width;
  // Only the area is converted; pixels outside it keep what earlier presents left there.
  for (int y = area.top; y < area.bottom; ++y) {
    const u16* src = screen + static_cast<std::size_t>(y) * pitch;
    u32* dst = present_pixels_ + static_cast<std::size_t>(y) * stride;
    // Bit 15 of a screen word is not part of the colour; masking keeps the lookup in the table.
    for (int x = area.left; x < area.right; ++x) dst[x] = present_table_[src[x] & 0x7FFF];
  }
  // The lock can end before presenting here, because the presenter reads the converted buffer and
  // not the surface.
  if (const StatusCode s = screen_->unlock(); s != status::kOk) return s;
  const bool shown =
      presenter_->present(present_pixels_, stride * 4, descriptor_.width, descriptor_.height, 32, area);
  return shown ? status::kOk : status::kNoDc;
}

// The depth is looked at again on each paint, since the desktop mode can change while the program
// runs; present itself uses the mode last chosen.
StatusCode DisplayDevice16::on_paint(const Rect* paint_rect) {
  check_desktop_depth();
  return present(paint_rect);
}
