// The animations worker's messages as a byte remote posts and reads them back: one job form and its answer.
#pragma once

#include "foundation/result.h"
#include "vantolin-ui/workers/byte_form.h"
#include "vantolin-ui/workers/job_key.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantolin::ui {

// One form, no variant index.
struct ClipOptimizeMessage {
  JobKey key;
  ByteMessage clip;
  std::optional<ByteMessage> rig;
  std::string settings;  // compact JSON text
  bool operator==(const ClipOptimizeMessage&) const = default;
};

template <class Ar>
void fields(Ar& ar, ClipOptimizeMessage& m) {
  ar(m.key, m.clip, m.rig, m.settings);
}

// An outcome is variant 0 with the output record, or variant 1 with the error text.

template <class Output>
struct ClipResultMessage {
  JobKey key;
  core::Result<Output> outcome = Output{};
};

template <class Ar, class Output>
void fields(Ar& ar, ClipResultMessage<Output>& m) {
  ar(m.key, m.outcome);
}

}  // namespace vantolin::ui
