// What the running program gives the Scenario: its folders and title, the image and voice lookups
// of the application object, the voice pack's entry names, the define file's system parts, the
// progress line on the screen and the script's text writer. The rest is as a program without
// those services has it (see DefaultScenarioHost).
#pragma once
#include "scenario/scenario_host.h"
#include "text/font_style.h"
#include "text/text_writer.h"

class AppScenarioHost : public DefaultScenarioHost {
 public:
  std::string base_folder() const override;
  const char* title() const override;
  int image_exists(const char* name) override;
  int voice_exists(const char* name) override;
  bool no_voice_pack() const override;
  void voice_pack_names(std::vector<std::string>* names) override;
  int is_system_part(const char* name) override;
  // Black text on white cells at the top left of the screen, shown at once (the window shows
  // nothing else while the scenario compiles).
  void draw_progress(const char* text) override;
  // A 200 x 200 writer in 20-pixel white text with shadow and double strike, in the message
  // window's default face.
  int setup_text_writer() override;
  void release_layers() override;

  // The script's text writer (its text commands draw with it) and the style it was set up with.
  TextWriter text_writer;
  TextStyle text_style{};

 private:
  TextPainter progress_painter_;
};

extern AppScenarioHost g_scenario_host;
