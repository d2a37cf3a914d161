// libFuzzer target: the ZIP reader on any bytes; every entry it reads decompresses or fails
// cleanly, and whatever it accepts the writer writes back to the same entries.
#include <cstdlib>
#include <string>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/common/zip/zip.h"

using namespace vantolin::core;

namespace {

std::string archive_of(const std::vector<ZipEntry>& entries) {
  auto bytes = write_zip(entries);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

ZipEntry entry(std::string name, std::string_view text) {
  return *ZipEntry::create(std::move(name), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           0x6000, 0x5a21);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string repeated(300, 'a');
  write_fuzz_seeds(*argc, *argv,
                   {archive_of({entry("a.png", "stored"), entry("docs/", ""), entry("docs/n.txt", repeated)}),
                    archive_of({entry("scene.json", R"({"nodes":[]})")}), archive_of({})});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto entries = read_zip(std::span<const uint8_t>(data, size));
  if (!entries) return 0;
  for (const ZipEntry& e : *entries) {
    auto bytes = e.read_data();
    if (bytes && bytes->size() != e.size) std::abort();
  }
  auto written = write_zip(*entries);
  if (!written) std::abort();
  auto back = read_zip(*written);
  if (!back || *back != *entries) std::abort();
  return 0;
}
