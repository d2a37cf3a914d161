// libFuzzer target: the worker byte form on any bytes. The first byte picks the record kind; a
// message that decodes is written again, and that writing is the form's own fixed point. The
// pipeline's own jobs and answers are read with their checks: an answer read back has pixels
// of its size.
#include <cstdlib>
#include <string>

#include "foundation/fuzz_seeds.h"
#include "vantolin-ui/animations/messages.h"
#include "vantolin-ui/images/byte_form.h"
#include "vantolin-ui/images/messages.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/messages.h"
#include "vantolin-ui/workers/byte_form.h"

using namespace vantolin::ui;

namespace {

// Output records of the result messages' size: a byte string, a float list and a checked index.
struct Output {
  ByteMessage pixels;
  std::vector<float> values;
  std::uint8_t format = 0;
};
// One function describes both directions, and the order of the arguments is the order in the
// message. The range check exists only in the reading form: a format of 4 is accepted, 5 fails the
// decoding.
template <class Ar>
void fields(Ar& ar, Output& m) {
  ar(m.pixels, m.values, m.format);
  if constexpr (Ar::reading) {
    if (m.format > 4) ar.fail("output format index " + std::to_string(m.format));
  }
}

// Rejected input is a normal outcome and just returns. What decodes must write to bytes that
// decode and write the same again. Bytes are compared instead of records, because a not-a-number
// float never equals itself. The input is not compared with the first writing, as the two may
// differ.
template <class T>
void check(std::span<const std::uint8_t> message) {
  auto record = decode_message<T>(message);
  if (!record) return;
  const ByteMessage written = encode_message(*record);
  auto again = decode_message<T>(written);
  if (!again || encode_message(*again) != written) std::abort();
}

// Read with the pipeline form's checks; what is accepted writes and reads to a fixed point.
template <class T, class Decode, class Encode>
void check_pipeline(std::span<const std::uint8_t> message, Decode decode, Encode encode) {
  auto record = decode(message);
  if (!record) return;
  // Only `PipelineResult` can hold a `PreviewAnswer`, so this part is left out when the function
  // is built for `ImageJob`.
  if constexpr (std::is_same_v<T, PipelineResult>) {
    if (const auto* preview = std::get_if<PreviewAnswer>(&*record); preview && preview->outcome) {
      const PreviewFacts facts = preview_facts(*preview->outcome);
      // Four bytes per pixel: a 2 × 2 preview needs 16. The width is widened first, since 65536 ×
      // 65536 would wrap to 0 in 32 bits.
      if (!facts.pixels || facts.pixels->size() != std::uint64_t{facts.width} * facts.height * 4) std::abort();
    }
  }
  const ByteMessage written = encode(*record);
  auto again = decode(written);
  if (!again) std::abort();
  // Allows one round more than `check`: the second writing may differ from the first, but from
  // there on the bytes must stay the same.
  const ByteMessage rewritten = encode(*again);
  auto third = decode(rewritten);
  if (!third || encode(*third) != rewritten) std::abort();
}

// For messages already encoded by the pipeline's own encoders; `seed` below does the same for
// records that go through `encode_message`. Either way the kind comes first, where the fuzz entry
// point looks for it.
std::string raw_seed(std::uint8_t kind, const ByteMessage& bytes) {
  return std::string(1, static_cast<char>(kind)) + std::string(bytes.begin(), bytes.end());
}

template <class T>
std::string seed(std::uint8_t kind, const T& record) {
  const ByteMessage bytes = encode_message(record);
  return std::string(1, static_cast<char>(kind)) + std::string(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const ByteMessage pixels(300, 7);
  // Each kind from 0 to 7 has at least one seed, and its number must match the case that decodes
  // that type. The values include a negative zero, a very large float and a failed answer. The
  // last preview is 1 × 1 with 4 bytes, as the pixel check demands.
  vantolin::core::write_fuzz_seeds(
      *argc, *argv,
      {seed(0, PipelineJobMessage(SetSourceMessage{9, pixels, 10, 30, DistancePlane{8, {1, 2, 3}}})),
       seed(0, PipelineJobMessage(RunMessage{1, 2, R"({"resize":{"enabled":true}})", 3, true})),
       seed(1, ModelJobMessage(WriteUvsMessage{{1, 2}, {0x67, 0x6c}, {UvSet{0, 1, {0.5f, -0.0f, 1e30f}}}})),
       seed(2, ClipOptimizeMessage{{5, 6}, {1, 2}, std::nullopt, "{}"}),
       seed(3, PipelineResultMessage<Output, Output>(RunResultMessage<Output>{1, 2, Output{pixels, {1.5f}, 2}})),
       seed(4, ModelResultMessage<Output>(WriteUvsResultMessage{{1, 1}, vantolin::core::fail("no UVs")})),
       seed(5, ClipResultMessage<Output>{{3, 4}, Output{}}),
       raw_seed(6, encode_image_job(RunJob{1, 2, group_default_settings(), vantolin::core::ImageFormat::Webp, true})),
       raw_seed(6, encode_image_job(SetSourceJob{1, std::make_shared<const ByteMessage>(16, 9), 2, 2, std::nullopt})),
       raw_seed(
           7, encode_pipeline_result(EncodedAnswer{3, 4, false,
                                                   EncodedFile{false,
                                                               2,
                                                               9,
                                                               std::make_shared<const ByteMessage>(2, 1),
                                                               "RGBA PNG",
                                                               {},
                                                               vantolin::core::ImageFormat::Png}})),
       raw_seed(7, encode_pipeline_result(PreviewAnswer{
                       1, 1, PreviewOutput(FieldPreview{std::make_shared<const ByteMessage>(4, 7), 1, 1, {}, "n"})}))});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no kind to pick. A single byte is enough: it leaves an empty
  // message, which is still decoded.
  if (size == 0) return 0;
  const std::span<const std::uint8_t> message(data + 1, size - 1);
  // The remainder gives each byte value a kind, so 14 picks case 6, and the seeds' 0 to 7 pick
  // themselves. A new kind needs a larger divisor as well as its own case, and `default` stands
  // for 7.
  switch (data[0] % 8) {
    case 0: check<PipelineJobMessage>(message); break;
    case 1: check<ModelJobMessage>(message); break;
    case 2: check<ClipOptimizeMessage>(message); break;
    case 3: check<PipelineResultMessage<Output, Output>>(message); break;
    case 4: check<ModelResultMessage<Output>>(message); break;
    case 5: check<ClipResultMessage<Output>>(message); break;
    case 6: check_pipeline<ImageJob>(message, decode_image_job, encode_image_job); break;
    default: check_pipeline<PipelineResult>(message, decode_pipeline_result, encode_pipeline_result); break;
  }
  return 0;
}
