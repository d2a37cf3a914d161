// libFuzzer target: every QESH file the reader accepts writes, reads back to the same model
// and writes the same bytes again.
#include <cstdlib>

#include "qesh/fuzz/python_seeds.h"
#include "qesh/reader.h"
#include "qesh/writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qesh::fuzzing::seed_from_python(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto first = qesh::read_qesh(std::span<const uint8_t>(data, size));
  if (!first) return 0;
  const auto written = qesh::write_qesh(*first);
  if (!written) std::abort();
  auto second = qesh::read_qesh(*written);
  if (!second) std::abort();
  // Warnings belong to a read, not to the model: a dropped duplicate clip warns only once.
  first->warnings.clear();
  second->warnings.clear();
  if (!(*first == *second)) std::abort();
  const auto again = qesh::write_qesh(*second);
  if (!again || *again != *written) std::abort();
  return 0;
}
