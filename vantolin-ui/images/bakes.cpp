// Bakes onto textures: the per-image key and delay, one running bake, its budgeted steps and
// the hand-over of its maps.
#include "vantolin-ui/images/bakes.h"

#include <algorithm>

#include "foundation/number_text.h"
#include "vantolin-ui/images/pipeline_queue.h"

namespace vantolin::ui {

namespace {

// Takes a texture from a changed bake key to finished maps, one bake at a time. Each call of
// step_image_bakes lets schedule compare the images' keys with what is baked, failed, running or
// waiting, lets start turn a key that has held into the running bake, and lets step spend the
// frame's budget on it. The state between frames lives in the image entries and `running_bake`.
// Finished maps are kept on the entry and sent to the worker, and a new image job follows.
bool wants_bake(const ImageEntry& entry) {
  const core::AdjustSettings& adjust = entry.settings.adjust;
  return entry.bake_source && adjust.enabled && (adjust.ao || adjust.zenith);
}

// Picks at most one image whose key has held long enough.
std::optional<std::uint64_t> schedule(ImagesWorkspace& images) {
  std::optional<std::uint64_t> candidate;
  for (ImageEntry& entry : images.entries) {
    if (!wants_bake(entry)) {
      entry.pending_bake_key.reset();
      if (!std::holds_alternative<BakeDone>(entry.bake_status)) entry.bake_status = BakeNone{};
      continue;
    }
    const std::string key = bake_key(entry.bake_source->key, entry.settings);
    const bool baked = entry.baked_maps && entry.baked_maps->key == key;
    // A failed key is not tried again until the source key, samples or distance change it.
    if (baked || entry.failed_bake_key == key) {
      // A key that came back before its bake started shows what that key got, not Waiting.
      if (entry.pending_bake_key) {
        if (baked) entry.bake_status = BakeDone{entry.baked_maps->rays};
        else entry.bake_status = BakeFailed{core::AoBakeJob::kNothingToBake};
      }
      entry.pending_bake_key.reset();
      continue;
    }
    const RunningBake* running = images.running_bake ? &*images.running_bake : nullptr;
    if (running && running->image == entry.id && running->key == key) continue;
    // Each change restarts the delay: a key first seen at 10.0 is due at 10.3, but another change
    // at 10.2 moves that to 10.5.
    if (entry.pending_bake_key != key) {
      entry.pending_bake_key = key;
      entry.bake_due = images.now + kBakeDelaySeconds;
      entry.bake_status = BakeWaiting{};
      continue;
    }
    // The first due image in list order wins. Another image's running bake blocks it, while an
    // outdated bake of the same image may be replaced. The loop goes on so that later entries
    // still get their keys updated.
    if (images.now >= entry.bake_due && !candidate && (!running || running->image == entry.id)) candidate = entry.id;
  }
  return candidate;
}

// Needs `pending_bake_key` and `bake_source` set, as schedule ensures for its candidate.
void start(ImagesWorkspace& images, ImageEntry& entry) {
  const std::string key = *entry.pending_bake_key;
  entry.pending_bake_key.reset();
  const BakeSource source = *entry.bake_source;
  const core::AdjustSettings& adjust = entry.settings.adjust;
  core::Result<core::AoBakeJob> job = core::AoBakeJob::create(source.geometry, entry.size.width, entry.size.height,
                                                              adjust.aoDistance, adjust.aoSamples);
  if (!job) {
    entry.failed_bake_key = key;
    entry.bake_status = BakeFailed{job.error()};
    images.running_bake.reset();  // a running bake can only have been this image's
    return;
  }
  entry.bake_status = BakeRunning{0};
  images.running_bake.emplace(RunningBake{key, entry.id, std::move(*job)});
}

void step(ImagesWorkspace& images) {
  RunningBake& bake = *images.running_bake;
  std::uint64_t done = 0;
  // Each run gets only what is left: after 150000 units, the next may use 250000.
  while (done < kBakeFrameBudget && bake.job.phase() != core::AoPhase::Done)
    done += bake.job.run(kBakeFrameBudget - done);
  ImageEntry* entry = find_image(images, bake.image);
  if (bake.job.phase() != core::AoPhase::Done) {
    if (entry) entry->bake_status = BakeRunning{bake.job.progress()};
    return;
  }
  // Moved out first, so `running_bake` can be emptied while the finished job's maps are still read
  // below.
  RunningBake finished = std::move(*images.running_bake);
  images.running_bake.reset();
  if (!entry) return;  // closed meanwhile: the maps go with it
  const auto ao = finished.job.ao_map();
  const auto zenith = finished.job.zenith_map();
  entry->baked_maps =
      BakedMaps{{ao.begin(), ao.end()}, finished.key, {zenith.begin(), zenith.end()}, finished.job.rays_cast()};
  entry->bake_status = BakeDone{finished.job.rays_cast()};
  // The maps go out before the image's job is queued; the other way round, that job could run with
  // the older maps.
  send_image_job(images.pipeline,
                 SetBakedMapsJob{entry->id, entry->baked_maps->ao, finished.key, entry->baked_maps->zenith});
  queue_image_job(images, entry->id);
}

}  // namespace

// The `ao` and `zenith` switches are not part of the key, so changing from one to the other reuses
// the maps, which one job makes together.
std::string bake_key(const std::string& source_key, const core::Settings& settings) {
  return source_key + "|" + core::js_number_to_string(settings.adjust.aoSamples) + "|" +
         core::js_number_to_string(settings.adjust.aoDistance);
}

void set_image_bake_source(ImagesWorkspace& images, std::uint64_t id, std::optional<BakeSource> source) {
  ImageEntry* entry = find_image(images, id);
  if (!entry) return;
  if (entry->bake_source && source && entry->bake_source->key == source->key) return;
  entry->bake_source = std::move(source);
}

// Starting comes before stepping, so a new bake gets its first budget in the same frame.
void step_image_bakes(ImagesWorkspace& images) {
  if (const std::optional<std::uint64_t> candidate = schedule(images)) start(images, *find_image(images, *candidate));
  if (images.running_bake) step(images);
}

}  // namespace vantolin::ui
