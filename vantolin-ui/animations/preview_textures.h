// The rig's draw assets with texture slots drawing images open in Images: the rig panel's
// choices first, then the links the model has in Models.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "vantolin-ui/animations/rig_model.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

struct AnimationsWorkspace;
struct RigSource;

using ModelTextureLinks = std::map<std::string, std::optional<std::uint64_t>>;
using ChosenTextureLinks = std::map<std::string, std::uint64_t>;

// Changes with the rig model and with every link's slot, image, result and changed group.
std::uint64_t texture_link_key(const RigModel& rig, const ModelTextureLinks* models, const ChosenTextureLinks* chosen,
                               const ImagesWorkspace* images);

// A copy of the rig's assets with each linked slot's texture taken from Images.
DrawAssets linked_rig_assets(const RigModel& rig, const ModelTextureLinks* models, const ChosenTextureLinks* chosen,
                             const ImagesWorkspace* images);

// The rig's textured assets through the workspace's cache, rebuilt when the key moves.
std::shared_ptr<const DrawAssets> textured_rig_assets(AnimationsWorkspace& animations, const RigSource& rig,
                                                      const RigModel& model, const ImagesWorkspace* images);

}  // namespace vantolin::ui
