// The model optimisation driver: the fast road keeps a GLB or patches its images in
// place; the full road reads, welds, simplifies, re-normals and writes, compresses or cooks.
#include "vantolin-core/model/gltf/optimize/optimize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "foundation/fnv1a.h"
#include "foundation/out_of_memory.h"
#include "foundation/utf8.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/mesh/normals.h"
#include "vantolin-core/model/gltf/mesh/simplify.h"
#include "vantolin-core/model/gltf/mesh/weld.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_reader.h"

namespace vantolin::core {

namespace {

// Turns a model's bytes into the bytes to save plus a preview a viewer can show without a Draco
// decoder. optimize_model asks full_road which way to go, runs fast or full inside an
// out-of-memory guard, and puts one prefix on any error. Both ways fill an OptimizeOutput step by
// step, so notes gather in the order the steps run. Where a document is loaded, load_gltf has
// already unpacked the Draco primitives, so the extension's name is removed before writing. The
// order inside full matters: images, weld, simplify, normals, then one of three kinds of output.
constexpr std::string_view kDraco = "KHR_draco_mesh_compression";

bool lists_draco(const JsonObject& root) {
  for (const std::string& name : json_string_array(root, "extensionsUsed"))
    if (name == kDraco) return true;
  return false;
}

// Edited and slot images play no part in this choice, since the fast road can deal with them too.
// Input that is not a version 2 GLB, such as a plain .gltf text, must take the full road, because
// the fast one could hand it back unchanged and not as a GLB.
bool full_road(std::span<const std::uint8_t> input, const OptimizeSettings& settings) {
  if (settings.decimate || settings.normals.enabled || settings.draco.enabled || settings.format == ModelFormat::Hubo)
    return true;
  if (input.size() < 12 || std::memcmp(input.data(), "glTF", 4) != 0) return true;
  // The version is stored little-endian, so the bytes 02 00 00 00 give 2. The size test above has
  // already made sure that these four bytes exist.
  const std::uint32_t version = std::uint32_t{input[4]} | std::uint32_t{input[5]} << 8 | std::uint32_t{input[6]} << 16 |
                                std::uint32_t{input[7]} << 24;
  return version != 2;
}

// A copy of the file, or its decoded form when it declares Draco.
Result<std::vector<std::uint8_t>> fast_preview(const std::vector<std::uint8_t>& output, const OptimizeInputs& inputs) {
  auto chunks = read_glb_container(output);
  if (chunks) {
    // The JSON chunk may be padded at its end to fill its length; spaces and zero bytes are
    // trimmed so that the parser sees the text alone.
    std::string text =
        lossy_utf8(std::string_view(reinterpret_cast<const char*>(chunks->json.data()), chunks->json.size()));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    auto parsed = parse_json(text);
    if (parsed && parsed->value.if_object() && lists_draco(*parsed->value.if_object()))
      return decode_draco_preview(output, inputs.draco.decoder, inputs.limits);
  }
  // Bytes whose container or JSON cannot be read also end up here and are passed on as they are,
  // so a preview fails only when the Draco decode itself does.
  return output;
}

void append(std::vector<std::string>& notes, std::vector<std::string> more) {
  for (std::string& note : more) notes.push_back(std::move(note));
}

void apply_images(GltfDocument& document, const OptimizeInputs& inputs, std::vector<std::string>& notes) {
  // Edited images go in before slot images, so the slot step works on a document that already
  // holds the edits.
  if (!inputs.edited_images.empty()) append(notes, replace_edited_images(document, inputs.edited_images));
  if (!inputs.slot_images.empty()) {
    append(notes, replace_slot_images(document, inputs.slot_images).warnings);
    sync_webp_textures(document);
  }
}

Result<OptimizeOutput> fast(std::span<const std::uint8_t> input, const OptimizeInputs& inputs) {
  OptimizeOutput out;
  out.in_place = true;
  std::optional<PatchedGlb> patched;
  if (inputs.edited_images.empty() && inputs.slot_images.empty()) {
    out.output.assign(input.begin(), input.end());
  } else if (inputs.slot_images.empty() && (patched = patch_glb_images(input, inputs.edited_images, inputs.limits))) {
    // Reached only when the patch succeeded. A decline leaves patched empty and falls through to
    // the rewrite below, as do slot images, for which the patch is not tried.
    out.output = std::move(patched->glb);
    out.notes = std::move(patched->notes);
  } else {
    auto document = load_gltf(input, inputs.draco.decoder, inputs.limits);
    if (!document) return fail(document.error());
    // This must be asked before remove_extension runs, or the note about the lost compression
    // would never be given.
    if (lists_draco(document->root))
      out.notes.push_back(
          "the model's Draco compression cannot be kept with these texture changes, so it is written uncompressed — "
          "turn Draco on to compress it again");
    remove_extension(document->root, kDraco);
    apply_images(*document, inputs, out.notes);
    auto written = write_glb(*document);
    if (!written) return fail(written.error());
    out.output = std::move(*written);
    out.in_place = false;
  }
  // The preview is made from the final output bytes, so it shows the changed images whichever
  // branch produced them.
  auto preview = fast_preview(out.output, inputs);
  if (!preview) return fail(preview.error());
  out.preview = std::move(*preview);
  out.output_size = out.output.size();
  return out;
}

Result<OptimizeOutput> full(std::span<const std::uint8_t> input, const OptimizeSettings& settings,
                            const OptimizeInputs& inputs) {
  auto document = load_gltf(input, inputs.draco.decoder, inputs.limits);
  if (!document) return fail(document.error());
  remove_extension(document->root, kDraco);
  OptimizeOutput out;
  apply_images(*document, inputs, out.notes);
  // This has to come before weld_vertices; normals dropped afterwards could no longer affect which
  // vertices are merged.
  if (settings.normals.enabled && settings.normals.weld) drop_normals_for_weld(*document);
  // The weld runs on each trip down the full road, even when neither simplification nor new
  // normals were asked for.
  if (auto welded = weld_vertices(*document); !welded.ok()) return fail(welded.error());
  if (settings.decimate) {
    const SimplifyOptions options{
        .ratio = settings.ratio, .error = settings.error, .lock_border = settings.lock_border};
    if (auto simplified = simplify_primitives(*document, options); !simplified.ok()) return fail(simplified.error());
  }
  // Normals come last because welding and simplifying change the geometry they are computed from.
  if (settings.normals.enabled) recompute_normals(*document, settings.normals);

  // The HUBO format is tested first, so with Draco also switched on the encoder here is not
  // called; the cook receives the whole settings instead.
  if (settings.format == ModelFormat::Hubo) {
    auto glb = write_glb(*document);
    if (!glb) return fail(glb.error());
    if (!inputs.cook) return fail("there is no HUBO cook here.");
    // The fingerprint covers the input as it was given, not the rewritten GLB, so it does not
    // depend on how write_glb lays out its bytes.
    auto cooked = inputs.cook(*glb, settings, settings_fingerprint(input, settings));
    if (!cooked) return fail(cooked.error());
    out.output = std::move(cooked->hubo);
    out.preview = std::move(cooked->preview);
    for (const std::string& warning : cooked->report.warnings) out.notes.push_back(".hubo: " + warning);
    // The warnings were copied into the notes above; the report can be moved only after that.
    out.cook = std::move(cooked->report);
    out.cooked_glb = std::move(*glb);
  } else if (settings.draco.enabled) {
    if (!inputs.draco.encoder) return fail("Draco is on, and there is no Draco encoder here.");
    auto compressed = inputs.draco.encoder(*document, draco_encode_options(settings.draco));
    if (!compressed) return fail(compressed.error());
    append(out.notes, std::move(compressed->warnings));
    // The preview is decoded back from the compressed bytes, so it shows the geometry as the
    // encoder left it. It therefore needs a decoder as well, and it must run before
    // compressed->glb is moved away below.
    auto preview = decode_draco_preview(compressed->glb, inputs.draco.decoder, inputs.limits);
    if (!preview) return fail(preview.error());
    out.preview = std::move(*preview);
    out.output = std::move(compressed->glb);
  } else {
    auto glb = write_glb(*document);
    if (!glb) return fail(glb.error());
    out.output = std::move(*glb);
    out.preview = out.output;
  }
  out.output_size = out.output.size();
  return out;
}

}  // namespace

std::uint64_t settings_fingerprint(std::span<const std::uint8_t> input, const OptimizeSettings& settings) {
  const std::uint64_t hash = fnv1a_64(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
  // The first hash is the starting value of the second, so one number depends on both the bytes
  // and the settings text.
  return fnv1a_64(settings.diagnostic_text(), hash);
}

Result<OptimizeOutput> optimize_model(std::span<const std::uint8_t> input, const OptimizeSettings& settings,
                                      const OptimizeInputs& inputs) {
  auto out = unless_out_of_memory("there is not enough memory for this model.", [&] {
    return full_road(input, settings) ? full(input, settings, inputs) : fast(input, inputs);
  });
  if (!out) return fail("optimize failed: " + out.error());
  return out;
}

Result<std::vector<std::uint8_t>> decode_draco_glb(std::span<const std::uint8_t> model, const DracoDecoder* decoder,
                                                   const GltfReadLimits& limits) {
  // Going through load_gltf lets this accept plain glTF JSON too, while decode_draco_preview
  // insists on a GLB container.
  auto document = load_gltf(model, decoder, limits);
  if (!document) return fail("decode failed: " + document.error());
  remove_extension(document->root, kDraco);
  auto glb = write_glb(*document);
  if (!glb) return fail("decode failed: " + glb.error());
  return glb;
}

Result<std::vector<std::uint8_t>> decode_draco_preview(std::span<const std::uint8_t> glb, const DracoDecoder* decoder,
                                                       const GltfReadLimits& limits) {
  auto chunks = read_glb_container(glb);
  if (!chunks) return fail(chunks.error());
  auto root = parse_gltf_json(chunks->json);
  if (!root) return fail(root.error());
  auto document = read_gltf(std::move(*root), chunks->bin, decoder, limits);
  if (!document) return fail(document.error());
  remove_extension(document->root, kDraco);
  return write_glb(*document);
}

}  // namespace vantolin::core
