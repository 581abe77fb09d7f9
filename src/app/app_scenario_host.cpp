#include "app/app_scenario_host.h"

#include "app/application.h"
#include "scenario/define_data.h"

std::string AppScenarioHost::base_folder() const {
  const char* b = g_app.base_folder.c_str();
  return b ? std::string(b) : std::string();
}

const char* AppScenarioHost::title() const {
  const char* t = g_app.title.c_str();
  return (t && *t) ? t : app_text::kTitle;
}

int AppScenarioHost::image_exists(const char* name) { return g_app.image_exists(name); }

int AppScenarioHost::is_system_part(const char* name) { return g_define_data.is_system_part(name); }

