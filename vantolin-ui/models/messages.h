// The models worker's messages as a byte remote posts and reads them back: the two posted jobs and their answers.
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

// Only the two kinds that are posted.
struct OptimizeMessage {
  JobKey key;
  ByteMessage glb;
  std::string settings;  // compact JSON text
  bool operator==(const OptimizeMessage&) const = default;
};

struct UvSet {
  std::uint64_t mesh = 0;
  std::uint64_t set = 0;
  std::vector<float> uvs;
  bool operator==(const UvSet&) const = default;
};

struct WriteUvsMessage {
  JobKey key;
  ByteMessage glb;
  std::vector<UvSet> uv_sets;
  bool operator==(const WriteUvsMessage&) const = default;
};

using ModelJobMessage = std::variant<OptimizeMessage, WriteUvsMessage>;

template <class Ar>
void fields(Ar& ar, OptimizeMessage& m) {
  ar(m.key, m.glb, m.settings);
}
template <class Ar>
void fields(Ar& ar, UvSet& m) {
  ar(m.mesh, m.set, m.uvs);
}
template <class Ar>
void fields(Ar& ar, WriteUvsMessage& m) {
  ar(m.key, m.glb, m.uv_sets);
}

// An outcome is variant 0 with the output record, or variant 1 with the error text.

template <class Output>
struct OptimizeResultMessage {
  JobKey key;
  core::Result<Output> outcome = Output{};
};

struct WriteUvsResultMessage {
  JobKey key;
  core::Result<ByteMessage> outcome = ByteMessage{};  // the written GLB bytes
};

template <class Output>
using ModelResultMessage = std::variant<OptimizeResultMessage<Output>, WriteUvsResultMessage>;

template <class Ar, class Output>
void fields(Ar& ar, OptimizeResultMessage<Output>& m) {
  ar(m.key, m.outcome);
}
template <class Ar>
void fields(Ar& ar, WriteUvsResultMessage& m) {
  ar(m.key, m.outcome);
}

}  // namespace vantolin::ui
