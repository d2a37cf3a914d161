// libFuzzer target: a console or script line from any bytes, split into words (quoted or not) and
// read as the arguments of every command. Nothing throws, and plain words joined by spaces split
// back to the same words.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-ui/commands/registry/parse.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/shell/workspaces.h"

using namespace vantolin::ui;

namespace {

const std::vector<CommandSpec>& table() {
  static const std::vector<CommandSpec> specs = build_command_table(builtin_workspaces());
  return specs;
}

// Printable ASCII without spaces or quotes: a word that splits back as it is.
bool plain(const std::string& word) {
  for (char c : word)
    if (c <= ' ' || c > '~' || c == '"' || c == '\'') return false;
  return !word.empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vantolin::core::write_fuzz_seeds(
      *argc, *argv,
      {"image.import \"/art/my tree.png\"", "image.resize width=256 height 128 mode=lanczos",
       "palette.set colors='#ff0000 #00ff00' size=4", "help image.import",
       "batch.run folder=/in profile=\"Texture 256\" out=/out", "app.wait\u00a0  \t x"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<CommandWord> quoted = split_command_words(line);
  if (!quoted.empty()) {
    const std::vector<CommandWord> rest(quoted.begin() + 1, quoted.end());
    for (const CommandSpec& spec : table()) (void)parse_command_words(spec, rest);
  }
  const std::vector<std::string> words = split_command_line(line);
  if (words.size() != quoted.size()) std::abort();
  bool all_plain = true;
  std::string joined;
  for (const std::string& word : words) {
    all_plain = all_plain && plain(word);
    joined += (joined.empty() ? "" : " ") + word;
  }
  if (all_plain && split_command_line(joined) != words) std::abort();
  return 0;
}
