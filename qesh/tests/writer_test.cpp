// The QESH writer: its checks and their messages, the layout it writes, byte-equal round trips
// of the Python fixtures, random models through the Python parser, and mutated models that
// the reader must accept whenever the writer does.
#include "qesh/writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "qesh/binio/writer.h"
#include "qesh/reader.h"
#include "qesh/tests/model_dump.h"
#include "qesh/tests/python_tool.h"
#include "qesh/tests/random_model.h"

namespace qesh {
namespace {

using testing::Bytes;

// A double for the bone and key fields; the float arrays in the cases below use NAN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the component count from the tag so that the two agree. The name is given again as the map
// key at each insert, and the writer refuses an attribute whose key and name differ.
QeshAttribute attr(std::string name, QeshTypeTag tag, AttributeValues values) {
  return QeshAttribute{.name = std::move(name),
                       .typeTag = tag_value(tag),
                       .components = tag_components(tag_value(tag)),
                       .values = std::move(values)};
}

// A quad and a triangle over five corners, two materials, two bones with an animation and a
// clip, and skinning, UV and material attributes.
QeshModel base() {
  // Built anew on each call, so a test may damage its copy freely. The expected messages below
  // quote this model's numbers: 5 corners, 6 edges, 2 sides, 2 materials, 2 bones and 40 frames.
  // Changing one of them changes many texts.
  QeshModel m;
  m.corners = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 2};
  // Edges 0 to 3 run around the quad over corners 0 to 3; edges 4 and 5 join corners 2 and 3 to
  // corner 4. Each pair has its smaller corner first, as the format demands, hence (0, 3) for the
  // closing edge.
  m.edges = {0, 1, 1, 2, 2, 3, 0, 3, 2, 4, 3, 4};
  m.sideKinds = {4, 3};
  m.sideEdgeOffsets = {0, 4, 7};
  // The quad uses edges 0, 1, 2, 3 and the triangle 2, 4, 5, so edge 2 is shared by both. The
  // order counts: each edge must share exactly one corner with the next, as (2, 3), (2, 4), (3, 4)
  // do.
  m.sideEdges = {0, 1, 2, 3, 2, 4, 5};
  // The counts repeat what the arrays hold, and the writer refuses corner, edge and side counts
  // that disagree. Loops are the sum of the kinds, 4 + 3.
  m.cornerCount = 5, m.edgeCount = 6, m.sideCount = 2, m.loopCount = 7, m.boneCount = 2;
  m.materials = {"stone", "moss"};
  QeshSkeleton& s = m.skeleton.emplace();
  s.bones = {
      QeshBone{.name = "root", .parentIndex = 255, .length = 1},
      QeshBone{.name = "arm", .parentIndex = 0, .translation = {0, 0.5, 0}, .rotation = {0, 0, 1, 0}, .length = 0.5}};
  s.roots = {0};
  QeshAnimation& a = m.animation.emplace();
  a.frameRate = 30;
  a.totalFrameCount = 40;
  // One track for each bone, also for a bone whose keys are all of one sort.
  a.tracks.resize(2);
  // Frames must rise strictly within a key list and stay below 40. The modes leave rawMode unset,
  // so the writer stores the mode itself.
  a.tracks[0].translationKeys = {{.frame = 0, .value = {0, 0, 0}}, {.frame = 10, .value = {0, 1, 0}, .mode = 1}};
  a.tracks[1].rotationKeys = {{.frame = 5, .value = {1, 0, 0, 0}, .mode = 2}};
  // The last frame of 40 is 39; an end of 40 would be clamped on reading.
  m.clips = {QeshClip{.name = "wave", .startFrame = 0, .endFrame = 39, .flags = 1}};
  m.sideAttributes.insert("material", attr("material", QeshTypeTag::Int, U32Values{0, 1}));
  // Four values for each of five corners. Weights summing to 0 instead of 255 cost a warning in
  // the reader, not a refusal, so the model still reads back.
  m.cornerAttributes.insert("Bone Weights", attr("Bone Weights", QeshTypeTag::BoneWeightsU8, U8Values(20, 0)));
  m.cornerAttributes.insert("Bone Indices", attr("Bone Indices", QeshTypeTag::BoneIndicesU8, U8Values(20, 1)));
  // Two values for each of seven loops. 0.25 is exactly 1024 steps at the UV scale of 4096.
  m.loopAttributes.insert("UV", attr("UV", QeshTypeTag::Uv16, F32Values(14, 0.25f)));
  return m;
}

// For bytes the reader is expected to accept. A refusal fails the test with the reader's message
// but lets it go on with an empty model.
QeshModel read_back(const std::vector<std::uint8_t>& bytes) {
  auto m = read_qesh(bytes);
  EXPECT_TRUE(m) << m.error();
  return m ? *m : QeshModel{};
}

// Assembles four bytes, low byte first; the caller must make sure that at + 3 lies inside the
// vector. The top byte is made unsigned before the shift because a byte is promoted to int, and
// 0x80 or more shifted by 24 would run into the sign bit.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

TEST(WriteQesh, BaseModelWritesAndReadsBack) {
  const auto bytes = write_qesh(base());
  ASSERT_TRUE(bytes) << bytes.error();
  const QeshModel back = read_back(*bytes);
  // Exact comparison works because every coordinate in base() is a whole number of 1/1024 steps.
  EXPECT_EQ(back.corners, base().corners);
  EXPECT_EQ(back.skeleton->bones[1].rotation, (std::array<double, 4>{0, 0, 1, 0}));
  // The keys went in without a rawMode and come back with one: the reader records the stored byte
  // next to the effective mode. Leaving rawMode out of the expected keys would make them unequal.
  EXPECT_EQ(back.animation->tracks[0].translationKeys,
            (std::vector<QeshTranslationKey>{{.frame = 0, .value = {0, 0, 0}, .rawMode = 0},
                                             {.frame = 10, .value = {0, 1, 0}, .mode = 1, .rawMode = 1}}));
  EXPECT_EQ(back.clips[0].endFrame, 39u);
  // The model read back carries the stored forms beside the decoded ones, and writing it again
  // must not shift a single byte.
  EXPECT_EQ(*write_qesh(back), *bytes);
}

// Each case damages one thing in a fresh base() and names the exact refusal. An empty message
// means that the edit must be accepted, which marks the edges of a rule: stored forms that win
// over decoded ones, and missing values that are filled in.
TEST(WriteQesh, EveryCheckSaysWhatIsWrong) {
  using Edit = std::function<void(QeshModel&)>;
  // Points into the model passed in, so an edit can resize or overwrite the values. It relies on
  // UV being held as floats and throws if an earlier edit changed that.
  const auto uv = [](QeshModel& m) { return &std::get<F32Values>(m.loopAttributes.get("UV")->values); };
  // In base() track 1 alone has a rotation key, so the edits call this with 1; at(0) throws for
  // track 0.
  const auto key = [](QeshModel& m, int t) -> QeshRotationKey& { return m.animation->tracks[t].rotationKeys.at(0); };
  // Order matters as well as wording. In the last case a NaN corner, a bad edge and a nameless
  // clip are all present and the edge is named: indices are checked before positions are encoded.
  // Bone indices are judged as the byte that would be stored, so 258 is reported as 2, while
  // material indices are judged as given.
  const struct {
    const char* what;
    Edit edit;
    std::string message;
  } cases[] = {
      {"corners not triples", [](QeshModel& m) { m.corners.pop_back(); },
       "corners has 14 entries, which is not a whole number of xyz triples"},
      {"edges odd", [](QeshModel& m) { m.edges.pop_back(); },
       "edges has 11 entries, which is not a whole number of index pairs"},
      {"cornerCount", [](QeshModel& m) { m.cornerCount = 9; }, "cornerCount says 9 but the data holds 5"},
      {"edgeCount", [](QeshModel& m) { m.edgeCount = 0; }, "edgeCount says 0 but the data holds 6"},
      {"sideCount", [](QeshModel& m) { m.sideCount = 3; }, "sideCount says 3 but the data holds 2"},
      {"corner count cap", [](QeshModel& m) { m.corners.resize(3 * 65536), m.cornerCount = 65536; },
       "§4.3.0: corner_count = 65536 exceeds the u16 max (65535); the format cannot address it"},
      {"side count cap", [](QeshModel& m) { m.sideKinds.resize(65536, 3), m.sideCount = 65536; },
       "§4.3.0: side_count = 65536 exceeds the u16 max (65535); the format cannot address it"},
      {"edge not canonical", [](QeshModel& m) { m.edges[8] = 4; },
       "§4.3.6: edge[4] = (4, 4) is not canonical (need a < b)"},
      {"edge out of range", [](QeshModel& m) { m.edges[9] = 5; },
       "§4.3.6: edge[4].b = 5 out of range (corner_count=5)"},
      {"kind", [](QeshModel& m) { m.sideKinds[1] = 5; },
       "§4.3.5: side[1].kind = 5 (only triangles (3) and quads (4) exist)"},
      {"side edge count", [](QeshModel& m) { m.sideEdges.pop_back(); },
       "sideEdges holds 6 entries but the side kinds sum to 7"},
      {"side edge range", [](QeshModel& m) { m.sideEdges[2] = 9; },
       "§4.3.7: sideEdges[2] = 9 out of range (edge_count=6)"},
      {"side touches three corners", [](QeshModel& m) { m.sideEdges = {0, 1, 0, 1, 2, 4, 5}; },
       "§4.3.8: side[0] edges (0, 1, 0, 1) touch 3 corners; a quad must touch 4"},
      {"side not a cycle", [](QeshModel& m) { m.sideEdges = {0, 1, 2, 3, 2, 5, 3}; },
       "§4.3.8: side[1] edges (2, 5, 3) touch 4 corners; a triangle must touch 3"},
      {"side out of order", [](QeshModel& m) { m.sideEdges = {0, 2, 1, 3, 2, 4, 5}; },
       "§4.3.8: side[0] edges (0, 2, 1, 3) do not form a closed corner cycle"},
      {"material empty", [](QeshModel& m) { m.materials[1].clear(); }, "§4.3.M2: material[1] has an empty name"},
      {"material with a byte-order mark", [](QeshModel& m) { m.materials[0] = "\xEF\xBB\xBFstone"; },
       "material[0] begins with the bytes EF BB BF, which the reader drops from a name"},
      {"material not UTF-8", [](QeshModel& m) { m.materials[1] = "mo\xC3ss"; },
       "material[1] is not valid UTF-8, which the reader refuses"},
      {"too many bones", [](QeshModel& m) { m.skeleton->bones.resize(256, m.skeleton->bones[0]); },
       "§4.3.B1: bone_count = 256 exceeds the u8 cap (255)"},
      {"bone empty name", [](QeshModel& m) { m.skeleton->bones[1].name.clear(); },
       "§4.3.B2: bones[1] has an empty name"},
      {"bone name bom", [](QeshModel& m) { m.skeleton->bones[1].name = "\xEF\xBB\xBF"; },
       "bones[1].name begins with the bytes EF BB BF, which the reader drops from a name"},
      {"bone parent", [](QeshModel& m) { m.skeleton->bones[0].parentIndex = 0; },
       "§4.3.B3: bones[0].parentIndex = 0 violates DAG ordering (must be < 0, or 0xff for a root)"},
      {"bone 0 with a parent",
       [](QeshModel& m) { m.skeleton->bones.resize(1), m.skeleton->bones[0].parentIndex = 254; },
       "§4.3.B3: bones[0].parentIndex = 254 violates DAG ordering (must be < 0, or 0xff for a root)"},
      {"no bones", [](QeshModel& m) { m.skeleton->bones.clear(); }, "§4.3.B3: skeleton has no root bone"},
      {"corner attributes without skeleton", [](QeshModel& m) { m.skeleton.reset(); },
       "§4.3.4: 2 corner attribute(s) with no skeleton; no reader will accept that file"},
      {"attribute empty name", [](QeshModel& m) { m.loopAttributes.get("UV")->name.clear(); },
       "§4.3.A2: a loop attribute has an empty name"},
      {"attribute key", [](QeshModel& m) { m.loopAttributes.get("UV")->name = "uv"; },
       "loop attribute is keyed 'UV' but names itself 'uv'; the map key is what the reader will look it up by"},
      {"attribute name bom",
       [](QeshModel& m) {
         // The attribute has no values for the six edges, yet the refusal is about its name. The 0
         // in the message is its place within the edge domain, not its key.
         m.edgeAttributes.insert("\xEF\xBB\xBFsharp", attr("\xEF\xBB\xBFsharp", QeshTypeTag::Int, U32Values{}));
       },
       "edge_attribute[0].name begins with the bytes EF BB BF, which the reader drops from a name"},
      {"unknown tag", [](QeshModel& m) { m.edgeAttributes.insert("x", QeshAttribute{.name = "x", .typeTag = 14}); },
       "§4.3.10: edge attribute 'x' has unknown type_tag 14"},
      {"tag 0", [](QeshModel& m) { m.edgeAttributes.insert("x", QeshAttribute{.name = "x", .typeTag = 0}); },
       "§4.3.10: edge attribute 'x' has unknown type_tag 0"},
      {"pinned tag", [](QeshModel& m) { m.sideAttributes.get("material")->typeTag = 3; },
       "§4.3.A6: side attribute 'material' has type_tag 3 (FLOAT); the format pins it to 2 (INT)"},
      {"pinned tag of a loop", [](QeshModel& m) { m.loopAttributes.get("UV")->typeTag = 4; },
       "§4.3.A6: loop attribute 'UV' has type_tag 4 (VEC2); the format pins it to 9 (UV16)"},
      {"material value",
       [](QeshModel& m) {
         // With two materials the highest index is 1, so the value of side 1 is the first one past
         // the end.
         m.sideAttributes.get("material")->values = U32Values{0, 2};
       },
       "§4.3.A5: side_attribute 'material'[1] = 2 out of range (material_count=2)"},
      {"material NaN",
       [](QeshModel& m) {
         // NaN is neither below 0 nor at or above 2, so a range check written as those two
         // comparisons would let it through; it needs a check that asks for the value to be inside
         // the range.
         m.sideAttributes.get("material")->values = F32Values{NAN, 0};
       },
       "§4.3.A5: side_attribute 'material'[0] = NaN out of range (material_count=2)"},
      {"material negative",
       [](QeshModel& m) {
         // Dropping the fraction would turn -0.5 into a valid 0. The refusal shows that the range
         // is checked on the value before it is made whole.
         m.sideAttributes.get("material")->values = F32Values{0, -0.5f};
       },
       "§4.3.A5: side_attribute 'material'[1] = -0.5 out of range (material_count=2)"},
      {"material missing", [](QeshModel& m) { m.sideAttributes.get("material")->values = U32Values{1}; },
       "§4.3.A5: side_attribute 'material'[1] = undefined out of range (material_count=2)"},
      {"bone index as written",
       [](QeshModel& m) { m.cornerAttributes.get("Bone Indices")->values = F32Values(20, 258); },
       "§4.3.B5: corner_attribute 'Bone Indices'.data[0][0] = 2 out of range (bone_count=2)"},
      {"bone index missing reads as 0",
       [](QeshModel& m) { m.cornerAttributes.get("Bone Indices")->values = U8Values{}; }, ""},
      {"weights alone",
       [](QeshModel& m) {
         // Empties the domain first, since base() holds both skinning attributes, then puts back
         // one. The pairing rule looks at presence, so the lack of values does not matter.
         m.cornerAttributes = {},
         m.cornerAttributes.insert("Bone Weights", attr("Bone Weights", QeshTypeTag::BoneWeightsU8, U8Values{}));
       },
       "§4.3.B6: corner_attribute 'Bone Weights' present but 'Bone Indices' absent — skinning attributes must come "
       "together"},
      {"total frames", [](QeshModel& m) { m.animation->totalFrameCount = 70000; },
       "§4.3.A2: total_frame_count = 70000 exceeds the u16 max"},
      {"frame rate", [](QeshModel& m) { m.animation->frameRate = 0; },
       "§4.3.A3: frame_rate = 0 would divide by zero in every sampler"},
      {"frame rate with no frames",
       [&](QeshModel& m) { m.animation->frameRate = 0, m.animation->totalFrameCount = 0, m.animation->tracks.clear(); },
       ""},
      {"key past the end", [&](QeshModel& m) { key(m, 1).frame = 40; },
       "§4.3.A4: tracks[1].rotation_keys[0].frame = 40 is outside [0, 40)"},
      {"key not after", [](QeshModel& m) { m.animation->tracks[0].translationKeys[1].frame = 0; },
       "§4.3.A5: tracks[0].translation_keys[1].frame = 0 is not strictly after the previous key (0)"},
      {"default mode", [](QeshModel& m) { m.animation->tracks[1].translationDefaultMode = 3; },
       "§4.3.V2: tracks[1].translation_default_mode = 3 not in {LINEAR=0, BEZIER=1, CONSTANT=2}"},
      {"key mode", [&](QeshModel& m) { key(m, 1).mode = 7; },
       "§4.3.V1: tracks[1].rotation_keys[0].mode = 7 (effective 7) not in {LINEAR, BEZIER, CONSTANT}"},
      {"stored key mode wins", [&](QeshModel& m) { key(m, 1).rawMode = 3; },
       "§4.3.V1: tracks[1].rotation_keys[0].mode = 3 (effective 3) not in {LINEAR, BEZIER, CONSTANT}"},
      {"stored key mode 255 takes the default", [&](QeshModel& m) { key(m, 1).rawMode = 255, key(m, 1).mode = 9; }, ""},
      {"clip empty name", [](QeshModel& m) { m.clips[0].name.clear(); }, "§4.3.C6: clips[0] has an empty name"},
      {"clip name not UTF-8", [](QeshModel& m) { m.clips[0].name = "\xFF"; },
       "clips[0].name is not valid UTF-8, which the reader refuses"},
      {"too many clips", [](QeshModel& m) { m.clips.resize(65536, m.clips[0]); },
       "§4.3.C3: 65536 clips exceeds the u16 max"},
      {"tracks for bones", [](QeshModel& m) { m.animation->tracks.resize(3); },
       "animation has 3 track(s) for 2 bone(s); the format stores exactly one track per bone"},
      {"position range", [](QeshModel& m) { m.corners[4] = 32; },
       "position component 32 is outside the i16 range at scale 1024 (limit +/-31.9990234375)"},
      {"position NaN", [](QeshModel& m) { m.skeleton->bones[1].translation[2] = kNaN; },
       "position component is NaN, which has no encoding"},
      {"key position infinite", [](QeshModel& m) { m.animation->tracks[0].translationKeys[0].value[0] = -INFINITY; },
       "position component is -Infinity, which has no encoding"},
      {"length", [](QeshModel& m) { m.skeleton->bones[0].length = 64; },
       "lengthU16Fixed: 64 m is outside the u16 range (0 .. 63.9990234375 m)"},
      {"rotation zero",
       [](QeshModel& m) {
         // Encoding scales a rotation to unit length, which is impossible for length 0. The base
         // bone has no stored rotation to use in its place.
         m.skeleton->bones[1].rotation = {0, 0, 0, 0};
       },
       "quatI16: zero-length quaternion has no direction to encode"},
      {"stored rotation wins",
       [](QeshModel& m) {
         // The same zero rotation, but with stored integers beside it. Those are written as they
         // are, nothing is normalised, and the reader takes the result.
         m.skeleton->bones[1].rotation = {0, 0, 0, 0}, m.skeleton->bones[1].rawRotation = {{0, 0, 0, 0}};
       },
       ""},
      {"UV range", [&](QeshModel& m) { (*uv(m))[3] = 8; },
       "UV component 8 is outside the i16 range at scale 4096 (limit +/-7.999755859375)"},
      {"UV odd", [&](QeshModel& m) { uv(m)->resize(13); }, "UV component is undefined, which has no encoding"},
      {"UV odd, its u out of range", [&](QeshModel& m) { uv(m)->resize(13), uv(m)->back() = -9; },
       "UV component -9 is outside the i16 range at scale 4096 (limit +/-7.999755859375)"},
      {"the first failing check decides",
       [](QeshModel& m) { m.corners[0] = NAN, m.edges[0] = 1, m.clips[0].name.clear(); },
       "§4.3.6: edge[0] = (1, 1) is not canonical (need a < b)"},
  };
  for (const auto& c : cases) {
    // A new model for each case, so that one edit cannot hide or cause the failure of the next.
    QeshModel m = base();
    c.edit(m);
    const auto r = write_qesh(m);
    if (c.message.empty()) {
      EXPECT_TRUE(r) << c.what << ": " << r.error();
      // The expectation above does not stop the test, so the result has to be tested again before
      // it is dereferenced. An accepted model must also produce a file the reader takes.
      if (r) {
        EXPECT_TRUE(read_qesh(*r)) << c.what;
      }
    } else {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.error(), c.message) << c.what;
    }
  }
}

// Calls the byte writer directly, for refusals that it raises itself by throwing. write_qesh
// checks type tags beforehand with a text of its own, so the tag message here cannot be reached
// through it.
TEST(WriteQesh, PrimitivesRefuseWhatHasNoEncoding) {
  // Runs one write on a new writer and returns the text of its refusal. Without a refusal it
  // returns an empty string, which matches none of the expected texts.
  const auto refusal = [](auto write) -> std::string {
    binio::ByteWriter out(0);
    try {
      write(out);
    } catch (const binio::Refusal& r) {
      return r.message;
    }
    return "";
  };
  EXPECT_EQ(refusal([](binio::ByteWriter& w) { w.writeMagic(u"QES"); }), "magic must be exactly 4 characters; got 3");
  // The length is counted in UTF-16 code units: é is one of them, so this is 5, where UTF-8 bytes
  // would give 6.
  EXPECT_EQ(refusal([](binio::ByteWriter& w) { w.writeMagic(u"QESH\u00e9"); }),
            "magic must be exactly 4 characters; got 5");
  EXPECT_EQ(refusal([](binio::ByteWriter& w) { w.writeAttributeData(QeshAttribute{.name = "odd", .typeTag = 99}, 1); }),
            "attribute 'odd' has type_tag 99, which has no encoding");
  binio::ByteWriter magic(0);
  // The first character is U+0151, whose low byte is 0x51. The length is checked but the high byte
  // is dropped without a refusal.
  magic.writeMagic(u"\u0151ESH");  // low bytes of the code units
  EXPECT_EQ(magic.take(), (std::vector<std::uint8_t>{0x51, 'E', 'S', 'H'}));
}

TEST(WriteQesh, Layout) {
  QeshModel empty;
  const auto header = *write_qesh(empty);
  // With no bones nothing follows the header, not even a zero for the missing animation.
  ASSERT_EQ(header.size(), 48u);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "QESH");
  EXPECT_EQ(u32_at(header, 4), 4u);
  // The flags and the nine counts, ten u32s from byte 8 to byte 47.
  for (std::size_t at = 8; at < 48; at += 4) EXPECT_EQ(u32_at(header, at), 0u) << at;

  // A lone triangle has an odd number of side edges, so the first bone name's length field
  // starts 2 bytes past a multiple of four; with no animation a u32 0 follows the bones.
  QeshModel tri;
  tri.corners = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  tri.edges = {0, 1, 1, 2, 0, 2};
  tri.sideKinds = {3};
  tri.sideEdges = {0, 1, 2};
  // loopCount and sideEdgeOffsets are left alone, and the write still succeeds: the writer works
  // from the side kinds and does not insist on those two.
  tri.cornerCount = 3, tri.edgeCount = 3, tri.sideCount = 1;
  // The bone gives no parent and so depends on the default being 255, the one value allowed for
  // bone 0. Its length is the largest the format holds, 65535 / 1024.
  tri.skeleton = QeshSkeleton{.bones = {QeshBone{.name = "b", .length = 63.9990234375}}};
  auto bytes = *write_qesh(tri);
  // 86 bytes of mesh, 4 of name length, the letter and one zero byte to reach 92, 17 of bone (1
  // parent, 6 position, 8 rotation, 2 length) to 109, 3 zero bytes to 112, and the u32 that stands
  // for no animation: 116 in all.
  ASSERT_EQ(bytes.size(), 86u + 4 + 2 + 17 + 3 + 4);
  EXPECT_EQ(u32_at(bytes, 86), 1u);
  EXPECT_EQ(bytes[90], 'b');
  // The length is the last part of the bone, at 92 + 1 + 6 + 8 = 107.
  EXPECT_EQ(bytes[107] | bytes[108] << 8, 65535);  // the length, after parent, position and rotation
  EXPECT_EQ(u32_at(bytes, 112), 0u);
  EXPECT_EQ(read_back(bytes).skeleton->bones[0].length, 63.9990234375);

  // An animation of no frames is written as none, and its clips with it.
  tri.animation = QeshAnimation{.frameRate = 30, .totalFrameCount = 0};
  tri.clips = {QeshClip{.name = "c"}};
  // Equal to the bytes from before the animation and the clip were added, so a clip is lost on
  // writing when there are no frames to play.
  EXPECT_EQ(*write_qesh(tri), bytes);

  // Without bones neither animation nor clips are written, but their keys are still checked.
  QeshModel loose = tri;
  loose.skeleton.reset();
  // One track against no bones passes here, although with a skeleton the two numbers must agree.
  // Frame 2 lies inside [0, 5).
  loose.animation = QeshAnimation{.totalFrameCount = 5, .tracks = {QeshTrack{.translationKeys = {{.frame = 2}}}}};
  EXPECT_EQ(write_qesh(loose)->size(), 86u);
  // Frame 5 is the first one past a timeline of 5. The write is refused although this key would
  // not have reached the file.
  loose.animation->tracks[0].translationKeys[0].frame = 5;
  EXPECT_FALSE(write_qesh(loose));

  // Values the encoders round or convert: fixed point half up, a quaternion without sign
  // normalisation, a whole material index from 1.5, an octahedral pair for (0, 0, −1).
  QeshModel v = base();
  // Scaled by 1024 these are 0.5, -0.5 and 32767. Half goes up towards positive infinity, giving 1
  // and 0, where rounding away from zero would give -1 for the second. The third is the largest
  // i16 and must not be refused.
  v.corners[0] = 0.5f / 1024, v.corners[1] = -0.5f / 1024, v.corners[2] = 31.9990234375f;
  // Scaled to unit length this is (0, 0, 0, -1), stored as -32767. The opposite quaternion is the
  // same rotation, so a writer that normalised the sign would store +32767.
  v.skeleton->bones[1].rotation = {0, 0, 0, -2};
  v.sideAttributes.get("material")->values = F32Values{1.5f, 0};
  // One normal for seven loops, so the other six are missing. The colours on the next line
  // likewise give four values where 28 are needed.
  v.loopAttributes.insert("Custom Normal", attr("Custom Normal", QeshTypeTag::NormalOct, F32Values{0, 0, -1}));
  v.loopAttributes.insert("Color", attr("Color", QeshTypeTag::ColorU8, F32Values{300, -1, 255.9f, NAN}));
  const QeshModel back = read_back(*write_qesh(v));
  EXPECT_EQ(std::vector<float>(back.corners.begin(), back.corners.begin() + 3),
            (std::vector<float>{1.0f / 1024, 0, 32767.0f / 1024}));
  EXPECT_EQ(back.skeleton->bones[1].rawRotation, (std::array<std::int16_t, 4>{0, 0, 0, -32767}));
  EXPECT_EQ(std::get<U32Values>(back.sideAttributes.get("material")->values), (U32Values{1, 0}));
  const auto& normal = *back.loopAttributes.get("Custom Normal");
  // Pointing straight down is the fold of the octahedral map: x and y are 0, and the lower half is
  // turned outwards to a corner of the square, (1, 1), stored as 32767 twice.
  EXPECT_EQ(std::vector<std::int16_t>(normal.rawNormals->begin(), normal.rawNormals->begin() + 2),
            (std::vector<std::int16_t>{32767, 32767}));
  EXPECT_EQ(
      std::vector<float>(std::get<F32Values>(normal.values).begin(), std::get<F32Values>(normal.values).begin() + 3),
      (std::vector<float>{0, 0, -1}));
  // Missing normals count as NaN and store (0, 0); missing colours store 0.
  EXPECT_EQ(normal.rawNormals->back(), 0);
  // Colours are cut to whole numbers and reduced to their low byte, not clamped: 300 becomes 44,
  // -1 becomes 255, 255.9 becomes 255 and NaN becomes 0. The remaining 24 of the 7 * 4 values are
  // the missing ones.
  EXPECT_EQ(std::get<U8Values>(back.loopAttributes.get("Color")->values),
            (U8Values{44, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Stored pairs of the wrong length are ignored; the right length goes out as it is.
  QeshModel n = base();
  QeshAttribute oct = attr("Custom Normal", QeshTypeTag::NormalOct, F32Values(21, 0));
  // Seven loops need 14 stored numbers. With 13 the writer falls back on the decoded normals,
  // which are zero vectors and encode as zeros, so no 5 may appear in the result.
  oct.rawNormals = std::vector<std::int16_t>(13, 5);
  n.loopAttributes.insert("Custom Normal", oct);
  // The pointer from get() leads into the temporary model, which lives to the end of this
  // expression. It must not be kept beyond it.
  EXPECT_EQ(*read_back(*write_qesh(n)).loopAttributes.get("Custom Normal")->rawNormals,
            std::vector<std::int16_t>(14, 0));
  // Now the length fits, and the stored pairs go out although the decoded values still say zero.
  // The insert below replaces the attribute already held under that key.
  oct.rawNormals = std::vector<std::int16_t>(14, -5);
  n.loopAttributes.insert("Custom Normal", oct);
  EXPECT_EQ(*read_back(*write_qesh(n)).loopAttributes.get("Custom Normal")->rawNormals,
            std::vector<std::int16_t>(14, -5));
}

// Every accepted Python fixture writes back byte for byte, except where the reader repaired
// or the writer always writes a section the file left out.
TEST(WriteQesh, PythonFixturesWriteBackByteForByte) {
  const auto& dir = testing::fixture_dir();
  // The first loses its repeated clip and the second its byte-order mark, so their bytes cannot
  // match. The third gains a clip count and is compared in its own branch. Other repairs are not
  // listed, because the raw fields let the writer restore the file's own frames, flags and modes.
  const std::set<std::string> differ = {"clip_duplicate_name", "bom_stripped_material", "no_clip_section"};
  int written = 0;
  for (const auto& entry : testing::fs::directory_iterator(dir)) {
    const Bytes original = testing::read_bytes(entry.path());
    const auto m = read_qesh(original);
    // Fixtures that the reader refuses have no model to write; their texts are checked in the
    // reader's tests.
    if (!m) continue;
    const std::string name = entry.path().stem().string();
    const auto bytes = write_qesh(*m);
    ASSERT_TRUE(bytes) << name << ": " << bytes.error();
    ++written;
    if (name == "no_clip_section") {
      Bytes with_count = original;
      // The file stopped before its clip section. The writer adds a u32 count of 0, four zero
      // bytes at the very end.
      with_count.insert(with_count.end(), 4, 0);
      EXPECT_EQ(*bytes, with_count) << name;
    } else if (!differ.count(name)) {
      EXPECT_EQ(*bytes, original) << name;
    }
    // Holds for the repaired files too: once a repair is written out, reading and writing again
    // changes nothing more.
    EXPECT_EQ(*write_qesh(read_back(*bytes)), *bytes) << name;
  }
  // The number of fixtures the reader accepts, that is, of rows without a refusal in the reader's
  // table. It must be raised with each accepted fixture added, and it catches a directory that is
  // empty or half made.
  EXPECT_EQ(written, 13);
}

// What the reader must give back of a written random model: everything, with stored values
// beside the decoded ones, and rotations and normals that had none within their precision.
void expect_read_back(const QeshModel& in, const QeshModel& out) {
  EXPECT_EQ(out.materials, in.materials);
  EXPECT_EQ(out.corners, in.corners);
  EXPECT_EQ(out.edges, in.edges);
  EXPECT_EQ(out.sideKinds, in.sideKinds);
  EXPECT_EQ(out.sideEdgeOffsets, in.sideEdgeOffsets);
  EXPECT_EQ(out.sideEdges, in.sideEdges);
  EXPECT_EQ(out.loopCount, in.loopCount);
  EXPECT_EQ(out.boneCount, in.boneCount);
  // The comparison is negated as a whole so that NaN, for which <= is false, counts as a mismatch.
  // The tolerance of 1e-4 used below is about three steps of an i16 at unit scale, 1/32767 each.
  const auto near = [](const auto& a, const auto& b, double tolerance) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(std::fabs(a[i] - b[i]) <= tolerance)) return false;
    return a.size() == b.size();
  };
  for (AttributeDomain d : kAttributeDomains) {
    const auto& want = in.attributes(d).entries();
    const auto& got = out.attributes(d).entries();
    ASSERT_EQ(got.size(), want.size()) << domain_name(d);
    for (std::size_t i = 0; i < want.size(); ++i) {
      const QeshAttribute& w = want[i].attribute;
      const QeshAttribute& g = got[i].attribute;
      EXPECT_EQ(got[i].key, want[i].key);
      // This normal had no stored pairs, so the reader's copy gains them and its decoded values
      // are rounded. Neither comparing the whole attribute nor comparing the values exactly could
      // succeed.
      if (w.typeTag == tag_value(QeshTypeTag::NormalOct) && !w.rawNormals) {
        EXPECT_TRUE(near(std::get<F32Values>(g.values), std::get<F32Values>(w.values), 1e-4)) << w.name;
      } else if (w.typeTag == tag_value(QeshTypeTag::NormalOct)) {
        // Where stored pairs were given they are what the file holds, so they must return
        // unchanged. The decoded values need not have matched them and are not compared.
        EXPECT_EQ(g.rawNormals, w.rawNormals) << w.name;
      } else {
        EXPECT_EQ(g, w) << domain_name(d) << " " << w.name;
      }
    }
  }
  // Fatal, because the block below dereferences the skeleton on both sides.
  ASSERT_EQ(out.skeleton.has_value(), in.skeleton.has_value());
  if (in.skeleton) {
    EXPECT_EQ(out.skeleton->roots, in.skeleton->roots);
    for (std::size_t i = 0; i < in.skeleton->bones.size(); ++i) {
      const QeshBone& w = in.skeleton->bones[i];
      const QeshBone& g = out.skeleton->bones[i];
      EXPECT_EQ(g.name, w.name);
      EXPECT_EQ(g.parentIndex, w.parentIndex);
      EXPECT_EQ(g.translation, w.translation);
      EXPECT_EQ(g.length, w.length);
      // The same split as for normals: stored integers return exactly, a rotation without them
      // returns within rounding.
      if (w.rawRotation) {
        EXPECT_EQ(g.rawRotation, w.rawRotation);
      } else {
        EXPECT_TRUE(near(g.rotation, w.rotation, 1e-4));
      }
    }
  }
  // An animation of no frames is not written, so this holds as long as the random models have at
  // least one frame in theirs.
  ASSERT_EQ(out.animation.has_value(), in.animation.has_value());
  if (in.animation) {
    EXPECT_EQ(out.animation->frameRate, in.animation->frameRate);
    EXPECT_EQ(out.animation->totalFrameCount, in.animation->totalFrameCount);
    for (std::size_t t = 0; t < in.animation->tracks.size(); ++t) {
      const QeshTrack& w = in.animation->tracks[t];
      const QeshTrack& g = out.animation->tracks[t];
      EXPECT_EQ(g.translationDefaultMode, w.translationDefaultMode);
      // An absent reserved value is written as 0, so absent and 0 count as equal.
      EXPECT_EQ(g.rotationReserved.value_or(0), w.rotationReserved.value_or(0));
      ASSERT_EQ(g.translationKeys.size(), w.translationKeys.size());
      ASSERT_EQ(g.rotationKeys.size(), w.rotationKeys.size());
      for (std::size_t k = 0; k < w.translationKeys.size(); ++k) {
        EXPECT_EQ(g.translationKeys[k].frame, w.translationKeys[k].frame);
        EXPECT_EQ(g.translationKeys[k].value, w.translationKeys[k].value);
        EXPECT_EQ(g.translationKeys[k].mode, w.translationKeys[k].mode);
      }
      for (std::size_t k = 0; k < w.rotationKeys.size(); ++k) {
        const QeshRotationKey& wk = w.rotationKeys[k];
        const QeshRotationKey& gk = g.rotationKeys[k];
        EXPECT_EQ(gk.frame, wk.frame);
        EXPECT_EQ(gk.mode, wk.mode);
        // The reader fills rawMode in with the stored byte: the input's own rawMode if it had one,
        // otherwise its mode.
        EXPECT_EQ(gk.rawMode, wk.rawMode.value_or(wk.mode));
        if (wk.rawValue) {
          EXPECT_EQ(gk.rawValue, wk.rawValue);
        } else {
          EXPECT_TRUE(near(gk.value, wk.value, 1e-4));
        }
      }
    }
  }
  // The reader drops a clip that repeats an earlier name, so equal counts need distinct names in
  // the random models.
  ASSERT_EQ(out.clips.size(), in.clips.size());
  for (std::size_t i = 0; i < in.clips.size(); ++i) {
    EXPECT_EQ(out.clips[i].name, in.clips[i].name);
    EXPECT_EQ(out.clips[i].startFrame, in.clips[i].startFrame);
    EXPECT_EQ(out.clips[i].endFrame, in.clips[i].endFrame);
    EXPECT_EQ(out.clips[i].flags, in.clips[i].flags);
  }
}

// Writes all the models first and has Python parse them in one call, then reads each file back and
// compares it twice: with Python's dump, and with the model it came from.
TEST(WriteQesh, RandomModelsPassThePythonParserAndReadBack) {
  testing::RandomModels random(57);
  const auto dir = testing::scratch("qesh-random-models");
  std::vector<testing::fs::path> files;
  std::vector<QeshModel> models;
  std::set<std::uint32_t> tags;
  int skinned = 0, animated = 0, clipped = 0;
  while (models.size() < 300) {
    QeshModel m = random.model();
    const auto bytes = write_qesh(m);
    ASSERT_TRUE(bytes) << bytes.error();
    for (AttributeDomain d : kAttributeDomains)
      for (const auto& e : m.attributes(d)) tags.insert(e.attribute.typeTag);
    // Counts the models that have each optional part. The minimums below keep the test from
    // passing on models that hardly use skinning, animation or clips.
    skinned += m.cornerAttributes.contains("Bone Weights");
    animated += m.animation.has_value();
    clipped += !m.clips.empty();
    // Named before the model is added, so file i holds model i; the loop after parsing depends on
    // it.
    files.push_back(dir / (std::to_string(models.size()) + ".qesh"));
    testing::write_bytes(files.back(), *bytes);
    models.push_back(std::move(m));
  }
  // The known tags are 1 to 13, and each has to turn up at least once so that no encoding goes
  // untried.
  EXPECT_EQ(tags.size(), 13u);
  EXPECT_GT(skinned, 20);
  EXPECT_GT(animated, 20);
  EXPECT_GT(clipped, 20);
  const auto parsed = testing::parse_files(files);
  ASSERT_EQ(parsed.size(), files.size());
  for (std::size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    // Reads from disk the same bytes Python was given.
    const QeshModel back = read_back(testing::read_bytes(files[i]));
    EXPECT_EQ(testing::dump_lines(back), parsed[i].second);
    expect_read_back(models[i], back);
    // Stops at the first model that fails. HasFailure covers the whole test, so a missed minimum
    // above also ends the loop after one round.
    if (::testing::Test::HasFailure()) break;
  }
}

// Random models with faults put in: whatever the writer accepts, the reader accepts, and it
// writes the same bytes again (unless it dropped a clip of a repeated name).
TEST(WriteQesh, WhateverTheWriterAcceptsReadsBack) {
  testing::RandomModels random(5757);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Returns a reference to a random element, so a fault can assign through it. The list must not
  // be empty, which is why the faults test for that first.
  auto pick = [&](auto& list) -> auto& { return list[std::size_t(random.below(int(list.size())))]; };
  const std::vector<std::function<void(QeshModel&)>> faults = {
      [&](QeshModel& m) {
        // 40 lies beyond the largest position, just under 32, and NaN has no encoding.
        if (!m.corners.empty()) pick(m.corners) = random.chance(0.5) ? nan : 40.0f;
      },
      [&](QeshModel& m) {
        // May break the order within the pair, point past the corners, or happen to be valid.
        if (!m.edges.empty()) pick(m.edges) = std::uint16_t(random.below(40));
      },
      [&](QeshModel& m) {
        // Of the values 0 to 5, 3 and 4 are real kinds. Even those can break the model, since the
        // kinds must still sum to the number of side edges.
        if (!m.sideKinds.empty()) pick(m.sideKinds) = std::uint8_t(random.below(6));
      },
      [&](QeshModel& m) {
        // Reaches two past the last edge, so both the range rule and the shape rule get hit.
        if (!m.sideEdges.empty()) pick(m.sideEdges) = std::uint16_t(random.below(int(m.edgeCount) + 2));
      },
      [&](QeshModel& m) {
        // Keeps the same set of edges but may break their order around a side. The pick can also
        // be entry 0 itself, which changes nothing.
        if (m.sideEdges.size() > 1) std::swap(m.sideEdges[0], pick(m.sideEdges));
      },
      [&](QeshModel& m) { m.corners.resize(m.corners.size() + 3), m.cornerCount += random.below(2); },
      [&](QeshModel& m) { m.materials.push_back(random.chance(0.5) ? "" : "\xEF\xBB\xBFm"); },
      [&](QeshModel& m) {
        // C0 80 is an overlong form of the zero character, which UTF-8 forbids, though lax
        // decoders take it.
        if (!m.materials.empty()) pick(m.materials) = "\xC0\x80";
      },
      [&](QeshModel& m) {
        if (m.skeleton) pick(m.skeleton->bones).parentIndex = std::uint8_t(random.below(256));
      },
      [&](QeshModel& m) {
        // Refused unless the bone also has a stored rotation, which then goes out in its place.
        if (m.skeleton) pick(m.skeleton->bones).rotation = {0, 0, 0, 0};
      },
      [&](QeshModel& m) {
        // Both are just outside the range of 0 to 63.999.
        if (m.skeleton) pick(m.skeleton->bones).length = random.chance(0.5) ? -1 : 64;
      },
      [&](QeshModel& m) {
        if (m.skeleton) pick(m.skeleton->bones).name = random.chance(0.5) ? "" : "\xEF\xBB\xBF";
      },
      [&](QeshModel& m) { m.skeleton.reset(); },
      [&](QeshModel& m) {
        // With 0 the animation is left out of the file; with 1 or 2 most keys fall past the end.
        if (m.animation) m.animation->totalFrameCount = std::uint32_t(random.below(3));
      },
      [&](QeshModel& m) {
        // Refused when there are frames, accepted when an earlier fault has set their number to 0.
        if (m.animation) m.animation->frameRate = 0;
      },
      [&](QeshModel& m) {
        if (m.animation) m.animation->tracks.resize(std::size_t(random.below(4)));
      },
      [&](QeshModel& m) {
        if (m.animation && !m.animation->tracks.empty()) {
          QeshTrack& t = pick(m.animation->tracks);
          if (!t.rotationKeys.empty()) {
            QeshRotationKey& k = pick(t.rotationKeys);
            switch (random.below(4)) {
              // 0, 1, 2 and 255 are accepted whatever mode the key has, provided that for 255 the
              // track's default is valid; other bytes are refused.
              case 0: k.rawMode = std::uint8_t(random.below(256)); break;
              case 1: k.frame = std::uint16_t(random.below(80)); break;
              case 2: k.value = {0, 0, 0, 0}; break;
              default: t.rotationDefaultMode = std::uint8_t(random.below(5));
            }
          }
        }
      },
      [&](QeshModel& m) {
        // Repeats the first clip's name or gives none at all. Frames may run backwards or past the
        // end: the writer lets that pass and the reader clamps it, keeping the raw numbers for the
        // next write.
        m.clips.push_back(QeshClip{.name = m.clips.empty() || random.chance(0.3) ? "" : m.clips[0].name,
                                   .startFrame = std::uint32_t(random.below(100)),
                                   .endFrame = std::uint32_t(random.below(100)),
                                   .flags = std::uint8_t(random.below(256))});
      },
      [&](QeshModel& m) {
        AttributeDomain d = kAttributeDomains[random.below(4)];
        // Runs from 0 to 14, so the unknown tags on either side of the known 1 to 13 are tried as
        // well.
        const std::uint32_t tag = std::uint32_t(random.below(15));
        const std::string key = random.chance(0.5) ? random.name() : "UV";
        // One time in ten the name is drawn apart from the key, to set off the check that the two
        // agree.
        QeshAttribute a{.name = random.chance(0.9) ? key : random.name(),
                        .typeTag = tag,
                        .components = std::max(1u, tag_components(tag)),
                        .values = random.values(is_known_tag(tag) ? tag : 1, 3)};
        m.attributes(d).insert(key, std::move(a));
      },
      [&](QeshModel& m) {
        // Gives -1.5, -0.5, 0.5, 1.5 or 2.5 on every side. The fractions test that a value passing
        // the range check is still in range once it is made whole.
        if (QeshAttribute* mat = m.sideAttributes.get("material"))
          mat->values = F32Values(m.sideCount, float(random.below(5)) - 1.5f);
      },
      [&](QeshModel& m) {
        // Goes past 255 on purpose: 258 is stored as 2, and the check must look at that byte, as
        // the reader will.
        if (QeshAttribute* idx = m.cornerAttributes.get("Bone Indices"))
          idx->values = F32Values(4 * m.cornerCount, float(random.below(300)));
      },
      [&](QeshModel& m) {
        // Leaves indices without weights, the opposite half of the pairing rule from the case in
        // the table above.
        if (m.cornerAttributes.contains("Bone Weights"))
          m.cornerAttributes = {},
          m.cornerAttributes.insert("Bone Indices",
                                    QeshAttribute{.name = "Bone Indices", .typeTag = 13, .components = 4});
      },
      [&](QeshModel& m) {
        // May drop the last value, leaving a u without its v. 7.9 fits the UV range of just under
        // 8 and 8.5 does not. With no loops the subtraction would wrap around to a huge size,
        // hence the second condition.
        if (QeshAttribute* uv = m.loopAttributes.get("UV"); uv && m.loopCount)
          uv->values = F32Values(2 * m.loopCount - random.below(2), random.chance(0.5) ? 7.9f : 8.5f);
      },
  };
  int accepted = 0, refused = 0;
  for (int i = 0; i < 10000; ++i) {
    QeshModel m = random.model();
    // Up to three faults on one model. A later one sees what an earlier one left, so each has to
    // cope with parts that are already gone.
    for (int f = 0, n = random.below(4); f < n; ++f) pick(faults)(m);
    const auto bytes = write_qesh(m);
    if (!bytes) {
      ++refused;
      continue;
    }
    ++accepted;
    const auto back = read_qesh(*bytes);
    ASSERT_TRUE(back) << "model " << i << ": the writer wrote what the reader refuses: " << back.error();
    std::set<std::string> names;
    bool repeated = false;
    // The insert stands on the left so that it runs for every clip, also after a repeat has been
    // found.
    for (const QeshClip& c : m.clips) repeated = !names.insert(c.name).second || repeated;
    if (!repeated) {
      // With a repeated name the reader has dropped a clip, so the second file is shorter. In all
      // other cases the bytes must match, even where the reader clamped or masked something.
      ASSERT_EQ(*write_qesh(*back), *bytes) << "model " << i;
    }
  }
  // Both outcomes have to be common. If nearly all models were refused, hardly any file would
  // reach the reader; if hardly any were, the faults would have lost their effect.
  EXPECT_GT(accepted, 2000);
  EXPECT_GT(refused, 2000);
}

}  // namespace
}  // namespace qesh
