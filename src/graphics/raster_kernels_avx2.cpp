// The AVX2 form of the fast 32-bit kernels (32-byte vectors). The standard headers come first,
// with the target of the whole program; only the kernels after the target switch use AVX2, and
// they run only when the processor reports it (best_kernel_level). Other processors and compilers
// (clang, which has no target switch of this form) get the generic 16-byte code here too.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/raster_kernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC target("avx2")
#define RASTER_VECTOR_BYTES 32
#else
#define RASTER_VECTOR_BYTES 16
#endif
#define RASTER_KERNEL_NS avx2_32
#include "graphics/raster_kernels_simd.h"
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
#pragma GCC pop_options
namespace raster::avx2_32 {
bool uses_avx2() { return true; }
}  // namespace raster::avx2_32
#else
namespace raster::avx2_32 {
bool uses_avx2() { return false; }
}  // namespace raster::avx2_32
#endif
