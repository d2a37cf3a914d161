// The pipeline worker's messages as a byte remote posts and reads them back: the image jobs and the two answers.
//
// Settings travel inside them as their compact JSON text; shared buffers are copied
// in as byte strings. The answers are generic over the runner's output records, which
// define their own `fields`.
#pragma once

#include "foundation/result.h"
#include "vantolin-ui/workers/byte_form.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantolin::ui {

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
using PipelineJobMessage = std::variant<SetSourceMessage, RunMessage, EncodeMessage, BakedMapsMessage, ForgetMessage>;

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

template <class Ar, class Output>
void fields(Ar& ar, RunResultMessage<Output>& m) {
  ar(m.image_id, m.generation, m.outcome);
}
template <class Ar, class Encoded>
void fields(Ar& ar, EncodeResultMessage<Encoded>& m) {
  ar(m.image_id, m.request_id, m.flag, m.outcome);
}

}  // namespace vantolin::ui
