// Which frames the window draws: the last drawn frame's inputs against this one's.
#include "vantolin-app/drawn_frames.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace vantolin::app {

namespace {

template <typename T>
void put(std::vector<unsigned char>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

void put_bytes(std::vector<unsigned char>& out, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// False when a command paints through a callback: its pixels are not in the draw data.
bool flatten(const ImDrawData& data, int width, int height, std::uint64_t texture_changes,
             std::vector<unsigned char>& out) {
  out.clear();
  put(out, width);
  put(out, height);
  put(out, texture_changes);
  put(out, data.DisplayPos);
  put(out, data.DisplaySize);
  put(out, data.FramebufferScale);
  put(out, data.CmdListsCount);
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    put(out, list.VtxBuffer.Size);
    put(out, list.IdxBuffer.Size);
    put(out, list.CmdBuffer.Size);
    put_bytes(out, list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    put_bytes(out, list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr) return false;
      put(out, cmd.ClipRect);
      put(out, cmd.TextureId);
      put(out, cmd.VtxOffset);
      put(out, cmd.IdxOffset);
      put(out, cmd.ElemCount);
    }
  }
  return true;
}

}  // namespace

bool DrawnFrames::must_draw(const ImDrawData& data, int framebuffer_width, int framebuffer_height,
                            std::uint64_t texture_changes, bool forced) {
  const bool comparable = flatten(data, framebuffer_width, framebuffer_height, texture_changes, next_);
  if (comparable && !forced && have_last_ && next_ == last_) {
    ++skipped_;
    return false;
  }
  std::swap(last_, next_);
  have_last_ = comparable;
  ++drawn_;
  return true;
}

bool paints_through_callback(const ImDrawData& data) {
  for (int l = 0; l < data.CmdListsCount; ++l)
    for (const ImDrawCmd& cmd : data.CmdLists[l]->CmdBuffer)
      if (cmd.UserCallback != nullptr) return true;
  return false;
}

bool ProgressFrames::defer(double now_ms, std::optional<double> every_ms, bool input, bool forced, bool paints) {
  if (!every_ms || input || forced || paints || !last_drawn_ms_ || now_ms - *last_drawn_ms_ >= *every_ms) return false;
  owed_every_ms_ = every_ms;
  return true;
}

void ProgressFrames::shown(double now_ms, bool drawn) {
  owed_every_ms_.reset();
  if (drawn) last_drawn_ms_ = now_ms;
}

std::optional<double> ProgressFrames::due_in_seconds(double now_ms) const {
  if (!owed_every_ms_ || !last_drawn_ms_) return std::nullopt;
  return std::max(0.0, *last_drawn_ms_ + *owed_every_ms_ - now_ms) / 1000.0;
}

}  // namespace vantolin::app
