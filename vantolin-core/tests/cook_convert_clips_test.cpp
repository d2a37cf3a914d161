// Animation clips in the HUBO conversion: kept tracks, bits per track and frame rates.
#include <gtest/gtest.h>

#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/tests/cook_convert_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;
using cook_detail::clip_frame_rate;
using cook_detail::rotation_track_bits;

TEST(CookConvertClips, FrameRateIsTheFirstThatPutsEveryKeyOnAFrame) {
  struct Case {
    std::vector<double> times;
    float rate;
  };
  const Case cases[] = {
      {{0, 1.0 / 30, 0.5}, 30},
      {{0, 1.0 / 24, 5.0 / 24}, 24},
      {{1.0 / 60, 0.5}, 60},
      {{0.04, 0.2}, 25},
      {{1.0 / 120}, 120},
      {{0.0001}, 30},
      {{65535.0 / 15 + 1}, 30},
      {{-1.0 / 30}, 30},
      {{}, 30},
  };
  for (const Case& c : cases) EXPECT_EQ(clip_frame_rate(c.times), c.rate) << c.times.size();
}

TEST(CookConvertClips, RotationBitsFromBitsOrDegrees) {
  const std::vector<float> identity{0, 0, 0, 1};
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Bits{1}}, identity), 2);
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Bits{40}}, identity), 16);
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Bits{9}}, identity), 9);
  // Without a whole quaternion the start level holds: 15 degrees starts at 2, 0.001 at 14.
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Degrees{15}}, std::vector<float>{0, 0}), 2);
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Degrees{0.001}}, std::vector<float>{}), 14);
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Degrees{6.5}}, std::vector<float>{}), 3);
  // The identity's zeros fall between steps: 48 degrees off at 2 bits, 9.4 at 4.
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Degrees{15}}, identity), 4);
  // A zero quaternion always passes.
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Degrees{0.001}}, std::vector<float>{0, 0, 0, 0}), 14);
  // Whatever the start, the search stops at 16.
  EXPECT_EQ(rotation_track_bits({RotationPrecision::Degrees{0}}, std::vector<float>{0.1f, 0.2f, 0.3f, 0.9f}), 16);
  // A rotation that the start level misses takes more bits, each within the tolerance.
  const std::vector<float> turn{0.2f, -0.3f, 0.1f, 0.92736185f};
  const std::uint8_t bits = rotation_track_bits({RotationPrecision::Degrees{10}}, turn);
  EXPECT_GE(bits, 2);
  EXPECT_LE(bits, 16);
}

// Node 0 parent of 1 (scaled by 10 around it) and 2; one clip of the channels given, over
// accessors 1 (times), 2 (translations), 3 (rotations), 4 (cubic translations), 5 (constant).
HuboConversion convert_channels(std::string_view channels, std::string_view samplers,
                                const HuboSettings& settings = {}) {
  return convert(document_of(std::string(R"({"asset":{"version":"2.0"},"nodes":[{"name":"hips","scale":[10,10,10],
      "children":[1,2]},{"name":""},{}],"animations":[{"name":"walk","channels":)") +
                                 std::string(channels) + ",\"samplers\":" + std::string(samplers) + "}]}",
                             {triangle_positions(), scalar({0, 1.0 / 24, 2.0 / 24}), vec3({0, 0, 0, 1, 0, 0, 2, 0, 0}),
                              vec4({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}),
                              vec3({9, 9, 9, 0, 0, 0, 8, 8, 8, 9, 9, 9, 1, 0, 0, 8, 8, 8, 9, 9, 9, 2, 0, 0, 8, 8, 8}),
                              vec3({3, 3, 3, 3, 3, 3, 3, 3, 3})}),
                 settings);
}

TEST(CookConvertClips, TracksKeptAndLeftOut) {
  const auto c = convert_channels(
      R"([{"sampler":0,"target":{"node":1,"path":"translation"}},{"sampler":1,"target":{"node":2,"path":"rotation"}},
          {"sampler":2,"target":{"node":0,"path":"weights"}},{"sampler":3,"target":{"node":0,"path":"scale"}},
          {"sampler":4,"target":{"node":2,"path":"translation"}}])",
      R"([{"input":1,"output":2},{"input":1,"output":3,"interpolation":"STEP"},{"input":1,"output":1},
          {"input":1,"output":2},{"input":1,"output":4,"interpolation":"CUBICSPLINE"}])");
  ASSERT_EQ(c.model.clips.size(), 1u);
  const ferrowind::Tide& tide = c.model.clips[0];
  EXPECT_EQ(tide.name, "walk");
  EXPECT_EQ(tide.rate, 24.0f);
  EXPECT_EQ(tide.duration, static_cast<float>(2.0 / 24));
  EXPECT_EQ(tide.flags, 0);
  EXPECT_TRUE(tide.labels.empty());
  ASSERT_EQ(tide.channels.size(), 4u);
  std::vector<std::string> targets, properties;
  for (const auto& ch : tide.channels) {
    targets.push_back(ch.target);
    properties.push_back(ch.property);
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"", "node_2", "hips", "node_2"}));
  EXPECT_EQ(properties, (std::vector<std::string>{"translation", "rotation", "scale", "translation"}));
  EXPECT_EQ(tide.channels[0].kind, ferrowind::ChannelKind::Vector3);
  EXPECT_EQ(tide.channels[1].kind, ferrowind::ChannelKind::Rotation);
  // STEP keys ease as steps; the others do not.
  EXPECT_EQ(tide.channels[1].keys[2].ease, 1);
  EXPECT_EQ(tide.channels[0].keys[2].ease, 0);
  // The cubic track keeps the middle of each triple.
  ASSERT_EQ(tide.channels[3].keys.size(), 3u);
  EXPECT_EQ(std::get<ferrowind::Numbers>(tide.channels[3].keys[2].value), (ferrowind::Numbers{2, 0, 0}));
  EXPECT_EQ(tide.channels[3].keys[1].ease, 0);
  // Range 2 at 0.5 mm: 11 bits; under the parent scaled by 10 the tolerance is 0.00005: 15.
  EXPECT_EQ(tide.channels[0].bits, 15);
  EXPECT_EQ(tide.channels[2].bits, 11);
  EXPECT_EQ(tide.channels[3].bits, 15);
  EXPECT_EQ(tide.channels[1].bits, 12);
  EXPECT_EQ(c.clip_scales, (std::vector<std::vector<double>>{{10, 1, 1, 10}}));
  EXPECT_EQ(c.warnings, (std::vector<std::string>{
                            "1 morph-weight track(s) are left out",
                            "1 cubic-spline track(s) keep their keys' values and run straight between them"}));
}

TEST(CookConvertClips, TranslationBitsFromTheSettings) {
  struct Case {
    TranslationPrecision precision;
    std::uint8_t bits;
  };
  const Case cases[] = {
      {{TranslationPrecision::Bits{0}}, 1},           {{TranslationPrecision::Bits{20}}, 16},
      {{TranslationPrecision::Millimetres{0}}, 16},   {{TranslationPrecision::Millimetres{-1}}, 16},
      {{TranslationPrecision::Millimetres{2000}}, 3},  // tolerance 0.2 under the scale of 10
  };
  for (const Case& c : cases) {
    HuboSettings settings;
    settings.translations = c.precision;
    const auto out = convert_channels(R"([{"sampler":0,"target":{"node":2,"path":"translation"}}])",
                                      R"([{"input":1,"output":2}])", settings);
    EXPECT_EQ(out.model.clips.at(0).channels.at(0).bits, c.bits) << c.precision.value.index();
  }
  // A constant track takes 1 bit.
  const auto constant =
      convert_channels(R"([{"sampler":0,"target":{"node":2,"path":"translation"}}])", R"([{"input":1,"output":5}])");
  EXPECT_EQ(constant.model.clips.at(0).channels.at(0).bits, 1);
}

}  // namespace
}  // namespace vantolin::core
