// What the running program gives the Scenario: its folders and title, the image lookup of the
// application object and the define file's system parts. The rest is as a program without those services has it (see
// DefaultScenarioHost).
#pragma once
#include "scenario/scenario_host.h"

class AppScenarioHost : public DefaultScenarioHost {
 public:
  std::string base_folder() const override;
  const char* title() const override;
  int image_exists(const char* name) override;
  int is_system_part(const char* name) override;
};

extern AppScenarioHost g_scenario_host;
