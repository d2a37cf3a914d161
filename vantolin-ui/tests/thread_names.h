// The /proc folders and names of the threads of this process, for the worker tests.
#pragma once

#include <dirent.h>

#include <fstream>
#include <set>
#include <string>

namespace vantolin::ui::testing {

// Calls `visit` with the /proc folder of each thread of this process.
template <class Visit>
void for_each_thread_folder(Visit visit) {
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    visit(std::string("/proc/self/task/") + entry->d_name);
  }
  closedir(dir);
}

// Read from /proc, so that the names are the ones the system holds, not the ones asked for.
inline std::set<std::string> thread_names_of_this_process() {
  std::set<std::string> names;
  for_each_thread_folder([&](const std::string& task) {
    std::ifstream comm(task + "/comm");
    std::string name;
    if (std::getline(comm, name)) names.insert(name);
  });
  return names;
}

}  // namespace vantolin::ui::testing
