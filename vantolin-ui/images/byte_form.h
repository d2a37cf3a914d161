// The pipeline worker's messages in the compact binary form, for hosts that carry jobs and answers
// as bytes: every job travels, and every answer read back is checked before it is trusted.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/workers/byte_form.h"
#include "vantolin-ui/workers/remote.h"

namespace vantolin::ui {

// Settings travel as their compact JSON text, shared buffers as byte strings (copied).
ByteMessage encode_image_job(const ImageJob& job);
// A job as the worker's side reads it; fails on a message that does not read back, on settings
// that do not parse and on pixels or planes that do not match their size.
core::Result<ImageJob> decode_image_job(std::span<const std::uint8_t> message);

ByteMessage encode_pipeline_result(const PipelineResult& result);
// Fails on a message that does not read back and on an answer whose buffers, palette, indices,
// plane or sizes disagree, so that nothing read here can make a view read past its pixels.
core::Result<PipelineResult> decode_pipeline_result(std::span<const std::uint8_t> message);

// The answers among the messages, in order; the others are skipped.
std::vector<PipelineResult> decode_pipeline_messages(const std::vector<ByteMessage>& messages);

// The byte form of the pipeline remote: no job stays local.
std::unique_ptr<ByteForm<ImageJob, PipelineResult>> pipeline_byte_form();

}  // namespace vantolin::ui
