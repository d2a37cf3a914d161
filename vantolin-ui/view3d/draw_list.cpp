// The draws of a single-scene view: the drawn instances batched by mesh, materials and facing, and
// per batch one Blinn–Phong record per material run.
#include "vantolin-ui/view3d/draw_list.h"
#include "vantolin-ui/view3d/vec_math.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

namespace vantolin::ui {

namespace {

using vec::Vec3;
using vec::cross;
using vec::dot;
using vec::to_f32;

// Groups a scene's visible instances into batches that one instanced draw can cover, then turns
// the batches into commands, uniform records and instance matrices for a frame. `view_batches`
// groups by a byte key of mesh slot, facing and materials, and its result can serve many frames.
// `build_view_draws` tests the members against the same properties as it goes and returns an empty
// result marked `stale` at the first mismatch, after which the scene has to be batched again.
// Matrices stay in double precision until they are written out for the GPU.
Vec3 column3(const Mat4& m, int c) { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }

// The triple product of the three axes. A scale of (-1, 1, 1) gives -1, while (-1, -1, 1) gives
// +1, since two flips make a rotation.
double det3(const Mat4& m) { return dot(column3(m, 0), cross(column3(m, 1), column3(m, 2))); }

// The inverse-transpose of the upper 3 × 3, by cofactors over the determinant, in a 4 × 4.
Mat4f normal_matrix(const Mat4& m) {
  const Vec3 a0 = column3(m, 0), a1 = column3(m, 1), a2 = column3(m, 2);
  const double det = dot(a0, cross(a1, a2));
  // Each cross product is a cofactor column, so no transpose is needed. A scale of (2, 1, 1) has
  // determinant 2 and cofactors (1, 2, 2) on the diagonal, which gives (0.5, 1, 1).
  const Vec3 columns[3] = {cross(a1, a2), cross(a2, a0), cross(a0, a1)};
  Mat4f out{};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[4 * c + r] = static_cast<float>(columns[c][r] / det);
  out[15] = 1.0f;
  return out;
}

// Widens the frame's f32 view so that its product with the f64 world matrices is taken in double
// and rounded only once, at the end.
Mat4 to_f64(const Mat4f& m) {
  Mat4 out{};
  for (int i = 0; i < 16; ++i) out[i] = m[i];
  return out;
}

// Mode 2 overrides the material: the map is off and the first two values of `p2` are 1. The vertex
// colour mode is passed on only for a mesh that has colours, otherwise it is 0.
DrawUniform draw_record(const Mat4& model_view, const DrawMaterial& m, bool textured, bool has_colors,
                        std::uint8_t view_mode) {
  DrawUniform d;
  d.model_view = to_f32(model_view);
  d.normal = normal_matrix(model_view);
  d.diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], 0};
  d.specular = {m.specular[0], m.specular[1], m.specular[2], 0};
  d.p0 = {m.shininess, m.half_lambert, m.steep_angle_diffusion, m.diffuse_specular_tint};
  d.p1 = {m.alpha_cutoff, textured && view_mode != 2 ? 1.0f : 0.0f,
          has_colors ? static_cast<float>(m.vertex_color_modulate) : 0.0f, static_cast<float>(m.alpha_test)};
  d.p2 = {view_mode == 2 ? 1.0f : static_cast<float>(m.unlit), view_mode == 2 ? 1.0f : 0.0f, has_colors ? 1.0f : 0.0f,
          0};
  return d;
}

// The values of a material that `draw_record` and the pipeline read, as bytes (57 of them):
// equal bytes draw alike, and unlike ==, a NaN matches itself, so nodes with one still share a
// batch. No allocation: the members of every batch are checked against it each frame.
struct MaterialBytes {
  // Has to hold everything the constructor adds: at 57 bytes, 7 more fit before it must grow. A
  // field that `draw_record` or the pipeline choice starts to read must be added too, or nodes
  // that differ in it would share a batch and draw with the first one's value.
  char bytes[64];
  std::size_t size = 0;
  explicit MaterialBytes(const DrawMaterial& m) {
    // The flag keeps a material without a texture apart from one with texture 0, as both add 0 for
    // the index.
    add(std::uint8_t{m.texture.has_value()});
    add(m.texture.value_or(0));
    for (float v : m.diffuse) add(v);
    for (float v : m.specular) add(v);
    for (float v : {m.shininess, m.half_lambert, m.steep_angle_diffusion, m.diffuse_specular_tint, m.alpha_cutoff})
      add(v);
    for (std::uint8_t v : {m.vertex_color_modulate, m.alpha_test, m.unlit, m.cull}) add(v);
  }
  template <class T>
  void add(const T& value) {
    // Values are packed back to back, so the comparison never sees a struct's padding bytes.
    std::memcpy(bytes + size, &value, sizeof value);
    size += sizeof value;
  }
  bool operator==(const MaterialBytes& o) const { return size == o.size && std::memcmp(bytes, o.bytes, size) == 0; }
};

template <class T>
void append_bytes(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

bool same_looks(const std::vector<DrawMaterial>& a, const std::vector<DrawMaterial>& b) {
  if (&a == &b) return true;
  // The lengths matter even when the shared part agrees: a run of material 1 draws with the
  // fallback under a list of one, but with the second entry under a list of two.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(MaterialBytes(a[i]) == MaterialBytes(b[i]))) return false;
  return true;
}

// The instance's world matrix, none when the member no longer names one.
std::optional<Mat4> member_world(const DrawAssets& scene, const BatchMember& member) {
  if (member.node >= scene.nodes.size()) return std::nullopt;
  const DrawNode& node = scene.nodes[member.node];
  if (!node.instances) return member.copy == 0 ? std::optional<Mat4>(node.world) : std::nullopt;
  if (member.copy >= node.instances->size()) return std::nullopt;
  return core::mat4_mul(node.world, (*node.instances)[member.copy]);
}

}  // namespace

std::vector<DrawBatch> view_batches(const DrawAssets& scene) {
  std::vector<DrawBatch> batches;
  std::unordered_map<std::string, std::size_t> found;
  std::string key;
  for (std::uint64_t n = 0; n < scene.nodes.size(); ++n) {
    const DrawNode& node = scene.nodes[n];
    if (!node.visible || !node.mesh || *node.mesh >= scene.meshes.size() || !scene.meshes[*node.mesh]) continue;
    // An empty instance list means no copies, so such a node draws nothing; a node without a list
    // counts as one copy.
    const std::size_t copies = node.instances ? node.instances->size() : 1;
    for (std::size_t copy = 0; copy < copies; ++copy) {
      const bool flipped = mirrored(*member_world(scene, {n, copy}));
      key.clear();
      append_bytes(key, *node.mesh);
      append_bytes(key, std::uint8_t{flipped});
      append_bytes(key, std::uint64_t{node.materials.size()});
      for (const DrawMaterial& m : node.materials) {
        const MaterialBytes values(m);
        key.append(values.bytes, values.size);
      }
      // The map holds indices because `batches` may reallocate as it grows. A new key is given the
      // size before the push, which is the new batch's index: the third distinct key gets 2.
      auto [at, fresh] = found.try_emplace(key, batches.size());
      if (fresh) batches.push_back(DrawBatch{n, flipped, {}});
      batches[at->second].members.push_back({n, copy});
    }
  }
  return batches;
}

std::vector<MeshRun> mesh_runs(const DrawMesh& mesh) {
  std::vector<MeshRun> runs;
  // One or two indices left over at the end are ignored: 10 indices make 3 triangles.
  const std::size_t triangles = mesh.indices.size() / 3;
  for (std::size_t i = 0; i < triangles; ++i) {
    const std::uint16_t material = i < mesh.triangle_materials.size() ? mesh.triangle_materials[i] : 0;
    // Only neighbours merge, since a run is one contiguous index range. Materials 0, 0, 1, 0 give
    // three runs: triangles 0–1, 2 and 3.
    if (!runs.empty() && runs.back().material == material) {
      ++runs.back().triangle_count;
    } else {
      runs.push_back({static_cast<std::uint32_t>(i), 1, material});
    }
  }
  return runs;
}

std::uint64_t draw_stride(std::uint64_t offset_alignment) {
  const std::uint64_t a = offset_alignment == 0 ? 1 : offset_alignment;
  // Rounds up to a multiple of the alignment: 208 becomes 256 for an alignment of 64 or 256 and
  // stays 208 for 16. An alignment of 0 counts as 1, which avoids dividing by zero.
  return (sizeof(DrawUniform) + a - 1) / a * a;
}

DrawMaterial default_view_material() {
  DrawMaterial m;
  m.diffuse = {0.8f, 0.8f, 0.8f};
  m.specular = {1, 1, 1};
  m.shininess = 32;
  m.alpha_cutoff = 0.5f;
  return m;
}

Mat4f normal_matrix_of(const Mat4& model_view) { return normal_matrix(model_view); }

bool mirrored(const Mat4& world) {
  const double det = det3(world);
  // Minus infinity would pass the sign test alone, hence the finite check; NaN fails both.
  return std::isfinite(det) && det < 0;
}

ViewDraws build_view_draws(const SingleViewFrame& frame, const std::vector<DrawBatch>& batches,
                           const UploadedRuns& runs, std::uint64_t stride) {
  ViewDraws out;
  if (!frame.scene) return out;
  const DrawAssets& scene = *frame.scene;
  const Mat4 view = to_f64(frame.frame.view);
  const DrawMaterial fallback = default_view_material();
  for (const DrawBatch& batch : batches) {
    // Batches may be older than the scene's present state, so indices are checked before use.
    // Returning a new object also drops what was already gathered, so a stale result carries no
    // commands.
    if (batch.members.empty() || batch.node >= scene.nodes.size()) return ViewDraws{.stale = true};
    const DrawNode& node = scene.nodes[batch.node];
    if (!node.mesh || *node.mesh >= scene.meshes.size() || !scene.meshes[*node.mesh]) return ViewDraws{.stale = true};
    const DrawMesh& mesh = *scene.meshes[*node.mesh];
    const std::vector<MeshRun>* mesh_runs = runs(mesh.id);
    // Comes before the member loop, so a batch whose mesh is not uploaded adds no instances and
    // its members are not compared.
    if (mesh_runs == nullptr) continue;
    const bool has_colors = mesh.colors.has_value();
    const auto first_instance = static_cast<std::uint32_t>(out.instances.size());
    Mat4 first_model_view{};
    for (const BatchMember& member : batch.members) {
      // The scene was changed in place: only batching it again tells what it draws now.
      const std::optional<Mat4> world = member_world(scene, member);
      const DrawNode* drawn = world ? &scene.nodes[member.node] : nullptr;
      if (!drawn || !drawn->visible || drawn->mesh != node.mesh || mirrored(*world) != batch.mirrored ||
          !same_looks(drawn->materials, node.materials))
        return ViewDraws{.stale = true};
      const Mat4 model_view = core::mat4_mul(view, *world);
      // True only for the batch's first member, because the push below comes after it.
      if (out.instances.size() == first_instance) first_model_view = model_view;
      out.instances.push_back(DrawInstance{to_f32(model_view), normal_matrix(model_view)});
    }
    for (const MeshRun& run : *mesh_runs) {
      const DrawMaterial& m = run.material < node.materials.size() ? node.materials[run.material] : fallback;
      DrawCommand command;
      command.mesh_id = mesh.id;
      command.first_instance = first_instance;
      command.instance_count = static_cast<std::uint32_t>(batch.members.size());
      // A texture index past the scene's list leaves the command without a texture, and the
      // record's map flag then follows as 0.
      if (frame.view_mode != 2 && m.texture && *m.texture < scene.textures.size()) {
        const DrawTexture& texture = scene.textures[*m.texture];
        command.texture = TextureRef{texture.key, effective_sampler_key(texture.sampler, frame.filtering)};
      }
      const DrawUniform record =
          draw_record(first_model_view, m, command.texture.has_value(), has_colors, frame.view_mode);
      // Taken before the resize, so it is the start of the new block: a stride of 256 gives 0,
      // 256, 512. `stride` must be at least the record's size, as `draw_stride` ensures; the rest
      // of the block stays zero.
      command.uniform_offset = static_cast<std::uint32_t>(out.records.size());
      out.records.resize(out.records.size() + stride, 0);
      std::memcpy(out.records.data() + command.uniform_offset, &record, sizeof record);
      if (frame.view_mode == 1) {
        command.pipeline = 3;
        // Wireframe indices hold two ends for each of a triangle's three edges. A run of 3
        // triangles from triangle 2 starts at index 12 and has 18.
        command.first_index = 6 * run.first_triangle;
        command.index_count = 6 * run.triangle_count;
      } else {
        command.first_index = 3 * run.first_triangle;
        command.index_count = 3 * run.triangle_count;
        // A mirrored matrix reverses the winding on screen, so pipelines 0 and 1 swap for it;
        // without culling the facing makes no difference.
        command.pipeline = m.cull == 2 ? 2 : m.cull == 1 ? (batch.mirrored ? 0 : 1) : (batch.mirrored ? 1 : 0);
      }
      out.commands.push_back(command);
    }
  }
  return out;
}

ViewDraws build_view_draws(const SingleViewFrame& frame, const UploadedRuns& runs, std::uint64_t stride) {
  if (!frame.scene) return {};
  return build_view_draws(frame, view_batches(*frame.scene), runs, stride);
}

}  // namespace vantolin::ui
