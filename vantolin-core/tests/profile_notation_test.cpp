/*
 * Checks the text notation of profiles from both sides: exact strings and trees for what gets
 * written, then round trips that read the text back and compare values. Settings and mesh or
 * animation records are turned into RecipeValue trees, pruned against defaults or a base, written
 * as text and parsed again through RecipeFile. The fixed-text tests pin key order, number format
 * and omission rules, so a change to a default or to the writer's layout shows up there first. The
 * round trips take their input from a seeded random filler and from a counter that walks through
 * combinations of mesh choices.
 */
#include "vantolin-core/common/recipe/profile_notation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-core/common/recipe/mesh_tree.h"
#include "vantolin-core/common/recipe/profile_id.h"
#include "vantolin-core/common/recipe/recipe_reader.h"
#include "vantolin-core/common/recipe/settings_tree.h"
#include "vantolin-core/common/settings/image_fields.h"
#include "vantolin-core/common/settings/mesh_fields.h"
#include "vantolin-core/tests/recipe_samples.h"

namespace vantolin::core {
namespace {

using V = RecipeValue;

// The fixture behind the stored sample texts, so a value changed here has to change in those texts
// too. It sets only fields that are meant to appear in the notation and leaves the others at their
// defaults.
Profile texture_256() {
  Profile p;
  // This is the id that the name yields by itself, so the notation omits it;
  // TreeHoldsOnlyWhatDiffers shows the same pair.
  p.id = "texture-256";
  p.name = "Texture 256";
  p.settings.resize.enabled = true;
  p.settings.palette.size = 32.0;
  p.settings.dither.method = DitherMethod::Bayer;
  OptimizeSettings mesh;
  mesh.decimate = true;
  mesh.ratio = 0.25;
  mesh.hubo.uvs.value = UvPrecision::Texels{0.25};
  mesh.hubo.normals.value = NormalPrecision::Rebuild{30.0};
  // The profile holds its mesh as JSON, not as the typed record, so the fields have to be set
  // before this conversion.
  p.mesh = mesh.to_json();
  return p;
}

// Built-in profiles are not written out: a list of nothing else gives the same "[]" and newline as
// an empty list.
TEST(ProfileNotation, WritesTheSamples) {
  EXPECT_EQ(profile_to_notation(texture_256()), testing::kTexture256RecipeText);
  std::vector<Profile> list = builtin_profiles();
  list.push_back(texture_256());
  EXPECT_EQ(profiles_to_notation(list), testing::kTexture256ProfilesText);
  EXPECT_EQ(profiles_to_notation(builtin_profiles()), "[]\n");
  EXPECT_EQ(profiles_to_notation({}), "[]\n");
}

// A key is left out when the reader can restore it. The id is dropped when the name yields it, as
// "Texture 256" yields "texture-256"; the suffix in "texture-256-2" cannot be derived, so that id
// is written. With no name, "profile" is the id that counts as derived, and the tree is empty.
TEST(ProfileNotation, TreeHoldsOnlyWhatDiffers) {
  Profile p;
  p.name = "Texture 256";
  p.id = "texture-256";
  EXPECT_EQ(recipe_tree_from_profile(p), V::structure({{"name", V::string("Texture 256")}}));
  p.id = "texture-256-2";
  EXPECT_EQ(recipe_tree_from_profile(p),
            V::structure({{"name", V::string("Texture 256")}, {"id", V::string("texture-256-2")}}));
  Profile unnamed;
  unnamed.id = "profile";
  EXPECT_EQ(write_recipe_notation(recipe_tree_from_profile(unnamed)), "()");

  // A mesh that is present but all default still writes an empty mesh structure. Dropping it would
  // make it look the same as a profile without a mesh.
  unnamed.mesh = OptimizeSettings{}.to_json();
  EXPECT_EQ(recipe_tree_from_profile(unnamed), V::structure({{"mesh", V::structure()}}));
  OptimizeSettings hubo_format;
  hubo_format.format = ModelFormat::Hubo;
  unnamed.mesh = hubo_format.to_json();
  EXPECT_EQ(profile_to_notation(unnamed), "(\n    mesh: (\n        format: hubo,\n    ),\n)\n");
  OptimizeSettings uvs;
  // The format stays at its default here, so only the hubo section is written, and within it only
  // the one precision that changed.
  uvs.hubo.uvs.value = UvPrecision::Bits{10};
  unnamed.mesh = uvs.to_json();
  EXPECT_EQ(profile_to_notation(unnamed), "(\n    mesh: (\n        hubo: (uvs: bits(10)),\n    ),\n)\n");

  // Over a base: only what differs from the base, a glb format kept against a hubo base.
  Profile base;
  // The base differs from the plain defaults in two places. The asset's glb format is a default
  // value but differs from this base, so it must be written; its palette size of 32 equals the
  // base and is omitted, although it is not the default.
  base.mesh = hubo_format.to_json();
  base.settings.palette.size = 32.0;
  Profile asset;
  asset.id = "profile";
  asset.mesh = OptimizeSettings{}.to_json();
  asset.settings.palette.size = 32.0;
  asset.settings.dither.strength = 0.5;
  EXPECT_EQ(recipe_notation_for_asset(asset, &base),
            "(\n    mesh: (\n        format: glb,\n    ),\n    settings: (\n"
            "        dither: (strength: 0.5),\n    ),\n)\n");

  // With the mesh reset and the settings back at their defaults, the animation section is all that
  // remains. Inside it only the changed loop choice is listed.
  AnimationOptimizeSettings anim;
  anim.loop_fix = LoopFix::Blend;
  asset.animation = anim.to_json();
  asset.mesh.reset();
  asset.settings = Settings{};
  EXPECT_EQ(profile_to_notation(asset), "(\n    animation: (\n        loop: blend,\n    ),\n)\n");
}

// Prune compares entry by entry and descends where both sides hold a structure. Here a is equal
// and goes, c differs (2.0 against 3.0) and stays inside b, and d exists only in the base and
// leaves no trace.
TEST(ProfileNotation, Prune) {
  V value = V::structure({{"a", V::float64(1.0)}, {"b", V::structure({{"c", V::float64(2.0)}})}});
  V base =
      V::structure({{"a", V::float64(1.0)}, {"b", V::structure({{"c", V::float64(3.0)}})}, {"d", V::boolean(true)}});
  EXPECT_EQ(prune(value, base), V::structure({{"b", V::structure({{"c", V::float64(2.0)}})}}));
  V b2 = V::structure({{"b", V::structure({{"c", V::float64(2.0)}})}});
  // The extra e makes the two b structures unequal although their shared c is equal. The result
  // therefore keeps b as an empty structure instead of removing it.
  V b2e = V::structure({{"b", V::structure({{"c", V::float64(2.0)}, {"e", V::float64(1.0)}})}});
  EXPECT_EQ(prune(b2, b2e), V::structure({{"b", V::structure()}}));
  // A struct against a value of another kind is kept whole; entries only the base has vanish.
  V other = V::structure({{"b", V::unsigned_int(1)}});
  EXPECT_EQ(prune(b2, other), b2);
  EXPECT_EQ(prune(V::structure(), base), V::structure());
}

// Pins the complete tree, with nothing pruned, so each default value, spelling and key position is
// part of the expectation. Floating-point fields keep a decimal point even when whole (256.0),
// while integer ones such as upscale have none. This writer adds no final newline;
// profile_to_notation does.
TEST(ProfileNotation, DefaultSettingsTree) {
  EXPECT_EQ(write_recipe_notation(settings_to_recipe_tree(Settings{})),
            "(\n"
            "    resize: (\n"
            "        enabled: false,\n        width: 256.0,\n        height: 256.0,\n"
            "        lockAspect: true,\n        filter: lanczos,\n        blend: 0.45,\n"
            "        lobes: 3.0,\n        cubicB: 0.0,\n        cubicC: 0.5,\n        edge: clamp,\n"
            "        linearLight: false,\n        prefilter: true,\n        deringAlpha: true,\n"
            "    ),\n"
            "    crop: (\n"
            "        enabled: false,\n        mode: auto,\n        alphaThreshold: 0.0,\n"
            "        margin: 1.0,\n        left: 0.0,\n        top: 0.0,\n        right: 0.0,\n"
            "        bottom: 0.0,\n"
            "    ),\n"
            "    adjust: (\n"
            "        enabled: false,\n        brightness: 0.0,\n        contrast: 0.0,\n"
            "        saturation: 1.0,\n        tint: \"#ffffff\",\n        tintStrength: 0.5,\n"
            "        ao: false,\n        aoStrength: 1.0,\n        aoDistance: 0.1,\n"
            "        aoSamples: 32.0,\n        zenith: false,\n        zenithStrength: 0.5,\n"
            "        zenithReach: 1.0,\n"
            "    ),\n"
            "    palette: (\n"
            "        enabled: true,\n        size: 256.0,\n        source: auto,\n"
            "        method: variance,\n        space: oklab,\n        alphaWeight: 0.5,\n"
            "        refine: false,\n        evenness: 0.0,\n        chromaBias: 0.0,\n"
            "        hueRed: 1.0,\n        hueYellow: 1.0,\n        hueGreen: 1.0,\n"
            "        hueCyan: 1.0,\n        hueBlue: 1.0,\n        hueMagenta: 1.0,\n"
            "        fixedColors: [],\n        lockedColors: [],\n        saturateEnabled: false,\n"
            "        saturate: 1.0,\n        satRed: 1.0,\n        satYellow: 1.0,\n"
            "        satGreen: 1.0,\n        satCyan: 1.0,\n        satBlue: 1.0,\n"
            "        satMagenta: 1.0,\n"
            "    ),\n"
            "    alpha: (\n"
            "        mode: full,\n        threshold: 128.0,\n        levels: 256.0,\n"
            "        matte: \"#000000\",\n"
            "    ),\n"
            "    dither: (\n"
            "        method: floyd,\n        strength: 0.35,\n        alphaStrength: 0.35,\n"
            "        linkAlpha: true,\n        matrix: 4,\n        serpentine: true,\n"
            "    ),\n"
            "    output: (\n"
            "        format: source,\n        pngLevel: 9.0,\n        tgaRle: true,\n"
            "        tgaColorMapped: true,\n        jpegQuality: 85.0,\n        webpQuality: 85.0,\n"
            "        webpLossless: false,\n        webpSmallest: false,\n"
            "    ),\n"
            "    channels: (\n"
            "        enabled: false,\n        red: r,\n        green: g,\n        blue: b,\n"
            "        alpha: a,\n        invertRed: false,\n        invertGreen: false,\n"
            "        invertBlue: false,\n        invertAlpha: false,\n        storage: keep,\n"
            "    ),\n"
            "    sdf: (\n"
            "        enabled: false,\n        output: grey8,\n        channel: alpha,\n"
            "        mask: smooth,\n        threshold: 0.5,\n        invert: false,\n"
            "        upscale: 4,\n        method: exact,\n        downscale: centre,\n"
            "        inside: 4.0,\n        outside: 4.0,\n        edge: 0.5,\n        padding: 0,\n"
            "        width: 0,\n        height: 0,\n        levels: 0,\n        planeBits: 2,\n"
            "    ),\n"
            ")");
}

// Names of the direct entries in stored order, without descending into them. The order is kept
// because some callers compare it.
std::vector<std::string> top_keys(const V& tree) {
  std::vector<std::string> keys;
  for (const RecipeEntry& e : tree.entries()) keys.push_back(e.name);
  return keys;
}

// Section order depends on the content. Changed channels move to the very front; a changed sdf
// moves ahead of the default channels, which then come last. With both at their defaults, channels
// precede sdf, as the full default text shows.
TEST(ProfileNotation, SettingsTreeSectionOrder) {
  Settings s;
  s.channels.enabled = true;
  EXPECT_EQ(top_keys(settings_to_recipe_tree(s)),
            (std::vector<std::string>{"channels", "resize", "crop", "adjust", "palette", "alpha", "dither", "output",
                                      "sdf"}));
  s = Settings{};
  s.sdf.padding = 2;
  EXPECT_EQ(top_keys(settings_to_recipe_tree(s)),
            (std::vector<std::string>{"resize", "crop", "adjust", "palette", "alpha", "dither", "output", "sdf",
                                      "channels"}));
  // Changing a field inside output must neither move it nor add a second entry: webpSmallest stays
  // last of the same eight keys.
  s = Settings{};
  s.output.webpSmallest = true;
  const V tree = settings_to_recipe_tree(s);
  const V* output = tree.find("output");
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->entries().back().name, "webpSmallest");
  EXPECT_EQ(output->entries().back().value, V::boolean(true));
  EXPECT_EQ(output->entries().size(), 8u);
}

TEST(ProfileNotation, BuiltinProfiles) {
  std::vector<Profile> builtins = builtin_profiles();
  // The checks below index up to entry 4, so a wrong count has to stop the test here.
  ASSERT_EQ(builtins.size(), 5u);
  const char* ids[] = {"default", "mask-2", "texture-256", "gui-alpha", "zorb-sprite"};
  const char* names[] = {"Default — 256 colours, Floyd–Steinberg", "Mask map — 2 colours, nearest, no dither",
                         "Texture 256 — Lanczos blend, 32 colours, Bayer 4×4", "GUI artwork — 128 colours, full alpha",
                         "ZORB sprite — binary alpha, 32 colours, Bayer"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(builtins[i].id, ids[i]);
    EXPECT_EQ(builtins[i].name, names[i]);
    EXPECT_TRUE(builtins[i].built_in);
    EXPECT_FALSE(builtins[i].mesh || builtins[i].animation);
  }
  // The first built-in equals the plain defaults, which is why the section comparison below starts
  // at index 1.
  EXPECT_EQ(builtins[0].settings, Settings{});
  // This long name does not yield "texture-256", so the id is written here, unlike for the short
  // name "Texture 256".
  EXPECT_EQ(write_recipe_notation(recipe_tree_from_profile(builtins[2])),
            "(\n    name: \"Texture 256 — Lanczos blend, 32 colours, Bayer 4×4\",\n"
            "    id: \"texture-256\",\n    settings: (\n        resize: (enabled: true),\n"
            "        palette: (size: 32.0),\n        dither: (method: bayer),\n    ),\n)");
  // Sections that differ from the defaults, one row for each built-in after the first, so row i -
  // 1 belongs to profile i. The null pointer ends a row; with six slots, a row can hold five names
  // at most.
  const char* changed[][6] = {
      {"palette", "alpha", "dither", "resize", nullptr},
      {"resize", "palette", "dither", nullptr},
      {"palette", "alpha", "dither", nullptr},
      {"palette", "alpha", "dither", nullptr},
  };
  for (std::size_t i = 1; i < 5; ++i) {
    const V tree = recipe_tree_from_profile(builtins[i]);
    const V* settings = tree.find("settings");
    ASSERT_NE(settings, nullptr);
    std::vector<std::string> expected;
    for (const char* const* k = changed[i - 1]; *k; ++k) expected.push_back(*k);
    std::vector<std::string> got = top_keys(*settings);
    // Both sides are sorted because only the set of changed sections matters here; their order is
    // tested on its own above.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << ids[i];
  }
  // The tree gets a name because find returns a pointer, and that pointer is still used in the
  // statements below.
  const V mask_tree = recipe_tree_from_profile(builtins[1]);
  const V* mask = mask_tree.find("settings");
  EXPECT_EQ(write_recipe_notation(*mask->find("palette")), "(\n    size: 2.0,\n    alphaWeight: 0.0,\n)");
  const V zorb_tree = recipe_tree_from_profile(builtins[4]);
  const V* zorb = zorb_tree.find("settings");
  EXPECT_EQ(write_recipe_notation(V::list({*zorb->find("dither")})),
            "[\n    (\n        method: bayer,\n        alphaStrength: 0.6,\n        linkAlpha: "
            "false,\n    ),\n]");
}

// Random values for every field of a record, driven by its field list.
class RecordShaker {
 public:
  // A fixed seed makes the generator repeat the same sequence in each run, so a failing iteration
  // can be reached again.
  explicit RecordShaker(std::uint64_t seed) : rng_(seed) {}

  // Walks the record through its RecordFields list, so a field added to that list is covered
  // without a change here. Nested records come back to this method through change.
  template <class R>
  void shake(R& record) {
    // The names and trailing arguments that the visitor passes are ignored. About one field in
    // three keeps its current value, so that a record mixes defaults with changed fields.
    auto visit = [&](std::string_view, std::string_view, auto& field, auto...) {
      if (rng_() % 3 != 0) change(field);
    };
    settings_codec::RecordFields<R>::visit(record, visit);
  }

 private:
  // Values that are hard to print and parse exactly, yet always finite, since a NaN would never
  // compare equal after the round trip. They are negative zero, sevenths such as 1/7 that have no
  // short binary form, full 53-bit integers scaled by 2^-200 to 2^99, and negative powers of two
  // from -2^-1000 to -2^999.
  double number() {
    switch (rng_() % 4) {
      case 0: return -0.0;
      case 1: return static_cast<double>(rng_() % 1000) / 7.0;
      case 2: return std::ldexp(static_cast<double>(rng_() >> 11), static_cast<int>(rng_() % 300) - 200);
      default: return -std::ldexp(1.0, static_cast<int>(rng_() % 2000) - 1000);
    }
  }

  // The strings cover what the writer must escape or pass through: quotes, a backslash, a newline,
  // a tab and characters beyond ASCII, including a no-break space followed by a combining accent.
  std::string text() {
    static const char* texts[] = {"", "#c08a6a", "red", "a \"b\" \\ \n\t é—×", "\u00a0\u0301"};
    return texts[rng_() % 5];
  }

  // Picks the way to fill a field from its type at compile time. The order of the branches
  // matters: bool is also an integral type, so it has to be tested before the integral branch.
  // Whatever matches nothing is taken for a nested record and needs a RecordFields list.
  template <class T>
  void change(T& field) {
    if constexpr (std::is_same_v<T, bool>) {
      field = !field;
    } else if constexpr (std::is_same_v<T, double>) {
      field = number();
    } else if constexpr (std::is_same_v<T, std::string>) {
      field = text();
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
      // Cleared first, so the list ends with zero to two strings whatever it held before.
      field.clear();
      for (int i = static_cast<int>(rng_() % 3); i > 0; --i) field.push_back(text());
    } else if constexpr (std::is_same_v<T, BayerMatrix>) {
      field = static_cast<BayerMatrix>(rng_() % 4);
    } else if constexpr (std::is_integral_v<T>) {
      // The cast keeps the low bits that fit, so the full range of the field's type can occur.
      field = static_cast<T>(rng_());
    } else if constexpr (SettingsEnum<T>) {
      // Drawn from the table of names, so the chosen value has a text form to be written with.
      field = EnumText<T>::names[rng_() % EnumText<T>::names.size()].value;
    } else if constexpr (settings_codec::Precision<T>) {
      shake_precision(field);
    } else {
      shake(field);
    }
  }

  // Switches the variant to a random alternative and fills the payload it has. The null pointers
  // only carry types for template deduction and are never dereferenced.
  template <class P>
  void shake_precision(P& p) {
    [&]<class... A>(std::variant<A...>*) {
      std::size_t pick = rng_() % sizeof...(A);
      std::size_t i = 0;
      // Runs once for each alternative, in order, and i counts the calls. With three alternatives
      // and a pick of 1, the calls see 0, 1 and 2, and only the second assigns.
      auto one = [&]<class Alt>(Alt*) {
        if (i++ != pick) return;
        Alt alt{};
        // The requires tests let one body serve all alternatives: a member that an alternative
        // lacks is skipped at compile time.
        if constexpr (requires { alt.value; }) alt.value = number();
        if constexpr (requires { alt.count; }) alt.count = static_cast<std::uint8_t>(rng_());
        if constexpr (requires { alt.crease; }) alt.crease = number();
        p.value = alt;
      };
      (one(static_cast<A*>(nullptr)), ...);
    }(static_cast<decltype(P::value)*>(nullptr));
  }

  // Shared by all draws, so successive shakes continue one sequence and get different values.
  // Adding, removing or reordering a draw changes everything generated after it.
  std::mt19937_64 rng_;
};

TEST(ProfileNotation, RandomSettingsRoundTripThroughTheNotation) {
  RecordShaker shaker(77);
  for (int i = 0; i < 300; ++i) {
    Settings settings;
    OptimizeSettings mesh;
    AnimationOptimizeSettings animation;
    shaker.shake(settings);
    shaker.shake(mesh);
    shaker.shake(animation);
    // Uses the complete mesh tree, so the text is checked with its default values spelled out; the
    // shorter written form follows below.
    V entry = V::structure({{"mesh", mesh_recipe_complete_tree(mesh)},
                            {"animation", animation.to_recipe_tree()},
                            {"settings", settings_to_recipe_tree(settings)}});
    std::string text = write_recipe_notation(V::list({entry}));
    Result<std::vector<RecipeFile>> back = RecipeFile::list_from_notation(text);
    ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
    ASSERT_EQ(back->size(), 1u);
    const RecipeFile& r = back->front();
    // Both sections are optional in the result, so their presence is checked before they are
    // dereferenced.
    ASSERT_TRUE(r.mesh && r.animation);
    EXPECT_EQ(r.settings, settings) << text;
    EXPECT_EQ(*r.mesh, mesh) << text;
    EXPECT_EQ(*r.animation, animation) << text;

    // The written form of the mesh (format and hubo left out at their defaults) reads back too.
    V written = V::structure({{"mesh", MeshRecipe::to_recipe_tree(mesh)}});
    Result<std::vector<RecipeFile>> again = RecipeFile::list_from_notation(write_recipe_notation(V::list({written})));
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again->front().mesh, mesh);

    // A profile written as its recipe text and read back is the same profile.
    Profile p;
    p.name = "P" + std::to_string(i);
    // Odd rounds use an id such as "custom-1" that must be written. Even rounds use the one
    // derived from the name, which the writer may omit and the reader then has to rebuild.
    p.id = i % 2 ? "custom-" + std::to_string(i) : profile_id_from_name(p.name);
    p.settings = settings;
    p.mesh = mesh.to_json();
    p.animation = animation.to_json();
    Result<Profile> read = RecipeFile::from_notation(profile_to_notation(p));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->id, p.id);
    EXPECT_EQ(read->name, p.name);
    EXPECT_EQ(read->settings, settings);
    // Compared as typed records after parsing, since the profile itself carries only JSON.
    EXPECT_EQ(OptimizeSettings::from_json(read->mesh), mesh);
    EXPECT_EQ(AnimationOptimizeSettings::from_json(read->animation), animation);
  }
}

// Sets a precision to its alternative `pick`; the alternative of the default keeps the default
// payload, so that the combination of all default tags is the default HUBO section.
template <class P>
void set_precision(P& p, std::size_t pick, std::size_t salt) {
  using Variant = decltype(P::value);
  // The salt is ignored in this case, so the default alternative gives the same value for each
  // combination.
  if (pick == P{}.value.index()) {
    p = P{};
    return;
  }
  // The alternative's type needs a constant index, but pick is known only at run time. The fold
  // therefore tries each index of the variant, and the one equal to pick assigns.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    auto one = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) {
      if (N != pick) return;
      std::variant_alternative_t<N, Variant> alt{};
      // The salt varies the payload between combinations. The value runs from 0.25 to 3.25 in
      // steps that a double holds exactly: a salt of 10 leaves 1 and gives 0.625. The count wraps
      // after 255 and the crease stays within 30 to 34.
      if constexpr (requires { alt.value; }) alt.value = 0.25 + double(salt % 9) * 0.375;
      if constexpr (requires { alt.count; }) alt.count = std::uint8_t(salt % 256);
      if constexpr (requires { alt.crease; }) alt.crease = 30.0 + double(salt % 5);
      p.value = alt;
    };
    (one(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<std::variant_size_v<Variant>>{});
}

TEST(ProfileNotation, EveryCombinationOfMeshEnumerationsRoundTrips) {
  // The number of choices per field. The counts for method and weighting index the name tables
  // below, so they must not exceed those tables; a count that is too small would leave choices
  // untested.
  constexpr std::size_t kFormats = 2, kMethods = 3, kWeightings = 4, kPositions = 3, kUvs = 2, kNormals = 4,
                        kRotations = 2, kTranslations = 2, kReorders = 2;
  // The product is 4608 combinations, half of them with the glb format.
  constexpr std::size_t kAll =
      kFormats * kMethods * kWeightings * kPositions * kUvs * kNormals * kRotations * kTranslations * kReorders;
  const Reorder reorders[] = {Reorder::None, Reorder::VertexCache};
  std::size_t hubo_first = 0;
  for (std::size_t i = 0; i < kAll; ++i) {
    std::size_t rest = i;
    // Takes the next digit of i in a mixed base, lowest first, so each i gives a different
    // combination. For i = 7 the format digit is 1 (Hubo) with 3 left, the method digit 0 with 1
    // left, the weighting digit 1, and the rest are 0. The calls must stay one per statement, in a
    // fixed order.
    auto next = [&](std::size_t n) {
      const std::size_t digit = rest % n;
      rest /= n;
      return digit;
    };
    OptimizeSettings mesh;
    mesh.format = next(kFormats) ? ModelFormat::Hubo : ModelFormat::Glb;
    mesh.normals.method = EnumText<NormalMethod>::names[next(kMethods)].value;
    mesh.normals.weighting = EnumText<NormalWeighting>::names[next(kWeightings)].value;
    set_precision(mesh.hubo.positions, next(kPositions), i);
    set_precision(mesh.hubo.uvs, next(kUvs), i + 1);
    set_precision(mesh.hubo.normals, next(kNormals), i + 2);
    set_precision(mesh.hubo.rotations, next(kRotations), i + 3);
    set_precision(mesh.hubo.translations, next(kTranslations), i + 4);
    mesh.hubo.reorder = reorders[next(kReorders)];

    const V tree = mesh_recipe_complete_tree(mesh);
    std::vector<std::string> keys;
    for (const auto& entry : tree.entries()) keys.push_back(entry.name);
    // Key order depends on this case: a glb mesh with a changed HUBO section lists hubo before
    // format, any other mesh lists format first.
    const bool glb_with_hubo = mesh.format == ModelFormat::Glb && !mesh.hubo.is_default();
    hubo_first += glb_with_hubo;
    const std::vector<std::string> expected_keys =
        glb_with_hubo
            ? std::vector<std::string>{"decimate", "ratio", "error", "lockBorder", "draco", "normals", "hubo", "format"}
            : std::vector<std::string>{"decimate", "ratio",   "error",  "lockBorder",
                                       "draco",    "normals", "format", "hubo"};
    // The tree is complete, so the keys are the same eight in both cases and only the last two
    // trade places.
    ASSERT_EQ(keys, expected_keys) << i;

    const std::string text = write_recipe_notation(V::list({V::structure({{"mesh", tree}})}));
    Result<std::vector<RecipeFile>> back = RecipeFile::list_from_notation(text);
    ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
    ASSERT_EQ(back->size(), 1u);
    ASSERT_TRUE(back->front().mesh) << text;
    ASSERT_EQ(*back->front().mesh, mesh) << text;
  }
  // Both orders occur: a glb mesh whose HUBO section is at its default keeps format first.
  EXPECT_GT(hubo_first, 0u);
  // Half of the combinations, 2304, are glb. The 12 pairs of method and weighting that meet an
  // all-default HUBO section do not count, which leaves 2292.
  EXPECT_LT(hubo_first, kAll / 2);
}

}  // namespace
}  // namespace vantolin::core
