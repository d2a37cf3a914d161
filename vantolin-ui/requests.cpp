// The request ranges and the registry of requests awaiting their answers.
#include "vantolin-ui/requests.h"

#include <cassert>

namespace vantolin::ui {

// Looks up an owner's id range and keeps, for each awaited id, the owner its answer goes back to.
// The owner's enum value is the index into `kRequestRanges`, so the two must keep the same order.
const RequestRange& request_range(RequestOwner owner) { return kRequestRanges[static_cast<std::size_t>(owner)]; }

std::string_view request_owner_name(RequestOwner owner) {
  switch (owner) {
    case RequestOwner::Images: return "Images";
    case RequestOwner::EnvMaps: return "EnvMaps";
    case RequestOwner::Sdf: return "SDF";
    case RequestOwner::Scenes: return "Scenes";
    case RequestOwner::Models: return "Models";
    case RequestOwner::Animations: return "Animations";
    case RequestOwner::Commands: return "commands";
  }
  return "Images";
}

std::uint64_t RequestRegistry::issue(RequestOwner owner, std::uint64_t& counter) {
  // Raised first, so the start itself is not issued: a counter at 1 gives id 2.
  const std::uint64_t id = ++counter;
  // A workspace added later keeps its own range.
  [[maybe_unused]] const bool listed = static_cast<std::size_t>(owner) < std::size(kRequestRanges);
  // `listed` is tested first, so an owner without a row does not index past the table.
  assert((!listed || (id > request_range(owner).start && id <= request_range(owner).last)) &&
         "a counter stays in its range");
  record(id, owner);
  return id;
}

// Recording an id again replaces its owner.
void RequestRegistry::record(std::uint64_t id, RequestOwner owner) { owners_.insert_or_assign(id, owner); }

std::optional<RequestOwner> RequestRegistry::owner_of(std::uint64_t id) const {
  const auto it = owners_.find(id);
  if (it == owners_.end()) return std::nullopt;
  return it->second;
}

void RequestRegistry::forget(std::uint64_t id) { owners_.erase(id); }

}  // namespace vantolin::ui
