// The records of the worker messages that a byte remote posts and reads back.
//
// Settings travel inside them as their compact JSON text; shared buffers are copied
// in as byte strings. The result messages are generic over the output records of
// the workers' runners, which define their own `fields`.
#pragma once

#include "foundation/result.h"
#include "vantolin-ui/byte_form.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantolin::ui {

// The key of a models or animations job; it comes back unchanged in the result.
struct JobKey {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  auto operator<=>(const JobKey&) const = default;
};

template <class Ar>
void fields(Ar& ar, JobKey& m) {
  ar(m.first, m.second);
}

// ---- Pipeline jobs ---------------------------------------------------------

struct DistancePlane {
  std::uint8_t bits = 0;
  ByteMessage plane;
  bool operator==(const DistancePlane&) const = default;
};

struct SetSourceMessage {
  std::uint64_t image_id = 0;
  ByteMessage pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<DistancePlane> plane;
  bool operator==(const SetSourceMessage&) const = default;
};

struct RunMessage {
  std::uint64_t image_id = 0;
  std::uint64_t generation = 0;
  std::string settings;  // compact JSON text
  std::uint8_t source_format = 0;
  std::optional<bool> webp_lossless;
  bool operator==(const RunMessage&) const = default;
};

struct EncodeMessage {
  std::uint64_t image_id = 0;
  std::uint64_t request_id = 0;
  std::string settings;  // compact JSON text
  std::uint8_t source_format = 0;
  std::optional<bool> webp_lossless;
  bool hash_only = false;
  bool operator==(const EncodeMessage&) const = default;
};

struct BakedMapsMessage {
  std::uint64_t image_id = 0;
  std::optional<ByteMessage> ao;
  std::string label;
  std::optional<ByteMessage> zenith;
  bool operator==(const BakedMapsMessage&) const = default;
};

struct ForgetMessage {
  std::uint64_t image_id = 0;
  bool operator==(const ForgetMessage&) const = default;
};

// Variants 0 to 4: the image job kinds in their order.
using PipelineJobMessage =
    std::variant<SetSourceMessage, RunMessage, EncodeMessage, BakedMapsMessage, ForgetMessage>;

template <class Ar>
void fields(Ar& ar, DistancePlane& m) {
  ar(m.bits, m.plane);
}
template <class Ar>
void fields(Ar& ar, SetSourceMessage& m) {
  ar(m.image_id, m.pixels, m.width, m.height, m.plane);
}
template <class Ar>
void fields(Ar& ar, RunMessage& m) {
  ar(m.image_id, m.generation, m.settings, m.source_format, m.webp_lossless);
}
template <class Ar>
void fields(Ar& ar, EncodeMessage& m) {
  ar(m.image_id, m.request_id, m.settings, m.source_format, m.webp_lossless, m.hash_only);
}
template <class Ar>
void fields(Ar& ar, BakedMapsMessage& m) {
  ar(m.image_id, m.ao, m.label, m.zenith);
}
template <class Ar>
void fields(Ar& ar, ForgetMessage& m) {
  ar(m.image_id);
}

// ---- Models jobs (only the two posted kinds) -------------------------------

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

// ---- Animations job (one form, no variant index) ----------------------------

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

// ---- Results ----------------------------------------------------------------
// An outcome is variant 0 with the output record, or variant 1 with the error text.

template <class Output>
struct RunResultMessage {
  std::uint64_t image_id = 0;
  std::uint64_t generation = 0;
  core::Result<Output> outcome = Output{};
};

template <class Encoded>
struct EncodeResultMessage {
  std::uint64_t image_id = 0;
  std::uint64_t request_id = 0;
  bool flag = false;
  core::Result<Encoded> outcome = Encoded{};
};

template <class Output, class Encoded>
using PipelineResultMessage = std::variant<RunResultMessage<Output>, EncodeResultMessage<Encoded>>;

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

template <class Output>
struct ClipResultMessage {
  JobKey key;
  core::Result<Output> outcome = Output{};
};

template <class Ar, class Output>
void fields(Ar& ar, RunResultMessage<Output>& m) {
  ar(m.image_id, m.generation, m.outcome);
}
template <class Ar, class Encoded>
void fields(Ar& ar, EncodeResultMessage<Encoded>& m) {
  ar(m.image_id, m.request_id, m.flag, m.outcome);
}
template <class Ar, class Output>
void fields(Ar& ar, OptimizeResultMessage<Output>& m) {
  ar(m.key, m.outcome);
}
template <class Ar>
void fields(Ar& ar, WriteUvsResultMessage& m) {
  ar(m.key, m.outcome);
}
template <class Ar, class Output>
void fields(Ar& ar, ClipResultMessage<Output>& m) {
  ar(m.key, m.outcome);
}

}  // namespace vantolin::ui
