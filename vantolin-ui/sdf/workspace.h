// The SDF workspace state: the mask of an image open in Images made into a signed distance field,
// kept until its change key moves, with an alpha-tested preview and the PNG save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/common/settings/sdf_settings.h"
#include "vantolin-core/image/sdf/sdf_texture.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/textures/texture_slot.h"
#include "vantolin-ui/widgets/texture_view.h"

namespace vantolin::ui {

// Where the SDF workspace's request counter starts; its seam gives it.
inline constexpr std::uint64_t kSdfRequestStart = 0xA000000000;

using core::SdfChannel;
using core::SdfDownscale;
using core::SdfMask;
using core::SdfMethod;
using core::SdfOutput;
using core::SdfSettings;

class Host;
struct ImageEntry;
struct ImagesWorkspace;

enum class SdfViewMode : std::uint8_t { Source, Field, Preview, SideBySide };

// "Source", "Field", "Preview", "Side by side".
std::string_view sdf_view_mode_label(SdfViewMode mode);

// What a refresh keeps of one field.
struct SdfField {
  ::sdf::DistanceField distance;   // signed distances in texels, its notes and the upscale used
  std::vector<float> values;       // per texel, the stored value scaled to 0..1
  std::vector<std::uint8_t> grey;  // the stored values as opaque grey RGBA8
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t levels = 0;  // grey levels the stored value has
  // The smallest and largest signed distance, not-a-numbers skipped; found once per measurement.
  float lowest = 0;
  float highest = 0;
};

// Sets `lowest` and `highest` from the field's distances.
void find_distance_range(SdfField& field);

// The inputs a preview was rendered from: field hash, threshold, softness, magnification.
using SdfPreviewKey = std::tuple<std::uint64_t, float, float, std::uint32_t>;

// The PNG of the field with the file name it suggests.
struct SdfPng {
  std::vector<std::uint8_t> bytes;
  std::string file_name;
};

struct SdfWorkspace {
  std::optional<std::uint64_t> source;  // chosen in the panel or named by a command
  std::optional<std::uint64_t> field_hash;
  std::optional<SdfPreviewKey> preview_key;
  std::optional<std::uint64_t> pending_save;
  std::uint64_t next_request_id = kSdfRequestStart;
  SharedRequests requests;  // the application's registry; none for a workspace made on its own
  TextureSlot source_texture, field_texture, preview_texture;
  std::optional<SdfField> field;
  std::optional<std::string> error;               // why there is no field
  std::optional<::sdf::RgbaImage> preview_image;  // the last rendered preview
  TextureViewState view;                          // the single view, and the left one side by side
  TextureViewState second_view;                   // the right one side by side
  float preview_threshold = 0.5f;
  float preview_softness = 0;
  std::uint32_t preview_zoom = 8;
  bool save_recipe_requested = false;  // taken by the frame update right after the workspace is drawn
  SdfViewMode view_mode = SdfViewMode::Preview;

  // The chosen image while it is open, else the Images selection.
  const ImageEntry* resolve_source(const ImagesWorkspace& images) const;
  // Why there is no source: nothing open, or images open and none chosen.
  static std::string no_image_text(const ImagesWorkspace& images);
  // Measures the field again when the image, its content, its SDF settings or its working size moved.
  void refresh(const ImagesWorkspace& images);
  // The preview of the field, rendered again when its key moved; none without a field.
  const ::sdf::RgbaImage* preview();
  // The settings become the SDF settings of the source image's whole group.
  core::Result<void> apply_to_image(ImagesWorkspace& images, const SdfSettings& settings) const;
  // Built afresh from the source, not from the kept field.
  core::Result<SdfPng> build_png(const ImagesWorkspace& images) const;
  // Writes the PNG to the path as given; the bytes written.
  core::Result<std::uint64_t> write_png(const std::filesystem::path& path, Host& host, const ImagesWorkspace& images,
                                        core::MessageLog& log) const;
  // Opens the save dialog for the PNG.
  void request_save(Host& host, const ImagesWorkspace& images);
  void on_save_reply(std::uint64_t id, const std::optional<std::filesystem::path>& path, Host& host,
                     const ImagesWorkspace& images, core::MessageLog& log);
};

// The size a ZORB plane is made at: the resize section's size (rounded half up, at least 1) while
// it is on, else the image's own.
struct SdfWorkingSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
SdfWorkingSize sdf_working_size(const ImageEntry& image);

// The field's change key over the image, its content, its SDF settings and the working size.
std::uint64_t sdf_field_hash(const ImageEntry& image, SdfWorkingSize size);

// Why a field has no edge, when every pixel of the mask is inside or every one outside (an inside
// one with padding round it has an edge): the settings that read it so, and which change of the
// channel, the inversion or the threshold would give the image an edge. None while it has one.
std::optional<std::string> empty_mask_note(std::span<const std::uint8_t> rgba, const SdfSettings& settings);

// The magnification the preview is rendered at: the asked one within 1..64, lowered until the
// preview stays within 2^22 pixels.
std::uint32_t sdf_preview_zoom(std::uint32_t asked, std::uint64_t width, std::uint64_t height);

// Field-by-field equality in which a NaN equals a NaN in the same field, so that a NaN setting
// is not applied again every frame.
bool same_sdf_settings(const SdfSettings& a, const SdfSettings& b);

// "alpha", "red", "green", "blue" or "luma", as the descriptions name a mask channel.
std::string_view sdf_channel_word(SdfChannel channel);

// The one-line description of the settings for a source of that size.
std::string describe_sdf(const SdfSettings& settings, std::uint64_t source_width, std::uint64_t source_height);

// "{stem}.sdf.png" of an image name.
std::string sdf_png_name(std::string_view image_name);

}  // namespace vantolin::ui
