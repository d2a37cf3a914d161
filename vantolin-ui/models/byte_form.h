// The models worker's messages in the compact binary form, for hosts that carry jobs and answers as
// bytes: Optimize and WriteUvs travel, previews and UV reads stay local, and every answer read back
// is finished on this side with the bytes that stayed behind.
#pragma once

#include <memory>
#include <span>

#include "foundation/result.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/workers/byte_form.h"
#include "vantolin-ui/workers/remote.h"

namespace vantolin::ui {

// The worker's side: a posted job read back (settings that do not parse fail it) and its answer.
core::Result<ModelJob> decode_model_job(std::span<const std::uint8_t> message);
// Only Optimize and WriteUvs replies travel; none for the others.
std::optional<ByteMessage> encode_model_reply(const ModelReply& reply);

// Keeps the shown bytes of each Optimize job until its answer comes back.
std::unique_ptr<ByteForm<ModelJob, ModelReply>> models_byte_form(ModelsWorkerContext context);

}  // namespace vantolin::ui
