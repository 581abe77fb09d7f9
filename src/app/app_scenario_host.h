// What the running program gives the Scenario: its folders and title, the image and voice lookups
// of the application object, the voice pack's entry names and the define file's system parts. The
// rest is as a program without those services has it (see DefaultScenarioHost).
#pragma once
#include "scenario/scenario_host.h"

class AppScenarioHost : public DefaultScenarioHost {
 public:
  std::string base_folder() const override;
  const char* title() const override;
  int image_exists(const char* name) override;
  int voice_exists(const char* name) override;
  bool no_voice_pack() const override;
  void voice_pack_names(std::vector<std::string>* names) override;
  int is_system_part(const char* name) override;
};

extern AppScenarioHost g_scenario_host;
