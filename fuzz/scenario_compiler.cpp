// The scenario compiler on arbitrary source text, in a scratch folder that is the current folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scenario/compiled_scenario.h"
#include "scenario/scenario.h"
#include "scenario/scenario_host.h"
#include "compile_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::enter_scratch_folder("compiler");
  {
    std::ofstream out("rusk_sce.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static fuzz_support::QuietHost host;
  Scenario s;
  s.set_host(&host);
  if (s.source().load("rusk_sce.txt") != status::kOk) return 0;
  if (s.compile()) {
    // A successful compile always yields an image its own loader accepts.
    const auto& im = s.compiled_image();
    compiled::ParsedImage parsed;
    if (compiled::parse_image(im.data(), static_cast<u32>(im.size()), &parsed) != status::kOk)
      __builtin_trap();
    if (parsed.texts != s.compiler().texts()) __builtin_trap();
  }
  return 0;
}
