// Test processes that loaded the Mesa GL driver skip LeakSanitizer's check at exit.
//
// The check stops every thread and scans its dynamic TLS blocks; the driver's threads can be caught
// halfway through changing theirs, and the scan then crashes on a freed block after every test has
// passed. Address and undefined-behaviour checks still run in these processes, and the processes
// that never draw keep the leak check.
#if defined(__SANITIZE_ADDRESS__)
#include <link.h>

#include <cstddef>
#include <string_view>

namespace {

bool gl_driver_loaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.ends_with("_dri.so") || name.find("libgallium") != std::string_view::npos) {
          *static_cast<bool*>(out) = true;
          return 1;
        }
        return 0;
      },
      &found);
  return found;
}

}  // namespace

// LeakSanitizer asks this hook before its exit check.
extern "C" int __lsan_is_turned_off() { return gl_driver_loaded() ? 1 : 0; }
#endif
