/*
 * Checks how recipes and lists of profiles are read from notation or JSON, and pins the exact
 * wording and position of the errors. Small helpers wrap a fragment in the text it needs, read it,
 * and hand back either the value or the error message, so the tests can be tables of text and
 * expected result. Values are mostly compared with default settings changed in a few fields, which
 * also catches a reader that disturbs the rest. The last test damages a valid list at random and
 * asks only that each failure carries a message.
 */
#include "vantolin-core/common/recipe/recipe_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/recipe/mesh_tree.h"
#include "vantolin-core/common/recipe/profiles_json.h"

namespace vantolin::core {
namespace {

// Gives a fixed text on success, so that a recipe that should have failed shows up as a plain
// mismatch and error() is not asked of a good result.
std::string recipe_error(std::string_view text) {
  Result<Profile> r = RecipeFile::from_notation(text);
  return r.ok() ? "(read)" : r.error();
}

// The same for a text holding a list of profiles.
std::string list_error(std::string_view text) {
  Result<std::vector<RecipeFile>> r = RecipeFile::list_from_notation(text);
  return r.ok() ? "(read)" : r.error();
}

// Falls back to default settings after recording the failure, so the caller's comparisons can
// still run.
Settings settings_of(std::string_view settings_text) {
  Result<Profile> r = RecipeFile::from_notation("(settings: " + std::string(settings_text) + ")");
  EXPECT_TRUE(r.ok()) << settings_text << "\n" << (r.ok() ? "" : r.error());
  return r.ok() ? r->settings : Settings{};
}

// The wrapper puts 11 characters in front, so columns in the messages are 11 higher than in the
// fragment: in "(resize: Resize(width: 1))" the name starts at column 10 and is reported at 21.
std::string settings_error(std::string_view settings_text) {
  return recipe_error("(settings: " + std::string(settings_text) + ")");
}

TEST(RecipeReader, ReadsAWrittenRecipe) {
  Result<Profile> p = RecipeFile::from_notation(
      "(\n"
      "    name: \"Texture 256\",\n"
      "    settings: (\n"
      "        resize: (enabled: true),\n"
      "        palette: (size: 32.0),\n"
      "        dither: (method: bayer),\n"
      "    ),\n"
      ")\n");
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->name, "Texture 256");
  // The text gives no id, so it is made from the name, in lower case and with a hyphen for the
  // space.
  EXPECT_EQ(p->id, "texture-256");
  Settings expected;
  expected.resize.enabled = true;
  expected.palette.size = 32.0;
  expected.dither.method = DitherMethod::Bayer;
  EXPECT_EQ(p->settings, expected);
  EXPECT_FALSE(p->has_mesh());
  EXPECT_FALSE(p->built_in);
}

TEST(RecipeReader, EntryForms) {
  Result<Profile> empty = RecipeFile::from_notation("()");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->name, "");
  EXPECT_EQ(empty->id, "profile");
  EXPECT_EQ(empty->settings, Settings{});

  // The struct name, a trailing comma, comments and an explicit None are all optional dressing:
  // each form must read as the same recipe.
  for (const char* text :
       {"RecipeFile(name: \"A\")", "(name: \"A\",)", "( name : \"A\" ) // comment", "(name: \"A\", id: None)",
        "(name: \"A\", mesh: None, animation: None)", "/* lead */ RecipeFile /* gap */ (name: \"A\")"}) {
    Result<Profile> p = RecipeFile::from_notation(text);
    ASSERT_TRUE(p.ok()) << text << ": " << p.error();
    EXPECT_EQ(p->name, "A") << text;
    EXPECT_EQ(p->id, "a") << text;
  }
  // An id that is given wins over one made from the name, with or without Some.
  for (const char* text : {"(id: \"x\")", "(id: Some(\"x\"))", "(id: Some( \"x\" , ))"}) {
    Result<Profile> p = RecipeFile::from_notation(text);
    ASSERT_TRUE(p.ok()) << text << ": " << p.error();
    EXPECT_EQ(p->id, "x") << text;
  }
  Result<Profile> named = RecipeFile::from_notation("(settings: Settings())");
  ASSERT_TRUE(named.ok());
  EXPECT_EQ(named->settings, Settings{});
}

TEST(RecipeReader, MalformedRecipes) {
  // Positions are line and column counted from 1, and a range ends one past its last character:
  // the six letters of Recipe give 1:1-1:7. Settings take neither None nor Some, unlike id, mesh
  // and animation. Values of unknown fields must still be well formed, so the broken list is
  // reported before the unknown names. The last case starts a two-byte UTF-8 character that the
  // quote cuts off.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "1:1: Expected opening `(` for struct `RecipeFile`."},
      {"  \n ", "2:2: Expected opening `(` for struct `RecipeFile`."},
      {"Recipe(name: \"A\")", "1:1-1:7: Expected struct `RecipeFile` but found `Recipe`."},
      {"(settings: None)", "1:12-1:16: Expected struct `Settings` but found `None`."},
      {"(settings: Some(()))", "1:12-1:16: Expected struct `Settings` but found `Some`."},
      {"(id: Some(\"x\"", "1:14: Expected closing `)` of `Some(`."},
      {"(id: Some(\"x\" \"y\"))", "1:15: Expected closing `)` of `Some(`."},
      {"(name: \"a\", name: \"b\")", "1:13-1:17: Duplicate field `name` in struct `RecipeFile`."},
      {"(name: \"a\" id: \"b\")", "1:12: Expected `,` or `)` after field `name`."},
      {"(name: 3)", "1:8: Expected a string."},
      {"() x", "1:4: Unexpected trailing characters."},
      {"(colour: 1, bogus: [1 2])", "1:23: Expected `,` or `]`."},
      {"(name: \"\xc3\")", "1:9: The text is not valid UTF-8."},
  };
  for (const auto& c : cases) EXPECT_EQ(recipe_error(c.text), c.message) << c.text;
}

TEST(RecipeReader, UnknownKeysAreNamedTogether) {
  // Unknown keys do not stop the reading; they are gathered with their full paths and reported in
  // one message. What lies inside an unknown value is skipped, so the a within bogus is not
  // listed.
  EXPECT_EQ(recipe_error("(colour: \"red\", settings: (palette: (bogus: [(a: 1)], size: 2)))"),
            "Not a field Vantolin knows: `colour`, `settings.palette.bogus`.");
  // The duplicate check covers known fields only; an unknown one is simply listed twice.
  EXPECT_EQ(recipe_error("(x: 1, x: 2)"), "Not a field Vantolin knows: `x`, `x`.");
  EXPECT_EQ(recipe_error("(settings: (adjust: (brightness: 0.1, sharpen: (a: [1, {2: 3}]))))"),
            "Not a field Vantolin knows: `settings.adjust.sharpen`.");
  // In a list, the path starts with the entry's index, counted from 0.
  EXPECT_EQ(list_error("[(), (bogus: 1), (settings: (bogus: x))]"),
            "Not a field Vantolin knows: `[1].bogus`, `[2].settings.bogus`.");
}

TEST(RecipeReader, JsonRecipes) {
  // A JSON list gives its first profile and ignores the others. The text opens with a line break,
  // so blanks are skipped before the form is decided.
  Result<Profile> first = RecipeFile::from_notation(R"(
    [{"id": "one", "name": "One", "settings": {}},
     {"id": "two", "name": "Two", "settings": {}},
     {"id": "three", "name": "Three", "settings": {}}])");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->id, "one");
  EXPECT_EQ(recipe_error("[]"), "Not a Vantolin profile: the list is empty.");
  EXPECT_EQ(recipe_error("[1]"), "Not a Vantolin profile: it needs an id, a name and settings.");
  // The list form of the profiles file starts with "[" and is taken for JSON.
  EXPECT_EQ(recipe_error("[()]").rfind("Not a Vantolin profile: ", 0), 0u);
  EXPECT_EQ(recipe_error("{oops").rfind("Not a Vantolin profile: ", 0), 0u);
}

TEST(RecipeReader, ProfilesList) {
  Result<std::vector<RecipeFile>> empty = RecipeFile::list_from_notation(" [ ] // none\n");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  Result<std::vector<RecipeFile>> one = RecipeFile::list_from_notation("[()]");
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].name, "");
  // The entry keeps a missing id as missing; an id is made up only on the way to a Profile.
  EXPECT_FALSE((*one)[0].id.has_value());

  // In the last case the wrong type in the second entry hides the unknown key in the first,
  // because unknown keys are reported only once everything else has been read.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "1:1: Expected `[` opening the list of profiles."},
      {"()", "1:1: Expected `[` opening the list of profiles."},
      {"[() ()]", "1:5: Expected `,` or `]`."},
      {"[(),", "1:5: Expected opening `(` for struct `RecipeFile`."},
      {"[()] ()", "1:6: Unexpected trailing characters."},
      {"[(bogus: 1), (name: 2)]", "1:21: Expected a string."},
  };
  for (const auto& c : cases) EXPECT_EQ(list_error(c.text), c.message) << c.text;
}

TEST(RecipeReader, ProfilesListInNotationAndJsonGiveTheSameProfiles) {
  // The second entry has no id here while the JSON spells out "grid", so the comparison also
  // covers making the id from the name.
  const char* notation = R"([
    (
        name: "Mask",
        id: "mask-2",
        settings: (palette: (size: 2.0, alphaWeight: 0.0), alpha: (mode: opaque), dither: (method: none), resize: (filter: nearest)),
    ),
    (
        name: "Grid",
        settings: (channels: (enabled: true, red: one, storage: premultiply), dither: (matrix: 8), sdf: (enabled: true, planeBits: 3, upscale: 2), palette: (fixedColors: ["#000000", "#ffffff"])),
    ),
])";
  const char* json = R"([
    {"id": "mask-2", "name": "Mask", "settings": {"palette": {"size": 2, "alphaWeight": 0},
      "alpha": {"mode": "opaque"}, "dither": {"method": "none"}, "resize": {"filter": "nearest"}}},
    {"id": "grid", "name": "Grid", "settings": {"channels": {"enabled": true, "red": "one",
      "storage": "premultiply"}, "dither": {"matrix": 8}, "sdf": {"enabled": true, "planeBits": 3,
      "upscale": 2}, "palette": {"fixedColors": ["#000000", "#ffffff"]}}}
  ])";
  Result<std::vector<RecipeFile>> entries = RecipeFile::list_from_notation(notation);
  ASSERT_TRUE(entries.ok()) << entries.error();
  Result<std::vector<Profile>> from_json = read_profiles_json(json);
  ASSERT_TRUE(from_json.ok()) << from_json.error();
  ASSERT_EQ(entries->size(), 2u);
  ASSERT_EQ(from_json->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // List entries are turned into profiles first, since that is the type the JSON reader returns.
    Profile p = Profile::from_recipe_file((*entries)[i]);
    const Profile& q = (*from_json)[i];
    EXPECT_EQ(p.id, q.id);
    EXPECT_EQ(p.name, q.name);
    EXPECT_EQ(p.settings, q.settings) << i;
  }
  // The loop shows only that the two readers agree. These checks make sure that they did not agree
  // by both dropping the values and leaving defaults.
  EXPECT_EQ((*entries)[1].settings.dither.matrix, BayerMatrix::S8);
  EXPECT_EQ((*entries)[1].settings.sdf.plane_bits, 3);
  EXPECT_NE((*entries)[1].settings, Settings{});
}

TEST(RecipeReader, SettingsSections) {
  Settings s = settings_of("(resize: (width: 512))");
  Settings expected;
  expected.resize.width = 512.0;
  EXPECT_EQ(s, expected);
  EXPECT_EQ(settings_of("(resize: ResizeSettings(width: 512.0))"), expected);
  // The reader checks types, not sense: a negative width, zero levels and an infinite strength
  // below all come through unchanged.
  EXPECT_EQ(settings_of("(resize: (width: -5))").resize.width, -5.0);
  Settings crop = settings_of("(crop: (mode: manual, left: 4.0,))");
  EXPECT_EQ(crop.crop.mode, CropMode::Manual);
  EXPECT_EQ(crop.crop.left, 4.0);
  Settings channels = settings_of("(channels: (red: one, alpha: zero))");
  EXPECT_EQ(channels.channels.red, ChannelSource::One);
  EXPECT_EQ(channels.channels.alpha, ChannelSource::Zero);
  EXPECT_EQ(settings_of("(adjust: (tint: \"red\"))").adjust.tint, "red");
  EXPECT_EQ(settings_of("(palette: PaletteSettings(size: 32))").palette.size, 32.0);
  EXPECT_TRUE(settings_of("(palette: (fixedColors: []))").palette.fixedColors.empty());
  // 255 is the largest value this field takes; 300 is refused in the errors below.
  EXPECT_EQ(settings_of("(sdf: (levels: 0, width: 0, planeBits: 255))").sdf.plane_bits, 255);
  EXPECT_EQ(settings_of("(output: (format: zorb, webpSmallest: true))").output.format, OutputFormat::Zorb);
  EXPECT_EQ(settings_of("(dither: (strength: inf))").dither.strength, INFINITY);
}

TEST(RecipeReader, SettingsErrors) {
  // Choices are bare names, so a quoted one is refused, and case counts: Manual is not manual. Two
  // choices are joined by "or", three or more are introduced by "one of". Fields holding whole
  // numbers refuse 4.0 even though its value is whole, whereas number fields such as width accept
  // 1 as well as 1.0. The range of a refused number includes its sign, as for -1.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"(resize: Resize(width: 1))", "1:21-1:27: Expected struct `ResizeSettings` but found `Resize`."},
      {"(resize: {width: 1})", "1:21: Expected opening `(` for struct `ResizeSettings`."},
      {"(crop: (mode: manual left: 4.0))", "1:33: Expected `,` or `)` after field `mode`."},
      {"(crop: (mode: \"manual\"))", "1:26: Expected a `CropMode` name, expected `auto` or `manual`."},
      {"(crop: (mode: Manual))", "1:26-1:32: Unknown variant `Manual` of `CropMode`, expected `auto` or `manual`."},
      {"(channels: (red: one, red: r))", "1:34-1:37: Duplicate field `red` in struct `ChannelSettings`."},
      {"(channels: (storage: keeps))",
       "1:33-1:38: Unknown variant `keeps` of `AlphaStorage`, expected one of `keep`, "
       "`premultiply`, `unpremultiply`."},
      {"(palette: (source: Auto))",
       "1:31-1:35: Unknown variant `Auto` of `PaletteSource`, expected one of `auto`, `fixed`, "
       "`imported`."},
      {"(dither: (matrix: 3))", "1:30-1:31: not a Bayer matrix size: 3 (2, 4, 8 or 16)"},
      {"(dither: (matrix: 32))", "1:30-1:32: not a Bayer matrix size: 32 (2, 4, 8 or 16)"},
      {"(dither: (matrix: 4.0))", "1:30-1:33: Expected a whole number from 0 to 4294967295."},
      {"(sdf: (upscale: -1))", "1:28-1:30: Expected a whole number from 0 to 4294967295."},
      {"(sdf: (planeBits: 300))", "1:30-1:33: Expected a whole number from 0 to 255."},
      {"(palette: (fixedColors: [\"#000\", 1]))", "1:45: Expected a string."},
      {"(palette: (fixedColors: [\"#000\"))", "1:43: Expected `,` or `]`."},
      {"(alpha: (mode: full, mode: full))", "1:33-1:37: Duplicate field `mode` in struct `AlphaSettings`."},
      {"(resize: (width: \"1\"))", "1:29: Expected a number."},
      {"(output: (format: jpg))",
       "1:30-1:33: Unknown variant `jpg` of `OutputFormat`, expected one of `source`, `png`, "
       "`tga`, `jpeg`, `webp`, `zorb`."},
  };
  for (const auto& c : cases) EXPECT_EQ(settings_error(c.text), c.message) << c.text;
}

// Reads the text as a list of one, because the list reader returns the entry itself with typed
// mesh and animation settings, while a Profile holds its mesh as JSON. The emptiness check comes
// before front(), which needs an element.
RecipeFile entry_of(std::string_view entry_text) {
  Result<std::vector<RecipeFile>> r = RecipeFile::list_from_notation("[" + std::string(entry_text) + "]");
  EXPECT_TRUE(r.ok()) << entry_text << "\n" << (r.ok() ? "" : r.error());
  return r.ok() && !r->empty() ? r->front() : RecipeFile{};
}

TEST(RecipeReader, MeshSettings) {
  // A section that is present but empty means default settings, which is not the same as None,
  // where the section is absent.
  for (const char* text : {"(mesh: ())", "(mesh: MeshRecipe())", "(mesh: Some(()))", "(mesh: Some(MeshRecipe(),))"}) {
    RecipeFile e = entry_of(text);
    ASSERT_TRUE(e.mesh.has_value()) << text;
    EXPECT_EQ(*e.mesh, OptimizeSettings{}) << text;
  }
  EXPECT_FALSE(entry_of("(mesh: None)").mesh.has_value());
  // Giving a ratio does not switch decimation on; that needs its own field.
  EXPECT_FALSE(entry_of("(mesh: (ratio: 0.3))").mesh->decimate);
  EXPECT_EQ(entry_of("(mesh: (ratio: 0.3))").mesh->ratio, 0.3);

  OptimizeSettings hubo_none;
  // The lower-case none is a value of this precision, unlike the None that leaves out a whole
  // section.
  hubo_none.hubo.normals.value = NormalPrecision::None{};
  EXPECT_EQ(*entry_of("(mesh: (hubo: (normals: none)))").mesh, hubo_none);

  OptimizeSettings color;
  color.draco.quantization.color = 8;
  EXPECT_EQ(*entry_of("(mesh: (draco: (quantization: QuantizationBits(color: 8))))").mesh, color);
  // Signed fields take negative numbers; the limits are those of 32 bits.
  EXPECT_EQ(entry_of("(mesh: (draco: (quantization: (position: -3))))").mesh->draco.quantization.position, -3);

  // Sets many fields away from their defaults in one go, covering variants with no value, with a
  // plain value and with a named one. The text also mixes in spaces and trailing commas inside the
  // brackets of a variant.
  OptimizeSettings all;
  all.decimate = true;
  all.format = ModelFormat::Hubo;
  all.normals.method = NormalMethod::Flat;
  all.normals.weighting = NormalWeighting::AreaAngle;
  all.hubo.positions.value = PositionPrecision::Float{};
  all.hubo.uvs.value = UvPrecision::Bits{0};
  all.hubo.normals.value = NormalPrecision::Rebuild{30.0};
  all.hubo.rotations.value = RotationPrecision::Degrees{1.5};
  all.hubo.translations.value = TranslationPrecision::Bits{255};
  all.hubo.reorder = Reorder::VertexCache;
  EXPECT_EQ(*entry_of("(mesh: (decimate: true, format: hubo, normals: (method: flat, weighting: "
                      "areaAngle), hubo: HuboSettings(positions: float, uvs: bits(0), normals: "
                      "rebuild(crease: 30,), rotations: degrees( 1.5 ), translations: bits(255,), "
                      "reorder: vertex_cache)))")
                 .mesh,
            all);

  // The alias is read, never written.
  RecipeFile alias = entry_of("(mesh: (hubo: (reorder: vertex_cache, uvs: bits(3))))");
  // The text says vertex_cache, but writing the settings back must give vertexCache.
  EXPECT_EQ(alias.mesh->hubo.reorder, Reorder::VertexCache);
  EXPECT_NE(write_recipe_notation(mesh_recipe_complete_tree(*alias.mesh)).find("reorder: vertexCache"),
            std::string::npos);

  // The profile carries the mesh as its JSON form.
  Result<Profile> p = RecipeFile::from_notation("(mesh: (ratio: 0.25))");
  ASSERT_TRUE(p.ok()) << p.error();
  ASSERT_TRUE(p->has_mesh());
  // Read back through from_json because the profile does not hold the typed settings.
  EXPECT_EQ(OptimizeSettings::from_json(p->mesh)->ratio, 0.25);
}

TEST(RecipeReader, MeshErrors) {
  // The number cases sit right at the limits: 256 and -1 for a byte, 2147483648 for a signed
  // 32-bit field. A variant that carries a value must have its brackets, and rebuild must name its
  // crease. In the paths of unknown keys neither Some nor the variant appears: the x inside
  // rebuild is reported as mesh.hubo.normals.x.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"(mesh: Mesh())", "1:8-1:12: Expected struct `MeshRecipe` but found `Mesh`."},
      {"(mesh: (ratio: 1, ratio: 1))", "1:19-1:24: Duplicate field `ratio` in struct `MeshRecipe`."},
      {"(mesh: (draco: Draco()))", "1:16-1:21: Expected struct `DracoSettings` but found `Draco`."},
      {"(mesh: (draco: Some(())))", "1:16-1:20: Expected struct `DracoSettings` but found `Some`."},
      {"(mesh: (decimate: 1))", "1:19: Expected a boolean."},
      {"(mesh: (hubo: (normals: None)))",
       "1:25-1:29: Unknown variant `None` of `NormalPrecision`, expected one of `degrees`, "
       "`bits`, `rebuild`, `none`."},
      {"(mesh: (hubo: (normals: rebuild)))", "1:32: Expected `(` after `rebuild`."},
      {"(mesh: (hubo: (normals: rebuild())))", "1:33: Missing field `crease` of `rebuild`."},
      {"(mesh: (hubo: (normals: rebuild(crease: 1, crease: 2))))",
       "1:44-1:50: Duplicate field `crease` in struct `rebuild`."},
      {"(mesh: (hubo: (uvs: bits(256))))", "1:26-1:29: Expected a whole number from 0 to 255."},
      {"(mesh: (hubo: (uvs: bits(-1))))", "1:26-1:28: Expected a whole number from 0 to 255."},
      {"(mesh: (hubo: (uvs: bits(1.0))))", "1:26-1:29: Expected a whole number from 0 to 255."},
      {"(mesh: (hubo: (uvs: texels)))", "1:27: Expected `(` after `texels`."},
      {"(mesh: (hubo: (uvs: texels(1 2))))", "1:30: Expected closing `)` of `texels(`."},
      {"(mesh: (hubo: (reorder: \"none\")))",
       "1:25: Expected a `Reorder` name, expected one of `none`, `vertexCache`, `vertex_cache`."},
      {"(mesh: (format: gltf))", "1:17-1:21: Unknown variant `gltf` of `ModelFormat`, expected `glb` or `hubo`."},
      {"(mesh: (draco: (quantization: (color: 8.0))))",
       "1:39-1:42: Expected a whole number from -2147483648 to 2147483647."},
      {"(mesh: (draco: (quantization: (color: 2147483648))))",
       "1:39-1:49: Expected a whole number from -2147483648 to 2147483647."},
      {"(mesh: (LockBorder: true, bogus: 1))", "Not a field Vantolin knows: `mesh.LockBorder`, `mesh.bogus`."},
      {"(mesh: Some((hubo: (normals: rebuild(crease: 3, x: [1])))))",
       "Not a field Vantolin knows: `mesh.hubo.normals.x`."},
  };
  for (const auto& c : cases) EXPECT_EQ(recipe_error(c.text), c.message) << c.text;
}

TEST(RecipeReader, AnimationSettings) {
  for (const char* text : {"(animation: ())", "(animation: AnimationOptimizeSettings())", "(animation: Some(()))"}) {
    RecipeFile e = entry_of(text);
    ASSERT_TRUE(e.animation.has_value()) << text;
    EXPECT_EQ(*e.animation, AnimationOptimizeSettings{}) << text;
  }
  // A whole 7 is accepted for the angle, which is stored as a floating-point number.
  RecipeFile e =
      entry_of("(animation: (rotDeg: 7, loop: blend, rootMotion: all, rootBone: \"hips\", dropScale: true))");
  AnimationOptimizeSettings expected;
  expected.rot_deg = 7.0;
  expected.loop_fix = LoopFix::Blend;
  expected.root_motion = RootMotion::All;
  expected.root_bone = "hips";
  expected.drop_scale = true;
  EXPECT_EQ(*e.animation, expected);

  // Quoting works in opposite ways for the two kinds of text: loop is a choice and must be bare,
  // rootBone is a string and must be quoted.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"(animation: Recipe())", "1:13-1:19: Expected struct `AnimationOptimizeSettings` but found `Recipe`."},
      {"(animation: (rotDeg: 1, rotDeg: 1))",
       "1:25-1:31: Duplicate field `rotDeg` in struct `AnimationOptimizeSettings`."},
      {"(animation: (loop: Blend))",
       "1:20-1:25: Unknown variant `Blend` of `LoopFix`, expected one of `off`, `end`, `start`, "
       "`blend`."},
      {"(animation: (loop: \"blend\"))",
       "1:20: Expected a `LoopFix` name, expected one of `off`, `end`, `start`, `blend`."},
      {"(animation: (rootBone: hips))", "1:24: Expected a string."},
      {"(animation: (x: [(a: 1)], rotDeg: 2))", "Not a field Vantolin knows: `animation.x`."},
  };
  for (const auto& c : cases) EXPECT_EQ(recipe_error(c.text), c.message) << c.text;
}

TEST(RecipeReader, DamagedTextsFailCleanly) {
  // Packs many forms into one text, among them an escaped character, Some, variants with values,
  // nested lists and a comment, so that random edits land in different parts of the reader.
  const std::string seed =
      "[\n    (\n        name: \"A\\u{2014}\",\n        id: Some(\"a\"),\n"
      "        mesh: (ratio: 0.25, hubo: (uvs: texels(0.25), normals: rebuild(crease: 30.0))),\n"
      "        animation: (loop: blend, rootBone: \"hips\"),\n"
      "        settings: (palette: (size: 32.0, fixedColors: [\"#000\"]), dither: (matrix: 8)),\n"
      "    ), /* c */ (),\n]\n";
  // The undamaged text has to read, or the edits below would all stop at the same early error.
  ASSERT_TRUE(RecipeFile::list_from_notation(seed).ok());
  // Mostly characters that mean something in the notation, plus bytes that break UTF-8: 0xff is
  // never valid, and the other two are valid only together and in this order.
  const std::string alphabet = "()[]{},:\"\\/*-+.eE0123456789 \nabNoneSomeinfNaN_r#\xc3\xa9\xff";
  std::mt19937 rng(9);
  for (int i = 0; i < 3000; ++i) {
    std::string text = seed;
    // One to four edits per text, each removing up to six characters, inserting one or replacing
    // one.
    for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
      std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text.erase(at, 1 + rng() % 6); break;
        case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        default: text[at] = alphabet[rng() % alphabet.size()]; break;
      }
      // Keeps the text from running empty, as the next edit takes a remainder by its size.
      if (text.empty()) text = "[";
    }
    Result<std::vector<RecipeFile>> list = RecipeFile::list_from_notation(text);
    // Success is not an error here: an edit inside the comment or a number can leave a valid text.
    // A failure has to explain itself, though.
    if (!list) {
      EXPECT_FALSE(list.error().empty());
    }
    // Starts at the first bracket of an entry, because a text beginning with "[" would be taken
    // for JSON and never reach the notation reader. Without such a bracket the whole text is used.
    Result<Profile> one =
        RecipeFile::from_notation(text.substr(text.find('(') == std::string::npos ? 0 : text.find('(')));
    if (!one) {
      EXPECT_FALSE(one.error().empty());
    }
  }
}

}  // namespace
}  // namespace vantolin::core
