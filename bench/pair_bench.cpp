// Registers every pair of pairs.h with Google Benchmark; bench/pairs.sh runs them interleaved.
// ENGINE_BENCH_KERNELS=reference|sse2|avx2 picks the raster kernels the engine side runs (the
// best this processor has by default).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "graphics/raster_kernels.h"
#include "pairs.h"

namespace {

void apply_kernel_choice() {
  const char* k = std::getenv("ENGINE_BENCH_KERNELS");
  if (!k) return;
  if (std::strcmp(k, "reference") == 0) raster::set_fast_kernels(raster::KernelLevel::kReference);
  if (std::strcmp(k, "sse2") == 0) raster::set_fast_kernels(raster::KernelLevel::kSse2);
  if (std::strcmp(k, "avx2") == 0) raster::set_fast_kernels(raster::KernelLevel::kAvx2);
}

int register_pairs() {
  apply_kernel_choice();
  for (const pairs::Pair& p : pairs::all()) {
    for (int side = 0; side < 2; ++side) {
      const std::function<void()>* fn = side == 0 ? &p.engine : &p.reference;
      const bool time_only = !p.compare;
      benchmark::RegisterBenchmark(("pair/" + p.name + (side == 0 ? "/engine" : "/reference")).c_str(),
                                   [fn, time_only](benchmark::State& st) {
                                     for (auto _ : st) {
                                       (*fn)();
                                       benchmark::ClobberMemory();
                                     }
                                     if (time_only) st.SetLabel("time only");
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return 0;
}

const int registered = register_pairs();

}  // namespace
