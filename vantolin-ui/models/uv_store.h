// The UV editor's store over the model selected in Models: its glTF UV map with undo and redo,
// paint grids of its textures open in Images, and its material slots.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/uv/store.h"

namespace vantolin::ui {

// glTF keeps UVs as 32-bit floats: any finite one is stored.
inline constexpr double kModelUvLimit = std::numeric_limits<float>::max();

// One material slot of a model's UV map and whether its texture's pixels may be edited.
struct UvSlot {
  bool paintable = false;
  std::uint64_t image = 0;  // meaningful when paintable
  std::string name;
  std::string texture_label;
  std::optional<std::string> message;  // why it cannot be painted
  bool operator==(const UvSlot&) const = default;
};

// One slot per material id of a ready model's map; none otherwise.
std::vector<UvSlot> model_uv_slots(const ModelEntry& model, const ImagesWorkspace& images);

// An unsigned decimal with an optional leading "+", no larger than a u64.
std::optional<std::uint64_t> parse_uv_key(std::string_view key);

// Always works on the selected model, whatever mesh key it is given; painting reaches Images
// through `pending_paint`, UV edits the model through `uvs_dirty`.
class ModelsUvStore final : public UvStore {
 public:
  ModelsUvStore(ModelsWorkspace& models, const ImagesWorkspace& images) : models_(models), images_(images) {}

  UvDescription describe(std::uint64_t slot) override;
  std::optional<UvSession> session(std::string_view mesh_key, std::optional<std::string_view> texture_key) override;
  std::uint64_t revision() override { return models_.uv_revision; }
  void begin_step(std::string_view mesh_key, std::optional<std::string_view> texture_key) override;
  core::Result<void> end_step(std::string_view mesh_key, std::optional<std::string_view> texture_key) override;
  void cancel_step(std::string_view mesh_key) override;
  bool can_undo() override;
  bool can_redo() override;
  bool undo() override { return step_uv_history(true); }
  bool redo() override { return step_uv_history(false); }
  core::Result<std::uint64_t> snap(std::string_view mesh_key, std::optional<Selection> selection, core::SnapMode mode,
                                   double texel_width, double texel_height) override;
  std::optional<core::Result<core::MirrorReport>> mirror(std::string_view mesh_key, Selection selection,
                                                         const core::MirrorOptions& options) override;
  std::optional<core::Result<TransformReport>> transform(std::string_view mesh_key, Selection selection,
                                                         core::TurnKind kind,
                                                         std::optional<std::string_view> texture_key, bool move_pixels,
                                                         std::uint32_t fill) override;
  core::Result<std::uint64_t> fill_unused(std::string_view mesh_key, std::string_view texture_key,
                                          std::uint32_t colour) override;
  core::Result<std::uint64_t> solidify_unused(std::string_view mesh_key, std::string_view texture_key) override;
  std::optional<std::uint32_t> background_colour(std::string_view mesh_key, std::string_view texture_key) override;
  std::string holder_name() override { return "the editor"; }

  // The image's grid, built or rebuilt from Images when its source changed there; none when the
  // image is not open or too large to paint.
  core::PaintGrid* ensure_paint_grid(std::uint64_t image);
  // Applies the newest undo (or redo) entry; whether one was applied.
  bool step_uv_history(bool undo);

 private:
  ModelEntry* selected_model();
  ModelEntry* step_model();  // the model the open step was opened on
  core::PaintGrid* texture_grid(std::optional<std::string_view> texture_key);
  PendingPixels take_pending();         // the open step's, leaving none open
  void keep_spare(PendingPixels done);  // its copy's storage kept for the next step

  ModelsWorkspace& models_;
  const ImagesWorkspace& images_;
};

}  // namespace vantolin::ui
