// The models jobs and answers as byte messages: the optimiser's output record as it travels.
#include "vantolin-ui/models/byte_form.h"

#include <bit>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "vantolin-ui/models/messages.h"
#include "vantolin-ui/workers/kept_back.h"

namespace vantolin::ui {

namespace {

// Doubles travel as their bits: the form has no 64-bit floats.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }
double value(std::uint64_t b) { return std::bit_cast<double>(b); }
// An absent value stays absent instead of turning into the bits of 0.0, so the reader can still
// tell none from zero. The inner call picks the double overload, so this does not call itself.
std::optional<std::uint64_t> bits(std::optional<double> d) {
  return d ? std::optional<std::uint64_t>(bits(*d)) : std::nullopt;
}
std::optional<double> value(std::optional<std::uint64_t> b) {
  return b ? std::optional<double>(value(*b)) : std::nullopt;
}

struct BitRangeMessage {
  std::uint8_t low = 0;
  std::uint8_t high = 0;
};
// The members stand in the order of the brace lists in output_message and output_of, which fill by
// position. Many neighbours share a type, so swapping two of them here would still compile and
// quietly cross their values; change the struct and both lists together.
struct MeshStatsMessage {
  std::optional<std::uint64_t> uv_error, normal_error, normal_error_95;
  std::string name, material;
  std::optional<std::uint32_t> texture;
  std::uint8_t normal_mode = 0, normal_bits = 0;
  float crease = 0;
  // position_error is the odd one out in this run of counts: it holds the bits of a double, so 0.5
  // is stored as 0x3FE0000000000000 and means nothing until value() turns it back.
  std::uint64_t source_mesh = 0, source_primitive = 0, triangles = 0, source_vertices = 0, stored_vertices = 0,
                drawn_vertices = 0, position_error = 0;
  float cutoff = 0;
  std::uint32_t texture_size = 0;
  bool texture_size_known = false, uv_stored = false;
  std::uint8_t uv_bits = 0;
  bool skinned = false;
  std::uint8_t position_bits = 0;
};
// rotation_error, move_error and scale_error are double bits, unlike the two track counts beside
// them. The ranges are optional and stay empty when the clip's statistics carry none.
struct ClipStatsMessage {
  std::string name;
  std::uint64_t tracks = 0, constant_tracks = 0, rotation_error = 0, move_error = 0, scale_error = 0;
  std::optional<BitRangeMessage> rotation_bits, move_bits;
};
struct CookMessage {
  std::vector<MeshStatsMessage> meshes;
  std::vector<ClipStatsMessage> clips;
  std::vector<std::uint64_t> image_sizes;
  std::vector<std::string> warnings;
  std::uint64_t bones = 0, hubo_size = 0, gzipped_size = 0;
  bool vertex_cache_order = false;
};
struct OutputMessage {
  ByteMessage preview, output;
  std::vector<std::string> notes;
  std::optional<CookMessage> cook;
  std::optional<ByteMessage> cooked_glb;
  std::uint64_t output_size = 0;
  bool in_place = false;
};

template <class Ar>
void fields(Ar& ar, BitRangeMessage& m) {
  ar(m.low, m.high);
}
template <class Ar>
void fields(Ar& ar, MeshStatsMessage& m) {
  // The archive gets the members in this order, which differs from nothing in the struct by
  // accident only: both sides have to agree on it, and a member left out of the list would not
  // travel at all.
  ar(m.uv_error, m.normal_error, m.normal_error_95, m.name, m.material, m.texture, m.normal_mode, m.normal_bits,
     m.crease, m.source_mesh, m.source_primitive, m.triangles, m.source_vertices, m.stored_vertices, m.drawn_vertices,
     m.position_error, m.cutoff, m.texture_size, m.texture_size_known, m.uv_stored, m.uv_bits, m.skinned,
     m.position_bits);
}
template <class Ar>
void fields(Ar& ar, ClipStatsMessage& m) {
  ar(m.name, m.tracks, m.constant_tracks, m.rotation_error, m.move_error, m.scale_error, m.rotation_bits, m.move_bits);
}
template <class Ar>
void fields(Ar& ar, CookMessage& m) {
  ar(m.meshes, m.clips, m.image_sizes, m.warnings, m.bones, m.hubo_size, m.gzipped_size, m.vertex_cache_order);
}
template <class Ar>
void fields(Ar& ar, OutputMessage& m) {
  ar(m.preview, m.output, m.notes, m.cook, m.cooked_glb, m.output_size, m.in_place);
}

using ResultMessage = ModelResultMessage<OutputMessage>;

std::optional<BitRangeMessage> range_message(const std::optional<core::BitRange>& r) {
  if (!r) return std::nullopt;
  return BitRangeMessage{r->first, r->second};
}
std::optional<core::BitRange> range_of(const std::optional<BitRangeMessage>& m) {
  if (!m) return std::nullopt;
  return core::BitRange{m->low, m->high};
}

// Copies rather than moves, because the reply is only lent by encode_model_reply. Each double
// inside the cook statistics goes through bits(); the float members crease and cutoff go over as
// they are.
OutputMessage output_message(const core::OptimizeOutput& out) {
  OutputMessage m{out.preview, out.output, out.notes, std::nullopt, out.cooked_glb, out.output_size, out.in_place};
  if (out.cook) {
    CookMessage c;
    for (const core::MeshCookStats& s : out.cook->meshes)
      c.meshes.push_back({bits(s.uv_error),
                          bits(s.normal_error),
                          bits(s.normal_error_95),
                          s.name,
                          s.material,
                          s.texture,
                          s.normal_mode,
                          s.normal_bits,
                          s.crease,
                          s.source_mesh,
                          s.source_primitive,
                          s.triangles,
                          s.source_vertices,
                          s.stored_vertices,
                          s.drawn_vertices,
                          bits(s.position_error),
                          s.cutoff,
                          s.texture_size,
                          s.texture_size_known,
                          s.uv_stored,
                          s.uv_bits,
                          s.skinned,
                          s.position_bits});
    for (const core::ClipCookStats& s : out.cook->clips)
      c.clips.push_back({s.name, s.tracks, s.constant_tracks, bits(s.rotation_error), bits(s.move_error),
                         bits(s.scale_error), range_message(s.rotation_bits), range_message(s.move_bits)});
    c.image_sizes = out.cook->image_sizes;
    c.warnings = out.cook->warnings;
    c.bones = out.cook->bones;
    c.hubo_size = out.cook->hubo_size;
    c.gzipped_size = out.cook->gzipped_size;
    c.vertex_cache_order = out.cook->vertex_cache_order;
    m.cook = std::move(c);
  }
  return m;
}

// The reverse of output_message, but by value, so strings and byte arrays are moved out of the
// decoded message. The two must change together, since a member handled in only one of them is
// lost or left at its default.
core::OptimizeOutput output_of(OutputMessage m) {
  core::OptimizeOutput out;
  out.preview = std::move(m.preview);
  out.output = std::move(m.output);
  out.notes = std::move(m.notes);
  out.cooked_glb = std::move(m.cooked_glb);
  out.output_size = m.output_size;
  out.in_place = m.in_place;
  if (m.cook) {
    core::CookReport r;
    for (MeshStatsMessage& s : m.cook->meshes)
      r.meshes.push_back({value(s.uv_error),
                          value(s.normal_error),
                          value(s.normal_error_95),
                          std::move(s.name),
                          std::move(s.material),
                          s.texture,
                          s.normal_mode,
                          s.normal_bits,
                          s.crease,
                          s.source_mesh,
                          s.source_primitive,
                          s.triangles,
                          s.source_vertices,
                          s.stored_vertices,
                          s.drawn_vertices,
                          value(s.position_error),
                          s.cutoff,
                          s.texture_size,
                          s.texture_size_known,
                          s.uv_stored,
                          s.uv_bits,
                          s.skinned,
                          s.position_bits});
    for (ClipStatsMessage& s : m.cook->clips)
      r.clips.push_back({std::move(s.name), s.tracks, s.constant_tracks, value(s.rotation_error), value(s.move_error),
                         value(s.scale_error), range_of(s.rotation_bits), range_of(s.move_bits)});
    r.image_sizes = std::move(m.cook->image_sizes);
    r.warnings = std::move(m.cook->warnings);
    r.bones = m.cook->bones;
    r.hubo_size = m.cook->hubo_size;
    r.gzipped_size = m.cook->gzipped_size;
    r.vertex_cache_order = m.cook->vertex_cache_order;
    out.cook = std::move(r);
  }
  return out;
}

// The posting side of the exchange. route turns a job into bytes or hands it back for local work,
// and read_back turns an answer into a reply. kept_ links the two: what route keeps under a key,
// read_back takes under that key.
class ModelsByteForm final : public ByteForm<ModelJob, ModelReply> {
 public:
  explicit ModelsByteForm(ModelsWorkerContext context) : context_(std::move(context)) {}

  Route<ModelJob> route(ModelJob job) override {
    if (auto* optimize = std::get_if<ModelOptimizeJob>(&job)) {
      // The generation is part of the key, so two optimisations of one model, say {7, 1} and {7,
      // 2}, keep their shown bytes apart.
      const JobKey key{optimize->id, optimize->generation};
      kept_.keep(key, optimize->shown);
      // A missing input travels as an empty message rather than being dereferenced. The shown
      // bytes are not sent, which is why they had to be kept above.
      return Route<ModelJob>(
          std::in_place_index<1>,
          encode_message(ModelJobMessage(OptimizeMessage{key, optimize->input ? *optimize->input : ByteMessage{},
                                                         optimize->recipe.to_json_text()})));
    }
    if (auto* write = std::get_if<WriteUvsJob>(&job)) {
      // UV writes use the revision where optimisations use the generation. Nothing is kept for
      // them, as read_back finishes them from the answer's bytes alone.
      WriteUvsMessage m{{write->id, write->revision}, write->bytes ? *write->bytes : ByteMessage{}, {}};
      for (const core::UvEdit& edit : write->edits) m.uv_sets.push_back(UvSet{edit.mesh, edit.primitive, edit.uvs});
      return Route<ModelJob>(std::in_place_index<1>, encode_message(ModelJobMessage(std::move(m))));
    }
    // Index 0 hands the job itself back, while index 1 above carries bytes.
    return Route<ModelJob>(std::in_place_index<0>, std::move(job));
  }

  core::Result<ModelReply> read_back(std::span<const std::uint8_t> message) override {
    auto decoded = decode_message<ResultMessage>(message);
    if (!decoded) return core::fail(decoded.error());
    if (auto* optimize = std::get_if<OptimizeResultMessage<OutputMessage>>(&*decoded)) {
      const JobKey key = optimize->key;
      // Taken before the outcome is looked at, so a failed optimisation does not leave its shown
      // bytes behind.
      SharedBytes shown = kept_.take(key);
      if (!optimize->outcome)
        return ModelReply(OptimizeReply{core::fail(optimize->outcome.error()), key.first, key.second});
      // The answer holds only the output record; the rest of the reply is made here from it, the
      // worker context and the kept bytes.
      return ModelReply(OptimizeReply{finish_optimize_reply(context_, output_of(std::move(*optimize->outcome)), shown),
                                      key.first, key.second});
    }
    // Whatever is not an optimise result has to be a UV result here: std::get throws on another
    // alternative, so a new kind of answer needs its own branch above.
    auto& write = std::get<WriteUvsResultMessage>(*decoded);
    if (!write.outcome)
      return ModelReply(WriteUvsReply{core::fail(write.outcome.error()), write.key.first, write.key.second});
    return ModelReply(
        WriteUvsReply{finish_uv_write_reply(std::move(*write.outcome)), write.key.first, write.key.second});
  }

 private:
  ModelsWorkerContext context_;
  KeptBackBytes kept_;
};

SharedBytes shared(ByteMessage bytes) { return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)); }

}  // namespace

core::Result<ModelJob> decode_model_job(std::span<const std::uint8_t> message) {
  auto decoded = decode_message<ModelJobMessage>(message);
  if (!decoded) return core::fail(decoded.error());
  if (auto* optimize = std::get_if<OptimizeMessage>(&*decoded)) {
    // With the callback null and exceptions off, malformed text gives a discarded value instead of
    // throwing, and from_json is then skipped. Unreadable JSON and settings that from_json rejects
    // both leave recipe empty and end in the same error.
    nlohmann::json json = nlohmann::json::parse(optimize->settings, nullptr, false);
    std::optional<core::OptimizeSettings> recipe;
    if (!json.is_discarded()) recipe = core::OptimizeSettings::from_json(json);
    if (!recipe) return core::fail("the job's settings do not read");
    SharedBytes input = shared(std::move(optimize->glb));
    // The null is the shown bytes, which were not sent to this side; read_back supplies them on
    // the other.
    return ModelJob(ModelOptimizeJob{input, std::move(*recipe), nullptr, optimize->key.first, optimize->key.second});
  }
  auto& write = std::get<WriteUvsMessage>(*decoded);
  WriteUvsJob job{{}, shared(std::move(write.glb)), write.key.first, write.key.second};
  // The edit wants its coordinates first, the message has them last, and set.set is what route
  // filled from edit.primitive.
  for (UvSet& set : write.uv_sets) job.edits.push_back(core::UvEdit{std::move(set.uvs), set.mesh, set.set});
  return ModelJob(std::move(job));
}

// Failures travel too: the error goes in the outcome under the same key, so the posting side can
// end the job it belongs to.
std::optional<ByteMessage> encode_model_reply(const ModelReply& reply) {
  if (const auto* optimize = std::get_if<OptimizeReply>(&reply)) {
    OptimizeResultMessage<OutputMessage> m{{optimize->id, optimize->generation}};
    if (optimize->result) m.outcome = output_message(optimize->result->output);
    else m.outcome = core::fail(optimize->result.error());
    return encode_message(ResultMessage(std::move(m)));
  }
  if (const auto* write = std::get_if<WriteUvsReply>(&reply)) {
    WriteUvsResultMessage m{{write->id, write->revision}};
    if (write->result) m.outcome = *write->result->bytes;
    else m.outcome = core::fail(write->result.error());
    return encode_message(ResultMessage(std::move(m)));
  }
  return std::nullopt;
}

std::unique_ptr<ByteForm<ModelJob, ModelReply>> models_byte_form(ModelsWorkerContext context) {
  return std::make_unique<ModelsByteForm>(std::move(context));
}

}  // namespace vantolin::ui
