// Placeholder until the image codec lands: no picture can be read.
#pragma once
#include "core/types.h"
class Surface;
class KzxCodec {
 public:
  StatusCode load_file(Surface*, const char*) { return status::kOpenFailed; }
};
