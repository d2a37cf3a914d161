// libFuzzer target: the HUBO reader on any bytes. What it returns must hold together: every
// index names a vertex and every stream has an entry per vertex.
#include <cstdlib>

#include "foundation/fuzz_seeds.h"
#include "hubo/fuzz/hubo_seeds.h"
#include "hubo/read.h"

namespace {

// Aborts instead of using assert, so the checks also run in builds with NDEBUG, and libFuzzer
// reports the abort as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

// Counts single components, not vertices, whichever form the positions take; hence the 3 * n
// below.
size_t stream_size(const hubo::PositionStream& p) {
  if (const auto* f = std::get_if<hubo::FloatPositions>(&p)) return f->values.size();
  return std::get<hubo::QuantizedStream>(p).values.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds = hubo::fuzzing::hubo_seeds();
  // The returned vector lives until the loop ends, so its strings can be moved out.
  for (std::string& seed : hubo::fuzzing::hubo_variant_seeds()) seeds.push_back(std::move(seed));
  vantolin::core::write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = hubo::read_hubo(std::span<const uint8_t>(data, size));
  // A refused file is a fine outcome; only accepted ones have to be consistent.
  if (!file) return 0;
  for (const hubo::StoredMesh& m : file->meshes) {
    const size_t n = m.vertex_count;
    check(m.indices.size() % 3 == 0);
    // With 65536 vertices the highest index is 65535, which still fits 16 bits.
    check(m.indices.is_u16() == (n <= 65536));
    for (size_t i = 0; i < m.indices.size(); ++i) check(m.indices[i] < n);
    check(stream_size(m.positions) == 3 * n);
    // Quantised normals have two components per vertex, rebuilt ones three.
    if (const auto* q = std::get_if<hubo::QuantizedStream>(&m.normals)) check(q->values.size() == 2 * n);
    if (const auto* r = std::get_if<hubo::RebuiltNormals>(&m.normals)) check(r->values.size() == 3 * n);
    if (m.uvs) check(m.uvs->values.size() == 2 * n);
    if (const auto* c = std::get_if<hubo::VertexColours>(&m.colours)) check(c->bytes.size() == 4 * n);
    if (m.joints) check(m.joints->size() == 4 * n);
    if (m.weights) check(m.weights->size() == 4 * n);
    // Also means that a file without images has no textured mesh.
    if (m.texture) check(*m.texture < file->images.size());
  }
  return 0;
}
