// The image jobs as the pipeline worker runs them: sources, previews (a lossy output encoded and
// decoded back, so the preview shows the file), encodings for saving, baked maps and forgetting.
#include "vantolin-ui/images/worker.h"

#include <string>
#include <string_view>
#include <utility>

#include "foundation/fnv1a.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/image/encode/encode.h"
#include "vantolin-core/image/output/encode_for_output.h"

namespace vantolin::ui {

namespace {

constexpr std::string_view kNotLoaded = "That image is not loaded.";

// Only the two grey outputs replace the shipped image; with another SDF output the job takes the
// ordinary pipeline.
bool ships_field(const core::Settings& settings) {
  return settings.sdf.enabled &&
         (settings.sdf.output == core::SdfOutput::Grey8 || settings.sdf.output == core::SdfOutput::Grey16);
}

int field_bits(const core::GeneratedSdf& field) { return field.grey.sixteen_bit ? 16 : 8; }

// The generator's own notes follow in brackets, joined with semicolons, so "a" and "b" end the
// text with " (a; b)".
std::string field_note(const core::GeneratedSdf& field) {
  std::string note = "SDF: what ships is the field, a " + std::to_string(field_bits(field)) + "-bit greyscale PNG " +
                     std::to_string(field.grey.width) + "×" + std::to_string(field.grey.height) +
                     " — set it in the SDF tab";
  if (!field.field.notes.empty()) {
    note += " (";
    for (std::size_t i = 0; i < field.field.notes.size(); ++i) note += (i ? "; " : "") + field.field.notes[i];
    note += ")";
  }
  return note;
}

core::SourceInfo source_of(core::ImageFormat format, std::optional<bool> webp_lossless) {
  core::SourceInfo source;
  source.format = format;
  source.webp_lossless = webp_lossless;
  return source;
}

// Moves the bytes into one immutable buffer that the preview, the answer and `last_encoding` can
// hold together without copying it.
SharedBytes share(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// The field when the settings ship one in grey instead of the image; none otherwise.
core::Result<std::shared_ptr<const SdfCacheEntry>> shipped_field(WorkerImage& image, const core::Settings& settings) {
  // A success holding a null pointer means that no field ships. Callers therefore test the result
  // for failure first and the pointer second.
  if (!ships_field(settings)) return std::shared_ptr<const SdfCacheEntry>();
  return cached_sdf_plane(image, settings.sdf);
}

// The pointer is borrowed from the map and holds until that record is erased, so it must not be
// kept beyond the job.
WorkerImage* record_of(PipelineWorker& worker, std::uint64_t id) {
  auto found = worker.images.find(id);
  return found == worker.images.end() ? nullptr : &found->second;
}

// Takes one of two routes. A shipped grey field is shown directly; otherwise the pipeline runs,
// and a lossy format is also encoded and decoded so that its losses are visible. Each failure goes
// back as an answer with the job's generation, so the workspace can end its busy state.
PipelineResult run_preview(PipelineWorker& worker, RunJob& job) {
  auto answer = [&](core::Result<PreviewOutput> outcome) {
    return PipelineResult(PreviewAnswer{job.id, job.generation, std::move(outcome)});
  };
  WorkerImage* record = record_of(worker, job.id);
  if (record == nullptr) return answer(core::fail(std::string(kNotLoaded)));
  WorkerImage& image = *record;
  auto field = shipped_field(image, job.settings);
  if (!field) return answer(core::fail(field.error()));
  if (*field) {
    const core::GeneratedSdf& made = (*field)->field;
    FieldPreview preview;
    // The field is expanded to RGBA for drawing only; the file itself is the PNG that `run_encode`
    // sends.
    preview.rgba = share(::sdf::grey_field_to_rgba(made.grey));
    preview.width = static_cast<std::uint32_t>(made.grey.width);
    preview.height = static_cast<std::uint32_t>(made.grey.height);
    preview.output_settings = job.settings.output;
    preview.note = field_note(made);
    return answer(PreviewOutput(std::move(preview)));
  }

  const core::ImageCodecs& codecs = worker.codecs();
  core::Result<core::OutputRun> ran = core::run_for_output(
      image.cache, job.settings, source_of(job.source_format, job.webp_lossless), std::nullopt, codecs);
  if (!ran) return answer(core::fail(ran.error()));

  ImagePreview preview;
  preview.output = std::move(ran->output);
  preview.format = ran->format;
  preview.output_settings = ran->settings;
  for (const core::StageTime& stage : preview.output.stages) preview.total_ms += stage.seconds;
  const core::EncodeInput input = core::encode_input_of(preview.output);
  preview.problems = core::output_problems(ran->format, input);

  // The smaller WebP's bytes are the file: the lossy preview shows them and a save reuses them.
  SharedBytes bytes;
  if (ran->smallest) {
    preview.smallest_webp = WebpSizes{ran->smallest->lossless_size, ran->smallest->lossy_size};
    if (ran->smallest->bytes) bytes = share(std::move(*ran->smallest->bytes));
  }
  // A format with problems is not encoded. The preview then keeps the pipeline's own pixels and
  // carries the problems along.
  if (core::is_lossy_output(ran->format, ran->settings) && preview.problems.empty()) {
    // Bytes from the smallest-WebP choice are already the file, so a second encoding is made only
    // without them.
    if (!bytes) {
      core::Result<core::EncodedOutput> encoded = core::encode_result(input, ran->format, ran->settings, codecs);
      if (!encoded) return answer(core::fail(encoded.error()));
      if (encoded->bytes) bytes = share(std::move(*encoded->bytes));
    }
    // An encoding may succeed and still hold no bytes. Then there is nothing to decode, the
    // pipeline's pixels stay, and `decoded_lossy` is not set.
    if (bytes) {
      core::Result<core::RgbaPixels> decoded = codecs.decode(*bytes, ran->format);
      if (!decoded) return answer(core::fail(decoded.error()));
      // The decoded pixels are shown with the output's width and height, so both must agree with
      // the buffer: 64 × 32 needs 64 × 32 × 4 = 8192 bytes.
      if (decoded->width != preview.output.width || decoded->height != preview.output.height ||
          decoded->rgba.size() != preview.output.width * preview.output.height * 4)
        return answer(core::fail("The " + std::string(core::image_format_name(ran->format)) +
                                 " file decoded back to another size than it was written at."));
      // Replaced only after the encoding, so the encoder works from the pipeline's pixels and not
      // from ones that have already lost detail.
      preview.output.image = share(std::move(decoded->rgba));
      preview.decoded_lossy = true;
    }
  }
  // Kept under the job's full settings, so a save with the same ones gets exactly the bytes the
  // preview showed. A run that made no bytes leaves the older entry, which still matches only its
  // own settings.
  if (bytes) image.last_encoding = LastEncoding{job.settings, ran->settings, bytes, ran->format};
  return answer(PreviewOutput(std::move(preview)));
}

// `bytes` must not be null. Size and hash are taken before the buffer is moved away; a hash-only
// answer leaves the buffer out.
EncodedFile encoded_file(SharedBytes bytes, std::string description, core::ImageFormat format, bool hash_only) {
  EncodedFile file;
  file.size = bytes->size();
  file.hash = core::fnv1a_64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  file.description = std::move(description);
  file.format = format;
  if (!hash_only) file.bytes = std::move(bytes);
  return file;
}

// Looks for the file in three places, cheapest to settle first: the shipped field's PNG, the bytes
// kept from the last lossy preview, and only then a fresh encoding.
PipelineResult run_encode(PipelineWorker& worker, EncodeJob& job) {
  auto answer = [&](core::Result<EncodedFile> outcome) {
    return PipelineResult(EncodedAnswer{job.id, job.request, job.hash_only, std::move(outcome)});
  };
  WorkerImage* record = record_of(worker, job.id);
  if (record == nullptr) return answer(core::fail(std::string(kNotLoaded)));
  WorkerImage& image = *record;
  auto field = shipped_field(image, job.settings);
  if (!field) return answer(core::fail(field.error()));
  if (*field) {
    const core::GeneratedSdf& made = (*field)->field;
    return answer(encoded_file(share(made.png), "SDF, greyscale PNG, " + std::to_string(field_bits(made)) + "-bit",
                               core::ImageFormat::Png, job.hash_only));
  }

  const core::SourceInfo source = source_of(job.source_format, job.webp_lossless);
  // The format can depend on the source as well as the settings, so it is resolved first and
  // compared along with them below.
  const core::ImageFormat format = core::resolve_output_format(job.settings.output, source).format;
  const std::optional<LastEncoding>& last = image.last_encoding;
  // Settings must match as a whole: a change in any compared field leads to a new encoding. The
  // shared buffer is handed on without a copy.
  if (last && last->format == format && last->settings == job.settings)
    return answer(encoded_file(last->bytes, core::describe_output(last->format, last->output, false), last->format,
                               job.hash_only));

  core::Result<core::OutputEncoding> made =
      core::encode_for_output(image.cache, job.settings, source, std::nullopt, worker.codecs());
  if (!made) return answer(core::fail(made.error()));
  core::EncodedOutput& encoded = made->encoded;
  // No bytes means the format refused the image. That is a successful answer with `refused` set
  // and the problems listed, unlike a failed outcome, which carries only an error text.
  if (!encoded.bytes) {
    EncodedFile refused;
    refused.refused = true;
    refused.description = std::move(encoded.description);
    refused.problems = std::move(encoded.problems);
    refused.format = made->format;
    return answer(std::move(refused));
  }
  return answer(
      encoded_file(share(std::move(*encoded.bytes)), std::move(encoded.description), made->format, job.hash_only));
}

}  // namespace

// An empty clock is replaced with `core::zero_clock`, so the caches receive one that can be
// called.
PipelineWorker::PipelineWorker(std::shared_ptr<const core::ImageCodecs> codecs, core::PipelineClock clock)
    : codecs_(std::move(codecs)), clock_(clock ? std::move(clock) : core::PipelineClock(core::zero_clock)) {}

// Without codecs the codecless set stands in, so the jobs need no null check. The reference must
// not outlive the worker when it comes from `codecs_`.
const core::ImageCodecs& PipelineWorker::codecs() const { return codecs_ ? *codecs_ : core::codecless_codecs(); }

// Setting a source, forgetting and setting baked maps only change the worker's records and return
// no answer. A preview or an encoding returns one, even when the image is not loaded.
std::optional<PipelineResult> run_image_job(PipelineWorker& worker, ImageJob&& job) {
  if (auto* source = std::get_if<SetSourceJob>(&job)) {
    // The old record goes first, so a source that cannot be taken leaves none behind.
    worker.images.erase(source->id);
    // A new source starts with an empty cache, no kept encoding and no SDF, so nothing derived
    // from the old pixels can be reused.
    WorkerImage image{core::PipelineCache(std::move(source->pixels), source->width, source->height, worker.clock()),
                      std::nullopt, nullptr};
    image.cache.set_source_sdf_plane(std::move(source->sdf_plane));
    worker.images.emplace(source->id, std::move(image));
    return std::nullopt;
  }
  if (auto* forget = std::get_if<ForgetJob>(&job)) {
    worker.images.erase(forget->id);
    return std::nullopt;
  }
  if (auto* maps = std::get_if<SetBakedMapsJob>(&job)) {
    WorkerImage* image = record_of(worker, maps->id);
    // Maps for an image that has no record are dropped without an answer.
    if (image == nullptr) return std::nullopt;
    // The span only views the label's characters, which live as long as the job.
    const auto* label = reinterpret_cast<const std::uint8_t*>(maps->label.data());
    image->cache.set_baked_maps(std::move(maps->ao), std::span(label, maps->label.size()), std::move(maps->zenith));
    // The kept encoding is matched by settings and format, which do not change with the maps, so
    // it has to be dropped or a save would return a file made with the old ones. The SDF cache
    // stays: it is generated from the source pixels alone.
    image->last_encoding.reset();
    return std::nullopt;
  }
  if (auto* run = std::get_if<RunJob>(&job)) return run_preview(worker, *run);
  // The job must be an `EncodeJob` by now. Another kind added to the variant needs its own branch
  // above, or `std::get` throws.
  return run_encode(worker, std::get<EncodeJob>(job));
}

std::unique_ptr<JobRunner<ImageJob, PipelineResult>> pipeline_runner(std::shared_ptr<const core::ImageCodecs> codecs,
                                                                     core::PipelineClock clock) {
  // The runner's function owns the worker, and `mutable` lets it change the records, so sources
  // and caches last from one job to the next.
  return make_runner<ImageJob, PipelineResult>(
      [worker = PipelineWorker(std::move(codecs), std::move(clock))](ImageJob job) mutable {
        return run_image_job(worker, std::move(job));
      });
}

// Keeps one field per image, the latest. Asking again with equal settings returns it at once,
// while switching between two settings generates it each time. A failure leaves the earlier entry
// in place.
core::Result<std::shared_ptr<const SdfCacheEntry>> cached_sdf_plane(WorkerImage& image,
                                                                    const core::SdfSettings& settings) {
  if (image.sdf_cache && image.sdf_cache->settings == settings) return image.sdf_cache;
  const core::PipelineCache& cache = image.cache;
  core::Result<core::GeneratedSdf> made = core::generate_sdf(*cache.source, static_cast<std::uint32_t>(cache.width),
                                                             static_cast<std::uint32_t>(cache.height), settings);
  if (!made) return core::fail(made.error());
  // A new entry is built instead of changing the old one, so a holder of the earlier pointer keeps
  // its field intact.
  image.sdf_cache = std::make_shared<const SdfCacheEntry>(SdfCacheEntry{settings, std::move(*made)});
  return image.sdf_cache;
}

}  // namespace vantolin::ui
