// Telling a result's target from the file its image was opened from.
#include "vantolin-ui/images/source_file.h"

#include "vantolin-core/common/recipe/recipe_layers.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {

bool is_image_source_file(const Host& host, const std::filesystem::path& target, const ImageEntry& image) {
  if (!image.path) return false;
  const std::filesystem::path source(*image.path);
  if (core::same_path(target, source)) return true;
  const auto a = host.resolved_path(target), b = host.resolved_path(source);
  if (a && b && core::same_path(*a, *b)) return true;
  return host.same_file(target, source);
}

}  // namespace vantolin::ui
