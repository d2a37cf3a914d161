// Where the skeleton the Animations workspace plays its clips on comes from.
#pragma once

#include <cstdint>
#include <string>

namespace vantolin::ui {

struct RigSource {
  enum class Kind : std::uint8_t { Clip, Model };
  Kind kind = Kind::Clip;
  std::uint64_t id = 0;  // the clip file's or the open model's number
  bool operator==(const RigSource&) const = default;
};

// "Clip(3)", "Model(12)": also the key of the rig panel's per-source picker state.
std::string rig_source_text(const RigSource& source);

}  // namespace vantolin::ui
