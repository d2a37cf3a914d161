// The desktop implementation of the host: disk and archives, native dialogs, profiles, clock, quit.
#include "vantolin-app/desktop_host.h"

#include "foundation/utf8.h"
#include "vantolin-app/disk_staging.h"
#include "vantolin-ui/host/write_failure.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace vantolin::app {

namespace fs = std::filesystem;

namespace {

// Copies the value, since the pointer from getenv may not survive a later change to the
// environment. A variable that is set but empty comes back as an empty string, not as nullopt.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace

// Counts in years that start on 1 March, which puts the leap day at the very end of a year, and in
// eras of 400 such years, which all have 146097 days. January and February are moved to the next
// calendar year at the end.
std::string civil_from_unix_seconds(std::int64_t seconds) {
  // The divisions below round toward zero and so rely on a value that is not negative.
  if (seconds < 0) seconds = 0;
  const std::int64_t days = seconds / 86400;
  const std::int64_t rest = seconds % 86400;
  // Moves day 0 from 1 January 1970 to 1 March of year 0. For day 0 this gives era 4 and day
  // 135080 within it.
  const std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  // The corrections take out the leap days so that dividing by 365 gives the year of the era, 0 to
  // 399. The last term matters only on the era's final day, 146096: without it the sum is 146000
  // and the year would come out as 400. Day 135080 gives 369, hence y = 1969.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // March is month 0 here. The months from March on repeat a pattern of 153 days per five months,
  // which this line and the next use to turn a day of the year into month and day. Day 306 gives
  // month 10 and day 1, that is 1 January, and the year then becomes 1970.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = month <= 2 ? y + 1 : y;
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

std::string civil_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return civil_from_unix_seconds(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

ProfilesPlaces current_profiles_places() {
  ProfilesPlaces places;
  std::error_code ec;
  // The link names the running executable wherever it was started from. If it cannot be read,
  // exe_dir stays unset and the later choices apply.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) places.exe_dir = exe.parent_path();
  places.appdata = env("APPDATA");
  places.xdg_config_home = env("XDG_CONFIG_HOME");
  places.home = env("HOME");
  if (!places.home) {
    // No HOME (a service, say): the account's own home folder.
    std::vector<char> buffer(16384);
    // The strings of the entry point into the buffer, so the folder is copied out before the
    // buffer goes. A return of 0 with `found` still null means that the account has no entry.
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      places.home = std::string(found->pw_dir);
  }
  return places;
}

fs::path profiles_path(const std::string& file_name, const ProfilesPlaces& places, const ui::FileSystem& disk) {
  using Kind = ui::FileSystem::Kind;
  if (places.exe_dir) {
    const fs::path beside = *places.exe_dir / file_name;
    // Either profiles file marks the folder as the place for both names, so a program that has
    // only the old ".json" beside it also saves its ".ron" there.
    if (disk.kind(beside) != Kind::Missing || disk.kind(*places.exe_dir / "vantolin-profiles.ron") != Kind::Missing ||
        disk.kind(*places.exe_dir / "vantolin-profiles.json") != Kind::Missing)
      return beside;
  }
  // Never a folder relative to the working folder: an empty or relative value is passed over
  // (XDG itself says a relative value is to be ignored).
  const auto absolute = [](const std::optional<std::string>& dir) {
    return dir && !dir->empty() && dir->front() == '/';
  };
  if (absolute(places.appdata)) return fs::path(*places.appdata) / "Vantolin" / file_name;
  if (absolute(places.xdg_config_home)) return fs::path(*places.xdg_config_home) / "Vantolin" / file_name;
  if (absolute(places.home)) return fs::path(*places.home) / ".config" / "Vantolin" / file_name;
  // No per-user folder at all: beside the executable, never a shared folder such as /tmp.
  if (places.exe_dir) return *places.exe_dir / file_name;
  // An empty path means no place was found. write_profiles reports it as an error, while
  // read_profiles sees it as a missing file.
  return {};
}

// The callback given to the dialogs captures `this` and looks up notice_ at each call, so a notice
// set later takes effect, but the host must stay at the same address for as long as it lives.
DesktopHost::DesktopHost(DesktopHostOptions options)
    : notice_(std::move(options.notice)),
      zip_(disk_, civil_now),
      places_(std::move(options.places)),
      dialogs_(options.dialog_search_path.empty() ? env("PATH").value_or("/usr/bin:/bin") : options.dialog_search_path,
               [this](const std::string& line) {
                 if (notice_) notice_(line);
                 else std::fprintf(stderr, "%s\n", line.c_str());
               }) {}

core::Result<ui::Bytes> DesktopHost::read_file(const fs::path& path) const { return zip_.read_file(path); }

core::Result<std::variant<ui::Bytes, ui::FileTooLarge>> DesktopHost::read_file_limited(const fs::path& path,
                                                                                       std::uint64_t limit) const {
  // A plain file is measured before it is read; a file inside an archive by its declared size.
  std::error_code error;
  if (fs::is_regular_file(path, error)) {
    // A size equal to the limit is let through. If measuring fails, the read below goes ahead and
    // reports its own outcome.
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > limit) return std::variant<ui::Bytes, ui::FileTooLarge>(ui::FileTooLarge{size});
  }
  return zip_.read_file_limited(path, limit);
}

core::Result<void> DesktopHost::write_file(const fs::path& path, std::span<const std::uint8_t> bytes) const {
  return zip_.write_file(path, bytes);
}

core::Result<void> DesktopHost::write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes) const {
  return zip_.write_new_file(path, bytes);
}

bool DesktopHost::exists(const fs::path& path) const { return zip_.exists(path); }
bool DesktopHost::is_dir(const fs::path& path) const { return zip_.is_dir(path); }

core::Result<std::vector<ui::FolderEntry>> DesktopHost::read_dir(const fs::path& path) const {
  return zip_.read_dir(path);
}

std::optional<std::string> DesktopHost::archive_error(const fs::path& archive) const {
  return zip_.archive_error(archive);
}

// Nothing is returned to the caller: each request leaves exactly one reply in the queue, cancelled
// when no answer came, for the shell to collect with take_replies.
void DesktopHost::show_dialog(const ui::DialogRequest& request) {
  auto answer = dialogs_.show(ui::dialog_spec(request));
  if (!answer) {
    replies_.push_back(ui::cancelled_reply(request));
    return;
  }
  replies_.push_back(ui::answered_reply(request, std::move(answer->paths), answer->confirmed, answer->other));
}

// Three outcomes to keep apart: the text, an empty optional when neither file exists, and a
// failure when the file found cannot be read or is not UTF-8.
core::Result<std::optional<std::string>> DesktopHost::read_profiles() const {
  // The ".json" is read only when no ".ron" exists: a damaged ".ron" must reach the caller,
  // or the next save would replace it with what the older ".json" held.
  for (const char* name : {"vantolin-profiles.ron", "vantolin-profiles.json"}) {
    const fs::path path = profiles_path(name, places_, disk_);
    if (disk_.kind(path) == ui::FileSystem::Kind::Missing) continue;
    auto bytes = disk_.read(path);
    if (!bytes) return core::fail(bytes.error());
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!core::is_valid_utf8(text)) return core::fail("stream did not contain valid UTF-8");
    return std::optional<std::string>(std::string(text));
  }
  return std::optional<std::string>();
}

// Saves under the ".ron" name only. An older ".json" is left as it is and is no longer read, since
// read_profiles tries ".ron" first.
core::Result<void> DesktopHost::write_profiles(std::string_view text) const {
  const fs::path path = profiles_path("vantolin-profiles.ron", places_, disk_);
  if (path.empty())
    return core::fail("no folder for the profiles file: neither HOME nor the program's folder is known");
  if (auto made = disk_.create_dirs(path.parent_path()); !made)
    return core::fail(ui::could_not_write(path, made.error()));
  auto written = disk_.write(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!written) return core::fail(ui::could_not_write(path, written.error()));
  return core::ok();
}

core::Result<void> DesktopHost::write_bundle_files(const std::filesystem::path& folder,
                                                   std::span<const ui::BundleFile> files) const {
  // Leftovers of an earlier interrupted write are dealt with before new files are staged in the
  // same folder.
  settle_interrupted_writes(folder);
  return ui::write_staged_files(DiskStaging(disk_), folder, files);
}

void DesktopHost::settle_interrupted_writes(const std::filesystem::path& folder) const {
  for (const std::string& line : ui::settle_interrupted_writes(DiskStaging(disk_), folder)) {
    if (notice_) notice_(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
  }
}

std::optional<std::filesystem::path> DesktopHost::resolved_path(const std::filesystem::path& path) const {
  std::error_code error;
  // Made absolute first, because weakly_canonical can leave a relative path relative when its
  // first part does not exist. The end of the path may be missing, so a file not yet written can
  // be resolved too.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) return std::nullopt;
  return resolved;
}

// Compares what the names lead to, not their spelling, so links to one file count as the same. If
// either file is missing or cannot be examined, the answer is false.
bool DesktopHost::same_file(const std::filesystem::path& a, const std::filesystem::path& b) const {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

}  // namespace vantolin::app
