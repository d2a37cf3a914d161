// The Animations workspace's whole frame: log lines, rigs from Models, replies, jobs, the waiting
// save or export, and the playhead.
#pragma once

#include "vantolin-core/common/log.h"
#include "vantolin-ui/animations/workspace.h"

namespace vantolin::core {
struct ImageCodecs;
}

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;
struct ModelsWorkspace;

// What the frame reads around the workspace; a missing neighbour counts as settled and empty.
struct AnimationsAround {
  const ModelsWorkspace* models = nullptr;
  const ImagesWorkspace* images = nullptr;
  const core::ImageCodecs* codecs = nullptr;
  Host* host = nullptr;  // none: a waiting save or export stays waiting
};

// One record per Models model, in Models order; true when the sources changed (the rigs were rebuilt).
bool refresh_model_rigs(AnimationsWorkspace& animations, const ModelsWorkspace& models);

// No clip job due or out, nothing queued, no rig loading.
bool animations_settled(const AnimationsWorkspace& animations);

// Moves the playhead by `dt`, back to 0 on a new selection, re-wrapped on a new result.
void step_playhead(AnimationsWorkspace& animations, double dt);

void animations_update(AnimationsWorkspace& animations, double now, const AnimationsAround& around,
                       core::MessageLog& log);

}  // namespace vantolin::ui
