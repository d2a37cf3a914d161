// The animations worker's messages in the compact binary form, for hosts that carry jobs and
// answers as bytes: optimising travels, loading a rig stays on this side.
#pragma once

#include <memory>
#include <span>

#include "foundation/result.h"
#include "vantolin-ui/animations/jobs.h"
#include "vantolin-ui/workers/byte_form.h"
#include "vantolin-ui/workers/remote.h"

namespace vantolin::ui {

// An optimise job as a message; the settings travel as their compact JSON text.
ByteMessage encode_clip_job(const OptimizeClipJob& job);
core::Result<OptimizeClipJob> decode_clip_job(std::span<const std::uint8_t> message);

// An optimised reply as a message: the output and its figures (the preview clips are read back
// on the receiving side).
ByteMessage encode_clip_reply(const OptimizedReply& reply);
// A reply whose clip and generation read but whose rest does not is a failed one, so that no
// clip waits for ever; a message whose key does not read fails.
core::Result<ClipReply> decode_clip_reply(std::span<const std::uint8_t> message);

std::unique_ptr<ByteForm<ClipJob, ClipReply>> animations_byte_form();

}  // namespace vantolin::ui
