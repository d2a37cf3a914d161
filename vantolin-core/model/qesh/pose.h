// Playing a QESH animation: time to frame, the pose at a frame, bone and skinning transforms,
// and linear-blend skinned vertices of the mesh's triangle form.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "qesh/model.h"
#include "vantolin-core/model/qesh/mesh.h"

namespace vantolin::core {

// A rigid transform: rotate by the quaternion (w, x, y, z), then translate.
struct QeshTransform {
  std::array<double, 4> rotation{1, 0, 0, 0};
  std::array<double, 3> translation{0, 0, 0};
  bool operator==(const QeshTransform&) const = default;
};

// a ∘ b: b first, then a.
QeshTransform compose(const QeshTransform& a, const QeshTransform& b);
// rotate(q, v) for a unit quaternion.
std::array<double, 3> rotate(const std::array<double, 4>& q, const std::array<double, 3>& v);

struct SkinnedVertices {
  std::vector<float> positions;  // x, y, z per vertex of the triangle mesh
  std::vector<float> normals;
};

// The frame position on the timeline at a time in seconds: a looping clip (or the whole
// timeline) wraps, one that does not loop holds its ends.
double qesh_frame_at_time(const qesh::QeshAnimation& animation, const qesh::QeshClip* clip, double seconds);

// One transform per track at a frame position, relative to each bone's bind pose.
std::vector<QeshTransform> sample_qesh_pose(const qesh::QeshAnimation& animation, const qesh::QeshClip* clip,
                                            double frame);

// World transforms of the bones, parents before children whatever the bone order; bones past
// the pose stay at their bind pose.
std::vector<QeshTransform> qesh_bone_transforms(const qesh::QeshSkeleton& skeleton,
                                                std::span<const QeshTransform> pose);

// Per bone: the current world transform after the inverse of the bind one.
std::vector<QeshTransform> qesh_skin_transforms(const qesh::QeshSkeleton& skeleton,
                                                std::span<const QeshTransform> pose);

// The mesh's vertices moved by the corners' four weighted bones; none when the model has no
// "Bone Weights" and "Bone Indices" or the mesh's lists disagree.
std::optional<SkinnedVertices> skin_qesh_mesh(const qesh::QeshModel& model, const QeshTriangleMesh& mesh,
                                              std::span<const QeshTransform> skins);

}  // namespace vantolin::core
