// What the commands asked of the host's dialogs: the replies filed for them and the captures
// waiting for a save dialog's answer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "vantolin-ui/host/host.h"
#include "vantolin-ui/host/requests.h"

namespace vantolin::ui {

struct DialogReplies {
  // Dialog request ids above this belong to the commands.
  static constexpr std::uint64_t kFirstRequestId = kCommandsRequestStart;

  std::map<std::uint64_t, DialogReply> replies;
  std::map<std::uint64_t, std::vector<std::uint8_t>> pending_captures;
  std::uint64_t next_request_id = kFirstRequestId;
  SharedRequests requests;  // the application's registry; none for a queue made on its own
  bool awaiting_open = false;
  bool open_answered = false;
};

// Removes and returns the answer filed under this request id.
std::optional<DialogReply> take_dialog_reply(DialogReplies& dialogs, std::uint64_t request_id);

}  // namespace vantolin::ui
