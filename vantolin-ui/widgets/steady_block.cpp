// Blocks whose height changes are met by the scroll, or by keeping their room, while the pointer
// rests on the rows below them.
#include "vantolin-ui/widgets/steady_block.h"

#include <algorithm>
#include <cfloat>

#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {
namespace {

// In the storage of the scroll area: the frame it last began in, and what its blocks asked of the
// next frame.
ImGuiID area_key() { return imgui_internals::hash_text("##steady_blocks"); }
enum AreaSlot : ImGuiID { kBegun = 0, kScroll = 1, kGrowth = 2, kHeight = 3 };

// In the block's own storage, by its id.
enum BlockSlot : ImGuiID { kRoom = 0, kWidth = 1, kKey = 2, kComing = 3 };

int last_scheduled_frame = -1;

int folded(std::uint64_t key) { return static_cast<int>(key ^ (key >> 32)); }

bool pointer_in_window() {
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const ImVec2 min = ImGui::GetWindowPos();
  return pointer.x >= min.x && pointer.x < min.x + ImGui::GetWindowWidth() && pointer.y >= min.y &&
         pointer.y < min.y + ImGui::GetWindowHeight();
}

}  // namespace

void mark_steady_scroll() { ImGui::GetStateStorage()->SetInt(area_key() + kBegun, ImGui::GetFrameCount()); }

SteadyBlock::SteadyBlock(const char* id, std::uint64_t key) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  id_ = ImGui::GetID(id);
  top_ = ImGui::GetCursorScreenPos();
  width_ = ImGui::GetContentRegionAvail().x;
  key_ = folded(key);
  const bool known = storage->GetFloat(id_ + kRoom, -1) >= 0 && storage->GetFloat(id_ + kWidth, -1) == width_ &&
                     storage->GetInt(id_ + kKey, 0) == key_;
  room_ = known ? storage->GetFloat(id_ + kRoom, 0) : -1;
  const bool in_scroll = storage->GetInt(area_key() + kBegun, -1) == ImGui::GetFrameCount();
  steady_ = known && in_scroll && pointer_in_window() && ImGui::GetIO().MousePos.y >= top_.y + room_;
  // What grows waits a frame inside its old room.
  if (steady_) ImGui::PushClipRect(ImVec2(-FLT_MAX, top_.y), ImVec2(FLT_MAX, top_.y + room_), true);
  ImGui::BeginGroup();
}

SteadyBlock::~SteadyBlock() {
  ImGui::EndGroup();
  const float drawn = ImGui::GetItemRectSize().y;
  if (steady_) ImGui::PopClipRect();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float coming = storage->GetFloat(id_ + kComing, -1);
  float shown = drawn;
  float next = -1;
  if (steady_ && drawn != room_ && drawn != coming) {
    // The rows below stay put: this frame keeps the old room, the next takes the new height with
    // the scroll moved as much, or, when the scroll cannot go back that far, the room stays.
    shown = room_;
    // An empty block takes no line, so no spacing after it either.
    const auto extent = [](float height) { return height > 0 ? height + ImGui::GetStyle().ItemSpacing.y : 0.0f; };
    const float change = extent(drawn) - extent(room_);
    const ImGuiID area = area_key();
    const float asked = storage->GetFloat(area + kScroll, 0);
    if (imgui_internals::next_frame_scroll() + asked + change >= 0) {
      storage->SetFloat(area + kScroll, asked + change);
      if (change > 0) storage->SetFloat(area + kGrowth, storage->GetFloat(area + kGrowth, 0) + change);
      next = drawn;
      last_scheduled_frame = ImGui::GetFrameCount();
    }
  }
  storage->SetFloat(id_ + kComing, next);
  storage->SetFloat(id_ + kRoom, shown);
  storage->SetFloat(id_ + kWidth, width_);
  storage->SetInt(id_ + kKey, key_);
  ImGui::SetCursorScreenPos(top_);
  if (shown > 0) ImGui::Dummy(ImVec2(0, shown));
}

void settle_steady_blocks() {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID area = area_key();
  const float growth = storage->GetFloat(area + kGrowth, 0);
  const float scroll = storage->GetFloat(area + kScroll, 0);
  // The next frame's scroll may reach as far as its taller contents will.
  if (growth > 0) imgui_internals::reach_down_to(ImGui::GetCursorScreenPos().y + growth);
  float kept = pointer_in_window() ? storage->GetFloat(area + kHeight, 0) : 0;
  if (scroll != 0) {
    // Contents that fit the area could not be scrolled: room below them lets the scroll go as far.
    kept = std::max(kept, imgui_internals::next_frame_scroll() + scroll + imgui_internals::unscrolled_content_height());
    imgui_internals::scroll_next_frame_by(scroll);
  }
  storage->SetFloat(area + kGrowth, 0);
  storage->SetFloat(area + kScroll, 0);
  // Nor do the contents get shorter under the pointer: the toolkit would pull a scroll past their
  // new end back within them, and every row would come down. The room goes once the pointer leaves.
  imgui_internals::reach_content_height(kept);
  storage->SetFloat(area + kHeight, imgui_internals::content_height_so_far());
}

bool steady_blocks_settling() { return last_scheduled_frame == ImGui::GetFrameCount(); }

}  // namespace vantolin::ui
