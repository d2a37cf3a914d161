// The animations worker's messages in the compact binary form, and the checks a reply must pass.
#include "vantolin-ui/animations/byte_form.h"

#include <bit>
#include <utility>

#include "vantolin-core/common/settings/json_text_reader.h"
#include "vantolin-core/common/settings/mesh_fields.h"
#include "vantolin-ui/animations/messages.h"
#include "vantolin-ui/animations/worker.h"

namespace vantolin::ui {

namespace {

// 64-bit floats travel as their bits: the form has none.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
// Undoes bits() exactly, signed zero included: 1.0 travels as 0x3FF0000000000000 and comes back as
// the same double.
double real(std::uint64_t b) { return std::bit_cast<double>(b); }

// One track's report in types the form can carry. Member order matters beyond fields():
// output_message() fills this by position, and a swap of two neighbouring 64-bit counts would
// still build.
struct TrackMessage {
  std::string node_name;
  std::string interpolation;
  std::string path;
  std::uint64_t keys_before = 0, keys_after = 0, bytes_before = 0, bytes_after = 0;
  std::uint64_t error = 0;
  bool fixed = false, quantized = false;
  std::uint8_t status = 0;
};
// One list of fields serves both writing and reading, so its order is the byte layout, and a
// change here alters the form for both directions at once.
template <class Ar>
void fields(Ar& ar, TrackMessage& m) {
  ar(m.node_name, m.interpolation, m.path, m.keys_before, m.keys_after, m.bytes_before, m.bytes_after, m.error, m.fixed,
     m.quantized, m.status);
  if constexpr (Ar::reading) {
    // output_of() casts this byte straight to core::TrackStatus, so a value past 8 has to be
    // refused here, while reading.
    if (m.status > 8) ar.fail("track outcome " + std::to_string(m.status) + " is not one of 9");
  }
}

// The durations, largest errors, gaps and start shift hold the bits of doubles, while the track,
// key and byte counts are plain integers. Both kinds share one type, so assigning such a field to
// a double without real() would build and yield a huge number.
struct AnimationMessage {
  std::string name;
  std::vector<TrackMessage> tracks;
  std::uint64_t clip_index = 0;
  std::uint64_t duration_before = 0, duration_after = 0;
  std::uint64_t tracks_before = 0, tracks_after = 0, keys_before = 0, keys_after = 0, bytes_before = 0, bytes_after = 0;
  std::uint64_t max_rotation_error = 0, max_translation_error = 0;
  std::uint64_t gap[4] = {};  // before rotation, translation; after rotation, translation
  std::uint64_t start_shift = 0;
  bool added = false;
};
template <class Ar>
void fields(Ar& ar, AnimationMessage& m) {
  ar(m.name, m.tracks, m.clip_index, m.duration_before, m.duration_after, m.tracks_before, m.tracks_after,
     m.keys_before, m.keys_after, m.bytes_before, m.bytes_after, m.max_rotation_error, m.max_translation_error);
  // The array has the same fixed length in both directions, so its elements go one by one with no
  // count in front.
  for (std::uint64_t& g : m.gap) ar(g);
  ar(m.start_shift, m.added);
}

// Slots in counts and reals are known by index alone, so output_message() and output_of() must
// agree on each one. The reals are bits of doubles, like those in AnimationMessage.
struct OutputMessage {
  ByteMessage bytes;
  ByteMessage animation_bytes;
  std::vector<AnimationMessage> animations;
  std::optional<std::string> root_name;
  std::vector<std::string> left_out;
  std::uint64_t counts[13] = {};  // the totals' counts in record order
  std::uint64_t reals[4] = {};    // rig coverage, largest rotation and translation errors, rig size
  bool has_meshes = false, geometry_stripped = false;
};
template <class Ar>
void fields(Ar& ar, OutputMessage& m) {
  ar(m.bytes, m.animation_bytes, m.animations, m.root_name, m.left_out);
  for (std::uint64_t& c : m.counts) ar(c);
  for (std::uint64_t& r : m.reals) ar(r);
  ar(m.has_meshes, m.geometry_stripped);
}

using ReplyMessage = ClipResultMessage<OutputMessage>;

// Flattens a result into messages by copying, which leaves the source untouched. output_of() is
// the inverse, so a field added here must be taken back there.
OutputMessage output_message(const core::AnimationGlbResult& out) {
  OutputMessage m;
  m.bytes = out.bytes;
  m.animation_bytes = out.animation_bytes;
  for (const core::ClipReport& c : out.clip_reports) {
    AnimationMessage a{c.name,
                       {},
                       c.clip_index,
                       bits(c.duration_before),
                       bits(c.duration_after),
                       c.tracks_before,
                       c.tracks_after,
                       c.keys_before,
                       c.keys_after,
                       c.bytes_before,
                       c.bytes_after,
                       bits(c.max_rotation_error),
                       bits(c.max_translation_error),
                       {bits(c.gap_before.rotation_deg), bits(c.gap_before.translation), bits(c.gap_after.rotation_deg),
                        bits(c.gap_after.translation)},
                       bits(c.start_shift),
                       c.added};
    // Interpolation and path travel as their words, which output_of() parses again, while the
    // status goes as its number.
    for (const core::TrackReport& t : c.tracks)
      a.tracks.push_back({t.node_name, std::string(t.interpolation.word()), std::string(t.path.word()), t.keys_before,
                          t.keys_after, t.bytes_before, t.bytes_after, bits(t.error), t.fixed, t.quantized,
                          static_cast<std::uint8_t>(t.status)});
    m.animations.push_back(std::move(a));
  }
  m.root_name = out.root_name;
  m.left_out = out.left_out;
  // The order must match the pointer table in output_of(): slot 2 is clip_count in both. Swapping
  // two entries in only one table would build and silently exchange two totals.
  const std::uint64_t counts[13] = {
      out.file_bytes_before, out.file_bytes_after,  out.clip_count,        out.tracks_before, out.dead_tracks,
      out.collapsed_tracks,  out.unassigned_tracks, out.removed_tracks,    out.keys_before,   out.keys_after,
      out.quantized_tracks,  out.cubic_tracks,      out.undecimated_tracks};
  std::copy(std::begin(counts), std::end(counts), m.counts);
  m.reals[0] = bits(out.rig_coverage);
  m.reals[1] = bits(out.max_rotation_error);
  m.reals[2] = bits(out.max_translation_error);
  m.reals[3] = bits(out.rig_size);
  m.has_meshes = out.has_meshes;
  m.geometry_stripped = out.geometry_stripped;
  return m;
}

// Takes the message by value so that the names and the two byte buffers can be moved out rather
// than copied.
core::AnimationGlbResult output_of(OutputMessage m) {
  core::AnimationGlbResult out;
  for (AnimationMessage& a : m.animations) {
    core::ClipReport c;
    c.name = std::move(a.name);
    c.clip_index = a.clip_index;
    c.duration_before = real(a.duration_before);
    c.duration_after = real(a.duration_after);
    c.tracks_before = a.tracks_before;
    c.tracks_after = a.tracks_after;
    c.keys_before = a.keys_before;
    c.keys_after = a.keys_after;
    c.bytes_before = a.bytes_before;
    c.bytes_after = a.bytes_after;
    c.max_rotation_error = real(a.max_rotation_error);
    c.max_translation_error = real(a.max_translation_error);
    c.gap_before = {real(a.gap[0]), real(a.gap[1])};
    c.gap_after = {real(a.gap[2]), real(a.gap[3])};
    c.start_shift = real(a.start_shift);
    c.added = a.added;
    for (TrackMessage& t : a.tracks) {
      core::TrackReport r;
      r.node_name = std::move(t.node_name);
      r.interpolation = core::parse_interpolation(t.interpolation);
      r.path = core::parse_target_path(t.path);
      r.keys_before = t.keys_before;
      r.keys_after = t.keys_after;
      r.bytes_before = t.bytes_before;
      r.bytes_after = t.bytes_after;
      r.error = real(t.error);
      r.fixed = t.fixed;
      r.quantized = t.quantized;
      r.status = static_cast<core::TrackStatus>(t.status);
      c.tracks.push_back(std::move(r));
    }
    out.clip_reports.push_back(std::move(c));
  }
  out.root_name = std::move(m.root_name);
  out.left_out = std::move(m.left_out);
  std::uint64_t* counts[13] = {
      &out.file_bytes_before, &out.file_bytes_after,  &out.clip_count,        &out.tracks_before, &out.dead_tracks,
      &out.collapsed_tracks,  &out.unassigned_tracks, &out.removed_tracks,    &out.keys_before,   &out.keys_after,
      &out.quantized_tracks,  &out.cubic_tracks,      &out.undecimated_tracks};
  // Writes through the pointers into out, so each listed total must itself be a std::uint64_t.
  // Slot 9, for example, lands in keys_after.
  for (int i = 0; i < 13; ++i) *counts[i] = m.counts[i];
  out.rig_coverage = real(m.reals[0]);
  out.max_rotation_error = real(m.reals[1]);
  out.max_translation_error = real(m.reals[2]);
  out.rig_size = real(m.reals[3]);
  out.has_meshes = m.has_meshes;
  out.geometry_stripped = m.geometry_stripped;
  out.bytes = std::move(m.bytes);
  out.animation_bytes = std::move(m.animation_bytes);
  return out;
}

ClipBytes shared(ByteMessage bytes) { return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)); }

class AnimationsByteForm final : public ByteForm<ClipJob, ClipReply> {
 public:
  // The result is either the encoded bytes of an optimize job or the job itself, handed back
  // unchanged for every other kind.
  Route<ClipJob> route(ClipJob job) override {
    if (auto* optimize = std::get_if<OptimizeClipJob>(&job)) return encode_clip_job(*optimize);
    return job;  // a rig model holds draw data that has no byte form: it loads here
  }
  core::Result<ClipReply> read_back(std::span<const std::uint8_t> message) override {
    return decode_clip_reply(message);
  }
};

}  // namespace

// A null rig stays absent from the message, null settings are replaced by the defaults, and a null
// clip leaves the message's clip as it was initialised. A decoded job therefore has non-null clip
// and settings pointers, but a null rig if none was sent.
ByteMessage encode_clip_job(const OptimizeClipJob& job) {
  ClipOptimizeMessage m;
  m.key = {job.clip_id, job.generation};
  if (job.clip) m.clip = *job.clip;
  if (job.rig) m.rig = *job.rig;
  m.settings = (job.settings ? *job.settings : core::AnimationOptimizeSettings{}).to_json_text();
  return encode_message(m);
}

core::Result<OptimizeClipJob> decode_clip_job(std::span<const std::uint8_t> message) {
  auto m = decode_message<ClipOptimizeMessage>(message);
  if (!m) return core::fail(m.error());
  // The settings are JSON text inside the binary message, so they can fail to parse even after the
  // message itself has decoded. That fails the whole job before any of it is built.
  auto settings = core::settings_codec::record_from_json_text<core::AnimationOptimizeSettings>(m->settings);
  if (!settings) return core::fail("the job's settings do not read: " + settings.error());
  OptimizeClipJob job;
  job.clip = shared(std::move(m->clip));
  job.settings = std::make_shared<const core::AnimationOptimizeSettings>(std::move(settings).value());
  job.clip_id = m->key.first;
  job.generation = m->key.second;
  if (m->rig) job.rig = shared(std::move(*m->rig));
  return job;
}

// Of a successful outcome only the output is sent, and decode_clip_reply() makes the rest from it
// with read_back_preview_clips(). A failed outcome travels as its error.
ByteMessage encode_clip_reply(const OptimizedReply& reply) {
  ReplyMessage m;
  m.key = {reply.clip_id, reply.generation};
  if (reply.outcome) m.outcome = output_message((*reply.outcome)->output);
  else m.outcome = core::fail(reply.outcome.error());
  return encode_message(m);
}

// Failure has two levels. An error result means that not even the key could be read, so the reply
// cannot be matched to a clip; a later decoding failure becomes an OptimizedReply that carries the
// key and an error outcome.
core::Result<ClipReply> decode_clip_reply(std::span<const std::uint8_t> message) {
  auto key = decode_message<JobKey>(message);
  if (!key) return core::fail(key.error());
  // The same bytes are decoded a second time, now in full. Having read the key on its own first
  // keeps the clip id and generation at hand when the body is damaged, so the failure still names
  // its clip.
  auto m = decode_message<ReplyMessage>(message);
  if (!m)
    return ClipReply(OptimizedReply{key->first, key->second, core::fail("the worker's answer did not read back")});
  // A failure the worker reported keeps its own message, unlike the fixed text used above for a
  // body that does not decode.
  if (!m->outcome) return ClipReply(OptimizedReply{key->first, key->second, core::fail(m->outcome.error())});
  return ClipReply(
      OptimizedReply{key->first, key->second, read_back_preview_clips(output_of(std::move(m->outcome).value()))});
}

std::unique_ptr<ByteForm<ClipJob, ClipReply>> animations_byte_form() { return std::make_unique<AnimationsByteForm>(); }

}  // namespace vantolin::ui
