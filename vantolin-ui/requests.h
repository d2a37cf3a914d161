// Request ids: one counter per asker, each in its own range, and who asked every request still awaiting its answer.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace vantolin::ui {

// Who asks the host's dialogs.
enum class RequestOwner : std::uint8_t { Images, EnvMaps, Sdf, Scenes, Models, Animations, Commands };

// An asker's counter starts at `start` and is raised before each use, so its ids run
// `start` + 1 ..= `last`. The ranges do not overlap.
struct RequestRange {
  RequestOwner owner;
  std::uint64_t start;
  std::uint64_t last;
};

inline constexpr std::uint64_t kEnvMapsRequestStart = std::uint64_t{1} << 39;
inline constexpr std::uint64_t kSdfRequestStart = 0xA000000000;
inline constexpr std::uint64_t kScenesRequestStart = std::uint64_t{1} << 40;
inline constexpr std::uint64_t kModelsRequestStart = std::uint64_t{1} << 41;
inline constexpr std::uint64_t kAnimationsRequestStart = std::uint64_t{1} << 42;
inline constexpr std::uint64_t kCommandsRequestStart = std::uint64_t{1} << 43;

// In the order of `RequestOwner` and of the ids.
inline constexpr RequestRange kRequestRanges[] = {
    {RequestOwner::Images, 1, kEnvMapsRequestStart},
    {RequestOwner::EnvMaps, kEnvMapsRequestStart, kSdfRequestStart},
    {RequestOwner::Sdf, kSdfRequestStart, kScenesRequestStart},
    {RequestOwner::Scenes, kScenesRequestStart, kModelsRequestStart},
    {RequestOwner::Models, kModelsRequestStart, kAnimationsRequestStart},
    {RequestOwner::Animations, kAnimationsRequestStart, kCommandsRequestStart},
    {RequestOwner::Commands, kCommandsRequestStart, std::numeric_limits<std::uint64_t>::max()},
};

const RequestRange& request_range(RequestOwner owner);

// "Images", "EnvMaps", "SDF", "Scenes", "Models", "Animations", "commands".
std::string_view request_owner_name(RequestOwner owner);

// The requests awaiting an answer, each with the asker it goes back to.
class RequestRegistry {
 public:
  // Raises the asker's counter and returns the new id, recorded as awaiting its answer.
  std::uint64_t issue(RequestOwner owner, std::uint64_t& counter);
  // Records an id taken from the asker's counter earlier (a save whose encoding came first).
  void record(std::uint64_t id, RequestOwner owner);
  // Who awaits this id; none for an id never asked or already answered.
  std::optional<RequestOwner> owner_of(std::uint64_t id) const;
  // The answer arrived and was handed on: a later one with this id is stale.
  void forget(std::uint64_t id);
  std::size_t awaiting() const { return owners_.size(); }

 private:
  std::map<std::uint64_t, RequestOwner> owners_;
};

using SharedRequests = std::shared_ptr<RequestRegistry>;

// Records the dialog's id with its asker when the asker is part of an application (a workspace
// made on its own has no registry).
inline void record_request(const SharedRequests& requests, std::uint64_t id, RequestOwner owner) {
  if (requests) requests->record(id, owner);
}

}  // namespace vantolin::ui
