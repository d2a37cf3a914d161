// Test helper: the triangle mesh and skinning as first written, to check the faster ones against.
#pragma once

#include <optional>
#include <span>

#include "qesh/model.h"
#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/qesh/pose.h"

namespace vantolin::core::testing {

Result<QeshTriangleMesh> reference_triangle_mesh(const qesh::QeshModel& model);

std::optional<SkinnedVertices> reference_skinned_mesh(const qesh::QeshModel& model, const QeshTriangleMesh& mesh,
                                                      std::span<const QeshTransform> skins);

}  // namespace vantolin::core::testing
