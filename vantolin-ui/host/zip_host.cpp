// Archive-aware file access: a path through a .zip file works inside that archive.
#include "vantolin-ui/host/zip_host.h"

#include <algorithm>
#include <unordered_map>

#include "foundation/ascii.h"

namespace vantolin::ui {

namespace fs = std::filesystem;

namespace {

// A trailing slash marks a folder entry. The empty test comes first because `back()` on an empty
// string is undefined.
bool is_file_entry(const core::ZipEntry& e) { return e.name.empty() || e.name.back() != '/'; }

// The match is exact, case included, and the first of several equal names wins, as in
// `write_file`. The pointer refers into `entries`, so it lasts only as long as that vector is
// unchanged.
const core::ZipEntry* find_file_entry(const std::vector<core::ZipEntry>& entries, const std::string& name) {
  for (const auto& e : entries)
    if (e.name == name && is_file_entry(e)) return &e;
  return nullptr;
}

}  // namespace

// For "a.zip" the dot is at 1 and 5 - 1 = 4, so the extension has three letters. A bare ".zip" is
// refused, as its dot is at 0.
bool is_archive_name(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot != 4) return false;
  return core::ascii_lower(std::string_view(name).substr(dot + 1)) == "zip";
}

// One spelling per path for both maps: repeated and trailing slashes and "." parts go, so
// "/p//a.zip/" and "/p/./a.zip" both give "/p/a.zip". ".." is kept and links are not followed.
std::string ZipHost::key(const fs::path& path) {
  std::string out;
  const std::string& text = path.native();
  if (!text.empty() && text.front() == '/') out = "/";
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find('/', i);
    if (j == std::string::npos) j = text.size();
    std::string part = text.substr(i, j - i);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part;
    }
    i = j + 1;
  }
  return out;
}

// Looks up only and never opens an archive. The pointer ends when `open_archive` or `write_file`
// drops or replaces this archive's list.
const std::vector<core::ZipEntry>* ZipHost::entries(const fs::path& archive) const {
  auto it = archives_.find(key(archive));
  return it == archives_.end() ? nullptr : &it->second;
}

// Both old records go first, so an archive is either listed or failed, not both. Calling this is
// also how a recorded failure gets another try.
bool ZipHost::open_archive(const fs::path& archive) const {
  const std::string k = key(archive);
  archives_.erase(k);
  archive_errors_.erase(k);
  // Leaves no error behind, so the path is asked about again next time and a file that appears
  // later can still open.
  if (fs_.kind(archive) != FileSystem::Kind::File) return false;  // a folder, or nothing there
  auto bytes = fs_.read(archive);
  if (!bytes) {
    archive_errors_[k] = bytes.error();
    return false;
  }
  auto parsed = core::read_zip(*bytes);
  if (!parsed) {
    archive_errors_[k] = parsed.error();
    return false;
  }
  archives_[k] = std::move(*parsed);
  return true;
}

// Grows the path part by part until a prefix opens as an archive; the rest becomes `inner`.
// "/p/a.zip/tex/b.png" splits into "/p/a.zip" and "tex/b.png", and the archive itself has an empty
// `inner`. A folder named like an archive is walked through.
std::optional<ArchivePath> ZipHost::split_archive_path(const fs::path& path) const {
  fs::path built;
  std::optional<fs::path> archive;
  std::string inner;
  for (const auto& part : path) {
    // Once an archive is found no later part is tested, so a .zip inside it is just an entry name.
    // Dot parts are skipped and never reach `inner`.
    if (archive) {
      const std::string name = part.string();
      if (name.empty() || name == "." || name == ".." || part == part.root_directory()) continue;
      if (!inner.empty()) inner += '/';
      inner += name;
      continue;
    }
    built /= part;
    const std::string name = part.string();
    if (!is_archive_name(name)) continue;
    const std::string k = key(built);
    // The cached list is used without looking at the disk again; `is_dir` on the archive itself
    // reloads it.
    if (archives_.count(k)) {
      archive = built;
    } else if (archive_errors_.count(k)) {
      continue;  // an earlier failure stands until the archive itself is asked about
    } else if (open_archive(built)) {
      archive = built;
    }
  }
  if (!archive) return std::nullopt;
  return ArchivePath{*archive, std::move(inner)};
}

// Reads recorded failures only, so `split_archive_path` must have walked the path before.
std::optional<std::string> ZipHost::failed_archive_on(const fs::path& path) const {
  fs::path built;
  for (const auto& part : path) {
    built /= part;
    if (!is_archive_name(part.string())) continue;
    if (auto it = archive_errors_.find(key(built)); it != archive_errors_.end())
      return built.string() + ": " + it->second;
  }
  return std::nullopt;
}

template <class T>
core::Result<T> ZipHost::explained(const fs::path& path, core::Result<T> plain) const {
  // Through an archive that did not open, the file system can only say "Not a directory".
  if (plain) return plain;
  // Only a failure is reworded. The raw bytes of a .zip that does not parse can still be read,
  // since that plain read succeeds.
  if (auto why = failed_archive_on(path)) return core::fail(std::move(*why));
  return plain;
}

// Folders are implied by names: "tex" is one if "tex/" or "tex/a.png" is listed, but not for
// "texture.png". The size test comes first, so the index stays in range. Callers deal with an
// empty `inner` themselves.
bool ZipHost::is_folder_in(const std::vector<core::ZipEntry>& list, const std::string& inner) const {
  for (const auto& e : list)
    if (e.name.size() > inner.size() && e.name.compare(0, inner.size(), inner) == 0 && e.name[inner.size()] == '/')
      return true;
  return false;
}

core::Result<Bytes> ZipHost::read_file(const fs::path& path) const {
  auto split = split_archive_path(path);
  if (!split) return explained(path, fs_.read(path));
  // The archive named as a file: its own bytes, not an entry's.
  if (split->inner.empty()) return fs_.read(split->archive);
  const auto* list = entries(split->archive);
  const core::ZipEntry* entry = list ? find_file_entry(*list, split->inner) : nullptr;
  if (!entry) return core::fail(split->inner + " is not in " + split->archive.string());
  auto data = entry->read_data();
  if (!data) return core::fail(split->archive.string() + ": " + data.error());
  return std::move(*data);
}

core::Result<std::variant<Bytes, FileTooLarge>> ZipHost::read_file_limited(const fs::path& path,
                                                                           std::uint64_t limit) const {
  using Read = std::variant<Bytes, FileTooLarge>;
  if (auto split = split_archive_path(path); split && !split->inner.empty()) {
    const auto* list = entries(split->archive);
    const core::ZipEntry* entry = list ? find_file_entry(*list, split->inner) : nullptr;
    // Refuses on the size the entry records, before its data is unpacked. The size is checked
    // again on the bytes read, which is also the only check for a plain file.
    if (entry && entry->size > limit) return Read(FileTooLarge{entry->size});
  }
  core::Result<Bytes> bytes = read_file(path);
  if (!bytes) return core::fail(bytes.error());
  if (bytes->size() > limit) return Read(FileTooLarge{bytes->size()});
  return Read(std::move(*bytes));
}

core::Result<void> ZipHost::write_file(const fs::path& path, std::span<const std::uint8_t> bytes) const {
  auto split = split_archive_path(path);
  if (!split) return explained(path, fs_.write(path, bytes));
  if (split->inner.empty()) {
    archives_.erase(key(split->archive));  // the next access parses the new file
    return fs_.write(split->archive, bytes);
  }
  // Works on a copy, so a failure further down leaves the cached list as it was.
  std::vector<core::ZipEntry> list;
  if (const auto* cached = entries(split->archive)) list = *cached;
  const auto stamp = core::dos_datetime_from_text(now_());
  auto made = core::ZipEntry::create(split->inner, bytes, stamp.time, stamp.date);
  if (!made) return core::fail(made.error());
  core::ZipEntry fresh = std::move(*made);
  auto same = std::find_if(list.begin(), list.end(),
                           [&](const core::ZipEntry& e) { return e.name == split->inner && is_file_entry(e); });
  if (same != list.end()) {
    auto old = same->read_data();
    // Equal bytes leave the archive file untouched. An old entry that cannot be read counts as
    // different and is replaced.
    if (old && std::equal(old->begin(), old->end(), bytes.begin(), bytes.end())) return core::ok();
    *same = std::move(fresh);  // keeps its place in the archive
  } else {
    list.push_back(std::move(fresh));
  }
  auto archive_bytes = core::write_zip(list);
  if (!archive_bytes) return core::fail(archive_bytes.error());
  if (auto written = fs_.write(split->archive, *archive_bytes); !written) return written;
  // Cached only after the disk write succeeded, so the list does not show an entry the file lacks.
  archives_[key(split->archive)] = std::move(list);
  return core::ok();
}

core::Result<void> ZipHost::write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes) const {
  auto split = split_archive_path(path);
  // A plain path leaves the check to `write_new`, which refuses by itself. Inside an archive,
  // `exists` also refuses the name of a folder, and the archive itself.
  if (!split) return explained(path, fs_.write_new(path, bytes));
  // An archive is rewritten whole on the user-interface thread, so the check cannot go stale.
  if (exists(path)) return core::fail(path.string() + " already exists");
  return write_file(path, bytes);
}

bool ZipHost::exists(const fs::path& path) const {
  auto split = split_archive_path(path);
  if (!split) return fs_.kind(path) != FileSystem::Kind::Missing;
  // The split succeeds only for an archive that opened, so its root is there.
  if (split->inner.empty()) return true;
  const auto* list = entries(split->archive);
  if (!list) return false;
  return find_file_entry(*list, split->inner) || is_folder_in(*list, split->inner);
}

bool ZipHost::is_dir(const fs::path& path) const {
  // Asking about an archive itself reloads it: that is how a dropped .zip is validated.
  if (is_archive_name(path.filename().string()) && fs_.kind(path) != FileSystem::Kind::Dir) return open_archive(path);
  // Reached by names that are not archives and by real folders ending in .zip.
  auto split = split_archive_path(path);
  if (!split) return fs_.kind(path) == FileSystem::Kind::Dir;
  if (split->inner.empty()) return true;
  const auto* list = entries(split->archive);
  return list && is_folder_in(*list, split->inner);
}

core::Result<std::vector<FolderEntry>> ZipHost::read_dir(const fs::path& path) const {
  auto split = split_archive_path(path);
  if (!split) return explained(path, fs_.list(path));
  static const std::vector<core::ZipEntry> none;
  const auto* found = entries(split->archive);
  const auto& list = found ? *found : none;
  std::string prefix;
  if (!split->inner.empty()) {
    if (!is_folder_in(list, split->inner))
      return core::fail(split->inner + " is not a folder in " + split->archive.string());
    // The slash keeps "texture.png" out of a listing of "tex". At the root the prefix stays empty
    // and every entry matches, so an empty archive lists nothing rather than failing.
    prefix = split->inner + "/";
  }
  std::vector<FolderEntry> children;
  std::unordered_map<std::string, std::size_t> seen;  // child name -> its place in `children`
  for (const auto& e : list) {
    if (e.name.compare(0, prefix.size(), prefix) != 0) continue;
    // With prefix "tex/", "tex/a.png" gives the file "a.png", "tex/sub/b.png" gives the folder
    // "sub", and the entry "tex/" itself gives an empty name, which is skipped.
    const std::string rest = e.name.substr(prefix.size());
    const auto slash = rest.find('/');
    const bool folder = slash != std::string::npos;
    const std::string child = folder ? rest.substr(0, slash) : rest;
    // Names that would climb out of the folder never reach a caller that might write through them.
    if (child.empty() || child == "." || child == "..") continue;
    // Many entries can share one child folder, so a repeat adds no row; it can only turn the row
    // into a folder. Order follows first appearance in the archive.
    auto [same, added] = seen.try_emplace(child, children.size());
    if (!added) {
      children[same->second].is_dir = children[same->second].is_dir || folder;
    } else {
      children.push_back({child, folder});
    }
  }
  return children;
}

// Reports a recorded failure but does not try to open the archive, so a path that exists with none
// recorded gives nothing.
std::optional<std::string> ZipHost::archive_error(const fs::path& archive) const {
  auto it = archive_errors_.find(key(archive));
  if (it != archive_errors_.end()) return it->second;
  if (fs_.kind(archive) != FileSystem::Kind::Missing) return std::nullopt;
  // Not kept: the archive may appear later. Inside another archive its bytes exist, but
  // archives are not opened within archives.
  for (fs::path outer = archive.parent_path(); !outer.empty() && outer != outer.parent_path();
       outer = outer.parent_path())
    if (is_archive_name(outer.filename().string()) && fs_.kind(outer) == FileSystem::Kind::File)
      return "it is inside another archive, and nested archives are not opened";
  // Read for the sake of its error, which gives the file system's own reason for the missing path.
  auto read = fs_.read(archive);
  if (read) return std::nullopt;
  return read.error();
}

}  // namespace vantolin::ui
