// Where a rig comes from: a clip file that carries its mesh, or a model open in Models.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace vantolin::ui {

struct RigSource {
  enum class Kind : std::uint8_t { Clip, Model };
  Kind kind = Kind::Clip;
  std::uint64_t id = 0;
  auto operator<=>(const RigSource&) const = default;
};

template <class Ar>
void fields(Ar& ar, RigSource& m) {
  std::uint8_t kind = static_cast<std::uint8_t>(m.kind);
  ar(kind, m.id);
  if constexpr (Ar::reading) {
    if (kind > 1) ar.fail("rig source kind " + std::to_string(kind) + " is not one of 2");
    m.kind = static_cast<RigSource::Kind>(kind & 1);
  }
}

}  // namespace vantolin::ui
