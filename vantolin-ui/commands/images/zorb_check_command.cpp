// zorb.check: whether an image's result can be a ZORB file, its size, and the output format's beside it.
#include <optional>
#include <string>
#include <variant>

#include "foundation/number_text.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/images/image_export.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/images/save_format.h"

namespace vantolin::ui {

namespace {

// One size and the format it was measured in, kept together so the answer can name both. Both
// places that build it set the two fields, so the Png default is never shown.
struct Compared {
  std::uint64_t size = 0;
  core::ImageFormat format = core::ImageFormat::Png;
};

// Called again until it stops answering pending(), so all progress lives in its fields. It first
// waits for the ZORB encoding, then, if one was requested, for the output format's.
struct ZorbCheckFinish {
  std::uint64_t zorb_request = 0;
  std::uint64_t image = 0;
  // Set once the ZORB answer is in; later calls then neither ask for it nor choose the comparison
  // again.
  bool second_phase = false;
  std::uint64_t zorb_size = 0;
  std::optional<std::uint64_t> comparison_request;  // the output format's encoding, still out
  // Still empty at the end when there is nothing to compare with, which drops the second line of
  // the answer.
  std::optional<Compared> compared;

  CommandOutcome operator()(App& app, Host&) {
    if (!second_phase) {
      std::optional<EncodedAnswer> answer = take_encode_result(app.images, zorb_request);
      if (!answer) return pending();
      if (!answer->outcome) return failed(answer->outcome.error());
      // A refusal is a valid result of a check, so it ends in done() with its reasons; only an
      // encoding error fails.
      if (answer->outcome->refused) {
        std::string text = "ZORB not ready:";
        for (const std::string& reason : answer->outcome->problems) text += "\n  - " + reason;
        return done(text);
      }
      zorb_size = answer->outcome->size;
      second_phase = true;
      if (auto outcome = choose_comparison(app.images); outcome) return std::move(*outcome);
    }
    if (comparison_request) {
      std::optional<EncodedAnswer> answer = take_encode_result(app.images, *comparison_request);
      if (!answer) return pending();
      if (!answer->outcome) return failed(answer->outcome.error());
      // A refused comparison costs only its own line, as the ZORB size is already known.
      if (!answer->outcome->refused) compared = Compared{answer->outcome->size, answer->outcome->format};
      comparison_request.reset();
    }
    std::string text = "ZORB ready — " + core::format_byte_size(zorb_size) + ".";
    if (compared)
      text += "\nThe same image as " + std::string(core::image_format_name(compared->format)) +
              " (the output format): " + core::format_byte_size(compared->size) + ".";
    return done(text);
  }

  // What the ZORB size is set beside: nothing when the image is gone or its output is ZORB anyway.
  std::optional<CommandOutcome> choose_comparison(ImagesWorkspace& images) {
    // Looked up again by id, since the image may have gone while ZORB was encoding.
    const ImageEntry* entry = find_image(images, image);
    if (entry == nullptr || save_format(*entry) == core::ImageFormat::Zorb) return std::nullopt;
    ExportPlan plan = plan_image_export(images, image, std::nullopt, "the file as it is");
    if (const auto* error = std::get_if<ExportError>(&plan)) return failed(error->message);
    // An unchanged export already has its size, so no second wait is needed.
    if (const auto* unchanged = std::get_if<ExportUnchanged>(&plan))
      compared = Compared{unchanged->size, unchanged->format};
    else comparison_request = std::get<ExportEncoding>(plan).request;
    return std::nullopt;
  }
};

}  // namespace

CommandOutcome zorb_check_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  // ZORB is asked for by name, whatever output format the image is set to.
  const core::Result<std::uint64_t> request = request_export_encode(app.images, *id, core::ImageFormat::Zorb, true);
  if (!request) return failed(request.error());
  ZorbCheckFinish finish;
  finish.zorb_request = *request;
  finish.image = *id;
  return deferred(Continuation(std::move(finish)));
}

}  // namespace vantolin::ui
