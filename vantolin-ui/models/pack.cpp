// Packing and splitting models on what export would write for them, the results opened as models.
#include "vantolin-ui/models/pack.h"

#include "foundation/ascii.h"
#include "vantolin-core/model/gltf/combine/combine.h"
#include "vantolin-core/model/gltf/combine/split.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-ui/models/export.h"
#include "vantolin-ui/models/open.h"

namespace vantolin::ui {

namespace {

// Makes new models out of open ones: each source is exported, read back as a document, split or
// combined, written as GLB and then opened like any other file. Splitting and packing share the
// loading step at the start and the opening step at the end, and both refuse an open model that
// has no optimised output yet. The panel only leaves a request in the workspace; run_pending_pack
// takes it, runs it and logs a failure, which the steps below pass up as text.
constexpr const char* kNotOpen = "That model is no longer open.";

// Takes an unsigned char so that UTF-8 bytes from 0x80 up are not mistaken for controls, as
// negative values of a signed char would be.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Cuts at either kind of slash, so "a/b\c.glb" gives "c.glb". A name that ends in a slash gives an
// empty string, which the callers handle.
std::string last_component(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

core::Result<core::GltfDocument> read_document(std::span<const std::uint8_t> glb, const core::DracoCodec* draco) {
  core::Result<core::GlbChunks> chunks = core::read_glb_container(glb);
  if (!chunks) return core::fail(chunks.error());
  core::Result<core::JsonObject> root = core::parse_gltf_json(chunks->json);
  if (!root) return core::fail(root.error());
  // Without a codec the reader gets a null decoder.
  const core::DracoDecoder* decoder = draco ? &draco->decoder() : nullptr;
  core::Result<core::GltfDocument> document = core::read_gltf(std::move(*root), chunks->bin, decoder);
  // The reader decoded every compressed primitive; a declaration left behind would stop the writer.
  if (document) core::remove_extension(document->root, "KHR_draco_mesh_compression");
  return document;
}

// The new model is the last one when the opener took it.
std::optional<std::uint64_t> open_result(ModelsWorkspace& models, const std::string& name,
                                         std::vector<std::uint8_t> bytes, ImagesWorkspace& images,
                                         const core::ImageCodecs& codecs, core::MessageLog& log) {
  const std::size_t before = models.models.size();
  if (!open_model_glb(models, name, std::nullopt, std::move(bytes), images, codecs, log)) return std::nullopt;
  if (models.models.size() == before) return std::nullopt;
  return models.models.back().id;
}

}  // namespace

std::string file_stem_text(const std::string& name) {
  const std::string component = last_component(name);
  // A name such as "models/" has no usable last component and comes back whole, so the stem is
  // empty only for an empty name.
  if (component.empty() || component == "." || component == "..") return name;
  const std::size_t dot = component.rfind('.');
  // Only the last dot counts: "a.b.glb" gives "a.b", while ".glb" stays ".glb".
  if (dot == std::string::npos || dot == 0) return component;
  return component.substr(0, dot);
}

std::string pack_file_name(const std::string& name) {
  std::string out = last_component(name);
  // "a:b.glb" becomes "a_b.glb". Control characters are replaced here, whereas part_file_piece
  // drops them.
  for (char& c : out)
    if (c == ':' || is_control(static_cast<unsigned char>(c))) c = '_';
  if (out.empty() || out == "." || out == "..") return "combined.glb";
  return out;
}

std::string part_file_piece(const std::string& part) {
  std::string out;
  for (char c : part) {
    if (is_control(static_cast<unsigned char>(c))) continue;
    // "Arm/L?" becomes "Arm_L_". Different parts can end up with the same piece, and split_model
    // numbers those apart.
    out += std::string_view("/\\*:?\"<>|").find(c) == std::string_view::npos ? c : '_';
  }
  return out;
}

core::AtlasDecode atlas_decoder(const core::ImageDecoders& decoders) {
  // The returned function holds a reference to the decoders, so they must outlive it.
  return [&decoders](std::span<const std::uint8_t> bytes) -> std::optional<core::ChannelImage> {
    core::Result<core::DecodedImage> decoded = core::decode_image_bytes(bytes, "texture", decoders);
    if (!decoded) return std::nullopt;
    return core::ChannelImage{std::move(decoded->rgba), decoded->width, decoded->height};
  };
}

core::Result<PackSource> load_model_for_pack(const ModelsWorkspace& models, std::uint64_t id,
                                             const ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                             core::MessageLog& log) {
  const ModelEntry* model = find_model(models, id);
  if (!model) return core::fail(kNotOpen);
  std::vector<std::string> lines;
  // The export's messages are collected first because their use depends on the outcome: on failure
  // they are joined with "; " into the error text, on success only those starting with "WARN"
  // reach the log.
  std::optional<ExportBytes> exported =
      export_model_glb(models, *model, images, codecs, [&](std::string line) { lines.push_back(std::move(line)); });
  if (!exported) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "; ") + line;
    return core::fail(model->name + ": " + joined);
  }
  for (const std::string& line : lines)
    if (line.size() >= 4 && line.starts_with("WARN")) log.push(core::LogLevel::Warning, line);
  // A .hubo model's file is no GLB: it packs from the GLB it was cooked from.
  const std::vector<std::uint8_t>& glb = exported->cooked_from ? *exported->cooked_from : exported->file_bytes;
  core::Result<core::GltfDocument> document = read_document(glb, models.draco.get());
  if (!document) return core::fail(document.error());
  return PackSource{file_stem_text(model->name), std::move(*document)};
}

core::Result<std::vector<std::string>> list_model_parts(const ModelsWorkspace& models, std::uint64_t id) {
  const ModelEntry* model = find_model(models, id);
  if (!model) return core::fail(kNotOpen);
  const SharedBytes bytes = model_input_bytes(*model);
  // A model without input bytes is read as an empty span, so the null pointer is never
  // dereferenced.
  core::Result<core::GltfDocument> document = read_document(
      bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>(), models.draco.get());
  if (!document) return core::fail(document.error());
  std::vector<std::string> names;
  const std::vector<std::uint64_t> parts = core::model_part_nodes(document->root);
  for (std::size_t i = 0; i < parts.size(); ++i) names.push_back(core::part_name(document->root, parts[i], i));
  return names;
}

core::Result<std::vector<std::uint64_t>> split_model(ModelsWorkspace& models, std::uint64_t id, ImagesWorkspace& images,
                                                     const core::ImageCodecs& codecs, core::MessageLog& log) {
  // An id that is not open passes this test and is refused by load_model_for_pack below.
  if (const ModelEntry* model = find_model(models, id); model && !model->optimized)
    return core::fail("Wait for the model to finish optimizing.");
  core::Result<PackSource> source = load_model_for_pack(models, id, images, codecs, log);
  if (!source) return core::fail(source.error());
  core::Result<std::vector<core::ModelPart>> parts =
      core::split_gltf_parts(source->document, models.pack_settings.split);
  if (!parts) return core::fail(parts.error());
  std::vector<std::string> used;
  std::vector<std::uint64_t> opened;
  for (const core::ModelPart& part : *parts) {
    const std::string piece = part_file_piece(part.name);
    const std::string plain = source->stem + "_" + piece;
    // Compares without regard to ASCII case, so two parts never get names that a case-insensitive
    // file system would treat as one. For a stem "car", parts "Arm" and "arm" become "car_Arm.glb"
    // and "car_arm_2.glb". Only names given out during this split are compared.
    auto taken = [&](const std::string& name) {
      for (const std::string& u : used)
        if (core::ascii_lower(u) == core::ascii_lower(name)) return true;
      return false;
    };
    std::string name = plain + ".glb";
    for (std::uint64_t n = 2; taken(name); ++n) name = plain + "_" + std::to_string(n) + ".glb";
    used.push_back(name);
    core::Result<std::vector<std::uint8_t>> glb = core::write_glb(part.document);
    if (!glb) return core::fail(glb.error());
    std::optional<std::uint64_t> made = open_result(models, name, std::move(*glb), images, codecs, log);
    if (!made) return core::fail(name + " could not be opened.");
    opened.push_back(*made);
  }
  // Opening each part moved the selection to it, so the split model is selected again. It is
  // looked up anew by id, since adding models to the list may have moved its entries.
  models.selected = find_model(models, id) ? std::optional<std::uint64_t>(id) : std::nullopt;
  // Keeps the whole model out of the ids pack_ids gives, where it would otherwise stand beside its
  // own parts.
  models.pack_settings.excluded.insert(id);
  log.push(core::LogLevel::Info, "Split " + source->stem + " into " + std::to_string(opened.size()) +
                                     " model(s); it is left out of packing.");
  return opened;
}

core::Result<std::uint64_t> pack_models(ModelsWorkspace& models, const std::vector<std::uint64_t>& ids,
                                        const std::string& name, ImagesWorkspace& images,
                                        const core::ImageCodecs& codecs, core::MessageLog& log) {
  if (ids.empty()) return core::fail("Choose at least one model to pack.");
  // Every id is checked before the first export, so waiting on one model costs no work on the
  // others. Ids that are not open fail in the loading loop instead.
  for (std::uint64_t id : ids)
    if (const ModelEntry* model = find_model(models, id); model && !model->optimized)
      return core::fail("Wait for every model to finish optimizing.");
  std::vector<core::NamedModel> sources;
  for (std::uint64_t id : ids) {
    core::Result<PackSource> source = load_model_for_pack(models, id, images, codecs, log);
    if (!source) return core::fail(source.error());
    sources.push_back(core::NamedModel{std::move(source->stem), std::move(source->document)});
  }
  core::Result<core::CombinedModel> combined = core::combine_models(std::move(sources), models.pack_settings.combine);
  if (!combined) return core::fail(combined.error());
  std::vector<std::string> notes = std::move(combined->notes);
  if (models.pack_settings.single_material) {
    // The atlas step returns only notes; the document it was given is the one written below.
    core::Result<std::vector<std::string>> atlas =
        core::atlas_materials(combined->document, atlas_decoder(codecs), models.pack_settings.atlas);
    if (!atlas) return core::fail(atlas.error());
    notes.insert(notes.end(), atlas->begin(), atlas->end());
  }
  // Notes are logged only once combining and the optional atlas have both succeeded; a failure
  // returns its error text alone.
  for (const std::string& note : notes) log.push(core::LogLevel::Info, "Pack: " + note);
  core::Result<std::vector<std::uint8_t>> glb = core::write_glb(combined->document);
  if (!glb) return core::fail(glb.error());
  const std::string file = pack_file_name(name);
  std::optional<std::uint64_t> made = open_result(models, file, std::move(*glb), images, codecs, log);
  if (!made) return core::fail("The packed model could not be opened.");
  log.push(core::LogLevel::Info, "Packed " + std::to_string(ids.size()) + " model(s) into " + file + ".");
  return *made;
}

std::vector<std::uint64_t> pack_ids(const ModelsWorkspace& models) {
  std::vector<std::uint64_t> ids;
  for (const ModelEntry& model : models.models)
    if (!models.pack_settings.excluded.count(model.id)) ids.push_back(model.id);
  return ids;
}

std::string pack_name_for(const ModelsWorkspace& models, const std::vector<std::uint64_t>& ids) {
  // One model named "car.glb" gives "car_packed.glb". No ids, several ids or a single id that is
  // no longer open fall through to the general name.
  if (ids.size() == 1)
    if (const ModelEntry* model = find_model(models, ids.front())) return file_stem_text(model->name) + "_packed.glb";
  return "combined.glb";
}

void run_pending_pack(ModelsWorkspace& models, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                      core::MessageLog& log) {
  // Swapping in None before the work starts makes a request run once, even when it fails. The
  // pointers below refer to this local copy, so they stay valid whatever happens to the workspace
  // meanwhile.
  PackRequest request = std::exchange(models.pack_request, pack_request::None{});
  if (const auto* split = std::get_if<pack_request::Split>(&request)) {
    if (auto done = split_model(models, split->model, images, codecs, log); !done)
      log.push(core::LogLevel::Error, "Split: " + done.error());
  } else if (const auto* pack = std::get_if<pack_request::Pack>(&request)) {
    if (auto done = pack_models(models, pack->ids, pack->name, images, codecs, log); !done)
      log.push(core::LogLevel::Error, "Pack: " + done.error());
  }
}

}  // namespace vantolin::ui
