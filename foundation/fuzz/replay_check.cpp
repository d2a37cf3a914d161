// A stand-in fuzz target for the replay program's own tests: it aborts on the input "boom", and
// with REPLAY_CHECK_SEED set it makes that input its seed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/fuzz_seeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (std::getenv("REPLAY_CHECK_SEED") != nullptr) vantolin::core::write_fuzz_seeds(*argc, *argv, {"boom"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 4 && std::memcmp(data, "boom", 4) == 0) std::abort();
  return 0;
}
