// Surfaces: rectangles of pixels of one PixelType, held either in a plain heap block or in a block
// with a drawing context (a "DIB" surface, which text can be drawn onto).
//
// Ownership: every surface is made, registered and finally deleted by the DisplayDevice that made it
// (DisplayDevice::create_surface / create_raster_surface / destroy_surface). Owners never delete a
// surface themselves. release() frees the pixels but keeps the surface registered for a later create().
//
// Pixel memory: rows run top-down, pitch() pixels apart (the width for heap surfaces, the width
// rounded up to a multiple of 8 for DIB surfaces). Every pixel loop must address rows by pitch(),
// never by width(). New pixels are zero (black, fourth byte 0).
//
// GUI thread only; nothing is locked.
#pragma once
#include <cstddef>

#include "core/types.h"
#include "graphics/pixel_type.h"

namespace plat {
struct DeviceContext;
}
class DisplayDevice;

namespace surface_flags {
inline constexpr u32 kHeap = 0x1;              // pixels in a plain heap block
inline constexpr u32 kHasDc = 0x2;             // the surface has a drawing context (text needs one)
inline constexpr u32 kDib = 0x1002;            // pixels with a drawing context
inline constexpr u32 kClearable = 0x01000000;  // cleared by clear_flag(); nothing sets it
}  // namespace surface_flags

// Where the pixels live; fixed by the surface's class.
enum class PixelStorage { heap, dib };

// The largest pixel block a surface takes: pitch x height x bytes per pixel stays within int, so
// that byte offsets computed by the pixel loops in int arithmetic cannot overflow.
inline constexpr std::size_t kMaxSurfaceBytes = 0x7FFFFFFF;

class Surface {
 public:
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  virtual ~Surface();

  // Gives the surface width x height pixels of its class's type, replacing the old ones. Status:
  // kBadState when the surface is not registered with a device; kBadArgument for a width or height below 1;
  // kOutOfMemory when the block would exceed kMaxSurfaceBytes or the pixel type is invalid, or (heap) memory
  // runs out; kDibFailed (DIB) when the pixel block could not be had, kNoDc when its drawing context could
  // not be made. A failure changes nothing: the old pixels and size, if any, stay as they were.
  [[nodiscard]] virtual StatusCode create(int width, int height);
  // Frees the pixels and the drawing context; zeroes pixel type, flags, sizes and status. kOk.
  virtual StatusCode release();
  // The first pixel of the top row; null with last_status() := 26 when there are no pixels.
  // Every lock is paired with an unlock.
  virtual void* lock();
  virtual StatusCode unlock();
  // The drawing context over the pixels (DIB surfaces only; null otherwise). Owned by the surface.
  virtual plat::DeviceContext* get_dc();
  [[nodiscard]] virtual StatusCode release_dc();
  // height x pitch x bytes per pixel of the class's type; 0 without pixels.
  virtual std::size_t byte_size() const;
  // 15 for the 16-bit classes, 24 for the 32-bit classes.
  virtual int colour_depth() const;
  // Clears surface_flags::kClearable.
  virtual void clear_flag();

  // -1 until registered; then the owning device's id.
  int id() const { return id_; }
  DisplayDevice* device() const { return device_; }
  // The type of the pixels present; kNone before create() and after release().
  PixelType pixel_type() const { return pixel_type_; }
  u32 flags() const { return flags_; }
  int width() const { return width_; }
  int pitch() const { return pitch_; }
  int height() const { return height_; }
  // The status of the last failed lock(); the raster operations return it when they cannot lock.
  [[nodiscard]] StatusCode last_status() const { return last_status_; }
  PixelStorage storage() const { return storage_; }
  // The pixel type this class makes (whether or not pixels are present).
  PixelType class_pixel_type() const { return class_type_; }

 protected:
  Surface(DisplayDevice* device, PixelStorage storage, PixelType class_type);
  void set_last_status(StatusCode s) { last_status_ = s; }

 private:
  friend class DisplayDevice;  // stamps the id at registration

  void free_pixels();

  int id_ = -1;
  DisplayDevice* device_ = nullptr;
  PixelType pixel_type_ = pixel_type::kNone;
  u32 flags_ = 0;
  int width_ = 0;
  int pitch_ = 0;
  int height_ = 0;
  StatusCode last_status_ = status::kOk;
  const PixelStorage storage_;
  const PixelType class_type_;
  void* pixels_ = nullptr;             // owned
  plat::DeviceContext* dc_ = nullptr;  // owned; DIB surfaces only
};

// Plain surfaces: pictures loaded by the codecs, only ever copied from.
class MemorySurface16 : public Surface {
 public:
  explicit MemorySurface16(DisplayDevice* device)
      : Surface(device, PixelStorage::heap, pixel_type::kRgb555) {}
};
class DibSurface16 : public Surface {
 public:
  explicit DibSurface16(DisplayDevice* device) : Surface(device, PixelStorage::dib, pixel_type::kRgb555) {}
};
class MemorySurface32 : public Surface {
 public:
  explicit MemorySurface32(DisplayDevice* device)
      : Surface(device, PixelStorage::heap, pixel_type::kXrgb32) {}
};
class DibSurface32 : public Surface {
 public:
  explicit DibSurface32(DisplayDevice* device) : Surface(device, PixelStorage::dib, pixel_type::kXrgb32) {}
};

// Where surfaces and the display device take their memory blocks (pixels, the surface registry, the
// presentation buffer), zero-filled. Tests replace it to run out of memory on purpose; a null member
// restores the default.
struct SurfaceMemory {
  void* (*allocate)(std::size_t bytes) = nullptr;
  void (*release)(void* block) = nullptr;
};
void set_surface_memory(const SurfaceMemory& memory);
void* surface_memory_allocate(std::size_t bytes);
void surface_memory_release(void* block);
