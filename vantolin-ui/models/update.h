// The Models per-frame update: worker replies applied, due optimisations and UV writes sent,
// images removed from Images noticed, and texture notices given once.
#pragma once

#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

void update_models(ModelsWorkspace& models, double now, const ImagesWorkspace& images, core::MessageLog& log);

// One reply applied to the model it names; a reply for a removed model or a stale one is dropped.
void apply_model_reply(ModelsWorkspace& models, ModelReply reply, core::MessageLog& log);

}  // namespace vantolin::ui
