// Taking the dialog answers filed for the commands.
#include "vantolin-ui/host/dialog_replies.h"

namespace vantolin::ui {

std::optional<DialogReply> take_dialog_reply(DialogReplies& dialogs, std::uint64_t request_id) {
  const auto it = dialogs.replies.find(request_id);
  if (it == dialogs.replies.end()) return std::nullopt;
  DialogReply reply = std::move(it->second);
  dialogs.replies.erase(it);
  // Taken by the command that asked: a later answer with this id is stale.
  if (dialogs.requests) dialogs.requests->forget(request_id);
  return reply;
}

}  // namespace vantolin::ui
