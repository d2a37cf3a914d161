// The light GLB reader: chunk walks, summaries, extension notes and texture slots, as tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-ui/models/glb.h"

namespace vantolin::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the value low byte first, the order the GLB header and chunk headers use. Shifting by 8
// * i fixes that order whatever the host's own is: 2 becomes 2, 0, 0, 0.
void put_u32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One chunk for glb() to write. The data is given without padding, and a set length replaces only
// the number in the chunk header, so a case can make header and data disagree.
struct Chunk {
  std::string type;  // four bytes, "BIN" gets its NUL
  Bytes data;
  std::optional<std::uint32_t> length;  // a lying length
};

// The characters alone, without a terminating NUL, so "{}" gives two bytes.
Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A GLB from chunks as given; `total` 0xFFFFFFFF means the true total.
Bytes glb(const std::vector<Chunk>& chunks, std::uint32_t total = 0xFFFFFFFF) {
  // The chunks are laid out before the file header because the header states the total size, which
  // is known only once they are padded.
  Bytes body;
  for (const Chunk& c : chunks) {
    // Padding goes onto a copy, up to the next multiple of four: the seven bytes of {"a":1} get
    // one space and become eight. JSON is filled with spaces, which are still valid after the
    // value, other chunks with zeros.
    Bytes data = c.data;
    while (data.size() % 4) data.push_back(c.type == "JSON" ? ' ' : 0);
    // Without an override the stated length counts the padding too. With one, the data below is
    // still written in full, so the next chunk's place does not depend on the stated length.
    put_u32(body, c.length.value_or(static_cast<std::uint32_t>(data.size())));
    std::string type = c.type;
    // Brings "BIN" to four bytes with a NUL; "JSON" has four already. A shorter type would shift
    // the data behind it.
    type.resize(4, '\0');
    body.insert(body.end(), type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
  }
  // The 12-byte file header: magic, version 2, total length.
  Bytes out = text_bytes("glTF");
  put_u32(out, 2);
  // The marker for "use the true total" is not 0, since 0 is itself a total that a case below
  // writes.
  put_u32(out, total == 0xFFFFFFFF ? static_cast<std::uint32_t>(12 + body.size()) : total);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A null `bin` leaves the BIN chunk out, which is not the same as writing an empty one. The JSON
// is not checked, so broken text can be passed as well.
Bytes json_glb(std::string_view json, const Bytes* bin = nullptr) {
  std::vector<Chunk> chunks{{"JSON", text_bytes(json)}};
  if (bin) chunks.push_back({"BIN", *bin});
  return glb(chunks);
}

// Each row says whether the container parses at all and, if it does, whether a BIN range came out.
// A fault in the JSON chunk fails the whole file, while a BIN chunk that runs past the end is only
// dropped.
TEST(ParseGlb, ContainerCases) {
  const Bytes obj = text_bytes(R"({"a":1})");
  // Seven bytes, so glb() adds an eighth, a space: the reader meets the chunk's own white space
  // and the padding in one run.
  Bytes unpadded_json = text_bytes("{} \r\n  ");
  Bytes bom = text_bytes("\xEF\xBB\xBF{}");
  // One level more than the deepest nesting that parses; the pair of 129 and 128 pins the limit
  // from both sides.
  std::string deep(129, '[');
  deep += std::string(129, ']');
  std::string ok_deep(128, '[');
  ok_deep += std::string(128, ']');
  struct Case {
    const char* what;
    Bytes bytes;
    bool parses;
    bool has_bin;
  };
  // The file header takes 12 bytes and a chunk header 8, so 19 bytes end one short of a complete
  // first chunk header.
  Bytes nineteen = glb({{"JSON", obj}});
  nineteen.resize(19);
  // The JSON header states 5 while 8 bytes are written. The reader must round 5 up to 8 to find
  // the BIN header at 28; stepping by 5 would look for it at 25.
  Bytes five_then_bin = glb({{"JSON", text_bytes("{}   "), 5}, {"BIN", Bytes{1, 2, 3, 4}}});
  // A length-5 chunk: the next header sits at 12 + 8 + 8, so rewrite the padding to sit there.
  const std::vector<Case> cases{
      {"19 bytes", nineteen, false, false},
      {"BIN first", glb({{"BIN", Bytes{0, 0, 0, 0}}, {"JSON", obj}}), false, false},
      {"total 0 walks to the end", glb({{"JSON", obj}, {"BIN", Bytes{1, 2, 3, 4}}}, 0), true, true},
      {"total beyond the data is cut", glb({{"JSON", obj}, {"BIN", Bytes{1, 2, 3, 4}}}, 1000), true, true},
      {"total 12 walks nothing", glb({{"JSON", obj}}, 12), false, false},
      {"JSON past the end", glb({{"JSON", obj, 4000}}), false, false},
      {"BIN past the end keeps the JSON", glb({{"JSON", obj}, {"BIN", Bytes{1, 2, 3, 4}, 400}}), true, false},
      {"white space after the value", glb({{"JSON", unpadded_json}}), true, false},
      {"a letter after the value", glb({{"JSON", text_bytes("{}x")}}), false, false},
      {"byte-order mark", glb({{"JSON", bom}}), false, false},
      {"128 levels parse", glb({{"JSON", text_bytes(ok_deep)}}), true, false},
      {"129 levels do not", glb({{"JSON", text_bytes(deep)}}), false, false},
      {"length 5 then BIN at 28", five_then_bin, true, true},
      {"not glTF", text_bytes("not a glb at all, really"), false, false},
  };
  // Totals are tried around the true one: header 12, JSON 8 + 8, BIN 8 + 4 make 40. A total of
  // 1000 is cut to the data, 12 leaves no room for a chunk, and 0 counts as no limit.
  for (const Case& c : cases) {
    const auto view = parse_glb(c.bytes);
    EXPECT_EQ(view.has_value(), c.parses) << c.what;
    // Rows that fail to parse have no view to look into, so their has_bin is not compared.
    if (view) EXPECT_EQ(view->bin.has_value(), c.has_bin) << c.what;
  }
  // Two BIN chunks: the first is kept.
  const Bytes two = glb({{"JSON", obj}, {"BIN", Bytes{1, 1, 1, 1}}, {"BIN", Bytes{2, 2, 2, 2}}});
  const auto view = parse_glb(two);
  // Stops here if there is no range, because the lines below dereference both the view and its
  // bin.
  ASSERT_TRUE(view && view->bin);
  EXPECT_EQ((*view->bin)[0], 1);
  // The BIN range is borrowed from the input.
  EXPECT_GE(view->bin->data(), two.data());
  // Together with the line above this places the pointer inside the input's buffer; a copied range
  // would lie elsewhere. The input therefore has to outlive the view.
  EXPECT_LT(view->bin->data(), two.data() + two.size());
}

// Vertices are summed per primitive, not per accessor: the first row uses accessor 0 twice and
// accessor 1 once, 3 + 5 + 3 = 11. A POSITION that cannot be resolved adds 0, and its mesh still
// counts.
TEST(InspectGlb, Counts) {
  struct Case {
    const char* json;
    std::uint64_t vertices, meshes, animations;
    // True once one animation has a non-empty channel list; a single empty object in it is enough.
    bool channels;
  };
  const std::vector<Case> cases{
      {R"({"accessors":[{"count":3},{"count":5}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}},)"
       R"({"attributes":{"POSITION":1}}]},{"primitives":[{"attributes":{"POSITION":0}}]}]})",
       11, 2, 0, false},
      {R"({"accessors":[{"count":3}],"meshes":[{"primitives":[{"attributes":{"POSITION":0.0}}]}]})", 0, 1, 0, false},
      {R"({"accessors":[{"count":3.0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})", 0, 1, 0, false},
      {R"({"accessors":[{"count":3}],"meshes":[{"primitives":[{"attributes":{"POSITION":4}}]}]})", 0, 1, 0, false},
      {R"({"meshes":[{"primitives":[{"attributes":{}}]}]})", 0, 1, 0, false},
      {R"({"animations":[{"channels":[]},{"channels":[]}]})", 0, 0, 2, false},
      {R"({"animations":[{"channels":[]},{"channels":[{}]}]})", 0, 0, 2, true},
      {R"([1,2])", 0, 0, 0, false},
  };
  // The number rows show that 0.0 as an accessor index and 3.0 as a count are not taken as
  // integers here. A root that is an array gives a summary of zeros, not a failure.
  for (const Case& c : cases) {
    const auto summary = inspect_glb(json_glb(c.json));
    // The container parsed, so a summary must exist even if the JSON holds nothing to count; the
    // checks below dereference it.
    ASSERT_TRUE(summary) << c.json;
    EXPECT_EQ(summary->vertex_count, c.vertices) << c.json;
    EXPECT_EQ(summary->mesh_count, c.meshes) << c.json;
    EXPECT_EQ(summary->animation_count, c.animations) << c.json;
    EXPECT_EQ(summary->has_animation_channels, c.channels) << c.json;
  }
  // The magic alone is shorter than the 12-byte file header, so there is no summary.
  EXPECT_FALSE(inspect_glb(text_bytes("glTF")));
}

// Names are the used list followed by the required ones not yet seen: A, B and B, C give A, B, C.
// The note draws on the required list only, so a file that merely uses an extension gets none.
TEST(GlbExtensions, NamesAndNotes) {
  struct Case {
    const char* json;
    std::vector<std::string> names;
    // Empty when no required extension has a text of its own; B and C are required in the first
    // row and still give no note.
    std::optional<std::string> note;
  };
  const std::vector<Case> cases{
      {R"({"extensionsUsed":["A","B"],"extensionsRequired":["B","C"]})", {"A", "B", "C"}, std::nullopt},
      {R"({"extensionsRequired":["KHR_texture_basisu","EXT_meshopt_compression"]})",
       {"KHR_texture_basisu", "EXT_meshopt_compression"},
       "requires KTX2/Basis textures, meshopt compression (KHR_texture_basisu, EXT_meshopt_compression), which "
       "isn't supported yet"},
      {R"({"extensionsRequired":["KHR_texture_basisu"]})",
       {"KHR_texture_basisu"},
       "requires KTX2/Basis textures (KHR_texture_basisu), which isn't supported yet"},
      {R"({"extensionsUsed":["KHR_texture_basisu","EXT_meshopt_compression"]})",
       {"KHR_texture_basisu", "EXT_meshopt_compression"},
       std::nullopt},
      {R"({"extensionsUsed":[1,"X",null],"extensionsRequired":"Y"})", {"X"}, std::nullopt},
  };
  // The last row mixes types: non-string entries in a list are skipped, and a string where a list
  // belongs counts as an empty list.
  for (const Case& c : cases) {
    const auto extensions = glb_extensions(json_glb(c.json));
    ASSERT_TRUE(extensions) << c.json;
    EXPECT_EQ(glb_extension_names(*extensions), c.names) << c.json;
    EXPECT_EQ(extension_notes(*extensions), c.note) << c.json;
  }
  // A name required twice gives its row twice.
  const auto twice = glb_extensions(json_glb(R"({"extensionsRequired":["KHR_texture_basisu","KHR_texture_basisu"]})"));
  // Unlike the names, the note does not remove duplicates, neither among the labels nor among the
  // names in brackets.
  EXPECT_EQ(extension_notes(*twice),
            "requires KTX2/Basis textures, KTX2/Basis textures (KHR_texture_basisu, "
            "KHR_texture_basisu), which isn't supported yet");
  // Bytes that are no GLB give no value, as opposed to a value with two empty lists.
  EXPECT_FALSE(glb_extensions(text_bytes("plain")));
}

// Covers both encodings. Base64 may contain line breaks and may lack its final padding, but a
// foreign character such as * fails it. A media type with a parameter is refused in either
// encoding.
TEST(DecodeDataUri, Cases) {
  struct Case {
    const char* uri;
    bool decodes;
    // Also empty for a URI that decodes but states no type; no default is filled in.
    std::optional<std::string> mime;
    std::string bytes;
  };
  const std::vector<Case> cases{
      {"data:,hello", true, std::nullopt, "hello"},
      {"data:image/png;base64,aGVs\r\nbG8=", true, "image/png", "hello"},
      {"data:;base64,aGVsbG8", true, std::nullopt, "hello"},
      {"data:text/plain;charset=utf-8;base64,aGk=", false, std::nullopt, ""},
      {"data:text/plain;charset=utf-8,hi", false, std::nullopt, ""},
      {"data:a/b,%41%+9z", true, "a/b", "A\tz"},
      {"data:a/b,%4", false, std::nullopt, ""},
      {"data:a/b,%ff", false, std::nullopt, ""},  // not UTF-8
      {"data:image/png;base64,a*b", false, std::nullopt, ""},
      {"data:nocomma", false, std::nullopt, ""},
      {"dat:", false, std::nullopt, ""},
  };
  // In the percent row %41 gives A and %+9 gives byte 9, a tab, so a sign is accepted in place of
  // the first hex digit. An escape cut short, as in %4, fails the whole URI.
  for (const Case& c : cases) {
    const auto data = decode_data_uri(c.uri);
    ASSERT_EQ(data.has_value(), c.decodes) << c.uri;
    // Reached without data only by rows that are expected to fail, as the assertion above has
    // already compared the outcome.
    if (!data) continue;
    EXPECT_EQ(data->mime, c.mime) << c.uri;
    EXPECT_EQ(std::string(data->bytes.begin(), data->bytes.end()), c.bytes) << c.uri;
  }
}

// What one embedded image shows, with the users and status already turned into texts. Empty users
// mean that no material refers to it, and an empty status means there is nothing to note.
struct TextureRow {
  std::string file_name;
  std::string mime;
  std::size_t image_index;
  std::string users;
  std::optional<std::string> status;
};

// The reader takes the model as shared bytes, so the input is copied into a shared buffer first.
// The rows hold strings of their own and do not depend on that buffer afterwards.
std::vector<TextureRow> rows_of(const Bytes& bytes) {
  std::vector<TextureRow> rows;
  for (const EmbeddedImage& image : read_model_textures(std::make_shared<const Bytes>(bytes)))
    rows.push_back(
        {image.file_name, image.mime, image.image_index, texture_users_text(image), texture_status_label(image)});
  return rows;
}

// Eight bytes that sniff as PNG when there are at least nine.
const Bytes kPngish{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0};

// Ten images, of which four give rows. Dropped are those whose view names buffer 1, is empty, or
// ends at 4 + 9 = 13 of 12 bytes, and also the external file, the non-object and the view index
// 0.5.
TEST(ReadModelTextures, SlotsUsersAndNames) {
  const Bytes bin = kPngish;
  const std::string json =
      R"({"bufferViews":[{"buffer":0,"byteLength":12},{"byteLength":12},{"buffer":1,"byteLength":12},)"
      R"({"byteLength":0},{"byteOffset":4,"byteLength":9}],)"
      R"("textures":[{"source":0},{"source":1},{"source":-1,"extensions":{"X":{"source":2}}},)"
      R"({"extensions":{"KHR_texture_basisu":{"source":2},"EXT_texture_webp":{"source":1}}},{"source":5}],)"
      R"("materials":[)"
      R"({"name":"Rock","pbrMetallicRoughness":{"baseColorTexture":{"index":0}},)"
      R"("extensions":{"KHR_materials_pbrSpecularGlossiness":{"diffuseTexture":{"index":1}}},)"
      R"("emissiveTexture":{"index":0},"occlusionTexture":{"index":4}},)"
      R"({"name":"Rock","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},)"
      R"({"extensions":{"KHR_materials_pbrSpecularGlossiness":{"diffuseTexture":{"index":1.0}}},)"
      R"("normalTexture":{"index":3}},)"
      R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":1.5}},"normalTexture":{"index":-1}},)"
      R"({"pbrMetallicRoughness":{"metallicRoughnessTexture":{"index":2}}}],)"
      R"("images":[{"bufferView":0},{"bufferView":1,"name":"Tex","mimeType":"image/ktx2"},{"bufferView":2},)"
      R"({"bufferView":3},{"bufferView":0,"mimeType":"image/webp"},)"
      R"({"uri":"other.png"},{"uri":"data:,hello"},{"bufferView":4},"not an object",{"bufferView":0.5}]})";
  // Rock has a base colour texture, so its diffuseTexture is ignored; Material 2 has none, so its
  // diffuseTexture counts as base colour, with 1.0 accepted as an index. Texture 3 resolves to its
  // webp source, image 1, and not to the basisu one.
  const std::vector<TextureRow> rows = rows_of(json_glb(json, &bin));
  // image_index is the place in the file's image list, so it jumps from 1 to 4. The two materials
  // named Rock with the same slot give one user text. File names come from the image's own name,
  // else a user's, else the index.
  const std::vector<TextureRow> expected{
      {"Rock.png", "image/png", 0, "Rock \xC2\xB7 base colour, Rock \xC2\xB7 emissive", std::nullopt},
      {"Tex.ktx2", "image/ktx2", 1, "Material 2 \xC2\xB7 base colour, Material 2 \xC2\xB7 normal map",
       "image/ktx2 cannot be decoded here"},
      {"image_4.webp", "image/webp", 4, "", "not used by any material"},
      {"image_6.bin", "application/octet-stream", 6, "", "application/octet-stream cannot be decoded here"},
  };
  // The loop indexes both lists with one counter, so a difference in length must end the test
  // first.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].file_name, expected[i].file_name) << i;
    EXPECT_EQ(rows[i].mime, expected[i].mime) << i;
    EXPECT_EQ(rows[i].image_index, expected[i].image_index) << i;
    EXPECT_EQ(rows[i].users, expected[i].users) << i;
    EXPECT_EQ(rows[i].status, expected[i].status) << i;
  }
}

// One image, used by one material in varying slots. The slot decides the file name's suffix, with
// none for base colour, and whether the image is locked. When base colour and normal map share it,
// the name follows the base colour but the lock still applies.
TEST(ReadModelTextures, LockNotesAndSuffixes) {
  const Bytes bin = kPngish;
  struct Case {
    const char* materials;
    const char* mime;
    std::string file_name;
    std::optional<std::string> status;
  };
  const std::vector<Case> cases{
      {R"([{"name":"Rock","occlusionTexture":{"index":0}}])", "image/png", "Rock_occlusion.png",
       "occlusion, written back as it is"},
      {R"([{"name":"M","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}])", "image/webp", "M.webp",
       std::nullopt},
      {R"([{"name":"M","pbrMetallicRoughness":{"baseColorTexture":{"index":0}},"normalTexture":{"index":0}}])",
       "image/webp", "M.webp", "normal map, written back as it is"},
      {R"([{"name":"E","emissiveTexture":{"index":0}}])", "image/jpeg", "E_emissive.jpg", std::nullopt},
      {R"([{"name":"R","pbrMetallicRoughness":{"metallicRoughnessTexture":{"index":0}}}])", "image/png",
       "R_metallicRoughness.png", "metallic-roughness, written back as it is"},
  };
  for (const Case& c : cases) {
    // The bytes are the PNG-like ones throughout, so the webp and jpeg rows also show that a
    // stated type wins over the signature.
    const std::string json = std::string(R"({"bufferViews":[{"byteLength":12}],"textures":[{"source":0}],)") +
                             R"("materials":)" + c.materials + R"(,"images":[{"bufferView":0,"mimeType":")" + c.mime +
                             R"("}]})";
    const auto rows = rows_of(json_glb(json, &bin));
    ASSERT_EQ(rows.size(), 1u) << c.materials;
    EXPECT_EQ(rows[0].file_name, c.file_name) << c.materials;
    EXPECT_EQ(rows[0].status, c.status) << c.materials;
  }
}

TEST(ReadModelTextures, SniffsAndSharesBytes) {
  // Nine bytes starting with the PNG signature sniff as PNG; eight do not.
  const Bytes nine(kPngish.begin(), kPngish.begin() + 9);
  // The full signature and nothing after it, one byte too few to be recognised.
  const Bytes eight(kPngish.begin(), kPngish.begin() + 8);
  Bytes bin = nine;
  // Fills up to 12 so that the second view's byteOffset of 12 lands exactly on the eight bytes
  // appended next. The BIN data is then 20 bytes long.
  bin.resize(12, 0);
  bin.insert(bin.end(), eight.begin(), eight.end());
  const std::string json =
      R"({"bufferViews":[{"byteLength":9},{"byteOffset":12,"byteLength":8},{"byteOffset":4294967295,)"
      R"("byteLength":4294967295}],"images":[{"bufferView":0},{"bufferView":1},{"bufferView":2}]})";
  // Kept in a shared pointer of its own so the storage of the images can be compared with it
  // below.
  auto glb_bytes = std::make_shared<const Bytes>(json_glb(json, &bin));
  const auto images = read_model_textures(glb_bytes);
  // Two and not three: the third view starts and ends far beyond the 20 bytes and gives no image.
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].mime, "image/png");
  EXPECT_EQ(images[1].mime, "application/octet-stream");
  // The bytes are ranges of the model's own buffer.
  EXPECT_EQ(images[0].storage.get(), glb_bytes.get());
  EXPECT_EQ(Bytes(images[0].bytes().begin(), images[0].bytes().end()), nine);
  // Many images on one view: no copies.
  std::string many = R"({"bufferViews":[{"byteLength":9}],"images":[)";
  // The comma goes before an entry and is left out for the first, so the list stays valid JSON.
  for (int i = 0; i < 20000; ++i) many += std::string(i ? "," : "") + R"({"bufferView":0})";
  many += "]}";
  auto many_bytes = std::make_shared<const Bytes>(json_glb(many, &bin));
  const auto all = read_model_textures(many_bytes);
  ASSERT_EQ(all.size(), 20000u);
  // The last of the 20000 still points at the model's buffer, which is what keeps such a file from
  // multiplying its bytes.
  EXPECT_EQ(all.back().storage.get(), many_bytes.get());
}

}  // namespace
}  // namespace vantolin::ui
