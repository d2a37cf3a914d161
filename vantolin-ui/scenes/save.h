// Saving the open scene as a whole new bundle: textures re-made in Images encoded again as ZORB,
// the write plan written whole, and the folder questions asked before anything is replaced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/settings.h"
#include "zorb/zorb.h"

namespace vantolin::core {
class ImageCodecs;
class MessageLog;
}  // namespace vantolin::core

namespace vantolin::ui {

class Host;
struct ImageEntry;
struct ImagesWorkspace;
struct ScenesWorkspace;

// ZORB bytes and what the encoder says of them.
struct ZorbEncoding {
  std::vector<std::uint8_t> bytes;
  std::string description;
};

// The pixels (RGBA8, w × h) through the pipeline with `settings`, written as ZORB whatever their output says.
core::Result<ZorbEncoding> encode_source_as_zorb(std::span<const std::uint8_t> pixels,
                                                 const std::optional<zorb::SdfPlane>& sdf, std::uint32_t width,
                                                 std::uint32_t height, const core::Settings& settings,
                                                 const core::ImageCodecs& codecs);

// The image's source with its own settings, as ZORB.
core::Result<ZorbEncoding> reencode_image_as_zorb(const ImageEntry& image, const core::ImageCodecs& codecs);

// Pixels that do not make ZORB with their own settings: at most 256 a side, 256 colours, on/off alpha.
core::Result<ZorbEncoding> fit_texture_to_zorb(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                               std::uint32_t height, const std::string& name,
                                               const core::ImageCodecs& codecs);

// The fitted size: kept when both sides are at most 256, else the longer side 256, rounded half up.
std::pair<std::uint32_t, std::uint32_t> zorb_fit_size(std::uint32_t width, std::uint32_t height);

// One warning per mesh with islands outside its texture, kept for the next flush.
void queue_island_warnings(ScenesWorkspace& scenes);
void flush_pending_warnings(ScenesWorkspace& scenes, core::MessageLog& log);

// The two paths name one folder once normalised, ignoring a trailing separator.
bool same_scene_folder(const std::filesystem::path& a, const std::filesystem::path& b);

// Painted pixels wait to be handed to Images, or an image the save reads is still being made.
bool scene_save_must_wait(const ScenesWorkspace& scenes, const ImagesWorkspace& images);

// Writes the open scene into `target`; every outcome is a log line. Waits (as the pending dialog)
// while Images is still making the scene's textures or painted pixels wait to be handed over.
// With `then_quit`, asks the host to quit once the bundle is written, never when it is not.
void save_scene(ScenesWorkspace& scenes, Host& host, const std::filesystem::path& target, bool over_original,
                ImagesWorkspace& images, const core::ImageCodecs& codecs, core::MessageLog& log,
                bool then_quit = false);

// The folder picker's answer: saves at once into an empty or missing folder, else asks first.
void confirm_overwrite_original(ScenesWorkspace& scenes, std::uint64_t id,
                                const std::optional<std::filesystem::path>& folder, Host& host, ImagesWorkspace& images,
                                const core::ImageCodecs& codecs, core::MessageLog& log);

struct SceneSaveAnswer {
  std::vector<std::string> lines;  // what the save logged, in order
  bool deferred = false;           // waiting for Images; the save runs by itself later
};

// The save as a command does it: never over the scene's own folder nor into a folder holding files.
core::Result<SceneSaveAnswer> scene_save_command(ScenesWorkspace& scenes, Host& host,
                                                 const std::filesystem::path& target, ImagesWorkspace& images,
                                                 const core::ImageCodecs& codecs, core::MessageLog& log);

}  // namespace vantolin::ui
