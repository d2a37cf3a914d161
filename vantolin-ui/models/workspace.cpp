// The Models workspace state as a new application starts with it.
#include "vantolin-ui/models/workspace.h"

#include <utility>

namespace vantolin::ui {

ModelsWorkspace::ModelsWorkspace(ModelsRemote models, std::shared_ptr<const core::DracoCodec> codec)
    : remote(std::move(models)), draco(std::move(codec)) {}

}  // namespace vantolin::ui
