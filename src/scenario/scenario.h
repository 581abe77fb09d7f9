// Placeholder until the compiled scenario lands.
#pragma once
class Scenario {
 public:
  virtual ~Scenario() = default;
  int load(const char*, int) { return 1; }
  void release() {}
};
extern Scenario g_scenario;
