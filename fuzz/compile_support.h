// What the compiler fuzz targets share: a host that shows no boxes and a scratch folder of the
// run's own, made the current folder once, where the compiler reads and writes its files.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "scenario/scenario_host.h"

namespace fuzz_support {

class QuietHost : public DefaultScenarioHost {
 public:
  void message_box(const char*, const char*, plat::BoxIcon) override {}
};

// `name` becomes part of the folder's name (/tmp/fuzz-<name>-XXXXXX).
inline void enter_scratch_folder(const char* name) {
  static bool done = false;
  if (done) return;
  done = true;
  std::string tmpl = std::string("/tmp/fuzz-") + name + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  std::filesystem::current_path(tmpl);
}

}  // namespace fuzz_support
