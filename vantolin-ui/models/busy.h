// Whether the Models workspace has work pending.
#pragma once

namespace vantolin::ui {

struct ModelEntry;
struct ModelsWorkspace;

// Waiting for its preview, an optimisation or a UV write.
bool model_busy(const ModelEntry& model);

// True while an optimisation or UV job waits or is out, a model has no preview yet, or painted
// textures wait.
bool models_busy(const ModelsWorkspace& models);

}  // namespace vantolin::ui
