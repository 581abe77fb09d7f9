// The display device: maker, registry and owner of every surface, and presenter of the screen
// surface in the game window.
//
// DisplayDevice32 is the device the game runs on (every surface 32-bit, 0xXXRRGGBB). DisplayDevice16
// makes RGB555 surfaces; it is only chosen on a desktop of 16 bits per pixel or fewer, and presents
// either directly (mode 16) or, on a deeper desktop, through a 32-bit presentation buffer (mode 32).
//
// Lifecycle: construct (takes the next device id) -> init(descriptor) makes the screen surface ->
// surfaces are made with create_surface / create_raster_surface, sized with Surface::create, and
// handed back with destroy_surface -> shutdown() or the destructor deletes every surface still
// registered. GUI thread only; nothing is locked.
#pragma once
#include <cstddef>

#include "core/rect.h"
#include "core/types.h"
#include "graphics/pixel_type.h"

class Surface;
class RasterSurface;

// The record given to DisplayDevice::init: seven 32-bit words.
struct DisplayDescriptor {
  u32 size = 0;       // must be kDisplayDescriptorSize
  u32 reserved0 = 0;  // copied, never read
  u32 reserved1 = 0;  // copied, never read
  i32 width = 0;      // screen surface, pixels
  i32 height = 0;
  i32 depth = 0;   // colour depth in bits: 24 for the 32-bit device, 16 for the 16-bit device
  u32 window = 0;  // non-zero: presents go to the game window; 0: there is no window to show in
};
inline constexpr u32 kDisplayDescriptorSize = 28;
static_assert(sizeof(DisplayDescriptor) == kDisplayDescriptorSize);
static_assert(offsetof(DisplayDescriptor, width) == 12);
static_assert(offsetof(DisplayDescriptor, depth) == 20);
static_assert(offsetof(DisplayDescriptor, window) == 24);

// Where a device hands the picture it presents. The default shows it in the game window
// (plat::present); tests put a recorder in its place. The picture is `width` x `height` pixels,
// top-down, rows `pitch_bytes` apart: 32 bits per pixel are bytes B, G, R, X, 16 bits RGB555 words.
// `rect` is always non-empty and inside the picture. False when nothing could be shown.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual bool present(const void* pixels, int pitch_bytes, int width, int height, int bits_per_pixel,
                       const Rect& rect) = 0;
};

class DisplayDevice {
 public:
  DisplayDevice(const DisplayDevice&) = delete;
  DisplayDevice& operator=(const DisplayDevice&) = delete;
  // Deletes every surface still registered.
  virtual ~DisplayDevice();

  // kMissingArgument for null, kBadState when the size word is not 28 (nothing changes then). Otherwise
  // copies the descriptor, takes the window, makes the screen surface (19 when none) and returns the status
  // of its Surface::create(width, height).
  [[nodiscard]] virtual StatusCode init(const DisplayDescriptor* descriptor) = 0;
  // Deletes the screen surface and every registered surface, lets go of the window and zeroes the
  // descriptor copy. kOk.
  [[nodiscard]] virtual StatusCode shutdown() = 0;
  virtual const DisplayDescriptor* descriptor() const { return &descriptor_; }
  // The device's PixelType (the picture decoders convert into it).
  virtual PixelType pixel_type() const { return pixel_type_; }

  // A new registered surface of the kind (surface_kind), not yet sized; null for another kind, when
  // out of memory, or when registration fails.
  virtual Surface* create_surface(SurfaceKind kind) = 0;
  virtual RasterSurface* create_raster_surface(SurfaceKind kind) = 0;
  // kNotFound without a registry, kOutOfMemory for null, kNotFound when not registered here; else deletes the
  // surface. kOk.
  virtual StatusCode destroy_surface(Surface* surface);
  // kNotFound without a registry; else releases and deletes every registered surface and frees the registry
  // (a later registration starts a new one). kOk.
  virtual StatusCode destroy_all_surfaces();
  // Owned by the device; null before init and after the screen surface was destroyed.
  virtual RasterSurface* screen_surface() { return screen_; }

  // Shows `rect` of the screen surface (null: all of it) at the same place in the window. The
  // rectangle is clamped to the screen; nothing left is no error. kNoDc when there is no window or
  // nothing could be shown in it, or the screen surface has no drawing context; kOk.
  virtual StatusCode present(const Rect* rect) = 0;
  [[nodiscard]] virtual StatusCode present_all() { return present(nullptr); }
  // Repaints `paint_rect` (null: everything) of the window; the result of present.
  virtual StatusCode on_paint(const Rect* paint_rect) = 0;

  // Stores the surface in the first free entry and stamps it with id(); kOutOfMemory for null, kSeekFailed
  // when no entry is free (the registry could not grow). Only the factories call it.
  [[nodiscard]] StatusCode register_surface(Surface* surface);
  // The registry starts at 30 entries and grows by 10; kOutOfMemory when out of memory (nothing changes
  // then).
  StatusCode grow_registry();

  int id() const { return id_; }
  // 32 (presents 32-bit pixels) or 16 (presents the RGB555 screen directly).
  int present_mode() const { return present_mode_; }
  int registry_count() const { return registry_count_; }
  int registry_capacity() const { return registry_capacity_; }
  // Entry `index` of the registry; null for a free entry or an index outside it.
  Surface* registry_entry(int index) const;
  // Null restores the game window. The presenter is not owned.
  void set_presenter(Presenter* presenter);

 protected:
  DisplayDevice();

  // Checks and copies the descriptor: kMissingArgument for null, kBadState for a wrong size word.
  [[nodiscard]] StatusCode take_descriptor(const DisplayDescriptor* descriptor);
  // The screen surface from create_raster_surface(kDib), sized to the descriptor.
  [[nodiscard]] StatusCode make_screen();
  void shutdown_surfaces();
  // Registers a new object of a factory, or deletes it when that fails.
  template <class T>
  T* adopt(T* surface) {
    if (!surface) return nullptr;
    if (register_surface(surface) != status::kOk) {
      delete surface;
      return nullptr;
    }
    return surface;
  }
  // The part of the screen that `rect` (null: the whole descriptor size) covers, clamped to both the
  // descriptor size and the screen surface.
  Rect clamp_to_screen(const Rect* rect) const;

  bool window_dc_ = false;  // the window is taken (init with a window named) and not let go
  int id_ = 0;
  RasterSurface* screen_ = nullptr;
  PixelType pixel_type_ = pixel_type::kNone;
  Surface** registry_ = nullptr;
  int registry_count_ = 0;
  int registry_capacity_ = 0;
  DisplayDescriptor descriptor_{};
  int present_mode_ = 0;
  Presenter* presenter_ = nullptr;
};

class DisplayDevice32 : public DisplayDevice {
 public:
  DisplayDevice32() = default;
  [[nodiscard]] StatusCode init(const DisplayDescriptor* descriptor) override;
  [[nodiscard]] StatusCode shutdown() override;
  Surface* create_surface(SurfaceKind kind) override;
  RasterSurface* create_raster_surface(SurfaceKind kind) override;
  StatusCode present(const Rect* rect) override;
  StatusCode on_paint(const Rect* paint_rect) override;
};

class DisplayDevice16 : public DisplayDevice {
 public:
  DisplayDevice16() = default;
  ~DisplayDevice16() override;
  [[nodiscard]] StatusCode init(const DisplayDescriptor* descriptor) override;
  [[nodiscard]] StatusCode shutdown() override;
  Surface* create_surface(SurfaceKind kind) override;
  RasterSurface* create_raster_surface(SurfaceKind kind) override;
  StatusCode present(const Rect* rect) override;
  // Follows a change of the desktop depth first (check_desktop_depth).
  StatusCode on_paint(const Rect* paint_rect) override;

  // Picks the presentation mode for the current desktop depth: a desktop of 15 or 16 bits gets mode
  // 16, a deeper one mode 32 with the presentation buffer (the mode stays 16 when that buffer cannot
  // be made); a desktop of 8 bits or fewer leaves the mode as it was.
  void check_desktop_depth();
  // The 32-bit presentation buffer (descriptor size, rows descriptor width apart) and the RGB555 to
  // 0x00RRGGBB table. kBadState without a window, kDibFailed when the buffer cannot be had, kOutOfMemory
  // without memory for the table; kOk (also when they exist already).
  [[nodiscard]] StatusCode create_present_dib();
  StatusCode destroy_present_dib();

  bool has_present_dib() const { return present_pixels_ != nullptr; }
  // The table entry for an RGB555 word (bit 15 ignored); 0 without a table.
  u32 present_table_entry(u16 rgb555) const;
  // Where the desktop depth is read from; null restores the platform's desktop display mode.
  void set_desktop_depth_source(int (*source)());

 private:
  u32* present_pixels_ = nullptr;  // owned
  u32* present_table_ = nullptr;   // owned, 32768 entries
  int (*desktop_depth_)() = nullptr;
};
