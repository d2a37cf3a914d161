// Exchanging image bytes in place inside a GLB's binary chunk.
#include <gtest/gtest.h>

#include <string>

#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::json_text;

// The JSON is viewed in place, without a copy, so `json` must outlive the packing. With `with_bin`
// false an empty span is passed, whatever `bin` holds.
Bytes glb_of(std::string_view json, const Bytes& bin, bool with_bin = true) {
  const auto* text = reinterpret_cast<const std::uint8_t*>(json.data());
  auto packed = pack_glb(std::span(text, json.size()),
                         with_bin ? std::span<const std::uint8_t>(bin) : std::span<const std::uint8_t>());
  return packed.value();
}

// Values wrap after 255: filled(100, 200) runs from 200 to 255 and goes on from 0 to 43.
Bytes filled(std::size_t n, std::uint8_t first) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

// Image 0 (90 bytes) at 0, an accessor's view right after it at 90, a view of another
// buffer, and image 1 (100 bytes) at 112.
const std::string kJson =
    R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":212},{"byteLength":300,"uri":"x.bin"}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":90},{"buffer":0,"byteOffset":90,"byteLength":16},)"
    R"({"buffer":1,"byteOffset":100,"byteLength":8},{"buffer":0,"byteOffset":112,"byteLength":100}],)"
    R"("accessors":[{"bufferView":1,"componentType":5126,"count":4,"type":"SCALAR"}],)"
    R"("images":[{"bufferView":0,"mimeType":"image/png"},{"bufferView":3,"mimeType":"image/png","name":"b"}]})";

// Each byte equals its own offset, so a byte that ends up in the wrong place shows in a
// comparison. The 212 bytes match the "byteLength" of buffer 0.
Bytes base_bin() {
  Bytes bin = filled(212, 0);
  return bin;
}

// `source_length` is the image's length before the edit, not the size of `bytes`.
EditedImage edit(std::uint64_t index, Bytes bytes, std::uint64_t source_length, std::string type = "image/png") {
  return EditedImage{
      .bytes = std::move(bytes), .mime_type = std::move(type), .image_index = index, .source_length = source_length};
}

struct Read {
  JsonObject root;
  Bytes bin;
};
// The root and the binary data are returned by value, so they stay valid after the parsed GLB is
// gone. The root must be a JSON object.
Read read_back(const Bytes& glb) {
  auto json = read_glb_json(glb).value();
  return {*json.json.value.if_object(), json.bin};
}
// The view must exist and hold `key` as a number, since each step is dereferenced unchecked. View
// 0 of kJson, for one, has no "byteOffset" to ask for.
double view_number(const JsonObject& root, std::size_t view, const char* key) {
  return *(*root.get("bufferViews")->if_array())[view].get(key)->if_number();
}

TEST(GlbPatch, GrowingAnImageMovesLaterViewsByAMultipleOfEight) {
  const Bytes input = glb_of(kJson, base_bin());
  const Bytes image = filled(100, 200);
  // The image grows from 90 to 100 bytes. The 10 extra bytes are rounded up to a shift of 16, so
  // view 1 goes from 90 to 106, view 3 from 112 to 128 and the buffer from 212 to 228. Shifting by
  // multiples of eight keeps the alignment the later data had.
  auto patched = patch_glb_images(input, std::vector{edit(0, image, 90)});
  ASSERT_TRUE(patched);
  EXPECT_TRUE(patched->notes.empty());
  const Read out = read_back(patched->glb);
  EXPECT_EQ(view_number(out.root, 0, "byteLength"), 100);
  EXPECT_EQ(view_number(out.root, 1, "byteOffset"), 106);  // started where the image ended
  EXPECT_EQ(view_number(out.root, 2, "byteOffset"), 100);  // another buffer: unchanged
  EXPECT_EQ(view_number(out.root, 3, "byteOffset"), 128);
  EXPECT_EQ(*(*out.root.get("buffers")->if_array())[0].get("byteLength")->if_number(), 228);
  ASSERT_EQ(out.bin.size(), 228u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), out.bin.begin()));
  // The new image ends at 100 and the next view starts at 106, so the six bytes between them are
  // zero filler.
  EXPECT_EQ(Bytes(out.bin.begin() + 100, out.bin.begin() + 106), Bytes(6, 0));
  const Bytes old = base_bin();
  // All that followed the image, including the unused bytes 106 to 112 before image 1, is carried
  // over unchanged, 16 bytes further on.
  EXPECT_TRUE(std::equal(old.begin() + 90, old.end(), out.bin.begin() + 106));
  // The edited view still starts at 0, so it gains no "byteOffset".
  EXPECT_EQ(json_text(*(*out.root.get("bufferViews")->if_array())[0].if_object()), R"({"buffer":0,"byteLength":100})");
}

TEST(GlbPatch, ShrinkingAnImageMovesBackAndViewsWithoutOffsetGetOne) {
  // Image 1 shrinks from 100 to 50: -48. Image 0 of 0 bytes at 0 is followed by the
  // accessor's view, which has no "byteOffset".
  std::string json = kJson;
  // The counts 28 and 44 are the exact lengths of the texts searched for, and must change with
  // them.
  json.replace(json.find(R"({"buffer":0,"byteLength":90})"), 28, R"({"buffer":0,"byteLength":0})");
  json.replace(json.find(R"({"buffer":0,"byteOffset":90,"byteLength":16})"), 44, R"({"buffer":0,"byteLength":16})");
  const Bytes input = glb_of(json, base_bin());
  const Bytes small = filled(50, 9);
  // The edits come in the reverse of their order in the buffer, so the result cannot depend on how
  // the caller sorted them. Image 0 grows from 0 to 3 bytes, which shifts what follows by 8.
  auto patched = patch_glb_images(input, std::vector{edit(1, small, 100), edit(0, {1, 2, 3}, 0)});
  ASSERT_TRUE(patched);
  const Read out = read_back(patched->glb);
  EXPECT_EQ(view_number(out.root, 0, "byteLength"), 3);
  EXPECT_EQ(view_number(out.root, 1, "byteOffset"), 8);  // appended
  EXPECT_EQ(json_text(*(*out.root.get("bufferViews")->if_array())[1].if_object()),
            R"({"buffer":0,"byteLength":16,"byteOffset":8})");
  // The start moves by the growth before it, 112 + 8, and not by the view's own shrinking.
  EXPECT_EQ(view_number(out.root, 3, "byteOffset"), 120);
  EXPECT_EQ(view_number(out.root, 3, "byteLength"), 50);
  EXPECT_EQ(*(*out.root.get("buffers")->if_array())[0].get("byteLength")->if_number(), 212 + 8 - 48);
  EXPECT_TRUE(std::equal(small.begin(), small.end(), out.bin.begin() + 120));
  // The 50 bytes end at 170, but 50 fewer bytes are rounded down to a shift of 48. The two bytes
  // left over, up to the buffer's end at 172, are zeroed.
  EXPECT_EQ(out.bin[170], 0);
  EXPECT_EQ(out.bin[171], 0);
}

TEST(GlbPatch, DeclinesWhereOtherDataCouldBeDisturbed) {
  const Bytes bin = base_bin();
  // Each case makes one text replacement in kJson, and the edit of image 0, which succeeds on the
  // plain kJson, must then return nothing.
  struct Case {
    const char* what;
    std::string from, to;
  };
  // Some cases turn on numbers. A "byteLength" of 220 exceeds the 212-byte chunk, and 200 cuts off
  // image 1, which ends at 212, although only image 0 is edited. A view starting at 80 shares
  // bytes 80 to 90 with image 0. The unusable view lacks its "byteLength", and it stops the patch
  // even though it belongs to another buffer.
  const Case cases[] = {
      {"accessor names the view", R"("bufferView":1,"componentType")", R"("bufferView":0,"componentType")"},
      {"sparse indices name it", R"("type":"SCALAR"})",
       R"("type":"SCALAR","sparse":{"count":1,"indices":{"bufferView":0},"values":{"bufferView":1}}})"},
      {"second image names it", R"("bufferView":3,"mimeType")", R"("bufferView":0,"mimeType")"},
      {"Draco names it", R"("images":)",
       R"("meshes":[{"primitives":[{"attributes":{},"extensions":{"KHR_draco_mesh_compression":{"bufferView":0}}}]}],"images":)"},
      {"image by URI", R"({"bufferView":0,"mimeType":"image/png"})", R"({"uri":"data:image/png;base64,AA=="})"},
      {"buffer with a URI", R"({"byteLength":212})", R"({"byteLength":212,"uri":"a.bin"})"},
      {"a second buffer of the BIN chunk", R"({"byteLength":300,"uri":"x.bin"})", R"({"byteLength":300})"},
      {"byteLength past the chunk", R"({"byteLength":212})", R"({"byteLength":220})"},
      {"image past byteLength", R"({"byteLength":212})", R"({"byteLength":200})"},
      {"image of another buffer", R"({"buffer":0,"byteLength":90})", R"({"buffer":1,"byteLength":90})"},
      {"overlapping view", R"("byteOffset":90,"byteLength":16)", R"("byteOffset":80,"byteLength":16)"},
      {"unusable view", R"({"buffer":1,"byteOffset":100,"byteLength":8})", R"({"buffer":1,"byteOffset":100})"},
      {"view extensions", R"({"buffer":1,"byteOffset":100,"byteLength":8})",
       R"({"buffer":1,"byteOffset":100,"byteLength":8,"extensions":{"EXT_meshopt_compression":{}}})"},
      {"meshopt declared", R"("asset":)", R"("extensionsUsed":["EXT_meshopt_compression"],"asset":)"},
  };
  for (const Case& c : cases) {
    std::string json = kJson;
    const auto at = json.find(c.from);
    // Without this check, a case whose text no longer occurs in kJson would not be testing its own
    // change.
    ASSERT_NE(at, std::string::npos) << c.what;
    json.replace(at, c.from.size(), c.to);
    EXPECT_FALSE(patch_glb_images(glb_of(json, bin), std::vector{edit(0, filled(100, 1), 90)})) << c.what;
  }
  EXPECT_FALSE(patch_glb_images(glb_of(kJson, bin, false), std::vector{edit(0, filled(100, 1), 90)}));
  // NUL padding instead of spaces does not parse after the trim.
  EXPECT_FALSE(patch_glb_images(glb_of(kJson + std::string(3, '\0'), bin), std::vector{edit(0, filled(100, 1), 90)}));
  // Image copies count against the budget.
  EXPECT_FALSE(patch_glb_images(glb_of(kJson, bin), std::vector{edit(0, filled(100, 1), 90)}, {.max_data_bytes = 189}));
  // The budget is inclusive: 190 is enough where 189 is not.
  EXPECT_TRUE(patch_glb_images(glb_of(kJson, bin), std::vector{edit(0, filled(100, 1), 90)}, {.max_data_bytes = 190}));
}

TEST(GlbPatch, DeclinesAnEmptyImageInsideAnotherChangedOne) {
  // Image 0 (100 bytes at 112) shrinks; image 1 has no bytes at 150, inside it. Its
  // new bytes would land among other data.
  std::string json = kJson;
  json.replace(json.find(R"({"buffer":0,"byteLength":90})"), 28, R"({"buffer":0,"byteOffset":150,"byteLength":0})");
  // The images trade views: image 0 now takes the 100 bytes at 112 and image 1 the empty view at
  // 150.
  json.replace(json.find(R"("images":[{"bufferView":0,)"), 26, R"("images":[{"bufferView":3,)");
  // The search text includes the name because, after the previous replacement, both images use
  // view 3 and only the second is called "b".
  json.replace(json.find(R"({"bufferView":3,"mimeType":"image/png","name":"b"})"), 50,
               R"({"bufferView":0,"mimeType":"image/png","name":"b"})");
  const Bytes input = glb_of(json, base_bin());
  EXPECT_FALSE(patch_glb_images(input, std::vector{edit(0, filled(30, 1), 100), edit(1, {1, 2, 3}, 0)}));
  // Without the second edit the empty view has no bytes to place, so shrinking the image around it
  // is allowed.
  EXPECT_TRUE(patch_glb_images(input, std::vector{edit(0, filled(30, 1), 100)}));
}

TEST(GlbPatch, KeepsWhatAccessorsReadPastTheirViews) {
  // An accessor's view holds bytes 0 to 8, the image 16 to 32 and grows by 8: tightly packed
  // accessor data may run past its view, and what it reads must neither change nor move.
  struct Case {
    const char* what;
    std::string accessor;
    bool patched;
  };
  // The sparse part has one index of one byte in view 0, which stays far from the image. What
  // varies between the two cases using it is where the values start.
  const std::string sparse = R"(,"sparse":{"count":1,"indices":{"bufferView":0,"componentType":5121},)";
  // A float takes 4 bytes, so a count of 4 ends at 16, exactly where the image starts, and 5 ends
  // at 20, inside it. One sparse value at 12 ends at 16 and passes, while at 14 it ends at 18.
  // Five 4-byte sparse indices need 20 bytes. An accessor at 40 lies behind the image, in data
  // that growth would move.
  const Case cases[] = {
      {"reads its view", R"("count":2)", true},
      {"reads up to the image", R"("count":4)", true},
      {"reads into the image", R"("count":5)", false},
      {"reads beyond the image", R"("count":2,"byteOffset":40)", false},
      {"sparse values beside the image", R"("count":2)" + sparse + R"("values":{"bufferView":0,"byteOffset":12}})",
       true},
      {"sparse values into the image", R"("count":2)" + sparse + R"("values":{"bufferView":0,"byteOffset":14}})",
       false},
      {"sparse indices into the image",
       R"("count":2,"sparse":{"count":5,"indices":{"bufferView":0,"componentType":5125},"values":{"bufferView":0}})",
       false},
      {"a count that cannot be read", R"("count":"x")", false},
  };
  for (const Case& c : cases) {
    const std::string json =
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":64}],"bufferViews":[{"buffer":0,"byteLength":8},)"
        R"({"buffer":0,"byteOffset":16,"byteLength":16}],"accessors":[{"bufferView":0,"componentType":5126,)"
        R"("type":"SCALAR",)" +
        c.accessor + R"(}],"images":[{"bufferView":1,"mimeType":"image/png"}]})";
    const Bytes input = glb_of(json, filled(64, 0));
    auto patched = patch_glb_images(input, std::vector{edit(0, filled(24, 100), 16)});
    // This stops the test on a mismatch, so the code below handles either an expected patch or an
    // expected refusal, which has no GLB to load.
    ASSERT_EQ(patched.has_value(), c.patched) << c.what;
    if (!patched) continue;
    auto before = load_gltf(input);
    auto after = load_gltf(patched->glb);
    ASSERT_TRUE(before.ok() && after.ok()) << c.what;
    // Both GLBs go through the full loader, so the comparison covers the values an accessor
    // yields, including those beyond its view and from sparse data.
    EXPECT_EQ(after->accessors.at(0).data, before->accessors.at(0).data) << c.what;
    EXPECT_EQ(after->images.at(0).bytes, filled(24, 100)) << c.what;
  }
  // An empty image at 12 would put its bytes among those an accessor reads.
  const std::string empty =
      R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":64}],"bufferViews":[{"buffer":0,"byteLength":8},)"
      R"({"buffer":0,"byteOffset":12,"byteLength":0}],"accessors":[{"bufferView":0,"componentType":5126,)"
      R"("type":"SCALAR","count":4}],"images":[{"bufferView":1,"mimeType":"image/png"}]})";
  // The accessor's four floats read bytes 0 to 16, and the 8 new bytes would be inserted at 12, in
  // the middle of the last one.
  EXPECT_FALSE(patch_glb_images(glb_of(empty, filled(64, 0)), std::vector{edit(0, filled(8, 1), 0)}));
}

TEST(GlbPatch, MediaTypeOnlyAndUnmatchedEdits) {
  const Bytes bin = base_bin();
  // The same bytes as WebP: no splice, only "mimeType" (and the WebP declarations).
  auto webp = patch_glb_images(glb_of(kJson, bin),
                               std::vector{edit(0, Bytes(bin.begin(), bin.begin() + 90), 90, "image/webp")});
  ASSERT_TRUE(webp);
  Read out = read_back(webp->glb);
  // The edit carries the first 90 bytes of the chunk, which are image 0 itself, so the binary data
  // must come back identical.
  EXPECT_EQ(out.bin, bin);
  EXPECT_EQ(json_text(*(*out.root.get("images")->if_array())[0].if_object()),
            R"({"bufferView":0,"mimeType":"image/webp"})");
  // An edit that finds no image: the same data packed again, with the warning as a note.
  const std::string pretty = "{\n  \"asset\": {\"version\": \"2.0\", \"x\": 1.50},\n" + kJson.substr(27);
  // The 27 characters cut from kJson are its opening brace and "asset" member, replaced by a
  // spread-out version. Index 7 is past the images and length 33 fits neither 90 nor 100, so both
  // ways of finding an image fail.
  auto none = patch_glb_images(glb_of(pretty, bin), std::vector{edit(7, {1}, 33)});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->notes.size(), 1u);
  out = read_back(none->glb);
  EXPECT_EQ(out.bin, bin);
  auto chunks = read_glb_container(none->glb).value();
  const std::string text(chunks.json.begin(), chunks.json.end());
  // The line breaks and spaces between members are gone, but 1.50 keeps its spelling: the JSON is
  // written anew while its numbers keep their source text.
  EXPECT_TRUE(text.starts_with(R"({"asset":{"version":"2.0","x":1.50},"buffers":[{"byteLength":212},)")) << text;
}

}  // namespace
}  // namespace vantolin::core
