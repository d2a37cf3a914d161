// The registry of requests awaiting their answers.
#include "vantolin-ui/host/requests.h"

namespace vantolin::ui {

std::uint64_t RequestRegistry::issue(std::uint64_t& counter) {
  const std::uint64_t id = ++counter;
  record(id);
  return id;
}

void RequestRegistry::record(std::uint64_t id) { awaited_.insert(id); }

void RequestRegistry::forget(std::uint64_t id) { awaited_.erase(id); }

}  // namespace vantolin::ui
