#include "scenario/scenario_host.h"

#include "platform/file.h"
#include "scenario/compile_texts.h"

const char* DefaultScenarioHost::title() const { return sce_text::kDefaultTitle; }

void DefaultScenarioHost::message_box(const char* text, const char* caption, plat::BoxIcon icon) {
  plat::message_box(text, caption, icon);
}

int DefaultScenarioHost::image_exists(const char* name) {
  std::string stem = base_ + "cg\\" + (name ? name : "");
  return plat::file_exists(stem + ".kzx") || plat::file_exists(stem + ".bmp") ? 1 : 0;
}

int DefaultScenarioHost::voice_exists(const char* name) {
  // Without a pack a sound is a loose ".eog" or ".wav" file of the voice folder.
  std::string stem = base_ + "voice\\" + (name ? name : "");
  return plat::file_exists(stem + ".eog") || plat::file_exists(stem + ".wav") ? 1 : 0;
}
