// The Images workspace state: the open images, their settings groups and the pipeline remote.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-core/common/settings/settings.h"
#include "vantolin-core/image/ao/bake.h"
#include "vantolin-core/image/ao/geometry.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-core/image/io/hdr_image.h"
#include "vantolin-ui/images/hdr_peak.h"
#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/images/sent_sheet.h"
#include "vantolin-ui/workers/job_slot.h"
#include "vantolin-ui/workers/remote.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

// Where the Images workspace's request counter starts; its seam gives it.
inline constexpr std::uint64_t kImagesRequestStart = 1;

// One `Settings` shared by the images of a group, and whether any of it was changed.
struct SettingsGroup {
  core::Settings settings;
  bool changed = false;  // while clear, a save in the source format writes the file as it is
};

// Where a model's or scene's texture came from; the owner fills and reads the three texts.
struct TextureOrigin {
  std::string group;  // "model:{id}" or "scene:{id}"
  std::string first;
  std::string second;
  std::optional<std::string> third;
};

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What saving an image in its output format would write.
struct EncodedSummary {
  bool refused = false;    // impossible in that format, or the encoding failed (see `problems`)
  std::uint64_t size = 0;  // meaningful only when not refused
  std::string note;        // the encoder's description, or "the file as it is"
  std::vector<std::string> problems;
  bool identical_to_file = false;  // byte for byte the file the image was opened from
  core::ImageFormat format = core::ImageFormat::Png;
};

// The geometry whose triangles sample a texture.
using BakeGeometry = core::AoGeometry;

struct BakeSource {
  std::string key;
  std::shared_ptr<const BakeGeometry> geometry;
};

// The maps of a finished bake, one byte per texel, rows top to bottom.
struct BakedMaps {
  std::vector<std::uint8_t> ao;
  std::string key;
  std::vector<std::uint8_t> zenith;
  std::uint64_t rays = 0;  // cast by the bake, for the status shown when the key comes back
};

struct BakeNone {};
struct BakeWaiting {};
struct BakeRunning {
  double progress = 0;
};
struct BakeDone {
  std::uint64_t rays = 0;
};
struct BakeFailed {
  std::string message;
};
using BakeStatus = std::variant<BakeNone, BakeWaiting, BakeRunning, BakeDone, BakeFailed>;

struct ImageEntry {
  std::uint64_t id = 0;
  std::string name;
  std::optional<std::string> path;
  SharedBytes file_bytes;     // as opened; for a float source the 8-bit PNG view made from it
  SharedBytes source_pixels;  // RGBA8, size.width × size.height × 4
  PixelSize size;
  core::SourceInfo source_info;  // the decoder's facts and warnings
  core::Settings settings;       // the group's settings as they apply to this image
  std::string group = "images";
  std::optional<TextureOrigin> origin;
  std::string_view float_kind;  // "Radiance HDR", "OpenEXR" or "converted HDR" for a float source
  std::shared_ptr<const core::HdrImage> hdr;
  // The Radiance HDR or OpenEXR file an image was opened from: its format's name and its size.
  std::optional<std::pair<std::string_view, std::uint64_t>> float_file;
  float exposure = 0;  // EV of the 8-bit view of a float source
  std::uint64_t source_revision = 0;
  JobSlot job;  // the preview Run: sent at once, run again when the settings changed while it was out
  std::optional<PreviewOutput> result;
  std::uint64_t result_version = 0;
  std::optional<std::string> error;  // the last failed Run's message
  std::optional<EncodedSummary> encoded;
  std::optional<double> summary_due;
  std::optional<std::uint64_t> summary_request;
  std::optional<Texture> before_texture;
  std::optional<Texture> after_texture;
  std::optional<Texture> painted_texture;
  SharedBytes painted_bytes;  // encoded bytes that replaced the source after painting
  SharedBytes before_pixels;  // the pixels from before the first paint
  std::optional<std::string> pending_bake_key;
  std::optional<BakeSource> bake_source;
  std::optional<BakedMaps> baked_maps;
  std::optional<std::string> failed_bake_key;  // found nothing to bake onto; not tried again
  double bake_due = 0;
  BakeStatus bake_status;
};

struct RunningBake {
  std::string key;
  std::uint64_t image = 0;
  core::AoBakeJob job;
};

// A Save of the selected image: waiting for its encoding, or ready for the dialog's answer.
struct PendingSave {
  bool ready = false;
  std::string note;  // what the bytes are, for the "Saved" line
  SharedBytes bytes;
  std::uint64_t image = 0;
};

// One image's part of an export: the encoding's failure, or the file (no bytes when refused).
struct ExportItem {
  std::uint64_t image = 0;
  core::Result<EncodedFile> outcome = EncodedFile{};
};

struct ExportFile {
  std::string name;  // inside the chosen folder
  SharedBytes bytes;
};

struct ExportIdle {};
struct ExportRequested {};
struct ExportCollecting {
  std::vector<ExportItem> results;
  std::map<std::uint64_t, std::uint64_t> outstanding;  // request id to image id
};
// Where the sent sheet's image and its data stand among the files, so that the data follows the
// image's name when that gives way to another.
struct ExportSheetData {
  std::size_t image_file = 0;
  std::size_t data_file = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct ExportAwaitingFolder {
  std::vector<ExportFile> files;
  std::optional<ExportSheetData> sheet_data;
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;
  std::vector<std::string> failures;  // "{name}: {why}" of each that failed
  std::uint64_t request = 0;
};
using ExportState = std::variant<ExportIdle, ExportRequested, ExportCollecting, ExportAwaitingFolder>;

struct ExportNotYet {};
// Cancelled, or nothing could be prepared (every image skipped or failed): then no folder was asked for.
struct ExportNothingWritten {
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;
  std::vector<std::string> reasons;  // "{name}: {why}" of each image skipped or failed
};
struct ExportWritten {
  std::filesystem::path folder;
  std::uint64_t written = 0;
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;
  std::vector<std::string> failures;  // "{name}: {why}" of each that failed
};
using LastExport = std::variant<ExportNotYet, ExportNothingWritten, ExportWritten>;

// Every image in its own save format; otherwise an `OutputFormat` value for all.
inline constexpr std::uint8_t kExportOwnFormats = 255;

// One input of a channel combine: a channel of an open image, or a constant.
struct CombineSlot {
  bool is_image = false;
  std::uint64_t image = 0;
  std::uint8_t channel = 0;  // 0 red, 1 green, 2 blue, 3 alpha
  std::uint8_t constant = 0;
  bool operator==(const CombineSlot&) const = default;
};

// The red, green, blue and alpha inputs, in that order.
struct CombineRequest {
  std::array<CombineSlot, 4> slots;
  bool operator==(const CombineRequest&) const = default;
};

struct SplitChannelsOp {
  std::uint64_t image = 0;
};
using ChannelOp = std::variant<SplitChannelsOp, CombineRequest>;

// Every input a constant on its own channel: R, G, B black, A opaque.
inline constexpr CombineRequest kInitialCombineSlots{{CombineSlot{false, 0, 0, 0}, CombineSlot{false, 0, 1, 0},
                                                      CombineSlot{false, 0, 2, 0}, CombineSlot{false, 0, 3, 255}}};

class Host;

// What the stage shows through transparent pixels.
enum class Backdrop : std::uint8_t { Checker, Black, White, Magenta };

// "checker", "black", "white", "magenta".
std::string_view backdrop_text(Backdrop backdrop);

struct ImagesWorkspace {
  explicit ImagesWorkspace(PipelineRemote pipeline);

  // The frame's work, before anything is drawn: textures retired last frame released, finished
  // answers applied, encoded summaries of settled results asked for. `now` is the frame's clock
  // in seconds. True when another frame is wanted within 100 ms for work still outstanding.
  bool update(double now, TexturePort* textures, Host& host, core::MessageLog& log);

  // The save dialog's answer: the pending bytes written, and the sent sheet's description beside
  // them when this is its image. A cancelled dialog or an unknown request does nothing.
  void on_save_reply(std::uint64_t request, const std::optional<std::filesystem::path>& path, Host& host,
                     core::MessageLog& log);

  std::vector<ImageEntry> entries;              // in opening order
  std::map<std::string, SettingsGroup> groups;  // "images" always exists
  std::uint64_t next_image_id = 1;
  std::uint64_t source_revision = 0;
  std::uint64_t next_request_id = kImagesRequestStart;  // incremented before use; also numbers the one-off encode jobs
  SharedRequests requests;  // the application's registry; none for a workspace made on its own
  PipelineRemote pipeline;
  std::optional<std::uint64_t> selection;
  double now = 0;  // this frame's clock, seconds since the program started
  std::optional<double> busy_since;
  bool verbose_timings = false;
  std::vector<Texture> retired_textures;  // released at the start of the next update
  // One-off encodes asked by commands: none while waiting, then the reply.
  std::map<std::uint64_t, std::optional<EncodedAnswer>> encode_requests;
  std::optional<RunningBake> running_bake;  // one bake at a time

  // The stage's view, kept as long as the workspace; the stage, the compare control and the view
  // commands write it. The image's top-left corner sits at the stage corner + `view_pan`, and
  // `view_zoom` is points per image pixel.
  ImVec2 view_pan{0, 0};
  float view_zoom = 1;
  ImVec2 stage_size{0, 0};               // of the last frame
  std::optional<PixelSize> fitted_size;  // the image size the view was last set up for
  bool fit_pending = false;              // fit at the next frame with a usable stage
  float split = 0.5f;                    // divider at this share of the width; 0: only after
  bool toggle_compare = false;           // false: swipe with a divider; true: hold H for before
  Backdrop backdrop = Backdrop::Checker;
  bool picking_colour = false;
  std::optional<Texture> checker_texture;  // made once

  std::map<std::uint64_t, PendingSave> pending_saves;
  ExportState export_state;
  std::uint8_t export_format = kExportOwnFormats;
  LastExport last_export;
  std::optional<SentSheet> sent_sheet;  // not cleared when its image closes
  // Asked by the settings panel while it draws, run after it in the same frame.
  std::optional<std::pair<std::uint64_t, float>> pending_hdr_convert;  // image id, exposure EV
  std::optional<ChannelOp> pending_channel_op;
  CombineRequest combine_slots = kInitialCombineSlots;  // kept between frames
  HdrPeakMemo hdr_peak;
};

// The settings of a new group: the defaults with palette, adjust, crop and resize off, output Source.
core::Settings group_default_settings();

// What a new image starts with: its group's settings, sized to it while resize is off, with its
// own palette when it arrived indexed.
core::Settings settings_for_image(const core::Settings& group, std::uint32_t width, std::uint32_t height,
                                  std::optional<std::span<const std::uint8_t>> source_palette);

// The WebP lossless flag a job carries: the source's, when the source is a WebP of known kind.
std::optional<bool> source_webp_lossless(const ImageEntry& entry);

// The file the image was opened from, as the user knows it: for a float source the float file,
// not the 8-bit view made from it.
std::uint64_t source_file_size(const ImageEntry& entry);
std::string source_format_name(const ImageEntry& entry);

// The open image with this id, or none.
const ImageEntry* find_image(const ImagesWorkspace& images, std::uint64_t id);
ImageEntry* find_image(ImagesWorkspace& images, std::uint64_t id);

}  // namespace vantolin::ui
