// Item-list merging for combined models: a linear scan for the first equal item, no hashing,
// so an item always joins the lowest-numbered one it equals.
#include "vantolin-core/model/gltf/combine/merge.h"

#include <algorithm>
#include <utility>

namespace vantolin::core {

std::vector<std::uint64_t> merge_kind_items(JsonObject& result_root, const JsonObject& model_root, ItemKind kind,
                                            const ItemEquality& equal) {
  JsonArray merged = kind_items(result_root, kind);
  JsonArray incoming = kind_items(model_root, kind);
  std::vector<std::uint64_t> table;
  table.reserve(incoming.size());
  for (JsonValue& item : incoming) {
    std::optional<std::uint64_t> match;
    if (equal) {
      for (std::size_t i = 0; i < merged.size() && !match; ++i) {
        if (equal(merged[i], item)) match = i;
      }
    }
    if (match) {
      table.push_back(*match);
    } else {
      table.push_back(merged.size());
      merged.push_back(std::move(item));
    }
  }
  set_kind_items(result_root, kind, std::move(merged));
  return table;
}

std::vector<std::uint64_t> merge_images(std::vector<GltfImage>& result, std::vector<GltfImage> model) {
  std::vector<std::uint64_t> table;
  table.reserve(model.size());
  for (GltfImage& image : model) {
    const auto same = std::find_if(result.begin(), result.end(), [&](const GltfImage& kept) {
      return kept.bytes.size() == image.bytes.size() && kept.mime_type == image.mime_type &&
             std::equal(kept.bytes.begin(), kept.bytes.end(), image.bytes.begin());
    });
    if (same != result.end()) {
      table.push_back(static_cast<std::uint64_t>(same - result.begin()));
    } else {
      table.push_back(result.size());
      result.push_back(std::move(image));
    }
  }
  return table;
}

bool materials_equal_but_names(const JsonValue& a, const JsonValue& b) {
  JsonValue x = a.clone();
  JsonValue y = b.clone();
  if (JsonObject* object = x.if_object()) object->remove("name");
  if (JsonObject* object = y.if_object()) object->remove("name");
  return x.eq(y);
}

}  // namespace vantolin::core
