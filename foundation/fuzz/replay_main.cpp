// A fuzz target as a plain program: it runs the target once on the empty input, on the seeds the
// target makes for itself (LLVMFuzzerInitialize writes them into an empty folder) and on every file
// under the folders or files named on its command line, then exits 0. A crash, an abort or a
// sanitizer report on any of them fails the program, so what a fuzzer once found keeps failing
// without a fuzz build. A folder that does not exist holds no inputs.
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
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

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
void run(const std::string& name, const std::string& bytes) {
  std::printf("replay: %s (%zu bytes)\n", name.c_str(), bytes.size());
  std::fflush(stdout);
  std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), data.get());
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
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

}  // namespace

int main(int argc, char** argv) {
  const fs::path seeds = own_empty_folder();
  if (LLVMFuzzerInitialize != nullptr) {
    std::string program = argc > 0 ? argv[0] : "replay";
    std::string folder = seeds.string();
    char* init_argv[] = {program.data(), folder.data(), nullptr};
    int init_argc = 2;
    char** init_args = init_argv;
    LLVMFuzzerInitialize(&init_argc, &init_args);
  }
  std::size_t count = 0;
  run("(empty input)", "");
  ++count;
  std::vector<fs::path> inputs = files_under(seeds);
  const std::size_t made = inputs.size();
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (!fs::exists(argv[i], ec)) continue;
    const std::vector<fs::path> more = files_under(argv[i]);
    inputs.insert(inputs.end(), more.begin(), more.end());
  }
  for (const fs::path& input : inputs) {
    run(input.string(), read_file(input));
    ++count;
  }
  std::error_code ec;
  fs::remove_all(seeds, ec);
  std::printf("replayed %zu inputs, %zu of them seeds the target made\n", count, made);
  return 0;
}
