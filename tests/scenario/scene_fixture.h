// The fixture of the scene-layer tests: the interpreter fixture with the recording scene host over
// a display, so that the layer surfaces exist and pictures are drawn.
#pragma once
#include <memory>

#include "interp_fixture.h"
#include "recording_scene_host.h"

namespace scetest {

class SceneTest : public InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    scene_host_ = std::make_unique<RecordingSceneHost>(&rec_.calls, true);
    scenario_->release_layers();
    scenario_->set_scene_host(scene_host_.get());
    ASSERT_EQ(scenario_->create_layers(), 1);
    scene_host_->scene = scenario_->scene_surface;
  }
  void TearDown() override {
    scenario_->release_layers();
    scenario_->set_scene_host(nullptr);
    scene_host_.reset();
    InterpTest::TearDown();
  }
  // Runs the code and answers the recorded lines.
  std::vector<std::string> run(const Code& c) {
    load(c);
    rec_.calls.clear();
    s().run(0);
    return rec_.calls;
  }

  std::unique_ptr<RecordingSceneHost> scene_host_;
};

}  // namespace scetest
