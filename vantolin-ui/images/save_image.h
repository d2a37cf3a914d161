// Saving the selected image: its file as it is, or its output encoded on the pipeline worker,
// through the save dialog; and one-off encodes asked by commands.
#pragma once

#include <cstdint>
#include <optional>

#include "vantolin-core/image/image_source.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

class Host;

// Offers the selected image's file at once when it is written as it is, else sends its Encode
// and offers the dialog when the encoding arrives. A request id is used up even with no image.
void save_selected_image(ImagesWorkspace& images, Host& host);

// An Encode of the image, in `format` when given (else its own output format), watched in
// `encode_requests`; none for an unknown id.
std::optional<std::uint64_t> request_image_encode(ImagesWorkspace& images, std::uint64_t id,
                                                  std::optional<core::ImageFormat> format, bool hash_only);

// The encoding a waiting save asked for: the save becomes ready and the dialog is asked, or it
// is dropped with an error line. False when no waiting save has the request id.
bool take_save_encoding(ImagesWorkspace& images, EncodedAnswer& answer, Host& host, core::MessageLog& log);

}  // namespace vantolin::ui
