// Exact vertex welding of every primitive of a glTF document: only vertices equal in every
// attribute and morph-target byte merge, so what is drawn never changes.
#pragma once

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

// Welds and indexes every primitive but points and those without POSITION, removes empty
// points primitives and meshes left without primitives, and drops the accessors nothing
// uses any more. On a message the document is unchanged.
Result<void> weld_vertices(GltfDocument& document);

// Takes NORMAL and TANGENT out of the triangle primitives and their morph targets, so that
// vertices differing only there can merge; the accessors stay in the document.
void drop_normals_for_weld(GltfDocument& document);

}  // namespace vantolin::core
