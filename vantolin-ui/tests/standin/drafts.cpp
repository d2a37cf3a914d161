// The Drafts workspace: its commands, frame work, opener, top-bar group, answers and report.
#include "vantolin-ui/tests/standin/drafts.h"

#include <imgui.h>

#include <utility>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui::drafts {

// The commands and the seam's hooks all capture one shared DraftsWorkspace, which therefore lives
// as long as any of them does. A note command appends its text and sets filing, which update
// counts down and busy reads. A save command issues an id and shows a dialog carrying it; on_reply
// accepts only the reply with that id and then writes the notes to the chosen path. The opener,
// top bar, status and viewer hooks read or extend the same list of notes.
std::vector<CommandSpec> drafts_commands(const std::shared_ptr<DraftsWorkspace>& drafts) {
  auto note = [drafts](App&, Host&, const CommandArgs& args) {
    drafts->notes.emplace_back(arg_str(args, "text").value_or(""));
    // Busy for two updates: 2 → 1 still counts as work, 1 → 0 ends it.
    drafts->filing = 2;
    return done("Noted.");
  };
  auto save = [drafts](App& app, Host& host, const CommandArgs&) {
    // Kept so that on_reply can match the answer; a second save replaces the id, and the reply to
    // the first is then ignored.
    drafts->save_request = app.requests->issue(drafts->next_request_id);
    host.show_dialog(dialog::SaveFile{"Save the notes", "drafts.txt", {}, *drafts->save_request});
    return done("Asked where to save.");
  };
  return {
      CommandSpec{"Write a note.", {ArgSpec{"The note.", ArgKind::string(), "text", true, true}}, "drafts.note", note},
      CommandSpec{"Save the notes.", {}, "drafts.save", save}};
}

WorkspaceSeam drafts_seam(std::shared_ptr<DraftsWorkspace> drafts) {
  WorkspaceSeam seam;
  seam.tab = kDrafts;
  seam.word = "Drafts";
  seam.update = [drafts](App&, Host&, double) {
    ++drafts->updates;
    if (drafts->filing > 0) --drafts->filing;
  };
  seam.busy = [drafts](const App&) { return drafts->filing > 0; };
  seam.commands = [drafts] { return drafts_commands(drafts); };
  seam.openers = [drafts](Openers& openers) {
    // The opener already in place is moved into the closure before the new one is assigned over
    // it, so that it can still be called first.
    openers.image = [drafts, opened = std::move(openers.image)](App& app, const std::string& name, const Path& path,
                                                                std::shared_ptr<const Bytes> bytes) {
      // An empty earlier opener counts as a failed open, and no note is added.
      const bool ok = opened && opened(app, name, path, std::move(bytes));
      if (ok) drafts->notes.push_back("opened " + name);
      return ok;
    };
  };
  seam.request_start = kDraftsRequestStart;
  seam.on_reply = [drafts](App&, Host& host, std::uint64_t id, DialogReply& reply) {
    const auto* saved = std::get_if<dialog::SavePicked>(&reply);
    // An empty save_request equals no id, so a reply with nothing pending is dropped too.
    if (!saved || drafts->save_request != id) return;
    // Cleared before the path is checked, so a reply without a path ends the request as well.
    drafts->save_request.reset();
    if (!saved->path) return;
    std::string text;
    for (const std::string& note : drafts->notes) text += note + "\n";
    (void)host.write_file(*saved->path, std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  seam.top_bar = [drafts](App&, Host&, RowFlow& flow) {
    const std::string count = std::to_string(drafts->notes.size()) + " notes";
    flow.place(RowFlow::label_width(count.c_str()));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(count.c_str());
  };
  seam.status = [drafts](const App&, std::vector<std::string>& lines) {
    lines.push_back("drafts: " + std::to_string(drafts->notes.size()));
  };
  seam.status_place = 9;
  seam.viewer = [drafts](App&) -> ViewerState& { return drafts->viewer; };
  seam.viewer_ready = [drafts](const App&) { return !drafts->notes.empty(); };
  // Profiles apply to its notes as one group once it has any.
  seam.settings_group = [drafts](const App&) -> std::optional<std::string> {
    if (drafts->notes.empty()) return std::nullopt;
    return "drafts";
  };
  return seam;
}

}  // namespace vantolin::ui::drafts
