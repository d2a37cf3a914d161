// Bundle files through the host: reading them, the staged write that leaves no half-written bundle,
// and settling what such a write left when it was killed.
#include "vantolin-ui/host/bundle_files.h"

#include "vantolin-ui/host/write_failure.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <set>
#include <vector>

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;

// In a replaced folder: the journal while the moves go on, the same file under its second name once
// every new file is in, and the files replaced.
constexpr std::string_view kJournal = "journal";
constexpr std::string_view kCommitted = "committed";
constexpr std::string_view kKept = "old";
constexpr std::string_view kJournalHead = "vantolin bundle replacement 1";

core::Result<void> check_paths(std::span<const BundleFile> files) {
  for (const BundleFile& f : files) {
    if (!core::is_bundle_relative_path(f.path)) return core::fail("Refusing to write outside the target: " + f.path);
  }
  return core::ok();
}

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A new folder beside the target; a stage left by a killed writer is never reused.
core::Result<fs::path> make_stage(const StagingDisk& disk, const fs::path& folder, std::string_view word) {
  static std::atomic<unsigned> counter{0};
  const fs::path parent = folder.parent_path();
  const std::string base =
      "." + folder.filename().string() + "." + std::string(word) + "-" + std::to_string(::getpid()) + "-";
  std::string last_error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path stage = parent / (base + std::to_string(counter++));
    auto made = disk.make_dir(stage, true);
    if (made) return stage;
    last_error = made.error();
  }
  return core::fail(last_error);
}

// What a write into a filled folder is about to do, on disk before its first move, so that a writer
// killed in the middle can be undone.
struct Replacement {
  std::string stage;              // the stage's name beside the folder
  std::vector<std::string> dirs;  // the folders the moves make, each after its parent
  struct Move {
    std::string path;
    bool replaces = false;  // a file stood there, kept under kKept
  };
  std::vector<Move> moves;  // in their order, scene.json last
};

// Paths go one to a line: a line feed, any other control byte and '%' as %XX.
std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// A path as the writer records it: relative, inside the folder, in its plain form.
bool is_recorded_path(const std::string& path) {
  return core::is_bundle_relative_path(path) && path != "." &&
         fs::path(path).lexically_normal().generic_string() == path && path.back() != '/';
}

std::string journal_text(const Replacement& plan) {
  std::string text = std::string(kJournalHead) + "\nstage " + escaped(plan.stage) + "\n";
  for (const std::string& dir : plan.dirs) text += "dir " + escaped(dir) + "\n";
  for (const Replacement::Move& move : plan.moves)
    text += (move.replaces ? "old " : "new ") + escaped(move.path) + "\n";
  return text;
}

// The journal of a write into `folder_name`, or none when it is not one this writer made.
std::optional<Replacement> read_journal(std::span<const std::uint8_t> bytes, std::string_view folder_name) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.empty() || text.back() != '\n') return std::nullopt;
  Replacement plan;
  bool head = false, stage = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!head) {
      if (line != kJournalHead) return std::nullopt;
      head = true;
      continue;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view word = line.substr(0, space);
    const std::optional<std::string> value = unescaped(line.substr(space + 1));
    if (!value) return std::nullopt;
    if (word == "stage") {
      const std::optional<LeftoverName> name = leftover_name(*value, kStageWord);
      if (stage || !name || name->stem != folder_name || value->find('/') != std::string::npos) return std::nullopt;
      plan.stage = *value;
      stage = true;
    } else if (word == "dir" || word == "old" || word == "new") {
      if (!is_recorded_path(*value)) return std::nullopt;
      if (word == "dir") plan.dirs.push_back(*value);
      else plan.moves.push_back({*value, word == "old"});
    } else {
      return std::nullopt;
    }
  }
  if (!stage) return std::nullopt;
  return plan;
}

Replacement plan_replacement(const StagingDisk& disk, const fs::path& stage, const fs::path& folder,
                             std::span<const BundleFile> files) {
  // scene.json goes last, so the folder never shows the new scene over old files.
  std::vector<const BundleFile*> order;
  for (const BundleFile& f : files) order.push_back(&f);
  std::stable_partition(order.begin(), order.end(), [](const BundleFile* f) {
    return fs::path(f->path).lexically_normal() != fs::path("scene.json");
  });
  Replacement plan;
  plan.stage = stage.filename().string();
  std::set<std::string> moved, dirs;
  for (const BundleFile* f : order) {
    const fs::path relative = fs::path(f->path).lexically_normal();
    if (!moved.insert(relative.generic_string()).second) continue;  // a repeated path
    const fs::path to = folder / relative;
    std::vector<std::string> missing;  // nearest first
    for (fs::path p = to.parent_path(); p != folder && p.native().size() > folder.native().size(); p = p.parent_path())
      if (disk.kind(p) == FileSystem::Kind::Missing) missing.push_back(p.lexically_relative(folder).generic_string());
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
      if (dirs.insert(*it).second) plan.dirs.push_back(*it);
    plan.moves.push_back({relative.generic_string(), disk.kind(to) == FileSystem::Kind::File});
  }
  return plan;
}

// Puts back every file the moves replaced and takes out the new ones and the folders they made;
// false when a file could not be put back.
bool undo(const StagingDisk& disk, const fs::path& folder, const fs::path& replaced, const Replacement& plan) {
  bool whole = true;
  for (auto it = plan.moves.rbegin(); it != plan.moves.rend(); ++it) {
    const fs::path to = folder / it->path;
    if (it->replaces) {
      const fs::path kept = replaced / kKept / it->path;
      if (disk.kind(kept) == FileSystem::Kind::File && !disk.move(kept, to)) whole = false;
    } else if (disk.kind(to) == FileSystem::Kind::File) {
      disk.remove_all(to);
    }
  }
  for (auto it = plan.dirs.rbegin(); it != plan.dirs.rend(); ++it) {
    const fs::path dir = folder / *it;
    if (disk.kind(dir) != FileSystem::Kind::Dir) continue;
    const core::Result<bool> empty = disk.is_empty_dir(dir);
    if (empty && *empty) disk.remove_all(dir);
  }
  return whole;
}

// Every move was made and none undone: each file is in the folder, and each one it replaced is
// still kept aside. The stage cannot tell: a write beside the folder may have cleared it part-way.
bool every_file_in(const StagingDisk& disk, const fs::path& folder, const fs::path& replaced, const Replacement& plan) {
  return std::all_of(plan.moves.begin(), plan.moves.end(), [&](const Replacement::Move& move) {
    return disk.kind(folder / move.path) == FileSystem::Kind::File &&
           (!move.replaces || disk.kind(replaced / kKept / move.path) == FileSystem::Kind::File);
  });
}

// The kept files first, so that a folder half removed still says the write was done.
void remove_replaced(const StagingDisk& disk, const fs::path& replaced) {
  disk.remove_all(replaced / kKept);
  disk.remove_all(replaced);
}

// Moves the staged files into a folder that holds files already. The journal lists every move
// before the first; each file replaced is kept until every file is in, and a failed move undoes the
// earlier ones. The journal taking its second name is the one step that makes the new bundle stand.
core::Result<void> move_into_filled(const StagingDisk& disk, const fs::path& stage, const fs::path& folder,
                                    std::span<const BundleFile> files) {
  const Replacement plan = plan_replacement(disk, stage, folder, files);
  const auto made = make_stage(disk, folder, kReplacedWord);
  if (!made) return core::fail(could_not_write(folder, made.error()));
  const fs::path& replaced = *made;
  const std::string journal = journal_text(plan);
  if (auto written = disk.write(replaced / kJournal,
                                std::span(reinterpret_cast<const std::uint8_t*>(journal.data()), journal.size()));
      !written) {
    disk.remove_all(replaced);
    return core::fail(could_not_write(folder, written.error()));
  }
  auto give_up = [&](const std::string& path, const std::string& error) {
    // What could not be put back stays with the journal, for the next start to settle.
    if (undo(disk, folder, replaced, plan)) remove_replaced(disk, replaced);
    return core::fail(could_not_write(path, error));
  };
  for (const Replacement::Move& move : plan.moves) {
    const fs::path to = folder / move.path;
    if (auto dir = disk.make_dir(to.parent_path(), false); !dir) return give_up(move.path, dir.error());
    if (move.replaces) {
      const fs::path kept = replaced / kKept / move.path;
      if (auto dir = disk.make_dir(kept.parent_path(), false); !dir) return give_up(move.path, dir.error());
      if (auto aside = disk.move(to, kept); !aside) return give_up(move.path, aside.error());
    }
    if (auto in = disk.move(stage / move.path, to); !in) return give_up(move.path, in.error());
  }
  // A rename whose folder would not sync is made all the same: the new bundle stands.
  if (auto done = disk.move(replaced / kJournal, replaced / kCommitted);
      !done && disk.kind(replaced / kCommitted) != FileSystem::Kind::File)
    return give_up(folder.string(), done.error());
  remove_replaced(disk, replaced);
  return core::ok();
}

// One replaced folder of a writer that is gone, settled: its line for the log.
std::string settle_replacement(const StagingDisk& disk, const fs::path& folder, const fs::path& replaced) {
  const std::string shown = folder.string();
  const auto kept = [&](const std::string& why) {
    return replaced.string() + " was left by an interrupted write into " + shown + " and is kept as it is: " + why;
  };
  const std::string finished =
      "An interrupted write into " + shown + " was finished: it holds the bundle that was being written.";
  const std::string undone = "An interrupted write into " + shown + " was undone: it holds what it held before.";
  if (disk.kind(replaced / kJournal) != FileSystem::Kind::Missing) {
    const core::Result<Bytes> bytes = disk.read(replaced / kJournal);
    if (!bytes) return kept("its journal does not read (" + bytes.error() + ")");
    const std::optional<Replacement> plan = read_journal(*bytes, folder.filename().string());
    if (!plan) return kept("its journal is not one this program writes");
    if (every_file_in(disk, folder, replaced, *plan)) {
      remove_replaced(disk, replaced);
      return finished;
    }
    if (!undo(disk, folder, replaced, *plan)) return kept("a file it replaced could not be put back");
    remove_replaced(disk, replaced);
    return undone;
  }
  if (disk.kind(replaced / kCommitted) == FileSystem::Kind::File) {
    remove_replaced(disk, replaced);
    return finished;
  }
  // Before its journal was in, nothing was moved: at most the journal's own temporary is there.
  const std::string temporary = "." + std::string(kJournal) + ".";
  for (const std::string& name : disk.names(replaced))
    if (!name.starts_with(temporary)) return kept("it holds files, but no journal of the write");
  disk.remove_all(replaced);
  return undone;
}

// A replaced folder beside `folder` that still holds its journal: another write's, under way, or
// one that could not be settled.
std::optional<fs::path> pending_replacement(const StagingDisk& disk, const fs::path& folder) {
  const std::string name = folder.filename().string();
  const fs::path parent = folder.parent_path();
  for (const std::string& entry : disk.names(parent.empty() ? fs::path(".") : parent)) {
    const std::optional<LeftoverName> left = leftover_name(entry, kReplacedWord);
    if (!left || left->stem != name) continue;
    const fs::path path = parent / entry;
    if (disk.is_own_folder(path) && disk.kind(path / kJournal) != FileSystem::Kind::Missing) return path;
  }
  return std::nullopt;
}

}  // namespace

std::optional<LeftoverName> leftover_name(std::string_view name, std::string_view word) {
  if (name.size() < 2 || name.front() != '.') return std::nullopt;
  const std::string marker = "." + std::string(word) + "-";
  const std::size_t at = name.rfind(marker);
  if (at == std::string_view::npos || at < 2) return std::nullopt;
  std::string_view rest = name.substr(at + marker.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || dash + 1 == rest.size()) return std::nullopt;
  std::int64_t pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (rest.front() == '0' || pid <= 0 || pid > INT_MAX) return std::nullopt;
  const std::string_view tail = rest.substr(dash + 1);
  if (!std::all_of(tail.begin(), tail.end(), is_alnum)) return std::nullopt;
  return LeftoverName{name.substr(1, at - 1), pid};
}

std::vector<std::string> settle_interrupted_writes(const StagingDisk& disk, const fs::path& target) {
  std::vector<std::string> lines;
  const fs::path folder = target.has_filename() ? target : target.parent_path();
  const std::string name = folder.filename().string();
  if (name.empty() || name == "." || name == "..") return lines;
  const fs::path parent = folder.parent_path();
  std::vector<fs::path> replaced, stages;
  for (const std::string& entry : disk.names(parent.empty() ? fs::path(".") : parent)) {
    for (const std::string_view word : {kReplacedWord, kStageWord}) {
      const std::optional<LeftoverName> left = leftover_name(entry, word);
      if (!left || left->stem != name) continue;
      const fs::path path = parent / entry;
      // Never what a live writer is working in, nor what a link leads to.
      if (!disk.is_own_folder(path) || !disk.writer_gone(left->writer)) continue;
      (word == kReplacedWord ? replaced : stages).push_back(path);
    }
  }
  std::sort(replaced.begin(), replaced.end());
  // A stage tells whether every new file was in, so the stages go after.
  for (const fs::path& r : replaced) lines.push_back(settle_replacement(disk, folder, r));
  for (const fs::path& s : stages) disk.remove_all(s);
  return lines;
}

core::Result<void> write_staged_files(const StagingDisk& disk, const fs::path& target,
                                      std::span<const BundleFile> files) {
  if (auto checked = check_paths(files); !checked) return checked;
  // A trailing separator would leave the stage inside the target.
  const fs::path folder = target.has_filename() ? target : target.parent_path();
  const FileSystem::Kind kind = disk.kind(folder);
  if (kind == FileSystem::Kind::File) return core::fail(could_not_write(folder, "Not a directory"));
  // A replacement still under way or unsettled would be finished or undone later over this write.
  if (const std::optional<fs::path> pending = pending_replacement(disk, folder))
    return core::fail(could_not_write(
        folder, "an earlier write into it is not settled: " + pending->string() + " holds its journal"));
  // The folders above it that this write makes go again when it fails, nearest first.
  std::vector<fs::path> made;
  for (fs::path p = folder.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
    if (disk.kind(p) != FileSystem::Kind::Missing) break;
    made.push_back(p);
  }
  const auto unmake = [&] {
    for (const fs::path& dir : made) {
      const core::Result<bool> empty = disk.is_empty_dir(dir);
      if (empty && *empty) disk.remove_all(dir);
    }
  };
  if (auto dirs = disk.make_dir(folder.parent_path(), false); !dirs) {
    unmake();
    return core::fail(could_not_write(folder, dirs.error()));
  }
  auto stage = make_stage(disk, folder, kStageWord);
  if (!stage) {
    unmake();
    return core::fail(could_not_write(folder, stage.error()));
  }
  auto give_up = [&](const std::string& path, const std::string& error) {
    disk.remove_all(*stage);
    unmake();
    return core::fail(could_not_write(path, error));
  };
  for (const BundleFile& f : files) {
    if (auto written = disk.write(*stage / f.path, f.bytes); !written) return give_up(f.path, written.error());
  }
  bool empty = kind == FileSystem::Kind::Missing;
  if (!empty) {
    auto is_empty = disk.is_empty_dir(folder);
    if (!is_empty) return give_up(folder.string(), is_empty.error());
    empty = *is_empty;
  }
  if (empty) {
    if (auto moved = disk.move(*stage, folder); !moved) return give_up(folder.string(), moved.error());
    return core::ok();
  }
  core::Result<void> moved = move_into_filled(disk, *stage, folder, files);
  disk.remove_all(*stage);
  return moved;
}

core::Result<void> write_bundle_files(const Host& host, const fs::path& folder, std::span<const BundleFile> files) {
  if (auto checked = check_paths(files); !checked) return checked;
  return host.write_bundle_files(folder, files);
}

bool leads_outside(const Host& host, const fs::path& folder, const fs::path& file) {
  const std::optional<fs::path> root = host.resolved_path(folder);
  const std::optional<fs::path> real = host.resolved_path(file);
  if (!root || !real) return false;
  const fs::path inside = real->lexically_relative(*root);
  return inside.empty() || *inside.begin() == ".." || inside == ".";
}

core::Result<core::BundleBytes> HostBundleReader::read(std::string_view path) const {
  const fs::path file = folder_ / fs::path(std::string(path));
  // A link inside the bundle may lead anywhere: what it leads to is not the bundle's to carry.
  if (!core::is_bundle_relative_path(path) || leads_outside(host_, folder_, file)) {
    return core::fail("Refusing to read outside the bundle: " + std::string(path));
  }
  return host_.read_file(file);
}

}  // namespace vantolin::ui
