// libFuzzer target: the QESH operations on every model the reader accepts: the triangle mesh,
// key reduction on a small work budget, and a few posed and skinned frames.
#include <cstdlib>

#include "qesh/fuzz/python_seeds.h"
#include "qesh/reader.h"
#include "vantolin-core/model/qesh/anim_reduce.h"
#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/qesh/pose.h"

// A model that reads goes through two separate paths, mesh building and animation, which meet only
// in skinning. A model without a usable mesh still has its animation reduced and posed, and one
// without animation stops after the mesh checks.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qesh::fuzzing::seed_from_python(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto m = qesh::read_qesh(std::span<const uint8_t>(data, size));
  if (!m) return 0;
  const auto mesh = vantolin::core::qesh_to_triangle_mesh(*m);
  if (mesh) {
    if (mesh->indices.size() != 3 * mesh->triangleCount || mesh->positions.size() != 3 * mesh->vertexCount ||
        mesh->normals.size() != 3 * mesh->vertexCount || mesh->vertexCorners.size() != mesh->vertexCount)
      std::abort();
    // Indices address the vertex arrays directly, so each must be below the vertex count.
    for (const std::uint32_t i : mesh->indices)
      if (i >= mesh->vertexCount) std::abort();
  } else if (mesh.error().empty()) {
    std::abort();
  }
  if (!m->animation) return 0;
  // The last argument caps the work at 65536.
  const auto reduced = vantolin::core::reduce_qesh_animation(*m->animation, m->clips, {0.5, 0.5}, 1u << 16);
  // Reduction must keep one track for each original, whatever happens to the keys inside.
  if (reduced.animation.tracks.size() != m->animation->tracks.size()) std::abort();
  // Without clips the pointer is null, and both calls below take that as their clip.
  const qesh::QeshClip* clip = m->clips.empty() ? nullptr : &m->clips[0];
  // The times take in a negative one, the exact start, a fractional one and a later one.
  for (const double t : {-1.0, 0.0, 0.37, 5.0}) {
    const double frame = vantolin::core::qesh_frame_at_time(*m->animation, clip, t);
    const auto pose = vantolin::core::sample_qesh_pose(*m->animation, clip, frame);
    if (!m->skeleton) continue;
    const auto skins = vantolin::core::qesh_skin_transforms(*m->skeleton, pose);
    if (mesh) (void)vantolin::core::skin_qesh_mesh(*m, *mesh, skins);
  }
  return 0;
}
