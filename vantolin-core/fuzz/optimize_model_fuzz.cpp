// libFuzzer target: the first bytes choose the settings and an image edit, the rest is the
// model; optimize_model runs with a fake Draco decoder, encoder and cook. Every answer must
// be a file that reads back (unless it is the input kept as it was) with a Draco-free preview.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/fuzz_models.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/read/read.h"

using namespace vantolin::core;

namespace {

// The first four bytes of an input are spent on OptimizeSettings, an optional edited image and an
// optional slot image, and the remainder goes to optimize_model as the model. The encoder and cook
// callbacks abort on arguments or bytes that break their contract, so checks run inside the call
// as well as on its result. The same 64 MiB data limit holds for the optimizer and for every
// read-back through reads.
constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;
constexpr std::size_t kHeader = 4;

bool reads(std::span<const std::uint8_t> bytes, const DracoDecoder* decoder) {
  return load_gltf(bytes, decoder, {.max_data_bytes = kBudget}).ok();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string glb = fuzzing::seed_glb();
  write_fuzz_seeds(*argc, *argv,
                   {std::string("\0\0\0\0", 4) + glb, std::string("\x01\x14\x01\x5a", 4) + glb,
                    std::string("\x5e\x64\x00\x00", 4) + glb, std::string("\x22\x28\x03\x0d", 4) + glb});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const std::uint8_t a = data[0], b = data[1], c = data[2], d = data[3];
  OptimizeSettings settings;
  settings.decimate = a & 1;
  // The remainder is 0 to 10, so the ratio covers 0.0 to 1.0 in tenths: b = 0x14 is 20, 20 % 11 is
  // 9, ratio 0.9.
  settings.ratio = (b % 11) / 10.0;
  settings.normals.enabled = a & 2;
  settings.normals.weld = a & 4;
  // The modulo keeps the cast within 0 to 2, but takes in bits 3 to 7, so the weighting and Draco
  // bits also move the method: a = 0x5e gives 11 % 3 = 2.
  settings.normals.method = static_cast<NormalMethod>((a >> 3) % 3);
  settings.normals.weighting = static_cast<NormalWeighting>((a >> 5) & 3);
  settings.normals.keep_sharp = !(c & 4);
  settings.normals.sharp_angle = b;
  settings.draco.enabled = a & 0x80;
  settings.format = (c & 8) ? ModelFormat::Hubo : ModelFormat::Glb;
  std::vector<EditedImage> edits;
  if (c & 1)
    edits.push_back({.bytes = std::vector<std::uint8_t>(d, 0x42),
                     .mime_type = (c & 2) ? "image/webp" : "image/png",
                     .image_index = static_cast<std::uint64_t>(c >> 4),
                     .source_length = d});
  std::vector<SlotImage> slots;
  // This bit is also the lowest bit of the edit's image index, c >> 4, so an edit that comes with
  // a slot image has an odd index.
  if (c & 0x10) slots.push_back({.targets = {{0, 0}}, .name = "slot", .mime_type = "image/png", .bytes = {1, 2, 3}});

  static const fuzzing::TriangleDecoder decoder;
  OptimizeInputs inputs{.edited_images = edits, .slot_images = slots, .limits = {.max_data_bytes = kBudget}};
  inputs.draco.decoder = &decoder;
  inputs.draco.encoder = [](const GltfDocument& document,
                            const DracoEncodeOptions& options) -> Result<DracoCompressed> {
    if (options.decoding_speed != 5 || options.encoding_speed < 0 || options.encoding_speed > 10) std::abort();
    // The answer is a plain GLB of the document, and a write failure is passed on as the encoder's
    // own error.
    auto glb = write_glb(document);
    if (!glb) return fail(glb.error());
    return DracoCompressed{.glb = std::move(*glb), .warnings = {"fake"}};
  };
  inputs.cook = [](std::span<const std::uint8_t> glb, const OptimizeSettings&, std::uint64_t) -> Result<CookResult> {
    // With no decoder at hand, this read fails if Draco data still reaches the cook.
    if (!reads(glb, nullptr)) std::abort();
    return CookResult{.hubo = {glb.begin(), glb.end()}, .preview = {glb.begin(), glb.end()}};
  };

  const std::span<const std::uint8_t> model(data + kHeader, size - kHeader);
  auto out = optimize_model(model, settings, inputs);
  if (!out) {
    // Searching back from position 0 can match only at the start, so this demands the prefix on
    // every error.
    if (out.error().rfind("optimize failed: ", 0) != 0) std::abort();
    return 0;
  }
  if (out->output_size != out->output.size()) std::abort();
  const bool kept = out->in_place && out->output.size() == model.size() &&
                    std::equal(model.begin(), model.end(), out->output.begin());
  if (kept) return 0;
  // A patched file reads back whenever the input did.
  if (out->in_place && !reads(model, &decoder)) return 0;
  // The output may hold Draco data and gets the decoder; the preview must read without one.
  if (!reads(out->output, &decoder) || !reads(out->preview, nullptr)) std::abort();
  return 0;
}
