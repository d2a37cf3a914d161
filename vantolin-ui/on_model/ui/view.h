// The On model view in the Images stage and its "On model" toggle in the top bar.
#pragma once

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/on_model/state.h"
#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/view3d/port.h"

namespace vantolin::ui {

class RowFlow;

// Fills the available region: the owner's model in the compare viewer held to flip, or its scene
// in the single 3D view; "Reading {}…" until the lists are ready. `renderer` none: nothing 3D.
void on_model_view(OnModelView& view, const OwnerTarget& owner, const ImagesWorkspace& images,
                   const ModelsWorkspace& models, const ScenesWorkspace& scenes, View3dPort* renderer);

// The toggle, and while on the view's shader and filtering choices; without an owner nothing, but
// their room on the row.
void on_model_menu(OnModelView& view, const OwnerTarget& owner, RowFlow* flow = nullptr);

// "Reading {}…" for the owner.
std::string reading_text(std::string_view owner_name);

}  // namespace vantolin::ui
