// The UV editor's host entry points, the subject sync and the overlay loader.
#include "vantolin-ui/uv/editor.h"

#include <imgui.h>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-ui/uv/canvas.h"

namespace vantolin::ui {

namespace {

// These tools write texels, so sync_uv_view switches away from them when the slot carries a
// message.
bool is_paint_tool(Tool tool) { return tool == Tool::IslandTexture || tool == Tool::Pencil; }

// Gives back what an open stroke or a started move holds, before the view lets go of it.
void cancel_open_step(UvViewState& view, UvStore& store, const std::optional<std::string>& mesh_key) {
  const auto* move = std::get_if<MoveDrag>(&view.drag);
  // A pressed but unstarted move has opened no step. Cancelling on its behalf would ask the store
  // to close something this view never began.
  if (!mesh_key || !(view.stroke_open || (move && move->started))) return;
  store.cancel_step(*mesh_key);
  view.drop_texture(view.workspace_texture);
}

}  // namespace

bool sync_uv_view(UvViewState& view, const UvDescription& d, UvStore& store) {
  bool reset = false;
  if (!view.seen_subject || *view.seen_subject != d.subject) {
    // Only a change from one subject to another resets the slot. The very first subject keeps
    // whatever index the view already has.
    const bool had_subject = view.seen_subject.has_value();
    // The open step belongs to the subject the store still knows under the previous keys: the
    // store closes whichever step is open.
    cancel_open_step(view, store, d.mesh_key);
    view.seen_subject = d.subject;
    // Selection and drag hold vertex numbers of the old mesh, which mean nothing on the new one.
    // They are cleared after cancel_open_step, which still has to look at the drag.
    view.selection.clear();
    view.drag = std::monostate{};
    view.stroke_open = false;
    if (had_subject && view.slot_index != 0) {
      view.slot_index = 0;
      reset = true;
    }
    // Before the canvas has a real size the UVs cannot be framed, so the fit is left pending
    // instead.
    if (view.view_size[0] <= 1) {
      view.fit_pending = true;
    } else {
      std::optional<UvSession> session;
      if (d.mesh_key) session = store.session(*d.mesh_key, std::nullopt);
      frame_uvs(view, session ? session->map : nullptr);
    }
    view.drop_texture(view.workspace_texture);
  }
  if (d.slot_message && is_paint_tool(view.tool)) view.tool = Tool::Island;
  // Subject and texture key together decide when the colours start over, and "\x01" fills in for a
  // slot without a texture. Within the same pair, colours picked by the user survive from frame to
  // frame.
  const std::string paint_key = d.subject + '\n' + d.texture_key.value_or("\x01");
  if (view.seen_paint_key != paint_key) {
    view.seen_paint_key = paint_key;
    if (d.texture_key && d.mesh_key) {
      // Pencil and background both start as the texture's background colour, or 0 if the store has
      // none.
      const std::uint32_t colour = store.background_colour(*d.mesh_key, *d.texture_key).value_or(0);
      view.background_colour = colour;
      view.pencil_colour = colour;
    }
  }
  return reset;
}

UvDescription describe_uv_subject(UvViewState& view, UvStore& store) {
  UvDescription d = store.describe(view.slot_index);
  if (!sync_uv_view(view, d, store)) return d;
  // The first description was made for the old slot index, so it is asked for again. The index is
  // now 0, so the second sync cannot reset it again; it brings the colours in line with the new
  // slot's texture.
  d = store.describe(view.slot_index);
  sync_uv_view(view, d, store);
  return d;
}

UvKeys uv_editor_keys() {
  UvKeys keys;
  const ImGuiIO& io = ImGui::GetIO();
  if (io.WantTextInput) return keys;
  const auto pressed = [](ImGuiKey key) {
    const int index = ImGui::GetKeyIndex(key);
    // The false argument turns off key repeat, so holding a key gives one command.
    return index >= 0 && ImGui::IsKeyPressed(index, false);
  };
  // The Super key counts as Ctrl as well.
  const bool ctrl = io.KeyCtrl || io.KeySuper;
  const bool z = ctrl && pressed(ImGuiKey_Z);
  // The redo keys are taken first, so Ctrl+Shift+Z never undoes as well.
  keys.redo = (z && io.KeyShift) || (ctrl && pressed(ImGuiKey_Y));
  keys.undo = z && !io.KeyShift;
  keys.select_all = ctrl && pressed(ImGuiKey_A);
  keys.escape = !ctrl && !io.KeyShift && !io.KeyAlt && pressed(ImGuiKey_Escape);
  return keys;
}

bool uv_editor_view(UvViewState& view, bool undo, bool redo, bool select_all, bool escape, UvStore& store) {
  const UvDescription d = describe_uv_subject(view, store);
  const bool dragging = !std::holds_alternative<std::monostate>(view.drag);
  // Undo and redo wait until no drag, stroke or pan is running, since they would change the store
  // beneath an open step. The function still returns true then, so the caller sees the key as
  // taken.
  if ((undo || redo) && !dragging && !view.stroke_open && !view.pan_button) {
    if (redo) store.redo();
    else store.undo();
  }
  if (select_all && d.has_map) {
    view.selection.clear();
    // Vertices arrive in ascending order, so the end hint makes each insertion constant time.
    for (std::uint64_t v = 0; v < d.vertex_count; ++v) view.selection.insert(view.selection.end(), v);
  }
  if (escape && d.mesh_key) {
    // Escape undoes one layer per press: a drag first, then an open stroke, and only with neither
    // running the selection. Only a started move or a stroke has a step to cancel.
    if (auto* move = std::get_if<MoveDrag>(&view.drag)) {
      if (move->started) {
        store.cancel_step(*d.mesh_key);
        view.drop_texture(view.workspace_texture);
      }
      view.drag = std::monostate{};
      view.status.clear();
    } else if (std::holds_alternative<BoxSelect>(view.drag)) {
      view.drag = std::monostate{};
      view.status.clear();
    } else if (view.stroke_open) {
      view.stroke_open = false;
      store.cancel_step(*d.mesh_key);
      view.drop_texture(view.workspace_texture);
    } else {
      view.selection.clear();
    }
  }
  return undo || redo || select_all || escape;
}

void uv_editor_side(UvViewState& view, std::array<float, 4> rect, UvStore& store, core::MessageLog& log,
                    TexturePort* port) {
  // Runs before the size check, so the view follows a new subject even while the rectangle is
  // empty.
  const UvDescription d = describe_uv_subject(view, store);
  const float w = rect[2] - rect[0], h = rect[3] - rect[1];
  if (!(w > 0 && h > 0)) return;
  ImGui::SetCursorScreenPos(ImVec2(rect[0], rect[1]));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const bool shown = ImGui::BeginChild("##uv-editor", ImVec2(w, h), false,
                                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The padding is needed only when the child window begins, so it is popped at once. EndChild
  // below is called even if BeginChild returned false, as ImGui requires for child windows.
  ImGui::PopStyleVar();
  if (shown) uv_editor_frame(rect, view, store, d, log, port);
  ImGui::EndChild();
}

void set_uv_overlay(UvViewState& view, std::string_view file_name, std::uint32_t width, std::uint32_t height,
                    std::vector<std::uint8_t> rgba) {
  // The texture of the previous overlay goes first, so it is not shown with the new image.
  view.drop_texture(view.overlay_texture);
  view.overlay_image = UvOverlayImage{std::string(file_name), std::move(rgba), width, height};
  view.overlay_shown = true;
}

core::Result<void> load_uv_overlay(UvViewState& view, std::string_view file_name, std::span<const std::uint8_t> bytes) {
  core::Result<core::DecodedImage> image = core::decode_image_bytes(bytes, file_name, core::codecless_decoders());
  // Returning before set_uv_overlay keeps the current overlay when decoding fails.
  if (!image) return core::fail(image.error());
  set_uv_overlay(view, file_name, image->width, image->height, std::move(image->rgba));
  return {};
}

}  // namespace vantolin::ui
