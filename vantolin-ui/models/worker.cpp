// The models worker's runner: each job kind read, optimised or written on the worker's thread.
#include "vantolin-ui/models/worker.h"

#include <utility>

#include "vantolin-core/model/cook/cook.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/draco/compress.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-ui/draw/scene.h"

namespace vantolin::ui {

namespace {

// A job's bytes; a job made without any reads as an empty file.
std::span<const std::uint8_t> view(const SharedBytes& bytes) {
  if (!bytes) return {};
  return *bytes;
}

// The steps run in order and the first failure is returned as it is. The null last argument means
// no Draco codec is passed.
core::Result<core::GltfDocument> read_plain_glb(std::span<const std::uint8_t> glb) {
  auto chunks = core::read_glb_container(glb);
  if (!chunks) return core::fail(chunks.error());
  auto root = core::parse_gltf_json(chunks->json);
  if (!root) return core::fail(root.error());
  return core::read_gltf(std::move(*root), chunks->bin, nullptr);
}

ModelReply preview(const ModelsWorkerContext& context, const ModelPreviewJob& job) {
  auto document = read_plain_glb(view(job.bytes));
  if (!document) return PreviewReply{core::fail(document.error()), job.id};
  DrawScene scene = build_draw_scene(*document, {.decoders = context.decoders.get()});
  PreviewData data;
  // The rows are taken from the scene's primitives, so this has to come before the scene is moved
  // into its shared pointer.
  data.rows = primitive_slot_rows(document->root, scene.primitives);
  // A document that does not flatten still gives a successful preview, only with `flat` left
  // empty.
  if (auto flat = core::flatten_gltf_scene(*document))
    data.flat = std::make_shared<const core::FlatScene>(std::move(*flat));
  data.scene = std::make_shared<const DrawScene>(std::move(scene));
  return PreviewReply{std::move(data), job.id};
}

// The job's id and generation go back with both success and failure, so the receiver can tell
// which request was answered.
ModelReply optimize(const ModelsWorkerContext& context, const ModelOptimizeJob& job) {
  core::OptimizeInputs inputs;
  inputs.draco = draco_codecs(context.draco.get());
  inputs.cook = core::cook_with_settings;
  auto output = core::optimize_model(view(job.input), job.recipe, inputs);
  if (!output) return OptimizeReply{core::fail(output.error()), job.id, job.generation};
  return OptimizeReply{finish_optimize_reply(context, std::move(*output), job.shown), job.id, job.generation};
}

ModelReply read_uvs(const ModelsWorkerContext& context, const ReadUvsJob& job) {
  // Loads with the context's codec, unlike the preview, which reads through `read_plain_glb`.
  auto document = core::load_gltf(view(job.bytes), context.draco.get());
  if (!document) return ReadUvsReply{core::fail(document.error()), job.id};
  return ReadUvsReply{core::read_glb_uvs(*document), job.id};
}

ModelReply write_uvs(const ModelsWorkerContext& context, const WriteUvsJob& job) {
  auto written = core::write_glb_uvs(view(job.bytes), job.edits, context.draco.get());
  // The revision is echoed in both outcomes, tying the answer to the edits it was made from.
  if (!written) return WriteUvsReply{core::fail(written.error()), job.id, job.revision};
  return WriteUvsReply{finish_uv_write_reply(std::move(*written)), job.id, job.revision};
}

}  // namespace

// The result keeps a pointer to the codec's decoder, and its encoder captures the codec by raw
// pointer, so the codec must outlive it. In `optimize` the context's shared pointer sees to that.
core::DracoCodecs draco_codecs(const core::DracoCodec* codec) {
  core::DracoCodecs codecs;
  if (!codec) return codecs;
  codecs.decoder = &codec->decoder();
  codecs.encoder = [codec](const core::GltfDocument& document,
                           const core::DracoEncodeOptions& options) -> core::Result<core::DracoCompressed> {
    auto compressed = core::compress_with_draco(document, codec->encoder(), options);
    if (!compressed) return core::fail(compressed.error());
    return core::DracoCompressed{std::move(compressed->bytes), std::move(compressed->notes)};
  };
  return codecs;
}

core::Result<DrawScene> read_draw_scene(std::span<const std::uint8_t> glb, const core::ImageDecoders* decoders) {
  auto document = read_plain_glb(glb);
  if (!document) return core::fail(document.error());
  return build_draw_scene(*document, {.decoders = decoders});
}

core::Result<OptimizedData> finish_optimize_reply(const ModelsWorkerContext& context, core::OptimizeOutput output,
                                                  const SharedBytes& shown) {
  OptimizedData data;
  // Byte equality decides whether a new scene is needed, which spares parsing and building one
  // when the view would look the same. With no shown bytes the scene is built.
  const bool same = shown && *shown == output.preview;
  if (!same) {
    auto scene = read_draw_scene(output.preview, context.decoders.get());
    if (!scene) return core::fail(scene.error());
    data.after = std::make_shared<const DrawScene>(std::move(*scene));
  }
  // Moved last, since the comparison and the scene above still read `output.preview`.
  data.output = std::move(output);
  return data;
}

WrittenUvs finish_uv_write_reply(std::vector<std::uint8_t> bytes) {
  WrittenUvs written;
  // The bytes are parsed before they are moved into shared storage below. A failure to read or
  // flatten them only leaves `flat` empty; the written bytes are returned regardless.
  if (auto document = read_plain_glb(bytes))
    if (auto flat = core::flatten_gltf_scene(*document))
      written.flat = std::make_shared<const core::FlatScene>(std::move(*flat));
  written.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return written;
}

ModelReply run_models_job(const ModelsWorkerContext& context, ModelJob job) {
  return std::visit(
      [&](const auto& j) -> ModelReply {
        using J = std::decay_t<decltype(j)>;
        // The final branch takes whatever kind is not named before it, so a new job kind needs its
        // own branch ahead of `write_uvs`.
        if constexpr (std::is_same_v<J, ModelPreviewJob>) return preview(context, j);
        else if constexpr (std::is_same_v<J, ModelOptimizeJob>) return optimize(context, j);
        else if constexpr (std::is_same_v<J, ReadUvsJob>) return read_uvs(context, j);
        else return write_uvs(context, j);
      },
      job);
}

// The runner's function owns the context, so its shared pointers keep the decoders and the codec
// alive for as long as that function exists.
std::unique_ptr<JobRunner<ModelJob, ModelReply>> models_runner(ModelsWorkerContext context) {
  return make_runner<ModelJob, ModelReply>(
      [context = std::move(context)](ModelJob job) { return run_models_job(context, std::move(job)); });
}

}  // namespace vantolin::ui
