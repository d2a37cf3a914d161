// A library's fuzz targets as a plain program: `<program> <target> [inputs...]` runs the target once
// on the empty input, on the seeds the target makes for itself (its LLVMFuzzerInitialize writes them
// into an empty folder) and on every file under the folders or files named after it, then exits 0.
// A crash, an abort or a sanitizer report on any of them fails the program, so what a fuzzer once
// found keeps failing without a fuzz build. A folder that does not exist holds no inputs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <string_view>
#include <vector>

#include "foundation/fuzz/replay_targets.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> files_under(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_regular_file(root, ec)) return {root};
  if (!fs::is_directory(root, ec)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Runs one input as libFuzzer would: from a heap block of exactly its size, so a read past the
// end reaches the sanitizer's red zone.
void run(const ReplayTarget& target, const std::string& name, const std::string& bytes) {
  std::printf("replay: %s (%zu bytes)\n", name.c_str(), bytes.size());
  std::fflush(stdout);
  std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), data.get());
  target.one_input(data.get(), bytes.size());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty folder of this process's own, under the tests' temporary folder when there is one.
fs::path own_empty_folder() {
  const char* tmp = std::getenv("VANTOLIN_TEST_TMP");
  fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::temp_directory_path();
  fs::create_directories(base);
  std::string pattern = (base / "fuzz-replay-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return pattern;
}

const ReplayTarget* find_target(std::string_view name) {
  for (const ReplayTarget& target : replay_targets())
    if (name == target.name) return &target;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const ReplayTarget* target = argc > 1 ? find_target(argv[1]) : nullptr;
  if (target == nullptr) {
    std::fprintf(stderr, "usage: %s <target> [inputs...]; its targets:", argc > 0 ? argv[0] : "replay");
    for (const ReplayTarget& t : replay_targets()) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  const fs::path seeds = own_empty_folder();
  if (target->initialize != nullptr) {
    std::string program = argv[0];
    std::string folder = seeds.string();
    char* init_argv[] = {program.data(), folder.data(), nullptr};
    int init_argc = 2;
    char** init_args = init_argv;
    target->initialize(&init_argc, &init_args);
  }
  std::size_t count = 0;
  run(*target, "(empty input)", "");
  ++count;
  std::vector<fs::path> inputs = files_under(seeds);
  const std::size_t made = inputs.size();
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    if (!fs::exists(argv[i], ec)) continue;
    const std::vector<fs::path> more = files_under(argv[i]);
    inputs.insert(inputs.end(), more.begin(), more.end());
  }
  for (const fs::path& input : inputs) {
    run(*target, input.string(), read_file(input));
    ++count;
  }
  std::error_code ec;
  fs::remove_all(seeds, ec);
  std::printf("replayed %zu inputs, %zu of them seeds the target made\n", count, made);
  return 0;
}
