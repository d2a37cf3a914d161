// 64-bit FNV-1a over bytes.
#include "foundation/fnv1a.h"

namespace vantolin::core {

std::uint64_t fnv1a_64(std::string_view bytes, std::uint64_t hash) {
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnv1a64Prime;
  }
  return hash;
}

}  // namespace vantolin::core
