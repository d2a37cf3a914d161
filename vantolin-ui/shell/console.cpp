// The console panel drawn with Dear ImGui over the console model.
#include "vantolin-ui/shell/console.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <optional>
#include <utility>

#include <imgui.h>

#include "vantolin-ui/app/console_model.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/text/help_text.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {
namespace {

constexpr float kDefaultHeight = 200.0f;
constexpr float kMinHeight = 80.0f;
constexpr float kMaxHeight = 720.0f;
constexpr float kPopupMinWidth = 320.0f;
const ImVec4 kWarningColour(216 / 255.0f, 166 / 255.0f, 87 / 255.0f, 1.0f);
const ImVec4 kErrorColour(1.0f, 0.0f, 0.0f, 1.0f);

// The text field's buffer is the std::string itself, grown through the resize callback.
struct FieldState {
  std::string* text = nullptr;
  const std::string* replacement = nullptr;  // the model changed the input: show this instead
  ConsoleInput* console = nullptr;
  const std::vector<CommandSpec>* commands = nullptr;
  std::vector<ConsoleAction> actions;  // the keys of this frame, not yet applied
  std::vector<std::string>* submitted = nullptr;
};

void replace_text(ImGuiInputTextCallbackData* data, const std::string& text) {
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, text.c_str(), text.c_str() + text.size());
}

void apply_actions(FieldState& state) {
  for (const ConsoleAction action : std::exchange(state.actions, {}))
    if (auto line = apply_console_action(*state.console, *state.commands, action))
      state.submitted->push_back(std::move(*line));
}

int field_callback(ImGuiInputTextCallbackData* data) {
  auto* state = static_cast<FieldState*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    state->text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = state->text->data();
  } else if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
    if (state->replacement != nullptr) replace_text(data, *std::exchange(state->replacement, nullptr));
    // The keys act on the line with the characters typed in their frame, which the field has
    // taken in by now; keys read before it would see the line without them.
    ConsoleInput& console = *state->console;
    const std::string typed(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    if (typed != console.input) {
      console.input = typed;
      console_input_edited(console);
    }
    apply_actions(*state);
    if (console.input != typed) replace_text(data, console.input);
  }
  return 0;
}

bool pressed_alone(ImGuiKey key, bool repeat) {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper) return false;
  const int index = ImGui::GetKeyIndex(key);
  return index >= 0 && ImGui::IsKeyPressed(index, repeat);
}

void log_label(const core::LogEntry& entry) {
  const bool coloured = entry.level != core::LogLevel::Info;
  if (coloured)
    ImGui::PushStyleColor(ImGuiCol_Text, entry.level == core::LogLevel::Warning ? kWarningColour : kErrorColour);
  draw_text(entry.text);
  if (coloured) ImGui::PopStyleColor();
}

void header_row(core::MessageLog& log) {
  draw_text("Console");
  const auto errors =
      static_cast<std::size_t>(std::count_if(log.entries().begin(), log.entries().end(),
                                             [](const core::LogEntry& e) { return e.level == core::LogLevel::Error; }));
  if (errors > 0) {
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, kErrorColour);
    draw_text(error_count_text(errors));
    ImGui::PopStyleColor();
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  const float button_width = ImGui::CalcTextSize("Clear").x + style.FramePadding.x * 2.0f;
  ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - button_width, ImGui::GetCursorPosX()));
  if (ImGui::Button("Clear")) log.clear();
}

// True when the view follows the newest line but has not reached it yet.
bool log_view(const core::MessageLog& log, float height) {
  bool scroll_pending = false;
  ImGui::BeginChild("##console_log", ImVec2(0.0f, height), false);
  if (log.empty()) {
    draw_text("Ready. Type \"help\", or start typing for suggestions.");
  } else {
    const bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
    ImGui::PushTextWrapPos(0.0f);
    for (const core::LogEntry& entry : log.entries()) log_label(entry);
    ImGui::PopTextWrapPos();
    // The newest line stays in view unless the user has scrolled up.
    if (at_bottom) {
      ImGui::SetScrollHereY(1.0f);
      // The last line ends one item spacing above the cursor.
      const float content_end = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y;
      scroll_pending = content_end > ImGui::GetScrollY() + ImGui::GetWindowHeight() + 1.0f;
    }
  }
  ImGui::EndChild();
  return scroll_pending;
}

// The popup above the input row: the suggestions, or the current command's arguments.
// True when a suggestion was clicked.
bool popup(ConsoleInput& console, const std::vector<CommandSpec>& commands, ImVec2 row_corner, float row_width) {
  const std::vector<std::size_t> suggestions = console_suggestions(console, commands);
  const CommandSpec* command = suggestions.empty() ? current_command(console, commands) : nullptr;
  if (suggestions.empty() && command == nullptr) return false;
  bool clicked = false;

  ImGui::SetNextWindowPos(row_corner, ImGuiCond_Always, ImVec2(0.0f, 1.0f));
  const float popup_width = std::max(row_width, kPopupMinWidth);
  ImGui::SetNextWindowSizeConstraints(ImVec2(popup_width, 0.0f), ImVec2(popup_width, FLT_MAX));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_AlwaysAutoResize;
  ImGui::Begin("##console_popup", nullptr, flags);
  imgui_internals::bring_current_window_to_front();
  if (!suggestions.empty()) {
    const std::size_t selected = clamped_selection(console, suggestions.size());
    for (std::size_t row = 0; row < suggestions.size(); ++row) {
      const std::string text = drawable_text(suggestion_row(commands[suggestions[row]]));
      ImGui::PushID(static_cast<int>(row));
      if (ImGui::Selectable(text.c_str(), row == selected)) {
        complete_with(console, commands, suggestions[row]);
        clicked = true;
      }
      ImGui::PopID();
    }
  } else {
    draw_text(usage_line(*command));
    ImGui::PushTextWrapPos(0.0f);
    draw_text(command->description);
    for (const ArgSpec& arg : command->args) draw_text(argument_hint_line(arg));
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
  return clicked;
}

}  // namespace

std::vector<std::string> draw_console_panel(ConsoleInput& console, const std::vector<CommandSpec>& commands,
                                            core::MessageLog& log, bool* scroll_pending) {
  std::vector<std::string> submitted;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float width = viewport->WorkSize.x;
  ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x, viewport->WorkPos.y + viewport->WorkSize.y), ImGuiCond_Always,
                          ImVec2(0.0f, 1.0f));
  ImGui::SetNextWindowSize(ImVec2(width, kDefaultHeight), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, kMinHeight), ImVec2(width, kMaxHeight));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin("Console", nullptr, flags);

  header_row(log);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row_height = ImGui::GetFrameHeight();
  const bool pending =
      log_view(log, std::max(ImGui::GetContentRegionAvail().y - row_height - style.ItemSpacing.y, 1.0f));
  if (scroll_pending) *scroll_pending = pending;

  const ImVec2 row_corner = ImGui::GetCursorScreenPos();
  const float row_width = ImGui::GetContentRegionAvail().x;
  ImGui::AlignTextToFramePadding();
  draw_text(">");
  ImGui::SameLine();

  const ImGuiID field_id = ImGui::GetID("##console_input");
  const ImGuiID refocus_key = ImGui::GetID("##console_refocus");
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const bool focused = imgui_internals::is_active(field_id);
  // The model may have changed the input since the field last showed it (a clicked suggestion).
  const bool changed = console.shown != console.input;

  std::string text = console.input;
  const std::string wanted = console.input;
  FieldState state{&text, changed ? &wanted : nullptr, &console, &commands, {}, &submitted};

  // Keys the panel acts on are hidden from the text field while it is drawn.
  imgui_internals::KeyMask mask;
  if (focused) {
    struct Binding {
      ImGuiKey key;
      ConsoleAction action;
      bool repeat;
    };
    const Binding bindings[] = {
        {ImGuiKey_UpArrow, ConsoleAction::Up, true},          {ImGuiKey_DownArrow, ConsoleAction::Down, true},
        {ImGuiKey_Tab, ConsoleAction::Complete, false},       {ImGuiKey_Enter, ConsoleAction::Submit, false},
        {ImGuiKey_KeyPadEnter, ConsoleAction::Submit, false}, {ImGuiKey_Escape, ConsoleAction::Dismiss, false}};
    for (const Binding& binding : bindings) {
      if (!pressed_alone(binding.key, binding.repeat)) continue;
      state.actions.push_back(binding.action);
      mask.take(binding.key);
    }
  }

  if (storage->GetBool(refocus_key, false)) {
    storage->SetBool(refocus_key, false);
    ImGui::SetKeyboardFocusHere();
  }

  ImGui::SetNextItemWidth(-1.0f);
  const ImGuiInputTextFlags field_flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways |
                                          ImGuiInputTextFlags_CallbackCompletion | ImGuiInputTextFlags_CallbackHistory;
  ImGui::InputTextWithHint("##console_input", "Type a command \u2014 \u2191/\u2193 to pick, Tab to complete",
                           text.data(), text.capacity() + 1, field_flags, field_callback, &state);
  if (ImGui::IsItemActive()) {
    // Up and Down belong to the field while it has the focus, not to keyboard navigation.
    imgui_internals::keep_up_down_from_navigation();
  }
  if (!state.actions.empty()) {
    // The field let go of the focus before its callback ran: the keys act on the line as it was,
    // and the field shows their outcome from the next frame on.
    if (text != wanted) {
      console.input = text;
      console_input_edited(console);
    }
    apply_actions(state);
  }
  console.shown = text;

  console.height = ImGui::GetWindowHeight();
  ImGui::End();
  // A click on a suggestion took the focus; the field asks for it back on the next frame.
  if (popup(console, commands, row_corner, row_width)) storage->SetBool(refocus_key, true);
  return submitted;
}

void console_panel(App& app, Host& host) {
  bool scroll_pending = false;
  for (const std::string& line : draw_console_panel(app.console, app.commands.registry, app.log, &scroll_pending))
    submit_console_line(app, host, line);
  // Lines logged while the window idles (a dialog's answer) would otherwise show only at the next input.
  if (scroll_pending) request_frame_within(app, 0);
}

}  // namespace vantolin::ui
