// What the Scenario needs from the rest of the program while it compiles and loads: the base
// folder, the window title and the progress line on the window, message boxes, the existence of
// images and sounds, the voice pack's entry names, the define file's system parts, and the scene
// layers and text writer it sets up when loading. The application object provides the real one;
// until it exists, DefaultScenarioHost below stands in with what a program without a window has.
// GUI thread only.
#pragma once
#include <string>
#include <vector>

#include "platform/desktop.h"

class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;

  // CP932 engine path of the folder the data files are read from, ending in '\' (or empty: the
  // current folder, which start-up makes the program's folder).
  virtual std::string base_folder() const = 0;
  virtual const char* title() const = 0;  // caption of most boxes (CP932)
  // The compiler's progress line ("processed line n"); called at most every 50 ms.
  virtual void draw_progress(const char* text) = 0;
  virtual void message_box(const char* text, const char* caption, plat::BoxIcon icon) = 0;

  // 1 when the picture (cg folder, ".kzx" or ".bmp") or the sound (voice pack or voice folder)
  // of that name exists, else 0. Names resolve without regard to case.
  virtual int image_exists(const char* name) = 0;
  virtual int voice_exists(const char* name) = 0;
  // True when no voice pack was opened; else the pack's entry names go into *names.
  virtual bool no_voice_pack() const = 0;
  virtual void voice_pack_names(std::vector<std::string>* names) = 0;
  // 1 when the define file lists the name as a part the system itself draws.
  virtual int is_system_part(const char* name) = 0;

  // The script's text writer, made when the compiled scenario is loaded and given back on release
  // (the Scenario makes its layer surfaces itself, through its SceneHost). 1 on success.
  virtual int setup_text_writer() = 0;
  virtual void release_layers() = 0;
};

// No window: no progress line and boxes go to plat::message_box (printed when no backend shows
// them). Pictures and loose sounds are looked up in the base folder's "cg" and "voice" folders;
// there is no voice pack and no define file, and no text writer is made (which reports success
// so that a compiled scenario can be loaded and inspected).
class DefaultScenarioHost : public ScenarioHost {
 public:
  explicit DefaultScenarioHost(std::string base = std::string()) : base_(std::move(base)) {}

  std::string base_folder() const override { return base_; }
  const char* title() const override;
  void draw_progress(const char*) override {}
  void message_box(const char* text, const char* caption, plat::BoxIcon icon) override;
  int image_exists(const char* name) override;
  int voice_exists(const char* name) override;
  bool no_voice_pack() const override { return true; }
  void voice_pack_names(std::vector<std::string>* names) override { names->clear(); }
  int is_system_part(const char*) override { return 0; }
  int setup_text_writer() override { return 1; }
  void release_layers() override {}

  void set_base_folder(std::string base) { base_ = std::move(base); }

 private:
  std::string base_;
};
