// Taking the dialog answers filed for the commands.
#include "vantolin-ui/commands/dialog_replies.h"

namespace vantolin::ui {

std::optional<DialogReply> take_dialog_reply(DialogReplies& dialogs, std::uint64_t request_id) {
  const auto it = dialogs.replies.find(request_id);
  if (it == dialogs.replies.end()) return std::nullopt;
  DialogReply reply = std::move(it->second);
  dialogs.replies.erase(it);
  return reply;
}

}  // namespace vantolin::ui
