// The 3D views' renderer in the current OpenGL 3.3 context: each view drawn off screen (4-sample
// sRGB colour, float depth, resolved) and copied into the window where Dear ImGui laid it out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-app/view3d/gl_shaders.h"
#include "vantolin-app/view3d/picture_key.h"
#include "vantolin-ui/view3d/clusters.h"
#include "vantolin-ui/view3d/draw_list.h"
#include "vantolin-ui/view3d/port.h"

namespace vantolin::app {

// Built once the GL context exists; dropped while it is still current.
class GlView3dRenderer final : public ui::View3dPort {
 public:
  // Whether a view may keep its resolved picture when nothing it is drawn from changed.
  enum class Reuse : std::uint8_t { IfSame, Never };

  static core::Result<std::unique_ptr<GlView3dRenderer>> create();
  GlView3dRenderer(const GlView3dRenderer&) = delete;
  GlView3dRenderer& operator=(const GlView3dRenderer&) = delete;
  ~GlView3dRenderer() override;

  void add_view(ImDrawList& list, ui::SingleViewFrame frame) override;
  void add_compare(ImDrawList& list, ui::CompareDraw draw) override;
  void add_capture(ImDrawList& list, std::shared_ptr<ui::CaptureCallback> callback) override;
  void prepare(const ImDrawData& draw_data) override;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> largest_capture() const override { return largest_capture_; }

  // Both sides of a before/after view from one camera into the view's targets.
  void draw_compare_view(const ui::CompareDraw& draw, std::uint32_t width, std::uint32_t height,
                         Reuse reuse = Reuse::IfSame);
  // Draws the callback's jobs off screen and finishes those whose pixels are back.
  void capture_prepare(ui::CaptureCallback& callback);
  std::size_t readback_count() const;
  std::size_t compare_pipeline_count() const;

  // Brings the view's resources in step with its scene and draws it into its targets.
  void draw_view(const ui::SingleViewFrame& frame, std::uint32_t width, std::uint32_t height,
                 Reuse reuse = Reuse::IfSame);
  // Draws the view's resolved image over the current viewport; nothing for an unknown view.
  void blit(std::uint64_t viewer_id);
  // The view's resolved image, rows top first; empty for an unknown view.
  std::vector<std::uint8_t> read_view(std::uint64_t viewer_id, std::uint32_t* width, std::uint32_t* height) const;

  struct TextureEntry {
    std::uint64_t key = 0;
    ui::SamplerKey sampler;
    std::uint32_t levels = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };
  struct ViewReport {
    std::size_t meshes = 0;
    std::vector<TextureEntry> textures;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t targets_made = 0;  // how many times the targets were (re)made
    std::size_t draws = 0;
    std::uint64_t passes = 0;           // how many times the scene was drawn into the targets
    std::uint64_t indices_drawn = 0;    // of the meshes, in the last pass, every instance counted
    std::uint64_t instances_drawn = 0;  // mesh instances, in the last pass
    std::uint64_t batchings = 0;        // how many times its scene's instances were batched
  };
  std::optional<ViewReport> view_report(std::uint64_t viewer_id) const;
  std::uint64_t draw_stride() const { return draw_stride_; }
  std::uint32_t largest_texture_side() const { return largest_side_; }
  std::size_t sampler_count() const { return samplers_.size(); }
  int samples() const { return samples_; }
  // Whether the paint copies the view's bytes undecoded rather than decoding and encoding them.
  bool copies_raw() const { return copy_sampler_ != 0; }
  // A sampler key as one number, the caches' key.
  static std::uint64_t pack_sampler(const ui::SamplerKey& key);

 private:
  struct Pipeline {
    unsigned program = 0;
    unsigned cull = 0;  // 0 none, else GL_BACK or GL_FRONT
    unsigned primitive = 0;
    bool depth_write = true;
    unsigned depth_func = 0;
  };
  struct Mesh {
    unsigned vao = 0;
    // The same streams with an instance's matrices from the view's instance buffer, and the byte
    // offset they were last pointed at.
    unsigned instanced_vao = 0;
    std::uint64_t instance_offset = UINT64_MAX;
    unsigned buffers[4] = {0, 0, 0, 0};  // position, normal, uv, colour
    unsigned triangles = 0;
    unsigned wireframe = 0;
    // A big mesh's triangles again, in clusters (0: none), for draws whose order within a run
    // cannot show; once posed, its boxes no longer hold and nothing is left out.
    unsigned clustered = 0;
    std::vector<ui::MeshCluster> clusters;
    bool posed = false;
    std::vector<ui::MeshRun> runs;
    std::uint64_t vertex_count = 0;
    bool colours = false;
  };
  struct Texture {
    unsigned texture = 0;
    unsigned sampler = 0;  // the cache's
    std::uint32_t levels = 0, width = 0, height = 0;
  };
  struct Targets {
    std::uint32_t width = 0, height = 0;
    unsigned draw_fbo = 0, colour = 0, depth = 0;
    unsigned resolve_fbo = 0, resolve = 0;
  };
  using TextureKey = std::pair<std::uint64_t, std::uint64_t>;  // texture key, packed sampler key
  struct View {
    std::vector<ui::DrawCommand> draws;
    // The scene the caches and `batches` are in step with, under `synced_filtering`; another (or
    // none) brings them in step again.
    std::weak_ptr<const ui::DrawAssets> synced;
    ui::TextureFiltering synced_filtering;
    std::vector<std::uint64_t> synced_keys;  // its mesh ids, texture keys and samplers then
    std::vector<ui::DrawBatch> batches;
    std::uint64_t batchings = 0;
    unsigned instance_buffer = 0;
    std::uint64_t instance_capacity = 0;
    std::uint64_t instances_drawn = 0;
    std::optional<Targets> targets;
    std::uint64_t targets_made = 0;
    std::map<std::uint64_t, Mesh> meshes;
    std::map<TextureKey, Texture> textures;
    unsigned frame_buffer = 0, line_frame_buffer = 0;
    unsigned draw_buffer = 0;
    std::uint64_t draw_capacity = 0;
    unsigned line_buffer = 0, line_vao = 0;
    std::uint64_t line_capacity = 0;
    std::uint32_t grid_count = 0, overlay_count = 0;
    std::vector<std::uint8_t> picture;  // the key of the picture in the targets; empty: none
    std::uint64_t passes = 0;
    std::uint64_t indices_drawn = 0;
  };
  // A view's paint in this frame's draw data.
  struct Paint {
    GlView3dRenderer* renderer = nullptr;
    ui::SingleViewFrame frame;
    bool drawn = false;
    int left = 0, top = 0, width = 0, height = 0;  // pixels, top-left origin
  };

  struct CompareKit;
  struct CompareKitDeleter {
    void operator()(CompareKit* kit) const;
  };
  struct Readback;
  static void free_readback(Readback& readback);

  GlView3dRenderer() = default;
  void prepare_compares(const ImDrawData& draw_data);
  void prepare_captures();
  bool read_back_capture(ui::CaptureQueue& queue, Readback& readback);
  void drop_view(std::uint64_t viewer_id);
  core::Result<bool> make_compare_kit();
  View& view(std::uint64_t viewer_id);
  unsigned sampler_for(const ui::SamplerKey& key);
  void upload_draw_texture(View& view, std::uint32_t width, std::uint32_t height, const ui::DrawAssets& scene,
                           ui::TextureFiltering filtering);
  void upload_view_buffers(View& view, const std::vector<std::uint8_t>& records);
  void upload_instances(View& view, const std::vector<ui::DrawInstance>& instances);
  // Points the mesh's instanced streams at the instance of this number in the view's buffer; its
  // instanced vertex array is bound.
  static void point_instances(View& view, Mesh& mesh, std::uint64_t instance);
  // Whether the scene lists the meshes and textures the view's caches were last made for.
  static bool same_cache_keys(const View& view, const ui::DrawAssets& scene);
  // The targets of this size, made afresh when the size changed.
  void make_view_targets(View& view, std::uint32_t width, std::uint32_t height) const;
  static void write_posed(View& view, const std::vector<ui::PosedVertices>& posed);
  // True when the view's targets already hold the picture `key_` describes; else it becomes the view's.
  bool keeps_picture(View& view, Reuse reuse);
  Mesh make_mesh(const ui::DrawMesh& mesh) const;
  Texture make_texture(const ui::DrawTexture& texture, const ui::SamplerKey& key, unsigned sampler) const;
  Targets make_targets(std::uint32_t width, std::uint32_t height) const;
  void apply(const Pipeline& pipeline) const;
  // The index buffer a triangle or line draw reads, and its index ranges left once clusters
  // outside `window` are taken out (in `seen_`). `record` holds the draw's model-view first.
  const std::vector<ui::IndexRange>& seen_indices(const Mesh& mesh, bool lines, bool order_shows, std::uint32_t first,
                                                  std::uint32_t count, const ui::Mat4f& projection,
                                                  const std::uint8_t* record, const ui::ClipWindow& window,
                                                  unsigned& buffer);
  // Whether a draw of this mesh leaves out the clusters each instance does not reach.
  static bool culls_clusters(const Mesh& mesh, bool lines) { return !lines && mesh.clustered != 0 && !mesh.posed; }
  static void paint_callback(const ImDrawList* list, const ImDrawCmd* command);
  static void free_view(View& view);
  static void free_targets(Targets& targets);
  static void free_mesh(Mesh& mesh);

  ShaderPrograms programs_;
  Pipeline scene_[4];  // the single view's, with the alpha test
  // The same with the scene's other programs: without the alpha test, and plain.
  Pipeline scene_opaque_[4];
  Pipeline scene_plain_[4];
  Pipeline scene_plain_lit_[4];
  Pipeline lines_, overlay_lines_;
  unsigned default_sampler_ = 0;
  unsigned copy_sampler_ = 0;  // nearest, sRGB left undecoded; 0 without the extension
  unsigned default_texture_ = 0;
  unsigned empty_vao_ = 0;
  std::map<std::uint64_t, unsigned> samplers_;  // packed sampler key → sampler
  std::map<std::uint64_t, View> views_;
  std::uint64_t draw_stride_ = 256;
  std::uint32_t largest_side_ = 2048;
  std::pair<std::uint32_t, std::uint32_t> largest_capture_{2048, 2048};
  int samples_ = 4;
  bool anisotropy_ = false;
  PictureKey key_;                    // built afresh for each view, kept for its storage
  std::vector<ui::IndexRange> seen_;  // seen_indices' answer, kept for its storage
  // A single view's draws in pieces: a command's instances drawn over the same index ranges.
  struct DrawPiece {
    std::size_t command = 0;
    std::uint32_t first_instance = 0, instance_count = 0;
    std::size_t first_range = 0, end_range = 0;  // in `frame_ranges_`
    unsigned buffer = 0;                         // the index buffer
  };
  std::vector<DrawPiece> pieces_;
  std::vector<ui::IndexRange> frame_ranges_;
  std::vector<std::unique_ptr<Paint>> pending_;             // added in the frame being built
  std::vector<std::unique_ptr<Paint>> painting_;            // the frame being drawn
  std::unique_ptr<CompareKit, CompareKitDeleter> compare_;  // the before/after views and captures
};

}  // namespace vantolin::app
