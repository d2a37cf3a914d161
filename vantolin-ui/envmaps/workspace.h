// The EnvMaps workspace state: an environment map open in Images converted at full range between
// projections and cube layouts, converted again only when its change key moves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/image/envmap/settings.h"
#include "vantolin-core/image/io/hdr_image.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/textures/texture_slot.h"
#include "vantolin-ui/widgets/texture_view.h"

namespace vantolin::core {
class ImageCodecs;
}

namespace vantolin::ui {

// Where the EnvMaps workspace's request counter starts; its seam gives it.
inline constexpr std::uint64_t kEnvMapsRequestStart = std::uint64_t{1} << 39;

using core::CubeLayout;
using core::CubePreset;
using core::EnvMapSettings;
using core::Face;
using core::FaceLayout;
using core::Projection;
using core::World;

class Host;
struct ImageEntry;
struct ImagesWorkspace;

struct EnvMapsWorkspace {
  std::optional<std::uint64_t> source;                                  // chosen in the panel or named by a command
  std::optional<std::uint64_t> sent;                                    // the Images image the last send made
  std::optional<std::uint64_t> settings_key;                            // of the inputs `result` or `error` came from
  std::optional<std::pair<std::uint64_t, std::uint64_t>> detected_for;  // (image, source revision) read
  TextureSlot result_texture;
  std::optional<core::HdrImage> result;  // linear float RGBA
  float result_peak = 0;                 // envmap_peak of `result`, found once per conversion
  std::optional<std::string> error;
  TextureViewState view;
  EnvMapSettings settings;
  std::optional<std::uint64_t> pending_save;  // the save dialog whose answer is awaited
  std::string pending_extension;              // "hdr" or "exr": what that dialog saves as
  std::uint64_t next_request_id = kEnvMapsRequestStart;
  SharedRequests requests;    // the application's registry; none for a workspace made on its own
  float exposure = 0;         // EV of the view, of a PNG and of a send
  bool from_by_hand = false;  // until then the image's proportions decide the input projection
  bool face_outlines = true;

  // The chosen image while it is open, else the Images selection.
  const ImageEntry* input(const ImagesWorkspace& images) const;
  // Why there is no result without an error: nothing open, or images open and none chosen.
  static std::string nothing_to_convert_text(const ImagesWorkspace& images);
  // Reads the input's proportions when the input or its content changed, then converts again
  // when the change key moved.
  void refresh(const ImagesWorkspace& images);
  // The result at the view exposure into Images (the image sent before replaced while open); a
  // float input's result travels with it. The image's id.
  core::Result<std::uint64_t> send_to_images(ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                             core::MessageLog& log);
  // Writes the result as Radiance HDR, OpenEXR or 8-bit PNG by the path's extension; the bytes written.
  core::Result<std::uint64_t> save_to(std::string_view path, Host& host, ImagesWorkspace& images,
                                      const core::ImageCodecs& codecs, core::MessageLog& log);
  // Opens the save dialog for "hdr" or "exr".
  void request_save(Host& host, const ImagesWorkspace& images, std::string_view extension);
  void on_save_reply(std::uint64_t id, const std::optional<std::filesystem::path>& path, Host& host,
                     ImagesWorkspace& images, const core::ImageCodecs& codecs, core::MessageLog& log);
  // "{stem}_{to}.{extension}", the stem "env" without an input.
  std::string suggested_file_name(const ImagesWorkspace& images, std::string_view extension) const;
};

// The input projection read from a W × H image's proportions, as the refresh applies it.
void read_projection_from_size(EnvMapSettings& settings, std::uint32_t width, std::uint32_t height);

// The key of a conversion: the settings' JSON, the input's id and revision, whether it is float.
std::uint64_t envmaps_change_key(const EnvMapSettings& settings, std::uint64_t image_id, std::uint64_t revision,
                                 bool is_float);

// The largest red, green or blue value of the image, not-a-numbers skipped, at least 0.
float envmap_peak(const core::HdrImage& image);

}  // namespace vantolin::ui
