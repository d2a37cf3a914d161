// The model optimisation driver: its two roads, previews, notes, Draco options and the
// cook's fingerprint.
#include "vantolin-core/model/gltf/optimize/optimize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/fnv1a.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::document_of;
using testing::make_accessor;

// Two triangles of a quad, unindexed, with one PNG-typed image.
GltfDocument quad() {
  // The six corners repeat (1,0,0) and (0,1,0), so welding can bring them down to four. The weld
  // test at the end depends on that.
  GltfDocument d = document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
      R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})",
      {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})});
  // The bytes are twenty 7s and not a real PNG, so only the MIME type says what they are.
  d.images.push_back(GltfImage{.bytes = Bytes(20, 7), .mime_type = "image/png"});
  return d;
}
Bytes quad_glb() { return write_glb(quad()).value(); }

// Starts from the defaults, so a test spells out just the settings it cares about.
OptimizeSettings with(auto change) {
  OptimizeSettings s;
  change(s);
  return s;
}

// A decoder that answers one triangle for every primitive.
class TriangleDecoder : public DracoDecoder {
 public:
  // The compressed bytes are ignored, which is why the fixture's data need not be valid Draco.
  Result<DecodedDracoPrimitive> decode(std::span<const std::uint8_t>,
                                       std::span<const DracoAttributeRequest> requests) const override {
    DecodedDracoPrimitive out{.indices = {0, 1, 2}, .point_count = 3};
    for (const DracoAttributeRequest& r : requests) {
      // Nine components are three points of three, so the answer fits VEC3 attributes.
      Bytes bytes(9 * component_size(r.component_type));
      // Components 0, 4 and 8 become 1 and the rest 0, giving the points (1,0,0), (0,1,0) and
      // (0,0,1), which do not lie on one line.
      for (int i = 0; i < 9; ++i)
        write_component_f64(r.component_type, i % 4 == 0 ? 1 : 0,
                            std::span(bytes).subspan(i * component_size(r.component_type)));
      // The buffers go out in the order of the requests, one for each.
      out.attributes.push_back(std::move(bytes));
    }
    return out;
  }
};

// One Draco primitive whose data is bufferView 0, an image in bufferView 1.
Bytes draco_glb() {
  // The accessor has no bufferView, because its data is in the Draco view. The views split the 16
  // bytes in half: 0 to 7 for Draco, 8 to 15 for the image.
  const std::string json =
      R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],)"
      R"("extensionsRequired":["KHR_draco_mesh_compression"],"buffers":[{"byteLength":16}],)"
      R"("bufferViews":[{"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":8}],)"
      R"("accessors":[{"type":"VEC3","componentType":5126,"count":3}],"images":[{"bufferView":1,"mimeType":"image/png"}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"extensions":{"KHR_draco_mesh_compression":)"
      R"({"bufferView":0,"attributes":{"POSITION":0}}}}]}]})";
  // The two halves are easy to tell apart, so a test can see whether the Draco half came through
  // while the image half was replaced.
  const Bytes bin = {'D', 'R', 'A', 'C', 'O', 1, 2, 3, 9, 9, 9, 9, 9, 9, 9, 9};
  return pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), bin).value();
}

// Searches the raw JSON text, so the name is found in extensionsUsed, in extensionsRequired or on
// a primitive. False means it is gone from all of them.
bool declares_draco(const Bytes& glb) {
  auto document = read_glb_container(glb).value();
  const std::string text(document.json.begin(), document.json.end());
  return text.find("KHR_draco_mesh_compression") != std::string::npos;
}

TEST(OptimizeModel, NothingToDoKeepsTheFile) {
  // The header claims 99 bytes where there are 15. The file is still expected back byte for byte,
  // so this path must not depend on the input being well formed beyond its start.
  const Bytes damaged = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 99, 0, 0, 0, 1, 2, 3};
  for (const Bytes& input : {quad_glb(), damaged}) {
    auto out = optimize_model(input, OptimizeSettings{}, {});
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->output, input);
    EXPECT_EQ(out->preview, input);
    // An untouched file counts as in place, although nothing was patched.
    EXPECT_TRUE(out->in_place);
    EXPECT_TRUE(out->notes.empty());
    EXPECT_EQ(out->output_size, input.size());
    EXPECT_FALSE(out->cook);
  }
  // A file declaring Draco is kept; its preview is decoded, and needs a decoder.
  const TriangleDecoder decoder;
  auto kept = optimize_model(draco_glb(), OptimizeSettings{}, {.draco = {.decoder = &decoder}});
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(kept->output, draco_glb());
  EXPECT_FALSE(declares_draco(kept->preview));
  // The source primitive names no indices, and the preview is expected to hold just the position
  // accessor, although the decoder also returns indices.
  EXPECT_EQ(load_gltf(kept->preview).value().accessors.size(), 1u);
  // The output would be the input unchanged, but a preview that cannot be made fails the whole
  // call.
  auto refused = optimize_model(draco_glb(), OptimizeSettings{}, {});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("optimize failed: ")) << refused.error();
}

TEST(OptimizeModel, JsonAndShortInputsTakeTheFullRoad) {
  // The buffer's 36 bytes are three points of three 4-byte floats, enough for one triangle.
  const std::string gltf =
      R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)"
      R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
      R"("accessors":[{"bufferView":0,"type":"VEC3","componentType":5126,"count":3}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})";
  // The settings ask for nothing, yet JSON input is written anew and not handed back, so in_place
  // is false.
  auto out = optimize_model(Bytes(gltf.begin(), gltf.end()), OptimizeSettings{}, {});
  ASSERT_TRUE(out) << out.error();
  EXPECT_FALSE(out->in_place);
  EXPECT_EQ(out->preview, out->output);
  auto read = load_gltf(out->output);
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->root.get("meshes"));
  // Both inputs below start with the GLB magic. The first stops after 8 bytes, short of the
  // 12-byte header; the second has a whole header with a true length of 12 but says version 1.
  // Neither may be passed through like the damaged version 2 file above.
  const Bytes version_one = {'g', 'l', 'T', 'F', 1, 0, 0, 0, 12, 0, 0, 0};
  for (const Bytes& input : {Bytes{'g', 'l', 'T', 'F', 2, 0, 0, 0}, version_one}) {
    auto failed = optimize_model(input, OptimizeSettings{}, {});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("optimize failed: ")) << failed.error();
  }
}

TEST(OptimizeModel, ImageEditsArePatchedInPlaceOrRewritten) {
  const TriangleDecoder decoder;
  // The source length is the 8 bytes of the image's view, and the 30 new bytes make the binary
  // chunk grow.
  const std::vector<EditedImage> edits = {
      {.bytes = Bytes(30, 5), .mime_type = "image/png", .image_index = 0, .source_length = 8}};
  auto patched =
      optimize_model(draco_glb(), OptimizeSettings{}, {.edited_images = edits, .draco = {.decoder = &decoder}});
  ASSERT_TRUE(patched) << patched.error();
  EXPECT_TRUE(patched->in_place);
  EXPECT_TRUE(patched->notes.empty());
  const Bytes bin(read_glb_container(patched->output).value().bin->begin(),
                  read_glb_container(patched->output).value().bin->end());
  // The Draco view stays at the front with its bytes intact.
  EXPECT_EQ(Bytes(bin.begin(), bin.begin() + 8), (Bytes{'D', 'R', 'A', 'C', 'O', 1, 2, 3}));
  // The new image starts where the old one did and runs from 8 to 8 + 30 = 38.
  EXPECT_EQ(Bytes(bin.begin() + 8, bin.begin() + 38), Bytes(30, 5));
  // The output keeps its Draco data while the preview is decoded, so here the two differ.
  EXPECT_FALSE(declares_draco(patched->preview));

  // A slot image takes the rewrite: Draco is dropped with a note, warnings follow in order.
  const std::vector<SlotImage> slots = {
      {.targets = {{0, 0}, {5, 5}}, .name = "n", .mime_type = "image/png", .bytes = Bytes(4, 1)}};
  // The model has one image, so index 9 matches nothing. That must end in a note and not in an
  // error.
  const std::vector<EditedImage> missing = {
      {.bytes = {1}, .mime_type = "image/png", .image_index = 9, .source_length = 99}};
  auto rewritten = optimize_model(draco_glb(), OptimizeSettings{},
                                  {.edited_images = missing, .slot_images = slots, .draco = {.decoder = &decoder}});
  ASSERT_TRUE(rewritten) << rewritten.error();
  EXPECT_FALSE(rewritten->in_place);
  EXPECT_FALSE(declares_draco(rewritten->output));
  // Only the first note's text is fixed below; this also guards the access to it.
  ASSERT_GE(rewritten->notes.size(), 3u);
  EXPECT_EQ(rewritten->notes[0],
            "the model's Draco compression cannot be kept with these texture changes, so it is written uncompressed — "
            "turn Draco on to compress it again");
  // With Draco dropped there is nothing left to decode, so the output serves as its own preview.
  EXPECT_EQ(rewritten->output, rewritten->preview);
}

TEST(OptimizeModel, DracoOutputUsesTheEncoderHandle) {
  const auto draco_on = with([](OptimizeSettings& s) { s.draco.enabled = true; });
  // A missing encoder is an error; the model is not quietly written uncompressed.
  auto missing = optimize_model(quad_glb(), draco_on, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "optimize failed: Draco is on, and there is no Draco encoder here.");

  // The encoder below stores its options here by reference, so this has to outlive the calls that
  // use it.
  DracoEncodeOptions seen;
  OptimizeInputs inputs;
  // This encoder compresses nothing. It records the options and returns two warnings, so the test
  // sees what goes in and what becomes of what comes out.
  inputs.draco.encoder = [&](const GltfDocument& d, const DracoEncodeOptions& o) -> Result<DracoCompressed> {
    seen = o;
    return DracoCompressed{.glb = write_glb(d).value(), .warnings = {"w1", "w2"}};
  };
  // An edit that matches no image adds a note of the driver's own, which lets the test check that
  // it comes before the encoder's warnings.
  const std::vector<EditedImage> missing_edit = {
      {.bytes = {1}, .mime_type = "image/png", .image_index = 9, .source_length = 99}};
  inputs.edited_images = missing_edit;
  auto out = optimize_model(quad_glb(), draco_on, inputs);
  ASSERT_TRUE(out) << out.error();
  // The default compression level is 6, and Draco counts speed the other way round: 10 - 6 = 4.
  EXPECT_EQ(seen.encoding_speed, 4);
  ASSERT_EQ(out->notes.size(), 3u);
  EXPECT_EQ(out->notes[1], "w1");
  EXPECT_EQ(out->notes[2], "w2");
  EXPECT_FALSE(out->in_place);
  // The encoder's failure is the call's.
  inputs.draco.encoder = [](const GltfDocument&, const DracoEncodeOptions&) -> Result<DracoCompressed> {
    return fail("Draco: boom");
  };
  // Only the encoder has changed since the successful call, so the failure can come from nowhere
  // else.
  auto failed = optimize_model(quad_glb(), draco_on, inputs);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "optimize failed: Draco: boom");
}

TEST(OptimizeModel, HuboCookGetsTheFingerprint) {
  auto hubo = with([](OptimizeSettings& s) {
    s.format = ModelFormat::Hubo;
    s.draco.enabled = true;  // no effect with HUBO
  });
  // Draco is on and has no encoder here either, yet the message is about the cook, which shows
  // that the Draco setting is passed over for HUBO.
  auto none = optimize_model(quad_glb(), hubo, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "optimize failed: there is no HUBO cook here.");

  const Bytes input = quad_glb();
  std::uint64_t fingerprint = 0;
  Bytes cooked;
  OptimizeInputs inputs;
  inputs.cook = [&](std::span<const std::uint8_t> glb, const OptimizeSettings& s,
                    std::uint64_t f) -> Result<CookResult> {
    // The cook gets the settings whole, including the Draco part it has no use for.
    EXPECT_EQ(s, hubo);
    fingerprint = f;
    // The bytes are copied because the span is only lent to the cook; they are compared with
    // cooked_glb later.
    cooked.assign(glb.begin(), glb.end());
    // Output and preview are different short markers, so mixing them up would show.
    return CookResult{.hubo = {'H', 'U'}, .preview = {'P'}, .report = {.warnings = {"coarse"}}};
  };
  auto out = optimize_model(input, hubo, inputs);
  ASSERT_TRUE(out) << out.error();
  const std::string text = hubo.diagnostic_text();
  // The hash of the input bytes is the starting value for the hash of the settings text. Swapping
  // the two steps would give another number.
  EXPECT_EQ(fingerprint,
            fnv1a_64(text, fnv1a_64(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()))));
  EXPECT_EQ(fingerprint, settings_fingerprint(input, hubo));
  EXPECT_EQ(out->output, (Bytes{'H', 'U'}));
  EXPECT_EQ(out->preview, Bytes{'P'});
  EXPECT_EQ(out->output_size, 2u);
  // The notes carry the warning with a ".hubo: " prefix, while the cook's report below keeps it as
  // it was.
  EXPECT_EQ(out->notes, std::vector<std::string>{".hubo: coarse"});
  ASSERT_TRUE(out->cook && out->cooked_glb);
  EXPECT_EQ(out->cook->warnings, std::vector<std::string>{"coarse"});
  EXPECT_EQ(*out->cooked_glb, cooked);
  // Every setting changes the fingerprint, also those the cook does not read.
  auto other = hubo;
  // The default is 12, so this changes one number in the settings text.
  other.draco.quantization.generic = 13;
  EXPECT_NE(settings_fingerprint(input, other), fingerprint);
  Bytes changed = input;
  // Flipping one bit keeps the size the same, so only the content can make the difference.
  changed.back() ^= 1;
  EXPECT_NE(settings_fingerprint(changed, hubo), fingerprint);
}

// The fingerprint is hashed from this text, so a change to its wording, field order or number
// format changes the fingerprint of each model, even when no setting has changed.
TEST(OptimizeModel, SettingsTextOfTheHuboDefaults) {
  OptimizeSettings s;
  s.format = ModelFormat::Hubo;
  EXPECT_EQ(s.diagnostic_text(),
            "OptimizeSettings { decimate: false, ratio: 0.5, error: 0.01, lock_border: false, draco: DracoSettings { "
            "enabled: false, compression_level: 6.0, quantization: QuantizationBits { position: 14, normal: 10, "
            "texcoord: 12, color: 10, generic: 12 } }, normals: NormalSettings { enabled: false, weld: false, method: "
            "Smart, weighting: Area, keep_sharp: true, sharp_angle: 20.0 }, format: Hubo, hubo: HuboSettings { "
            "positions: Millimetres(0.5), uvs: Texels(0.125), normals: Rebuild { crease: 45.0 }, rotations: Bits(12), "
            "translations: Millimetres(0.5), reorder: VertexCache } }");
}

TEST(OptimizeModel, FullRoadWeldsSimplifiesAndRenormals) {
  auto flat = with([](OptimizeSettings& s) {
    s.normals.enabled = true;
    s.normals.method = NormalMethod::Flat;
  });
  auto out = optimize_model(quad_glb(), flat, {});
  ASSERT_TRUE(out) << out.error();
  auto read = load_gltf(out->output).value();
  // The pointer leads into read.root, so read must outlive it.
  const JsonObject* p = read.root.get("meshes")->if_array()->at(0).get("primitives")->if_array()->at(0).if_object();
  const auto normal = static_cast<std::size_t>(*p->get("attributes")->get("NORMAL")->if_number());
  // Flat shading gives each triangle its own three corners, 2 x 3 = 6, even though both lie in the
  // same plane.
  EXPECT_EQ(read.accessors[normal].element_count(), 6u);
  EXPECT_EQ(read.images.size(), 1u);
  // The quad is welded to 4 vertices when normals are not rebuilt.
  auto welded = optimize_model(quad_glb(), with([](OptimizeSettings& s) {
                                 // A ratio of 1 asks for no reduction, so the drop from 6 to 4
                                 // vertices comes from welding alone.
                                 s.decimate = true;
                                 s.ratio = 1;
                               }),
                               {});
  ASSERT_TRUE(welded) << welded.error();
  auto w = load_gltf(welded->output).value();
  const JsonObject* q = w.root.get("meshes")->if_array()->at(0).get("primitives")->if_array()->at(0).if_object();
  // The accessor is found through the attribute, because its place in the written list is not
  // fixed.
  EXPECT_EQ(w.accessors[static_cast<std::size_t>(*q->get("attributes")->get("POSITION")->if_number())].element_count(),
            4u);
}

}  // namespace
}  // namespace vantolin::core
