// What the combine panel asks for and the options pack and split run with.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "vantolin-core/model/gltf/atlas/atlas.h"
#include "vantolin-core/model/gltf/combine/combine.h"
#include "vantolin-core/model/gltf/combine/split.h"

namespace vantolin::ui {

namespace pack_request {
struct None {};
struct Split {
  std::uint64_t model = 0;
};
struct Pack {
  std::vector<std::uint64_t> ids;  // in combining order
  std::string name;                // of the result
};
}  // namespace pack_request
using PackRequest = std::variant<pack_request::None, pack_request::Split, pack_request::Pack>;

enum class CombineMode : std::uint8_t { Pack, Split };

struct CombineSettings {
  core::CombineOptions combine;
  std::set<std::uint64_t> excluded;  // left out of the next pack
  core::SplitOptions split;
  core::AtlasOptions atlas;
  CombineMode mode = CombineMode::Pack;
  bool single_material = false;  // one material with atlases after combining
};

}  // namespace vantolin::ui
