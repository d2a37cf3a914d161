// The loose images of Images as the Sheets workspace sees them: the pack's members, where each
// landed in the sheet, the status line of each, and the split source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/sheets/workspace.h"

namespace vantolin::ui {

// One loose image as a sprite of the pack.
struct SheetMember {
  std::string name;
  std::optional<std::string> error;  // only when there is no result
  std::uint64_t id = 0;
  SharedBytes pixels;  // the result's RGBA8; none without a result
  PixelSize size;      // of the result
  bool included = true;
};

// The images of the "images" group in opening order, the sent sheet's image left out.
std::vector<const ImageEntry*> loose_images(const ImagesWorkspace& images);

std::vector<SheetMember> sheet_members(const SheetsWorkspace& sheets, const ImagesWorkspace& images);

// Included members without a result or a failure: the pack waits for them.
std::size_t members_being_made(const std::vector<SheetMember>& members);

// The over-budget sprites' names, joined with ", ".
std::string sheet_member_names(const core::PackedSheet& sheet);

// The sheet's slot of each member: the k-th included member with pixels takes the k-th slot.
std::vector<std::optional<core::SheetSlot>> member_slots(const std::vector<SheetMember>& members,
                                                         const core::PackedSheet* sheet);

enum class StatusTone : std::uint8_t { Weak, Red };
struct MemberStatus {
  std::string text;
  StatusTone tone = StatusTone::Weak;
};
MemberStatus member_status(const SheetMember& member, const std::optional<core::SheetSlot>& slot,
                           const core::PackedSheet* sheet);

// `split_source` while that image is open, else the selected image, else none.
const ImageEntry* split_source_image(const SheetsWorkspace& sheets, const ImagesWorkspace& images);

}  // namespace vantolin::ui
