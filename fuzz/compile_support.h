// What the compiler fuzz targets share: a host that shows no boxes and (through scratch_folder.h)
// a scratch folder of the run's own, made the current folder once, where the compiler reads and
// writes its files.
#pragma once
#include "scratch_folder.h"
#include "scenario/scenario_host.h"

namespace fuzz_support {

class QuietHost : public DefaultScenarioHost {
 public:
  void message_box(const char*, const char*, plat::BoxIcon) override {}
};

}  // namespace fuzz_support
