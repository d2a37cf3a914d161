// The pipeline jobs and answers as byte messages, and the checks an answer read back must pass.
#include "vantolin-ui/images/byte_form.h"

#include <bit>
#include <string>
#include <utility>

#include "vantolin-core/common/settings/image_fields.h"
#include "vantolin-core/common/settings/json_text_reader.h"
#include "vantolin-ui/images/messages.h"

namespace vantolin::ui {

namespace {

// Turns image jobs and pipeline results into byte messages and back. Outgoing records are first
// copied into plain message structs, with enums as bytes, doubles as their bits and settings as
// JSON text, which encode_message then writes. Incoming bytes become the same structs through
// decode_message, and job_of, preview_of and file_of check them before building live records. A
// message whose parts disagree therefore ends as a failure, not as a record that later code would
// index out of bounds. PipelineByteForm joins the job encoder and the result decoder behind the
// ByteForm interface.
constexpr std::uint8_t kFormats = 5;  // ImageFormat Png to Zorb

// ---- Answer records as they travel --------------------------------------------------------

struct StageMessage {
  std::string name;
  std::uint64_t ms_bits = 0;  // the double's bits: the form has no 64-bit floats
};

// `entries` holds four bytes per colour, so 16 colours take 64 bytes. `transparent_index` is
// checked only when `has_transparent` is set.
struct PaletteMessage {
  ByteMessage entries;
  bool has_transparent = false;
  std::uint32_t transparent_index = 0;
};

// Either size may be absent by itself; an absent one stays distinct from a size of 0.
struct WebpSizesMessage {
  std::optional<std::uint64_t> lossless;
  std::optional<std::uint64_t> lossy;
};

// `image` holds four bytes per pixel, while `indices` and the distance plane hold one. `palette`
// and `indices` must be both present or both absent. preview_of checks these rules on arrival; the
// struct itself enforces none of them.
struct ImagePreviewMessage {
  ByteMessage image;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::optional<PaletteMessage> palette;
  std::optional<ByteMessage> indices;
  std::vector<StageMessage> stages;
  std::optional<std::string> note;
  std::uint64_t crop[6] = {};  // x, y, width, height, image width, image height
  std::uint8_t crop_state = 0;
  std::optional<DistancePlane> sdf_plane;
  std::uint64_t colour_count = 0;
  bool coarse = false;
  bool prefiltered = false;
  std::uint8_t format = 0;
  std::string output_settings;  // compact JSON text
  std::vector<std::string> problems;
  std::uint64_t total_ms_bits = 0;
  bool decoded_lossy = false;
  std::optional<WebpSizesMessage> smallest_webp;
};

struct FieldPreviewMessage {
  ByteMessage rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string output_settings;
  std::string note;
};

using PreviewMessage = std::variant<ImagePreviewMessage, FieldPreviewMessage>;

// A refused file carries neither bytes nor hash. `size` may be given without `bytes`, as for a
// hash-only answer, but when bytes are present it must equal their count.
struct EncodedFileMessage {
  bool refused = false;
  std::uint64_t size = 0;
  std::optional<std::uint64_t> hash;
  std::optional<ByteMessage> bytes;
  std::string description;
  std::vector<std::string> problems;
  std::uint8_t format = 0;
};

using ResultMessage = PipelineResultMessage<PreviewMessage, EncodedFileMessage>;

// The fields overloads name the members that travel, in order. A member added to a struct but not
// to its overload would be left out of the message.
template <class Ar>
void fields(Ar& ar, StageMessage& m) {
  ar(m.name, m.ms_bits);
}
template <class Ar>
void fields(Ar& ar, PaletteMessage& m) {
  ar(m.entries, m.has_transparent, m.transparent_index);
}
template <class Ar>
void fields(Ar& ar, WebpSizesMessage& m) {
  ar(m.lossless, m.lossy);
}
template <class Ar>
void fields(Ar& ar, ImagePreviewMessage& m) {
  ar(m.image, m.width, m.height, m.palette, m.indices, m.stages, m.note);
  // The array goes through one figure at a time, always six, so no count travels with it.
  for (std::uint64_t& figure : m.crop) ar(figure);
  ar(m.crop_state, m.sdf_plane, m.colour_count, m.coarse, m.prefiltered, m.format, m.output_settings, m.problems,
     m.total_ms_bits, m.decoded_lossy, m.smallest_webp);
}
template <class Ar>
void fields(Ar& ar, FieldPreviewMessage& m) {
  ar(m.rgba, m.width, m.height, m.output_settings, m.note);
}
template <class Ar>
void fields(Ar& ar, EncodedFileMessage& m) {
  ar(m.refused, m.size, m.hash, m.bytes, m.description, m.problems, m.format);
}

// ---- Helpers ------------------------------------------------------------------------------

ByteMessage copy_of(const SharedBytes& bytes) { return bytes ? ByteMessage(*bytes) : ByteMessage(); }
// The result is never null, even for no bytes. Since copy_of writes a null pointer as an empty
// message, a null buffer sent without an optional around it comes back as an empty one.
SharedBytes shared(ByteMessage bytes) { return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)); }

std::string output_text(const core::OutputSettings& output) { return core::settings_codec::record_text(output); }

core::Failure unreadable(std::string_view what) {
  return core::fail("the answer's " + std::string(what) + " do not agree");
}

// width × height × `per` without overflow, or none.
std::optional<std::uint64_t> area(std::uint64_t width, std::uint64_t height, std::uint64_t per) {
  // Dividing before multiplying catches the wrap: for 2^33 by 2^31, UINT64_MAX / 2^33 is 2^31 - 1,
  // which the height exceeds, so the result is none. A zero side skips the division and gives an
  // area of 0.
  if (width != 0 && height > UINT64_MAX / width) return std::nullopt;
  const std::uint64_t n = width * height;
  if (per != 0 && n > UINT64_MAX / per) return std::nullopt;
  return n * per;
}

// Numbers 0 to 4 pass and 5 is the first refused. The check must precede the cast, which would
// accept a number that no format has.
core::Result<core::ImageFormat> format_of(std::uint8_t value) {
  if (value >= kFormats) return core::fail("format " + std::to_string(value) + " is not one of 5");
  return static_cast<core::ImageFormat>(value);
}

// ---- Jobs ----------------------------------------------------------------------------------

PipelineJobMessage job_message(const ImageJob& job) {
  return std::visit(
      [](const auto& j) -> PipelineJobMessage {
        using J = std::decay_t<decltype(j)>;
        if constexpr (std::is_same_v<J, SetSourceJob>) {
          std::optional<DistancePlane> plane;
          // DistancePlane takes its bits first and SdfPlane its levels first, so the arguments
          // swap places between here and job_of.
          if (j.sdf_plane) plane = DistancePlane{j.sdf_plane->bits, j.sdf_plane->levels};
          return SetSourceMessage{j.id, copy_of(j.pixels), j.width, j.height, std::move(plane)};
        } else if constexpr (std::is_same_v<J, RunJob>) {
          return RunMessage{j.id, j.generation, j.settings.to_json_text(), static_cast<std::uint8_t>(j.source_format),
                            j.webp_lossless};
        } else if constexpr (std::is_same_v<J, EncodeJob>) {
          return EncodeMessage{j.id,
                               j.request,
                               j.settings.to_json_text(),
                               static_cast<std::uint8_t>(j.source_format),
                               j.webp_lossless,
                               j.hash_only};
        } else if constexpr (std::is_same_v<J, SetBakedMapsJob>) {
          return BakedMapsMessage{j.id, j.ao, j.label, j.zenith};
        } else {
          // This branch takes any alternative not named above. A new kind of job needs its own
          // branch, or one with an `id` would leave here as a ForgetMessage.
          return ForgetMessage{j.id};
        }
      },
      job);
}

// Adds which part failed to the reader's own error, so the caller can pass the text on as it is.
core::Result<core::Settings> settings_of(const std::string& text) {
  auto settings = core::settings_codec::record_from_json_text<core::Settings>(text);
  if (!settings) return core::fail("the job's settings do not read: " + settings.error());
  return settings;
}

// Takes the message by value so that pixels and maps are moved into the job, not copied again.
core::Result<ImageJob> job_of(PipelineJobMessage message) {
  if (auto* m = std::get_if<SetSourceMessage>(&message)) {
    // Four bytes per pixel: a 2 by 3 source needs exactly 24. An overflowing size is refused along
    // with a wrong one.
    const auto bytes = area(m->width, m->height, 4);
    if (!bytes || m->pixels.size() != *bytes) return core::fail("the job's pixels do not match its size");
    std::optional<zorb::SdfPlane> plane;
    if (m->plane) plane = zorb::SdfPlane{std::move(m->plane->plane), m->plane->bits};
    return ImageJob(SetSourceJob{m->image_id, shared(std::move(m->pixels)), m->width, m->height, std::move(plane)});
  }
  if (auto* m = std::get_if<RunMessage>(&message)) {
    auto settings = settings_of(m->settings);
    if (!settings) return core::fail(settings.error());
    auto format = format_of(m->source_format);
    if (!format) return core::fail(format.error());
    return ImageJob(RunJob{m->image_id, m->generation, std::move(*settings), *format, m->webp_lossless});
  }
  if (auto* m = std::get_if<EncodeMessage>(&message)) {
    auto settings = settings_of(m->settings);
    if (!settings) return core::fail(settings.error());
    auto format = format_of(m->source_format);
    if (!format) return core::fail(format.error());
    return ImageJob(
        EncodeJob{m->image_id, m->request_id, std::move(*settings), *format, m->webp_lossless, m->hash_only});
  }
  if (auto* m = std::get_if<BakedMapsMessage>(&message))
    return ImageJob(SetBakedMapsJob{m->image_id, std::move(m->ao), std::move(m->label), std::move(m->zenith)});
  // The four other alternatives have returned by now, so std::get finds the ForgetMessage it
  // expects.
  return ImageJob(ForgetJob{std::get<ForgetMessage>(message).image_id});
}

// ---- Answers -------------------------------------------------------------------------------

PreviewMessage preview_message(const PreviewOutput& preview) {
  if (const auto* field = std::get_if<FieldPreview>(&preview))
    return FieldPreviewMessage{copy_of(field->rgba), field->width, field->height, output_text(field->output_settings),
                               field->note};
  const auto& image = std::get<ImagePreview>(preview);
  const core::PipelineOutput& out = image.output;
  ImagePreviewMessage m;
  m.image = copy_of(out.image);
  m.width = out.width;
  m.height = out.height;
  if (out.palette)
    m.palette = PaletteMessage{out.palette->palette, out.palette->has_transparent, out.palette->transparent_index};
  // `indices` is left unset without a pointer. An empty buffer in its place would count as present
  // and break the pairing with the palette that preview_of requires.
  if (out.indices) m.indices = copy_of(out.indices);
  // The bits are those of the stage's `seconds` figure, with no scaling, so 0.25 comes back as
  // exactly 0.25.
  for (const core::StageTime& stage : out.stages)
    m.stages.push_back({stage.name, std::bit_cast<std::uint64_t>(stage.seconds)});
  m.note = out.note;
  const core::CropBox& c = out.crop;
  // preview_of hands these six figures to CropBox by position, so the order must stay the same in
  // both places.
  const std::uint64_t crop[6] = {c.x, c.y, c.width, c.height, c.image_width, c.image_height};
  std::copy(std::begin(crop), std::end(crop), std::begin(m.crop));
  m.crop_state = static_cast<std::uint8_t>(c.state);
  if (out.sdf_plane) m.sdf_plane = DistancePlane{out.sdf_plane->bits, out.sdf_plane->levels};
  m.colour_count = out.colour_count;
  m.coarse = out.coarse;
  m.prefiltered = out.prefiltered;
  m.format = static_cast<std::uint8_t>(image.format);
  m.output_settings = output_text(image.output_settings);
  m.problems = image.problems;
  m.total_ms_bits = std::bit_cast<std::uint64_t>(image.total_ms);
  m.decoded_lossy = image.decoded_lossy;
  if (image.smallest_webp)
    m.smallest_webp = WebpSizesMessage{image.smallest_webp->lossless, image.smallest_webp->lossy};
  return m;
}

core::Result<core::OutputSettings> output_of(const std::string& text) {
  auto output = core::OutputSettings::from_json_text(text);
  if (!output) return core::fail("the answer's output settings do not read: " + output.error());
  return output;
}

// The checks run from sizes to contents, and a failed one returns before anything reaches the
// caller. The message is taken by value because its buffers are moved into the preview.
core::Result<PreviewOutput> preview_of(PreviewMessage message) {
  if (auto* m = std::get_if<FieldPreviewMessage>(&message)) {
    const auto bytes = area(m->width, m->height, 4);
    if (!bytes || m->rgba.size() != *bytes) return unreadable("field pixels and size");
    auto output = output_of(m->output_settings);
    if (!output) return core::fail(output.error());
    return PreviewOutput(FieldPreview{shared(std::move(m->rgba)), m->width, m->height, *output, std::move(m->note)});
  }
  auto& m = std::get<ImagePreviewMessage>(message);
  // The views take sizes as 32-bit numbers.
  if (m.width > UINT32_MAX || m.height > UINT32_MAX) return unreadable("size and pixels");
  // With `per` 1 this is the pixel count, against which the image, the indices and the distance
  // plane are all measured.
  const auto pixels = area(m.width, m.height, 1);
  // Dividing the byte count avoids multiplying the pixels by four, which could overflow. The
  // remainder test is needed too: 10 bytes give 10 / 4 = 2 and would otherwise pass for 2 pixels.
  if (!pixels || m.image.size() / 4 != *pixels || m.image.size() % 4 != 0) return unreadable("size and pixels");
  if (m.palette.has_value() != m.indices.has_value()) return unreadable("palette and indices");
  ImagePreview preview;
  core::PipelineOutput& out = preview.output;
  if (m.palette) {
    const std::size_t entries = m.palette->entries.size() / 4;
    // Indices are single bytes, so more than 256 entries could not be addressed; an empty palette
    // would leave no valid index.
    if (m.palette->entries.size() % 4 != 0 || entries == 0 || entries > 256) return unreadable("palette entries");
    if (m.palette->has_transparent && m.palette->transparent_index >= entries)
      return unreadable("palette and its transparent index");
    if (m.indices->size() != *pixels) return unreadable("indices and size");
    // Every index is tested, so later palette lookups stay in range: with 16 entries, 15 passes
    // and 16 refuses the answer.
    for (std::uint8_t index : *m.indices)
      if (index >= entries) return unreadable("indices and palette");
    out.palette =
        core::StagePalette{std::move(m.palette->entries), m.palette->has_transparent, m.palette->transparent_index};
    out.indices = shared(std::move(*m.indices));
  }
  if (m.sdf_plane) {
    if (m.sdf_plane->bits < 1 || m.sdf_plane->bits > 3 || m.sdf_plane->plane.size() != *pixels)
      return unreadable("distance plane and size");
    // A level must fit in the plane's bits. With 2 bits, 3 >> 2 is 0 and passes, while 4 >> 2 is 1
    // and is refused.
    for (std::uint8_t level : m.sdf_plane->plane)
      if (level >> m.sdf_plane->bits) return unreadable("distance plane and its bits");
    out.sdf_plane =
        std::make_shared<const zorb::SdfPlane>(zorb::SdfPlane{std::move(m.sdf_plane->plane), m.sdf_plane->bits});
  }
  // Numbers up to that of `Off` pass. A crop state added after `Off` would be refused until this
  // bound moves with it.
  if (m.crop_state > static_cast<std::uint8_t>(core::CropState::Off)) return unreadable("crop figures");
  auto format = format_of(m.format);
  if (!format) return core::fail(format.error());
  auto output = output_of(m.output_settings);
  if (!output) return core::fail(output.error());
  // The buffer is moved only now because the size check above still had to read it.
  out.image = shared(std::move(m.image));
  out.width = m.width;
  out.height = m.height;
  for (StageMessage& stage : m.stages)
    out.stages.push_back({std::move(stage.name), std::bit_cast<double>(stage.ms_bits)});
  out.note = std::move(m.note);
  out.crop = core::CropBox{
      m.crop[0], m.crop[1], m.crop[2], m.crop[3], m.crop[4], m.crop[5], static_cast<core::CropState>(m.crop_state)};
  out.colour_count = m.colour_count;
  out.coarse = m.coarse;
  out.prefiltered = m.prefiltered;
  preview.format = *format;
  preview.output_settings = *output;
  preview.problems = std::move(m.problems);
  preview.total_ms = std::bit_cast<double>(m.total_ms_bits);
  preview.decoded_lossy = m.decoded_lossy;
  if (m.smallest_webp) preview.smallest_webp = WebpSizes{m.smallest_webp->lossless, m.smallest_webp->lossy};
  return PreviewOutput(std::move(preview));
}

// `bytes` starts absent and is filled only from a real buffer. Sending an empty one for a null
// pointer would make file_of reject refused files, and hash-only answers would fail too.
EncodedFileMessage file_message(const EncodedFile& file) {
  EncodedFileMessage m{file.refused,
                       file.size,
                       file.hash,
                       std::nullopt,
                       file.description,
                       file.problems,
                       static_cast<std::uint8_t>(file.format)};
  if (file.bytes) m.bytes = copy_of(file.bytes);
  return m;
}

// Checks the file by itself; whether bytes are allowed under the hash-only flag is for
// decode_pipeline_result, which has that flag.
core::Result<EncodedFile> file_of(EncodedFileMessage m) {
  auto format = format_of(m.format);
  if (!format) return core::fail(format.error());
  if (m.bytes && m.bytes->size() != m.size) return unreadable("encoded bytes and size");
  if (m.refused && (m.bytes || m.hash)) return unreadable("refusal and bytes");
  EncodedFile file{m.refused, m.size, m.hash, nullptr, std::move(m.description), std::move(m.problems), *format};
  if (m.bytes) file.bytes = shared(std::move(*m.bytes));
  return file;
}

// Holds no state: both directions pass straight to the free functions, so a message can be encoded
// or decoded without this object as well.
class PipelineByteForm final : public ByteForm<ImageJob, PipelineResult> {
 public:
  Route<ImageJob> route(ImageJob job) override { return encode_image_job(job); }
  core::Result<PipelineResult> read_back(std::span<const std::uint8_t> message) override {
    return decode_pipeline_result(message);
  }
};

}  // namespace

ByteMessage encode_image_job(const ImageJob& job) { return encode_message(job_message(job)); }

// Fails in two stages: first when the bytes do not form a job message, then when the message's
// settings, format or pixel count do not hold up.
core::Result<ImageJob> decode_image_job(std::span<const std::uint8_t> message) {
  auto read = decode_message<PipelineJobMessage>(message);
  if (!read) return core::fail(read.error());
  return job_of(std::move(*read));
}

ByteMessage encode_pipeline_result(const PipelineResult& result) {
  if (const auto* preview = std::get_if<PreviewAnswer>(&result)) {
    // The empty PreviewMessage only fills the place of the outcome; one of the two branches below
    // replaces it with the preview or the run's error.
    RunResultMessage<PreviewMessage> m{preview->id, preview->generation, PreviewMessage{}};
    if (preview->outcome) m.outcome = preview_message(*preview->outcome);
    else m.outcome = core::fail(preview->outcome.error());
    return encode_message(ResultMessage(std::move(m)));
  }
  const auto& encoded = std::get<EncodedAnswer>(result);
  EncodeResultMessage<EncodedFileMessage> m{encoded.id, encoded.request, encoded.hash_only, EncodedFileMessage{}};
  if (encoded.outcome) m.outcome = file_message(*encoded.outcome);
  else m.outcome = core::fail(encoded.outcome.error());
  return encode_message(ResultMessage(std::move(m)));
}

// An outer failure means the message could not be used. An answer holding a failed outcome means
// the message was sound and the pipeline reported an error, with the ids kept so that it can be
// matched to its request.
core::Result<PipelineResult> decode_pipeline_result(std::span<const std::uint8_t> message) {
  auto read = decode_message<ResultMessage>(message);
  if (!read) return core::fail(read.error());
  if (auto* run = std::get_if<RunResultMessage<PreviewMessage>>(&*read)) {
    // A failed run's message is the answer; a preview that does not check out refuses the message.
    if (!run->outcome)
      return PipelineResult(PreviewAnswer{run->image_id, run->generation, core::fail(run->outcome.error())});
    auto preview = preview_of(std::move(*run->outcome));
    if (!preview) return core::fail(preview.error());
    return PipelineResult(PreviewAnswer{run->image_id, run->generation, std::move(*preview)});
  }
  auto& encoded = std::get<EncodeResultMessage<EncodedFileMessage>>(*read);
  if (!encoded.outcome)
    return PipelineResult(
        EncodedAnswer{encoded.image_id, encoded.request_id, encoded.flag, core::fail(encoded.outcome.error())});
  auto file = file_of(std::move(*encoded.outcome));
  if (!file) return core::fail(file.error());
  // An answer that asked only for a hash must not bring bytes. The test stands here because the
  // flag belongs to the answer, not to the file record.
  if (encoded.flag && file->bytes) return unreadable("hash-only flag and bytes");
  return PipelineResult(EncodedAnswer{encoded.image_id, encoded.request_id, encoded.flag, std::move(*file)});
}

// Messages that do not decode are left out and the rest keep their order. With three messages and
// an unreadable second, two results return, so match them by their ids and not by position.
std::vector<PipelineResult> decode_pipeline_messages(const std::vector<ByteMessage>& messages) {
  std::vector<PipelineResult> results;
  for (const ByteMessage& message : messages) {
    auto result = decode_pipeline_result(message);
    if (result) results.push_back(std::move(*result));
  }
  return results;
}

// The class is local to this source, so callers reach it only through the interface and own the
// object they get.
std::unique_ptr<ByteForm<ImageJob, PipelineResult>> pipeline_byte_form() {
  return std::make_unique<PipelineByteForm>();
}

}  // namespace vantolin::ui
