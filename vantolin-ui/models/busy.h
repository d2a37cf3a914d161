// Whether the Models workspace has work pending.
#pragma once

namespace vantolin::ui {

struct ModelsWorkspace;

// True while an optimisation or UV job waits or is out, a model has no preview yet, or painted
// textures wait.
bool models_busy(const ModelsWorkspace& models);

}  // namespace vantolin::ui
