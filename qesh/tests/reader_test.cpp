// The QESH reader: the smallest files, and a Python-made file for every refusal and warning,
// each giving its text exactly; the Python parser agrees on every one.
#include "qesh/reader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "qesh/tests/model_dump.h"
#include "qesh/tests/python_tool.h"

namespace qesh {
namespace {

using testing::Bytes;

// Builds a 48-byte header: four magic bytes, the version 4 and zero flags as little-endian u32s,
// then nine u32 counts. Callers give the leading counts in file order: corners, edges, sides,
// materials, edge attributes and so on. Count number i sits at byte 12 + 4 * i, and tests that
// patch a finished file rely on that.
Bytes header(std::initializer_list<std::uint32_t> counts) {
  Bytes out{'Q', 'E', 'S', 'H', 4, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint32_t> all(counts);
  // Counts the caller leaves out become 0, so header({3, 3, 1}) still writes 36 bytes of counts. A
  // tenth count would be cut off here without a word.
  all.resize(9);
  for (std::uint32_t v : all)
    for (int b = 0; b < 4; ++b) out.push_back(std::uint8_t(v >> (8 * b)));
  return out;
}

// The byte sequences are spelled out by hand and use neither the writer nor Python, so a mistake
// shared by reader and writer would still show up here.
TEST(ReadQesh, TheSmallestFiles) {
  const auto empty = read_qesh(header({}));
  ASSERT_TRUE(empty) << empty.error();
  // Compares against a default-constructed model, so whatever the reader fills in for a file of
  // zero counts has to match the struct's own defaults. A new field with another default would
  // fail here.
  EXPECT_EQ(*empty, QeshModel{});

  // One triangle: 48 header bytes, 18 of corners, 12 of edges, a kind and its pad, 6 of edges.
  Bytes tri = header({3, 3, 1});
  // Corners are stored as i16 at 1024 steps to the unit, low byte first: 1024 reads as 1.0 and
  // -512 as -0.5. For -512 the two bytes are 00 and FE, the shift carrying the sign into the high
  // byte.
  for (std::int16_t v : {0, 0, 0, 1024, 0, 0, 0, 1024, -512})
    tri.insert(tri.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  // In order: the edges (0, 1), (1, 2), (0, 2) as u16 pairs, the side kind 3 with one zero byte
  // that brings the u16s after it back to an even offset, then the side's edge indices 0, 1, 2.
  tri.insert(tri.end(), {0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0, 0, 0, 1, 0, 2, 0});
  ASSERT_EQ(tri.size(), 86u);
  const auto m = read_qesh(tri);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->corners, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, -0.5f}));
  EXPECT_EQ(m->edges, (std::vector<std::uint16_t>{0, 1, 1, 2, 0, 2}));
  // The offsets are not in the file. They are the running sum of the side kinds with a leading 0,
  // so one triangle gives {0, 3} and the last entry equals loopCount.
  EXPECT_EQ(m->sideEdgeOffsets, (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(m->loopCount, 3u);
  EXPECT_EQ(m->boneCount, 0u);
  EXPECT_TRUE(m->warnings.empty());
  // A loop's corner is the one its edge shares with the edge before it around the side. Edge 0 (0,
  // 1) follows edge 2 (0, 2) and shares corner 0; edge 1 shares corner 1 with edge 0; edge 2
  // shares corner 2 with edge 1.
  for (std::uint32_t j = 0; j < 3; ++j) EXPECT_EQ(loop_corner(*m, 0, j), j);

  // The magic is asked for as one four-byte read, so a three-byte file is reported as cut short at
  // offset 0 and not as having the wrong magic.
  const auto three = read_qesh(Bytes{'Q', 'E', 'S'});
  ASSERT_FALSE(three);
  EXPECT_EQ(three.error(),
            "truncated or malformed file: read past end of buffer: wanted 4 byte(s) at offset 0, only 3 remain");
}

// A count that claims more than the file can hold reads until the bytes run out; nothing is
// sized from it first (the fuzz target's allocation limit holds the reader to that).
TEST(ReadQesh, HugeCountsRunOutOfBytes) {
  // All other counts stay 0, so whichever field is huge, its section starts straight after the
  // header. Its first item begins with a four-byte name length, which is why one message at offset
  // 48 fits all three.
  for (int field : {3, 4, 7}) {  // material_count, edge_attr, loop_attr
    Bytes file = header({});
    const std::uint32_t huge = 4000000000u;
    // Fields 3, 4 and 7 land at bytes 24, 28 and 40, each overwritten low byte first.
    for (int b = 0; b < 4; ++b) file[12 + 4 * field + b] = std::uint8_t(huge >> (8 * b));
    const auto r = read_qesh(file);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "truncated or malformed file: read past end of buffer: wanted 4 byte(s) at offset 48, only 0 remain");
  }
}

// 87,000 attributes of an empty domain: distinct names each, one warning each.
TEST(ReadQesh, ManyAttributesOfAnEmptyDomain) {
  // Large enough that comparing each name with all the earlier ones would take billions of steps,
  // so a slow duplicate check shows up as a slow test.
  constexpr std::uint32_t kCount = 87000;
  // The fifth count is the edge attributes. With an edge count of 0 each attribute has no payload,
  // so the file is nothing but names and tags.
  Bytes file = header({0, 0, 0, 0, kCount});
  for (std::uint32_t i = 0; i < kCount; ++i) {
    const std::string name = "a" + std::to_string(i);
    // One attribute is a u32 name length, the name, zero bytes up to a multiple of four, and a u32
    // type tag. For "a0" that is 4 + 2 + 2 + 4 = 12 bytes. The length leaves out the padding, and
    // the padding is counted from the start of the file.
    for (int b = 0; b < 4; ++b) file.push_back(std::uint8_t(name.size() >> (8 * b)));
    file.insert(file.end(), name.begin(), name.end());
    while (file.size() % 4) file.push_back(0);
    // Tag 3 is FLOAT. The name is not built in, so the attribute is kept and earns one warning,
    // even with no values to interpret.
    file.insert(file.end(), {3, 0, 0, 0});
  }
  const auto m = read_qesh(file);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->edgeAttributes.size(), kCount);
  EXPECT_EQ(m->warnings.size(), kCount);
  // Entries keep file order, so the last one is the last name written: indices run from 0 to
  // 86999.
  EXPECT_EQ(m->edgeAttributes.entries().back().key, "a86999");
  EXPECT_TRUE(m->edgeAttributes.contains("a4321"));

  // The same name twice is refused, however many came between.
  file.insert(file.end(), {2, 0, 0, 0, 'a', '7', 0, 0, 3, 0, 0, 0});
  const std::uint32_t more = kCount + 1;
  // Byte 28 is the edge attribute count, 12 + 4 * 4. Without raising it the twelve new bytes would
  // be refused as trailing data and the duplicate would not be seen.
  for (int b = 0; b < 4; ++b) file[28 + b] = std::uint8_t(more >> (8 * b));
  const auto dup = read_qesh(file);
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error(), "§4.3.A3: edge_attribute[87000].name = a7 duplicates a previous attribute in the same domain");
}

// One row for each fixture. The name is the file's stem, and the texts are compared in full, so
// rewording a message in the reader means changing its row here.
struct Case {
  const char* name;
  const char* refusal;  // null for an accepted file
  // Expected in the order the reader raises them. Looked at for accepted files; a refusal yields
  // an error text and no model to carry warnings.
  std::vector<std::string> warnings = {};
};

// Spells the warning for an attribute whose name has no fixed meaning in its domain. The domain
// matters: "UV" on an edge gets this warning although "UV" on a loop is built in.
std::string not_built_in(const char* domain, const char* name, const char* tag) {
  return std::string(domain) + "_attribute '" + name + "' is not a built-in name; its " + tag +
         " payload was read but nothing interprets it";
}

// The rows must match the fixture directory one to one, which the test below checks from both
// sides. The table is built on the first call and lives until the program ends, so references into
// it stay valid.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"empty", nullptr},
      {"triangle", nullptr},
      {"full",
       nullptr,
       {not_built_in("edge", "crease", "FLOAT"), not_built_in("side", "lod", "IVEC4"),
        not_built_in("side", "flag", "BOOL"), not_built_in("corner", "rest", "VEC3"),
        not_built_in("loop", "tangent", "VEC4"), not_built_in("loop", "st", "VEC2")}},
      {"bones_without_animation", nullptr},
      {"no_clip_section", nullptr},
      {"mode_255_constant", nullptr},
      {"bom_stripped_material", nullptr},
      {"frame_rate_300", nullptr, {"§4.3.A3: frame_rate = 300 is outside the sensible range [1, 240]"}},
      {"clip_start_after_end",
       nullptr,
       {"§4.3.C4: clips[0] (jump): end_frame=5 < start_frame=10; clamped to start_frame",
        "§4.3.C5: clips[0] (jump): end_frame=10 >= total_frame_count=8; clamped to last frame"}},
      {"clip_reserved_flags", nullptr, {"§4.3.C8: clips[0] (idle): flags=0x82 has reserved bits set; masked off"}},
      {"clip_duplicate_name",
       nullptr,
       {"§4.3.C5: clips[1] (idle): end_frame=9 >= total_frame_count=8; clamped to last frame",
        "§4.3.C8: clips[1] (idle): flags=0x10 has reserved bits set; masked off",
        "§4.3.C7: clips[1] (idle) duplicates an earlier clip name; keeping the first occurrence"}},
      {"not_built_in", nullptr, {not_built_in("edge", "UV", "UV16"), not_built_in("loop", "weight", "FLOAT")}},
      {"weights_not_255",
       nullptr,
       {"corner_attribute 'Bone Weights'[3] sums to 250, not 255 (first of possibly many)"}},
      {"three_bytes",
       "truncated or malformed file: read past end of buffer: wanted 4 byte(s) at offset 0, only 3 remain"},
      {"magic_latin1", "§4.3.1: wrong magic — expected \"QESH\", got \"QES\u00e9\""},
      {"magic_escapes", R"(§4.3.1: wrong magic — expected "QESH", got "\"\\\n\u0001")"},
      {"version_1",
       "§4.3.2: file is v1 format (version=1); re-export from Blender to produce a v4 file (version=4). "
       "The v1 wire format was retired in the v2 drop."},
      {"version_2",
       "§4.3.2: file is v2 format (version=2); re-export from Blender to produce a v4 file (version=4). "
       "v2 was superseded by the skinned-mesh / animation drop."},
      {"version_3",
       "§4.3.V4: file is v3 format (version=3); re-export from Blender to produce a v4 file (version=4). "
       "v3 cannot carry per-key interpolation (LINEAR / BEZIER / CONSTANT) tags."},
      {"version_5", "§4.3.2: unsupported version 5 (reader supports only version 4)"},
      {"flags", "§4.3.3: nonzero flags 0x00000010 (reserved — this file declares features the reader cannot honour)"},
      {"corner_count_and_bone_count",
       "§4.3.0: corner_count = 70000 exceeds u16 max (65535); v4 cannot address it. File is malformed or corrupted."},
      {"side_count",
       "§4.3.0: side_count = 65536 exceeds u16 max (65535); v4 cannot address it. File is malformed or corrupted."},
      {"bone_count",
       "§4.3.B1: bone_count = 300 exceeds the u8 cap (255). File is malformed or violates the per-bone reference "
       "width."},
      {"corner_attr_without_bones",
       "§4.3.4: reader rejects files with corner attributes (corner_attr=1) when no skeleton is present "
       "(bone_count=0)"},
      {"material_empty", "§4.3.M2: material[1] has empty name (illegal — breaks round-trip)"},
      {"material_only_bom", "§4.3.M2: material[0] has empty name (illegal — breaks round-trip)"},
      {"material_not_utf8", "truncated or malformed file: The encoded data was not valid for encoding utf-8"},
      {"material_past_end",
       "truncated or malformed file: read past end of buffer: wanted 5 byte(s) at offset 52, only 2 remain"},
      {"edge_not_canonical", "§4.3.6: edge[1] = (5, 5) is not canonical (need a < b)"},
      {"edge_out_of_range", "§4.3.6: edge[0].b = 9 out of range (corner_count=9)"},
      {"side_kind_5", "§4.3.5: side[1].kind = 5 (reader accepts only triangles (3) or quads (4))"},
      {"side_edge_out_of_range", "§4.3.7: side[0].edge[2] = 3 out of range (edge_count=3)"},
      {"quad_three_corners", "§4.3.8: side[0] edges (0, 1, 0, 1) touch 3 corners; a quad must touch 4"},
      {"triangle_open_cycle", "§4.3.8: side[0] edges (0, 3, 1) do not form a closed corner cycle"},
      {"quad_open_cycle", "§4.3.8: side[0] edges (0, 2, 1, 3) do not form a closed corner cycle"},
      {"bone_empty_name", "§4.3.B2: bones[0] has empty name"},
      {"bone_parent_self",
       "§4.3.B3: bones[0].parent_index = 0 violates DAG ordering (must be < 0 for a child, or 0xff for a root)"},
      {"bone_parent_later",
       "§4.3.B3: bones[1].parent_index = 2 violates DAG ordering (must be < 1 for a child, or 0xff for a root)"},
      {"total_frames_70000",
       "§4.3.A2: total_frame_count = 70000 exceeds u16 max (every frame_index is u16, so the "
       "timeline cannot exceed 65535 frames)"},
      {"frame_rate_0", "§4.3.A3: frame_rate = 0 is invalid (would divide-by-zero in the sampler)"},
      {"default_mode_3", "§4.3.V2: tracks[0].rotation_default_mode = 3 not in {LINEAR=0, BEZIER=1, CONSTANT=2}"},
      {"key_frame_past_end", "§4.3.A4: tracks[0].translation_keys[1].frame_index = 10 out of range [0, 10)"},
      {"key_frame_not_after",
       "§4.3.A5: tracks[0].rotation_keys[1].frame_index = 2 is not strictly greater than the previous key's (2)"},
      {"key_mode_3", "§4.3.V1: tracks[0].translation_keys[1].mode = 3 (effective 3) not in {LINEAR, BEZIER, CONSTANT}"},
      {"clip_count", "§4.3.C3: clip_count = 65536 exceeds u16 max (65535); file is malformed or corrupted"},
      {"clip_empty_name", "§4.3.C6: clips[1] has empty name (illegal — breaks runtime lookup)"},
      {"tracks_then_stray_bytes",
       "§4.3.9: 3 trailing byte(s) after the last section — file is longer than the size formula predicts"},
      {"attribute_empty_name", "§4.3.A2: side_attribute[1] has empty name"},
      {"attribute_tag_0", "§4.3.10: loop_attribute[0] (weird) has unknown type_tag 0"},
      {"attribute_tag_14", "§4.3.10: edge_attribute[0] (weird) has unknown type_tag 14"},
      {"attribute_duplicate",
       "§4.3.A3: loop_attribute[1].name = UV duplicates a previous attribute in the same domain"},
      {"sharp_as_int", "§4.3.A6.E1: edge_attribute 'sharp' has type_tag 2 (INT); must be 8 (BOOL_PACKED)"},
      {"seam_as_bool", "§4.3.A6.E2: edge_attribute 'seam' has type_tag 1 (BOOL); must be 8 (BOOL_PACKED)"},
      {"material_as_float", "§4.3.A5: side_attribute 'material' has type_tag 3 (FLOAT); must be 2 (INT)"},
      {"smooth_as_int", "§4.3.A6.S1: side_attribute 'smooth' has type_tag 2 (INT); must be 8 (BOOL_PACKED)"},
      {"weights_as_color",
       "§4.3.A6.C1: corner_attribute 'Bone Weights' has type_tag 10 (COLOR_U8); must be 12 (BONE_WEIGHTS_U8)"},
      {"indices_as_weights",
       "§4.3.A6.C2: corner_attribute 'Bone Indices' has type_tag 12 (BONE_WEIGHTS_U8); must be 13 (BONE_INDICES_U8)"},
      {"uv_as_vec2", "§4.3.A6.L1: loop_attribute 'UV' has type_tag 4 (VEC2); must be 9 (UV16)"},
      {"color_as_ivec4", "§4.3.A6.L2: loop_attribute 'Color' has type_tag 7 (IVEC4); must be 10 (COLOR_U8)"},
      {"normal_as_vec3", "§4.3.A6.L3: loop_attribute 'Custom Normal' has type_tag 5 (VEC3); must be 11 (NORMAL_OCT)"},
      {"material_out_of_range", "§4.3.A5: side_attribute 'material'.data[1] = 2 out of range (material_count=2)"},
      {"material_without_materials", "§4.3.A5: side_attribute 'material'.data[0] = 0 out of range (material_count=0)"},
      {"bone_index_out_of_range",
       "§4.3.B5: corner_attribute 'Bone Indices'.data[2][3] = 1 out of range (bone_count=1)"},
      {"weights_without_indices",
       "§4.3.B6: corner_attribute 'Bone Weights' present but 'Bone Indices' absent — "
       "skinning attributes must come together"},
      {"indices_without_weights",
       "§4.3.B6: corner_attribute 'Bone Indices' present but 'Bone Weights' absent — "
       "skinning attributes must come together"},
      {"trailing_zero",
       "§4.3.9: 1 trailing byte(s) after the last section — file is longer than the size formula predicts"},
      {"triangle_cut",
       "truncated or malformed file: read past end of buffer: wanted 2 byte(s) at offset 84, only 1 remain"},
      {"attribute_counts_huge",
       "truncated or malformed file: read past end of buffer: wanted 4 byte(s) at offset 48, only 0 remain"},
      {"payload_past_end",
       "truncated or malformed file: read past end of buffer: wanted 1 byte(s) at offset 109, only 0 remain"},
  };
  return table;
}

// What the Python parser names a refusal by.
std::string clause_of(const std::string& message) {
  // These two kinds of refusal have no clause number, and both start with "truncated or malformed
  // file". They must be picked out before the cut at the colon, which would give them the same
  // name.
  if (message.find("read past end") != std::string::npos) return "read-past-end";
  if (message.find("utf-8") != std::string::npos) return "utf-8";
  // The rest start with their clause, so "§4.3.A6.E1: edge_attribute ..." gives "§4.3.A6.E1".
  return message.substr(0, message.find(':'));
}

// Holds three things together for each fixture: the row in the table, what the reader says, and
// what the Python parser says. For a refusal Python's side is compared by clause alone, for an
// accepted file by the full dump.
TEST(ReadQesh, EveryRefusalAndWarningOfThePythonFixtures) {
  const auto& dir = testing::fixture_dir();
  std::set<std::string> made;
  for (const auto& entry : testing::fs::directory_iterator(dir)) made.insert(entry.path().stem().string());
  std::vector<testing::fs::path> files;
  for (const Case& c : cases()) {
    // Erasing doubles as the lookup: it returns 0 when the file was not made, and also when two
    // rows share a name, because the first row has already taken it out.
    EXPECT_TRUE(made.erase(c.name)) << c.name << ".qesh was not made";
    files.push_back(dir / (std::string(c.name) + ".qesh"));
  }
  // What is left was made but has no row. The message is evaluated on failure alone, so begin() is
  // not dereferenced on an empty set.
  EXPECT_TRUE(made.empty()) << "fixtures with no expectation here, e.g. " << *made.begin();
  // Parses all files in one call. The results come back in the order of the files, and the loop
  // below pairs them by index, so the sizes must be equal before it starts.
  const auto parsed = testing::parse_files(files);
  ASSERT_EQ(parsed.size(), cases().size());

  for (std::size_t i = 0; i < cases().size(); ++i) {
    const Case& c = cases()[i];
    SCOPED_TRACE(c.name);
    const auto m = read_qesh(testing::read_bytes(files[i]));
    const auto& python = parsed[i].second;
    if (c.refusal) {
      ASSERT_FALSE(m) << "accepted";
      EXPECT_EQ(m.error(), c.refusal);
      // Python prints a single line for a refused file, "refused " and the clause.
      EXPECT_EQ(python, std::vector<std::string>{"refused " + clause_of(c.refusal)});
    } else {
      ASSERT_TRUE(m) << m.error();
      EXPECT_EQ(m->warnings, c.warnings);
      EXPECT_EQ(testing::dump_lines(*m), python);
    }
  }
}

// What some accepted fixtures hold, beyond agreeing with the Python parser.
TEST(ReadQesh, RepairedAndDefaultedValues) {
  // A failed read is recorded without stopping the test and gives an empty model, so the size and
  // presence assertions below matter: they stop the test before it indexes into nothing.
  const auto read = [](const char* name) {
    auto m = read_qesh(testing::read_bytes(testing::fixture_dir() / (std::string(name) + ".qesh")));
    EXPECT_TRUE(m) << name;
    return m ? *m : QeshModel{};
  };
  const QeshModel clipped = read("clip_start_after_end");
  ASSERT_EQ(clipped.clips.size(), 1u);
  // The file says frames 10 to 5 on a timeline of 8. The end is first raised to the start, 10,
  // then lowered to the last frame, 7, and the start is brought down with it. The raw fields keep
  // 10 and 5.
  EXPECT_EQ(clipped.clips[0], (QeshClip{.name = "jump",
                                        .startFrame = 7,
                                        .endFrame = 7,
                                        .flags = 0,
                                        .rawStartFrame = 10,
                                        .rawEndFrame = 5,
                                        .rawFlags = 0}));
  const QeshModel dup = read("clip_duplicate_name");
  ASSERT_EQ(dup.clips.size(), 1u);
  // Tells which of the two "idle" clips stayed. The second one's end was clamped to 7, so a 3 can
  // come from the first alone.
  EXPECT_EQ(dup.clips[0].endFrame, 3u);
  // 0x82 is bits 1 and 7. Both are reserved, so nothing is left after masking, while rawFlags
  // keeps the byte from the file.
  EXPECT_EQ(read("clip_reserved_flags").clips[0].flags, 0);
  EXPECT_EQ(read("clip_reserved_flags").clips[0].rawFlags, 0x82);

  const QeshModel constant = read("mode_255_constant");
  const auto& key = constant.animation->tracks[0].translationKeys.at(0);
  // A stored mode of 255 means the key takes its track's default, which is CONSTANT here. The
  // effective mode and the stored byte are kept apart so that the writer can put the 255 back.
  EXPECT_EQ(key.mode, 2);
  EXPECT_EQ(key.rawMode, 255);
  // Each component is stored as 1, the smallest step. 1/1024 is exact in binary, so exact
  // comparison is right.
  EXPECT_EQ(key.value, (std::array<double, 3>{1.0 / 1024, 1.0 / 1024, 1.0 / 1024}));

  EXPECT_EQ(read("bom_stripped_material").materials, std::vector<std::string>{"stone"});

  const QeshModel rigged = read("bones_without_animation");
  EXPECT_FALSE(rigged.animation);
  ASSERT_TRUE(rigged.skeleton);
  // Roots are not stored in the file; they are the indices of the bones whose parent is 255.
  EXPECT_EQ(rigged.skeleton->roots, std::vector<std::uint32_t>{0});
  EXPECT_EQ(rigged.boneCount, 1u);

  const QeshModel full = read("full");
  EXPECT_EQ(full.skeleton->roots, std::vector<std::uint32_t>{0});
  // A reserved value has no effect on the animation but is kept, since the writer must reproduce
  // the file byte for byte.
  EXPECT_EQ(full.animation->tracks[0].translationReserved, 7);
  // A quad followed by a triangle: 0, then 4, then 4 + 3 = 7 loops.
  EXPECT_EQ(full.sideEdgeOffsets, (std::vector<std::uint32_t>{0, 4, 7}));
  EXPECT_EQ(full.loopAttributes.get("UV")->components, 2u);
  // Seven loops with two stored numbers each; the decoded normals beside them have three
  // components each.
  EXPECT_EQ(full.loopAttributes.get("Custom Normal")->rawNormals->size(), 14u);
}

}  // namespace
}  // namespace qesh
