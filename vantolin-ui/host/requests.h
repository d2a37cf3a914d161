// Request ids: one counter per asker, each in its own range, and every request still awaiting its answer.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

namespace vantolin::ui {

// An asker's counter starts at its start and is raised before each use. Each workspace's seam
// gives its start; its ids run up to the next workspace's start, and those above this one are
// the commands'.
inline constexpr std::uint64_t kCommandsRequestStart = std::uint64_t{1} << 43;

// The requests awaiting an answer; which asker an id goes back to follows from its range.
class RequestRegistry {
 public:
  // Raises the asker's counter and returns the new id, recorded as awaiting its answer.
  std::uint64_t issue(std::uint64_t& counter);
  // Records an id taken from the asker's counter earlier (a save whose encoding came first).
  void record(std::uint64_t id);
  // False for an id never asked or already answered.
  bool awaits(std::uint64_t id) const { return awaited_.count(id) != 0; }
  // The answer arrived and was handed on: a later one with this id is stale.
  void forget(std::uint64_t id);
  std::size_t awaiting() const { return awaited_.size(); }

 private:
  std::set<std::uint64_t> awaited_;
};

using SharedRequests = std::shared_ptr<RequestRegistry>;

// Records the dialog's id when the asker is part of an application (a workspace made on its own
// has no registry).
inline void record_request(const SharedRequests& requests, std::uint64_t id) {
  if (requests) requests->record(id);
}

}  // namespace vantolin::ui
