// libFuzzer target: the QESH reader on any bytes; an accepted file gives a model whose lists
// agree with its counts.
#include <cstdlib>

#include "qesh/fuzz/python_seeds.h"
#include "qesh/reader.h"

// Seeds an empty corpus folder once at start, then hands each input to the reader and aborts,
// which libFuzzer reports as a crash, when a refusal has no message or an accepted model
// contradicts its own counts.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qesh::fuzzing::seed_from_python(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto m = qesh::read_qesh(std::span<const uint8_t>(data, size));
  if (!m) {
    if (m.error().empty()) std::abort();
    return 0;
  }
  // Offsets have one entry more than there are sides, ending at the loop count. A skeleton is
  // present exactly when there are bones.
  const bool consistent =
      m->corners.size() == 3 * std::size_t(m->cornerCount) && m->edges.size() == 2 * std::size_t(m->edgeCount) &&
      m->sideKinds.size() == m->sideCount && m->sideEdgeOffsets.size() == std::size_t(m->sideCount) + 1 &&
      m->sideEdges.size() == m->loopCount && m->sideEdgeOffsets.back() == m->loopCount &&
      (m->boneCount == 0) != m->skeleton.has_value() && (!m->skeleton || m->skeleton->bones.size() == m->boneCount) &&
      (!m->animation || m->animation->tracks.size() == m->boneCount);
  if (!consistent) std::abort();
  // Indexed by the numeric value of AttributeDomain, so the order must follow that enum.
  const std::size_t elements[4] = {m->edgeCount, m->sideCount, m->cornerCount, m->loopCount};
  for (qesh::AttributeDomain d : qesh::kAttributeDomains) {
    for (const auto& [key, a] : m->attributes(d)) {
      if (key != a.name || a.value_count() != elements[std::size_t(d)] * a.components) std::abort();
    }
  }
  return 0;
}
