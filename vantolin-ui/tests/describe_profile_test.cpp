// Tests of the profile.show report: every section line, the mesh and animation lines, and the
// JSON helpers they read through.
#include "vantolin-ui/commands/registry/describe_profile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/common/recipe/builtin_profiles.h"

namespace vantolin::ui {
namespace {

// Splits at each newline and keeps what follows the last one, so eight newlines give nine entries,
// a trailing newline gives an empty last entry, and empty text gives one empty string.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out.push_back(text.substr(from, at - from));
  out.push_back(text.substr(from));
  return out;
}

TEST(DescribeProfile, TheBuiltInDefault) {
  // The whole report is compared as one string, which also pins the order of the sections, the
  // column alignment and the absence of a trailing newline.
  EXPECT_EQ(describe_profile(core::builtin_profiles().front()),
            "resize:  off\n"
            "crop:    off\n"
            "adjust:  off\n"
            "palette: 256 entries, auto, variance, oklab, alphaWeight 0.5\n"
            "alpha:   full\n"
            "dither:  floyd, 35%, alpha 35% (linked)\n"
            "output:  source; png level 9, tga RLE colour-mapped, jpeg q85, webp q85\n"
            "mesh:    (none — models keep the defaults, and their textures are left alone in a batch)\n"
            "anim:    (none)");
}

TEST(DescribeProfile, EachSectionsOtherForms) {
  // Starts from the struct's defaults, so values not set below, such as 256 entries, png level 9
  // and jpeg q85, come from there.
  core::Profile p;
  p.settings.resize.enabled = true;
  p.settings.resize.width = 128;
  p.settings.resize.height = 64;
  // Expected as 0.46, so the blend is shown to two decimals and rounded up, not cut to 0.45.
  p.settings.resize.blend = 0.455;
  p.settings.crop.enabled = true;
  p.settings.crop.margin = 2;
  p.settings.crop.alphaThreshold = 0.25;
  p.settings.palette.source = core::PaletteSource::Fixed;
  p.settings.palette.method = core::PaletteMethod::MedianCut;
  p.settings.palette.space = core::PaletteSpace::Srgb;
  p.settings.alpha.levels = 16;
  // With linkAlpha off, the alpha share is alphaStrength itself: 0.125 is 12.5%, shown as 13%. The
  // S8 matrix appears as 8×8.
  p.settings.dither = {.method = core::DitherMethod::Bayer,
                       .strength = 0.5,
                       .alphaStrength = 0.125,
                       .linkAlpha = false,
                       .matrix = core::BayerMatrix::S8};
  p.settings.output.format = core::OutputFormat::Zorb;
  p.settings.output.tgaRle = false;
  p.settings.output.tgaColorMapped = false;
  p.settings.output.webpLossless = true;
  std::vector<std::string> lines = lines_of(describe_profile(p));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "resize:  128×64, lanczos blend 0.46");
  EXPECT_EQ(lines[1], "crop:    auto, 2px margin, alpha above 0.25");
  EXPECT_EQ(lines[3], "palette: 256 entries, fixed, medianCut, srgb, alphaWeight 0.5");
  EXPECT_EQ(lines[4], "alpha:   full (16 levels)");
  EXPECT_EQ(lines[5], "dither:  bayer, 50%, 8×8, alpha 13%");
  EXPECT_EQ(lines[6], "output:  zorb; png level 9, tga raw, jpeg q85, webp lossless");

  // The same profile is changed further, so earlier values stay set. The blend of 0.455 is still
  // there, yet the bicubic line must not mention it.
  p.settings.resize.filter = core::ResizeFilter::Bicubic;
  p.settings.crop.mode = core::CropMode::Manual;
  p.settings.crop.left = 1;
  p.settings.crop.bottom = 4;
  p.settings.palette.enabled = false;
  // levels is still 16 from above, but binary mode reports the threshold instead, here the default
  // 128.
  p.settings.alpha.mode = core::AlphaMode::Binary;
  p.settings.dither.method = core::DitherMethod::None;
  // alphaStrength is still 0.125. Once linked, the alpha share repeats strength, so 50% is
  // expected and not 13%.
  p.settings.dither.linkAlpha = true;
  // webpLossless is still true, so this also checks that webpSmallest wins when both are set.
  p.settings.output.webpSmallest = true;
  p.settings.output.webpQuality = 70;
  lines = lines_of(describe_profile(p));
  EXPECT_EQ(lines[0], "resize:  128×64, bicubic");
  EXPECT_EQ(lines[1], "crop:    manual, L1 T0 R0 B4");
  EXPECT_EQ(lines[3], "palette: off");
  EXPECT_EQ(lines[4], "alpha:   binary (threshold 128)");
  EXPECT_EQ(lines[5], "dither:  none, 50%, alpha 50% (linked)");
  EXPECT_EQ(lines[6], "output:  zorb; png level 9, tga raw, jpeg q85, webp smallest of lossless and q70");
}

TEST(DescribeProfile, MeshAndAnimationSections) {
  core::Profile p;
  p.mesh = nlohmann::json{
      {"ratio", 0.125}, {"error", 0.01}, {"lockBorder", true}, {"draco", {{"enabled", true}, {"compressionLevel", 7}}}};
  p.animation = nlohmann::json{
      {"rotDeg", 0.5}, {"posRel", 0.001}, {"sclEps", 0.002}, {"decimate", false}, {"quantizeRotations", true}};
  std::vector<std::string> lines = lines_of(describe_profile(p));
  ASSERT_EQ(lines.size(), 9u);
  // 12.5 rounds half up.
  EXPECT_EQ(lines[7], "mesh:    keep 13%, error 0.01, lockBorder on; draco level 7; normals off");
  EXPECT_EQ(lines[8], "anim:    rot 0.5°, pos 0.001, scl 0.002, key reduction off, quantized rotations");

  // Assigning a new object drops the earlier keys, so draco is absent here and must read as off.
  p.mesh = nlohmann::json{{"normals", {{"enabled", true}, {"method", "flat"}}}};
  p.animation = nlohmann::json{{"decimate", true}};
  lines = lines_of(describe_profile(p));
  EXPECT_NE(lines[7].find("; draco off; normals flat"), std::string::npos) << lines[7];
  EXPECT_EQ(lines[8].find("key reduction"), std::string::npos) << lines[8];

  // A section that is not an object, or does not read, is no section.
  p.mesh = nlohmann::json::array();
  p.animation = nlohmann::json{{"rotDeg", "lots"}};
  lines = lines_of(describe_profile(p));
  EXPECT_EQ(lines[7], "mesh:    (none — models keep the defaults, and their textures are left alone in a batch)");
  EXPECT_EQ(lines[8], "anim:    (none)");
}

TEST(DescribeProfile, JsonPathValueAndItsText) {
  // nlohmann::json reads a braced list as an object when each element is a pair that starts with a
  // string, and as an array otherwise, so {1, 2} becomes a list.
  const nlohmann::json value = {{"a", {{"b", 1.5}}}, {"s", "x"}, {"list", {1, 2}}, {"t", true}};
  // A string comes out without quotes, the other values as compact JSON. A path that leads
  // nowhere, or tries to step into a string, gives undefined.
  const struct {
    std::vector<std::string_view> keys;
    std::string text;
  } cases[] = {
      {{"a", "b"}, "1.5"},        {{"a"}, "{\"b\":1.5}"},         {{"s"}, "x"}, {{"list"}, "[1,2]"}, {{"t"}, "true"},
      {{"missing"}, "undefined"}, {{"s", "deeper"}, "undefined"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_value_report_text(json_path_value(value, c.keys)), c.text) << c.text;
  EXPECT_EQ(json_value_report_text(nlohmann::json(1e21)), "1e+21");
}

}  // namespace
}  // namespace vantolin::ui
