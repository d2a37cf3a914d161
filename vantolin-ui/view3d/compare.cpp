// The compare view's uniforms and draw list: both sides from one camera, each kept to its part
// of the view by a scissor, opaque draws first and the blended ones far to near.
#include "vantolin-ui/view3d/compare.h"
#include "vantolin-ui/view3d/vec_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantolin::ui {

namespace {

using vec::Vec3;
using vec::sub;
using vec::dot;
using vec::cross;
using vec::normalize;
using vec::to_f32;

// sRGB (158, 203, 255) at 0.6, linear.
constexpr Vec4f kOverlayColour{0.34191441535949707f, 0.5972017645835876f, 1.0f, 0.6f};

// A draw waiting for its place in the final order. Its record carries the offset of its uniform
// block, so sorting moves the draws and leaves the blocks where they are.
struct Pending {
  CompareDrawRecord record;
  // View-space z of the model's origin, more negative the farther it is in front of the eye. Only
  // blended draws are compared by it.
  double sort_key = 0;
  bool blended = false;
};

// A mirrored transform reverses the winding of the triangles, so 0 and 1 trade places: c = 0 gives
// 1 normally and 0 when flipped. 2 passes through, and values above 2 are treated like 0.
std::uint32_t key_cull(std::uint8_t c, bool flipped) {
  if (c == 2) return 2;
  if (c == 1) return flipped ? 1 : 0;
  return flipped ? 0 : 1;
}

std::optional<TextureRef> texture_of(const DrawAssets& scene, std::optional<std::uint64_t> index,
                                     TextureFiltering filtering) {
  // An index past the texture list counts as no texture. The uniform's texture flag is set from
  // this result, so such a material is drawn as untextured.
  if (!index || *index >= scene.textures.size()) return std::nullopt;
  const DrawTexture& texture = scene.textures[*index];
  return TextureRef{texture.key, effective_sampler_key(texture.sampler, filtering)};
}

}  // namespace

// Both the pbr values and the plain fields are filled, because build_compare_draws reads one set
// or the other depending on the frame's shading.
DrawMaterial grey_override_material() {
  constexpr float grey = 0.4564110338687897f;  // sRGB 180
  DrawMaterial m;
  PbrValues pbr;
  pbr.color = {grey, grey, grey, 1.0f};
  pbr.roughness = 0.8f;
  m.pbr = pbr;
  m.diffuse = {grey, grey, grey};
  m.specular = {0.04f, 0.04f, 0.04f};
  m.shininess = 2.882812f;
  m.alpha_cutoff = 0.5f;
  return m;
}

Mat4 compare_look_at(const std::array<double, 3>& eye, const std::array<double, 3>& target) {
  const Vec3 f = normalize(sub(target, eye));
  // Needs eye and target apart and not straight above one another; otherwise this cross product is
  // zero and gives no sideways direction. u needs no normalising, being the product of two
  // perpendicular unit vectors.
  const Vec3 s = normalize(cross(f, Vec3{0, 1, 0}));
  const Vec3 u = cross(s, f);
  // Listed column by column: the rows of the rotation are s, u and -f, so the view looks along -Z,
  // and the last column brings the eye to the origin.
  return {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, -dot(s, eye), -dot(u, eye), dot(f, eye), 1};
}

Mat4 compare_projection(double aspect) {
  Mat4 p{};
  p[0] = 2.414213562373095 / aspect;
  p[5] = 2.414213562373095;
  // Together with p[14] this puts view z = -0.1 at depth 0 and z = -1000 at depth 1, after the
  // division by w = -z that p[11] sets up.
  p[10] = -1.000100010001;
  p[11] = -1;
  p[14] = -0.1000100010001;
  return p;
}

CompareDraw build_compare_draw(ViewFrame frame, std::array<float, 4> rect) {
  CompareDraw d;
  d.rect = rect;
  const Mat4& view = frame.view;
  const double sun = frame.light[0], ambient = frame.light[1];
  d.uniforms.projection = to_f32(frame.projection);
  d.uniforms.view = to_f32(view);
  const Vec3 towards{4, 6, 5};
  Vec3 l{};
  // Only the rotation part of the view is applied, since this is a direction. The light thus stays
  // fixed in the world while the camera turns around it.
  for (int r = 0; r < 3; ++r) l[r] = view[r] * towards[0] + view[4 + r] * towards[1] + view[8 + r] * towards[2];
  l = normalize(l);
  d.uniforms.light_dir = {static_cast<float>(l[0]), static_cast<float>(l[1]), static_cast<float>(l[2]), 0};
  const auto s = static_cast<float>(sun), a = static_cast<float>(ambient);
  d.uniforms.light_color = {s, s, s, 1};
  d.uniforms.sky = {a, a, a, 0};
  d.uniforms.ground = d.uniforms.sky;
  d.grid.view_projection = to_f32(core::mat4_mul(frame.projection, view));
  Vec3 eye{0, 0, 0};
  // The eye is the translation column of the inverted view. A view without an inverse leaves it at
  // the origin.
  if (auto inverse = core::mat4_inverse(view)) eye = {(*inverse)[12], (*inverse)[13], (*inverse)[14]};
  d.grid.camera = {static_cast<float>(eye[0]), -0.55f, static_cast<float>(eye[2]), 0};
  d.grid.cell = {0.023153366521000862f, 0.02518685907125473f, 0.03310476616024971f, 0.25f};
  d.grid.section = {0.0423114113509655f, 0.04666508734226227f, 0.06301001459360123f, 1.0f};
  d.grid.params = {-0.55f, 14.0f, frame.shading == ShadingModel::Pbr ? 1.0f : 0.0f, 0};
  // Moved last, because view refers into frame and frame's own fields are read up to this point.
  d.frame = std::move(frame);
  return d;
}

std::uint32_t compare_split_column(std::uint32_t width, float split) {
  // A width of 801 at a split of 0.5 gives 400.5 and so column 400.
  const float x = std::floor(static_cast<float>(width) * std::clamp(split, 0.0f, 1.0f));
  if (!(x > 0)) return 0;
  // Checked before the cast, which is undefined for a float beyond the 32-bit range; the largest
  // widths round up to that limit.
  if (x >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(x);
}

// Collects the draws of both sides into one list, copying each uniform block into records as it
// goes, then orders the draws and last joins the line vertices. A draw finds its block by
// uniform_offset.
CompareDraws build_compare_draws(const CompareDraw& draw, std::uint32_t width, std::uint32_t height,
                                 const UploadedRuns& runs, std::uint64_t stride) {
  const ViewFrame& f = draw.frame;
  CompareDraws out;
  // Rounding a large width to float can exceed it: 16777219 becomes 16777220. Holding the column
  // to width keeps the subtraction for the right side from wrapping.
  const std::uint32_t split_x = std::min(compare_split_column(width, f.split), width);
  struct Side {
    const DrawAssets* scene;
    PixelRect rect;
    const std::vector<LineVertex>* lines;
  };
  const Side sides[2] = {
      {f.before.get(), {0, 0, split_x, height}, f.before_lines.get()},
      {f.after.get(), {split_x, 0, width - split_x, height}, f.after_lines.get()},
  };
  const bool pbr = f.shading == ShadingModel::Pbr;
  const bool wireframe = f.render_mode == RenderMode::Wireframe;
  const bool overlay = f.render_mode == RenderMode::Overlay;
  // A grey material switches this mode off, and in the plain path its own unlit value then
  // decides.
  const bool unlit_mode = f.render_mode == RenderMode::Unlit && !f.grey_material;
  // Index ranges scale with this: a run starting at triangle 10 begins at index 60 in wireframe
  // and at 30 otherwise.
  const std::uint32_t n = wireframe ? 6 : 3;
  const DrawMaterial fallback = default_view_material();
  std::vector<Pending> pending;
  const auto append = [&](const auto& block, Pending p) {
    // The offset is taken before the growth, so blocks start at multiples of stride: with 256, the
    // third is at 512. stride must be no smaller than either block type, as the copy fills the
    // space just added.
    p.record.uniform_offset = static_cast<std::uint32_t>(out.records.size());
    out.records.resize(out.records.size() + stride, 0);
    std::memcpy(out.records.data() + p.record.uniform_offset, &block, sizeof block);
    pending.push_back(std::move(p));
  };
  for (const Side& side : sides) {
    if (side.rect.width == 0 || side.scene == nullptr) continue;
    const DrawAssets& scene = *side.scene;
    for (const DrawNode& node : scene.nodes) {
      // A node without an instance list is drawn once, while an empty list means no copies at all.
      if (!node.visible || (node.instances && node.instances->empty())) continue;
      if (!node.mesh || *node.mesh >= scene.meshes.size() || !scene.meshes[*node.mesh]) continue;
      const DrawMesh& mesh = *scene.meshes[*node.mesh];
      const std::vector<MeshRun>* mesh_runs = runs(mesh.id);
      if (mesh_runs == nullptr) continue;
      const float has_colors = mesh.colors.has_value() ? 1.0f : 0.0f;
      const std::size_t copies = node.instances ? node.instances->size() : 1;
      for (std::size_t copy = 0; copy < copies; ++copy) {
        // The instance's transform applies first, then the node's.
        const Mat4 m = node.instances ? core::mat4_mul(node.world, (*node.instances)[copy]) : node.world;
        const Mat4 model_view = core::mat4_mul(f.view, m);
        const Mat4f mv = to_f32(model_view);
        const Mat4f normal = normal_matrix_of(model_view);
        // The view's third row times the model's translation column. Every run of a copy shares
        // this key.
        const double sort_key = f.view[2] * m[12] + f.view[6] * m[13] + f.view[10] * m[14] + f.view[14] * m[15];
        const bool flipped = mirrored(m);
        for (const MeshRun& run : *mesh_runs) {
          const DrawMaterial& own = run.material < node.materials.size() ? node.materials[run.material] : fallback;
          const DrawMaterial& mat = f.grey_material ? *f.grey_material : own;
          Pending p;
          p.record.mesh_id = mesh.id;
          p.record.scissor = side.rect;
          p.record.first_index = run.first_triangle * n;
          p.record.index_count = run.triangle_count * n;
          p.sort_key = sort_key;
          // A copy, because a material with pbr values replaces it with their own cull setting
          // below.
          std::uint8_t cull_byte = mat.cull;
          if (!pbr) {
            p.record.texture = texture_of(scene, mat.texture, f.filtering);
            DrawUniform u;
            u.model_view = mv;
            u.normal = normal;
            u.diffuse = {mat.diffuse[0], mat.diffuse[1], mat.diffuse[2], 0};
            u.specular = {mat.specular[0], mat.specular[1], mat.specular[2], 0};
            u.p0 = {mat.shininess, mat.half_lambert, mat.steep_angle_diffusion, mat.diffuse_specular_tint};
            u.p1 = {mat.alpha_cutoff, p.record.texture ? 1.0f : 0.0f,
                    has_colors > 0 ? static_cast<float>(mat.vertex_color_modulate) : 0.0f,
                    static_cast<float>(mat.alpha_test)};
            u.p2 = {unlit_mode ? 1.0f : static_cast<float>(mat.unlit), 0, has_colors, 0};
            p.record.key = {key_cull(cull_byte, flipped), 0, static_cast<std::uint8_t>(wireframe), 0,
                            static_cast<std::uint8_t>(overlay)};
            append(u, std::move(p));
          } else {
            StandardDrawUniform u;
            u.model_view = mv;
            u.normal = normal;
            float roughness = 0.75f, threshold = 0, vertex_colors = 0;
            bool blended = false;
            if (mat.pbr) {
              u.color = mat.pbr->color;
              roughness = mat.pbr->roughness;
              threshold = mat.pbr->alpha_test;
              vertex_colors = mat.pbr->vertex_colors;
              cull_byte = mat.pbr->cull;
              blended = mat.pbr->blended != 0;
              p.record.texture = texture_of(scene, mat.pbr->pbr_texture, f.filtering);
            } else {
              // Without pbr values the plain fields are used: alpha is 1, roughness stays 0.75 and
              // the draw counts as opaque. The cutoff applies only when alpha_test is set.
              u.color = {mat.diffuse[0], mat.diffuse[1], mat.diffuse[2], 1};
              threshold = mat.alpha_test ? mat.alpha_cutoff : 0;
              vertex_colors = mat.vertex_color_modulate;
              p.record.texture = texture_of(scene, mat.texture, f.filtering);
            }
            u.surface = {roughness, 0, 0, 0};
            u.p0 = {threshold, p.record.texture ? 1.0f : 0.0f, vertex_colors, cull_byte == 2 ? 1.0f : 0.0f};
            u.p1 = {unlit_mode ? 1.0f : 0.0f, 1.0f, has_colors, blended ? 1.0f : 0.0f};
            p.blended = blended;
            p.record.key = {key_cull(cull_byte, flipped), 1, static_cast<std::uint8_t>(wireframe),
                            static_cast<std::uint8_t>(blended), static_cast<std::uint8_t>(overlay)};
            append(u, std::move(p));
          }
          // Overlay adds a second draw for each run on top of its filled one. It uses 6 indices a
          // triangle directly, since n is 3 in this mode.
          if (overlay) {
            StandardDrawUniform u;
            u.model_view = mv;
            u.normal = normal;
            u.color = kOverlayColour;
            u.surface = {1, 0, 0, 0};
            u.p0 = {0, 0, 0, 1};
            u.p1 = {1, pbr ? 1.0f : 0.0f, 0, 1};
            Pending edges;
            edges.record.key = {2, 1, 1, 1, 0};
            edges.record.mesh_id = mesh.id;
            edges.record.scissor = side.rect;
            edges.record.first_index = run.first_triangle * 6;
            edges.record.index_count = run.triangle_count * 6;
            edges.sort_key = sort_key;
            // Sorts the edges behind all opaque fills. A blended fill of the same run has an equal
            // key and was added earlier, so the stable sort keeps it ahead of its edges.
            edges.blended = true;
            append(u, std::move(edges));
          }
        }
      }
    }
  }
  // Opaque draws keep the order they were added in. Blended ones go by ascending key, so -9 is
  // drawn before -2. The two sides may mix, as each record has its own scissor.
  std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    if (a.blended != b.blended) return !a.blended;
    return a.blended && a.sort_key < b.sort_key;
  });
  out.draws.reserve(pending.size());
  for (Pending& p : pending) {
    // With the opaque draws in front, this count is also the index of the first blended one.
    if (!p.blended) ++out.opaque;
    out.draws.push_back(std::move(p.record));
  }
  for (const Side& side : sides) {
    if (side.rect.width == 0 || side.lines == nullptr || side.lines->empty()) continue;
    // Batches hold start and end positions in the joined list: 10 vertices before and 6 after give
    // 0 to 10 and 10 to 16.
    const auto first = static_cast<std::uint32_t>(out.lines.size());
    out.lines.insert(out.lines.end(), side.lines->begin(), side.lines->end());
    out.batches.push_back({first, static_cast<std::uint32_t>(out.lines.size()), side.rect});
  }
  return out;
}

}  // namespace vantolin::ui
