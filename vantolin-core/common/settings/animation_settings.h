// The animation optimiser's settings: tolerances, reduction passes, fixes and the root bone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

enum class LoopFix : std::uint8_t { Off, End, Start, Blend };
enum class RootMotion : std::uint8_t { Keep, Lateral, Translation, All };

template <>
struct EnumText<LoopFix> {
  static constexpr std::string_view type = "LoopFix";
  static constexpr std::array<EnumName<LoopFix>, 4> names{{
      {LoopFix::Off, "off", "Off"},
      {LoopFix::End, "end", "End"},
      {LoopFix::Start, "start", "Start"},
      {LoopFix::Blend, "blend", "Blend"},
  }};
};

template <>
struct EnumText<RootMotion> {
  static constexpr std::string_view type = "RootMotion";
  static constexpr std::array<EnumName<RootMotion>, 4> names{{
      {RootMotion::Keep, "keep", "Keep"},
      {RootMotion::Lateral, "lateral", "Lateral"},
      {RootMotion::Translation, "translation", "Translation"},
      {RootMotion::All, "all", "All"},
  }};
};

struct AnimationOptimizeSettings {
  double rot_deg = 0.5;
  double pos_rel = 0.002;
  double scl_eps = 0.005;
  bool drop_dead_tracks = false;
  bool collapse_constant = false;
  bool decimate = false;
  bool quantize_rotations = false;
  bool drop_unassigned_bones = false;
  bool start_at_zero = false;
  LoopFix loop_fix = LoopFix::Off;  // key "loop"
  double loop_blend = 0.2;
  RootMotion root_motion = RootMotion::Keep;
  std::string root_bone;  // empty: the topmost animated bone
  bool drop_scale = false;
  bool add_bind_pose = false;
  bool strip_geometry = false;

  bool operator==(const AnimationOptimizeSettings&) const = default;

  nlohmann::json to_json() const;
  // Reads a profile's animation section; nothing when it is absent, not an object, or holds
  // any fault (no message).
  static std::optional<AnimationOptimizeSettings> from_json(const std::optional<nlohmann::json>& animation);
  // The compact JSON text of the animations worker's byte messages.
  std::string to_json_text() const;
  // The one-line text hashed into the HUBO fingerprint.
  std::string diagnostic_text() const;
  // A map of the sixteen fields in declaration order.
  RecipeNode to_recipe_tree() const;
};

}  // namespace vantolin::core
