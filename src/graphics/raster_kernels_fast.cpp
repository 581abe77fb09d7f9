// The SSE2 form of the fast 32-bit kernels (16-byte vectors): the baseline of every x86-64
// processor, and the generic vector code of any other.
#define RASTER_KERNEL_NS fast32
#define RASTER_VECTOR_BYTES 16
#include "graphics/raster_kernels_simd.h"
