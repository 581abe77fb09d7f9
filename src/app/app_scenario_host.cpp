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

int AppScenarioHost::voice_exists(const char* name) { return g_app.voice_exists(name); }

bool AppScenarioHost::no_voice_pack() const { return g_app.no_voice_pack != 0; }

void AppScenarioHost::voice_pack_names(std::vector<std::string>* names) {
  names->clear();
  const PackArchive& pack = g_app.sound_manager.voice_pack;
  for (int i = 0; i < pack.count(); ++i)
    if (const char* n = pack.entry_name(i)) names->push_back(n);
}

int AppScenarioHost::is_system_part(const char* name) { return g_define_data.is_system_part(name); }

