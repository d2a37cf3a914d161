// Merging equal attribute values and then equal points of a Draco mesh (detail of the bridge's
// encoder).
#pragma once

#include <draco/mesh/mesh.h>

namespace vantolin::draco_bridge::detail {

// What Draco's DeduplicateAttributeValues and DeduplicatePointIds leave, for the same encoded
// bytes: values compared bit for bit and kept in the order they first appear, the same for
// points, faces renumbered. Draco's own pair hashes through node-based maps and takes most of
// an encode's time. Every attribute holds one value per point, mapped as itself.
void deduplicate(draco::Mesh& mesh);

}  // namespace vantolin::draco_bridge::detail
