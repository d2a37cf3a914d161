// The Images workspace's work for one frame: release last frame's textures, apply the worker's
// answers, and ask for the encoded summaries of results that have settled.
#include "vantolin-ui/images/update.h"

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/fnv1a.h"
#include "foundation/number_text.h"
#include "vantolin-ui/images/bakes.h"
#include "vantolin-ui/images/busy.h"
#include "vantolin-ui/images/export_images.h"
#include "vantolin-ui/images/pipeline_queue.h"
#include "vantolin-ui/images/save_format.h"
#include "vantolin-ui/images/save_image.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

namespace {

// A result waits this long after it settles before its file is worked out: the summary costs a
// second encoding.
constexpr double kSummaryDelaySeconds = 0.15;

// Starts at 1, so a cache key of 0 can stand for no result yet.
std::atomic<std::uint64_t> g_result_version{1};

// The total is logged for either kind of preview, the separate stages only for an image that went
// through the pipeline.
void log_timings(const ImageEntry& entry, const PreviewOutput& preview, core::MessageLog& log) {
  const PreviewFacts facts = preview_facts(preview);
  log.push(core::LogLevel::Info,
           "  the pipeline: " + core::js_to_fixed(facts.total_ms, 0) + " ms (worker) — " + entry.name);
  if (const auto* image = std::get_if<ImagePreview>(&preview))
    for (const core::StageTime& stage : image->output.stages)
      log.push(core::LogLevel::Info, "    " + stage.name + ": " + core::js_to_fixed(stage.seconds, 0) + " ms");
}

void apply_preview(ImagesWorkspace& images, PreviewAnswer& answer, TexturePort* textures, core::MessageLog& log) {
  ImageEntry* entry = find_image(images, answer.id);
  // A closed image, or an older run while a newer one is out: dropped, busy as it was.
  if (entry == nullptr || !entry->job.current(answer.generation)) return;
  entry->job.busy = false;
  // A failed run changes only the error: the previous result, its texture and its summary stay in
  // place.
  if (!answer.outcome) {
    log.push(core::LogLevel::Error, entry->name + ": " + answer.outcome.error());
    entry->error = answer.outcome.error();
  } else {
    PreviewOutput& preview = *answer.outcome;
    if (images.verbose_timings) log_timings(*entry, preview, log);
    const PreviewFacts facts = preview_facts(preview);
    // The old texture is only put aside here; the next `update` releases it, because the frame
    // being built may still draw with it.
    if (entry->after_texture) images.retired_textures.push_back(*entry->after_texture);
    entry->after_texture.reset();
    if (facts.pixels)
      entry->after_texture = load_texture(textures, "after-" + std::to_string(entry->id), facts.width, facts.height,
                                          *facts.pixels, TextureSampling{.linear = false});
    // Each applied result gets a new number, so caches keyed on it notice the change even when the
    // size is the same.
    entry->result_version = take_result_version();
    entry->result = std::move(preview);
    entry->error.reset();
    // The summary described the replaced result. Clearing it lets `schedule_summaries` consider
    // the entry again.
    entry->encoded.reset();
  }
  // Reached after success and failure alike, so a pending rerun is not lost when the run before it
  // fails.
  if (entry->job.rerun) queue_image_job(images, entry->id);
}

// Compares size first, then a 64-bit hash of the whole file, since a summary's answer carries no
// bytes to compare. A missing file or hash counts as different.
bool same_file(const SharedBytes& file, const EncodedFile& encoded) {
  if (!encoded.hash || !file || file->size() != encoded.size) return false;
  return core::fnv1a_64(std::string_view(reinterpret_cast<const char*>(file->data()), file->size())) == *encoded.hash;
}

void apply_summary(ImagesWorkspace& images, EncodedAnswer& answer) {
  ImageEntry* entry = find_image(images, answer.id);
  // Only the request the entry is waiting for is accepted. With none pending the optional is empty
  // and differs from every number, so late answers drop out here.
  if (entry == nullptr || entry->summary_request != answer.request) return;
  entry->summary_request.reset();
  EncodedSummary summary;
  if (!answer.outcome) {
    summary.refused = true;
    summary.problems = {answer.outcome.error()};
    // A failed outcome holds no file to read the format from, so it is worked out from the entry.
    summary.format = save_format(*entry);
  } else {
    const EncodedFile& file = *answer.outcome;
    summary.refused = file.refused;
    summary.size = file.size;
    summary.note = file.description;
    summary.problems = file.problems;
    summary.format = file.format;
    summary.identical_to_file = !file.refused && same_file(entry->file_bytes, file);
  }
  entry->encoded = std::move(summary);
}

// Offers the answer to each possible taker in turn: a registered request by its number, then the
// summaries, an export and a save. The first that claims it ends the search.
void apply_encoded(ImagesWorkspace& images, EncodedAnswer& answer, Host& host, core::MessageLog& log) {
  if (auto asked = images.encode_requests.find(answer.request); asked != images.encode_requests.end()) {
    asked->second = std::move(answer);
    return;
  }
  // These answers come without bytes, so they must stop here and not reach the export or the save.
  if (answer.hash_only) {
    apply_summary(images, answer);
    return;
  }
  if (take_export_encoding(images, answer, host, log)) return;
  take_save_encoding(images, answer, host, log);
  // Nobody else waits for an encoding: the reply is dropped.
}

// Works in two passes: the first starts each settled result's delay and collects the ones whose
// time is up, the second sends their jobs or fills in the summary directly.
void schedule_summaries(ImagesWorkspace& images) {
  const bool busy = images_busy(images);
  std::vector<std::uint64_t> due;
  for (ImageEntry& entry : images.entries) {
    if (entry.encoded || entry.summary_request || entry.job.busy || entry.job.rerun || !entry.result) continue;
    // Set once, even while other images are busy, so the wait counts from the first frame this
    // entry is seen settled: at 10.0 it falls due at 10.15.
    if (!entry.summary_due) entry.summary_due = images.now + kSummaryDelaySeconds;
    if (!busy && images.now >= *entry.summary_due) due.push_back(entry.id);
  }
  for (std::uint64_t id : due) {
    const std::uint64_t request = ++images.next_request_id;  // used up even when no job goes out
    // The ids were collected from the entries just above and nothing here removes one, so the
    // lookup finds its entry.
    ImageEntry& entry = *find_image(images, id);
    // A file written as it is needs no encoding, so its summary is complete in this same frame;
    // otherwise the last argument asks the worker for size and hash only.
    if (!writes_as_is(images, entry)) {
      entry.summary_request = request;
      send_image_job(images.pipeline, EncodeJob{entry.id, request, entry.settings, entry.source_info.format,
                                                source_webp_lossless(entry), true});
      continue;
    }
    EncodedSummary summary;
    const bool painted = entry.painted_bytes != nullptr;
    summary.size = painted ? entry.painted_bytes->size() : entry.file_bytes ? entry.file_bytes->size() : 0;
    summary.note = painted ? "the painted source as it is" : "the file as it is";
    summary.identical_to_file = !painted;
    summary.format = entry.source_info.format;
    entry.encoded = std::move(summary);
  }
}

// A summary still waiting out its delay needs another frame to notice that the time has come, even
// when nothing is busy and no input arrives.
bool repaint_wanted(const ImagesWorkspace& images) {
  if (images_busy(images)) return true;
  for (const ImageEntry& entry : images.entries)
    if (entry.summary_due && !entry.summary_request && !entry.encoded) return true;
  return false;
}

}  // namespace

// Relaxed order is enough: callers need distinct numbers, and the counter does not publish other
// data.
std::uint64_t take_result_version() { return g_result_version.fetch_add(1, std::memory_order_relaxed); }

// The order matters: last frame's textures go before new ones are retired, and answers are applied
// before summaries are scheduled, so a fresh result starts its delay in the same frame.
bool ImagesWorkspace::update(double frame_now, TexturePort* textures, Host& host, core::MessageLog& log) {
  now = frame_now;
  // Retired during the last frame, which has been drawn by now.
  if (textures != nullptr)
    for (const Texture& texture : retired_textures) textures->release(texture.id);
  // Cleared without a texture port as well, so the list cannot grow from frame to frame.
  retired_textures.clear();

  for (PipelineResult& result : take_pipeline_results(pipeline)) {
    if (auto* preview = std::get_if<PreviewAnswer>(&result)) {
      apply_preview(*this, *preview, textures, log);
    } else {
      apply_encoded(*this, std::get<EncodedAnswer>(result), host, log);
    }
  }

  step_image_bakes(*this);
  schedule_summaries(*this);
  // An export waits until nothing is busy. The state is asked for anew, since the steps above may
  // have changed it.
  if (!images_busy(*this)) start_requested_export(*this, host, log);

  if (images_busy(*this)) {
    // Keeps the time of the first busy frame, so the elapsed time grows until the work ends.
    if (!busy_since) busy_since = now;
  } else {
    busy_since.reset();
  }
  return repaint_wanted(*this);
}

}  // namespace vantolin::ui
