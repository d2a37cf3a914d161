// Which model or scene owns an image opened as its texture, and which use a plain image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

struct ModelsWorkspace;
struct ScenesWorkspace;

// The image is a texture of an open model or of the open scene; its settings are that owner's.
struct ImageOwnedBy {
  std::string name;
  bool is_scene = false;
  bool operator==(const ImageOwnedBy&) const = default;
};

struct ImageUser {
  enum class Kind { Model, Scene };
  Kind kind = Kind::Model;
  std::string name;
  bool operator==(const ImageUser&) const = default;
};

// Models in list order, then the open scene.
using ImageUsedBy = std::vector<ImageUser>;
using ImageUsers = std::variant<ImageUsedBy, ImageOwnedBy>;

struct OwnerNone {
  bool operator==(const OwnerNone&) const = default;
};
struct OwnerModel {
  std::uint64_t id = 0;
  std::string name;
  bool operator==(const OwnerModel&) const = default;
};
struct OwnerScene {
  std::string name;
  bool operator==(const OwnerScene&) const = default;
};
using ImageOwner = std::variant<OwnerNone, OwnerModel, OwnerScene>;

// An empty list when nothing open is selected.
ImageUsers image_users(std::optional<std::uint64_t> selection, const ImagesWorkspace& images,
                       const ModelsWorkspace& models, const ScenesWorkspace& scenes);

// A closed owner gives None.
ImageOwner image_owner(std::optional<std::uint64_t> selection, const ImagesWorkspace& images,
                       const ModelsWorkspace& models, const ScenesWorkspace& scenes);

}  // namespace vantolin::ui
