// The pack's members and their status lines.
#include "vantolin-ui/sheets/members.h"

#include <string>

namespace vantolin::ui {

// Derives the pack's member list from the open images and matches it to a packed sheet by
// position. The order of `loose_images` carries through `sheet_members` to `member_slots`, whose
// slots then feed `member_status`. The returned pointers refer into `images.entries`, so they must
// not outlive a change to that container.
std::vector<const ImageEntry*> loose_images(const ImagesWorkspace& images) {
  std::vector<const ImageEntry*> out;
  const std::optional<std::uint64_t> sent =
      images.sent_sheet ? std::optional(images.sent_sheet->image_id) : std::nullopt;
  for (const ImageEntry& entry : images.entries) {
    // With no sent sheet, `sent` is empty and equals no id, so the group alone decides.
    if (entry.group != "images" || entry.id == sent) continue;
    out.push_back(&entry);
  }
  return out;
}

std::vector<SheetMember> sheet_members(const SheetsWorkspace& sheets, const ImagesWorkspace& images) {
  std::vector<SheetMember> out;
  for (const ImageEntry* entry : loose_images(images)) {
    SheetMember member;
    member.name = entry->name;
    member.id = entry->id;
    member.included = !sheets.excluded.contains(entry->id);
    // A result takes precedence: an entry holding both a result and an error becomes a member with
    // pixels and no error.
    if (entry->result) {
      const PreviewFacts facts = preview_facts(*entry->result);
      member.pixels = facts.pixels;
      member.size = {facts.width, facts.height};
    } else {
      member.error = entry->error;
    }
    out.push_back(std::move(member));
  }
  return out;
}

std::size_t members_being_made(const std::vector<SheetMember>& members) {
  std::size_t waiting = 0;
  for (const SheetMember& m : members) waiting += m.included && !m.pixels && !m.error;
  return waiting;
}

std::string sheet_member_names(const core::PackedSheet& sheet) {
  std::string names;
  for (const core::LeftOutSprite& sprite : sheet.left_out) {
    if (!names.empty()) names += ", ";
    names += sprite.name;
  }
  return names;
}

// Slots carry no member id here, so the sheet must come from the same members in the same order.
// With A and C included and B excluded, all having pixels, A takes slot 0, B none and C slot 1.
std::vector<std::optional<core::SheetSlot>> member_slots(const std::vector<SheetMember>& members,
                                                         const core::PackedSheet* sheet) {
  std::vector<std::optional<core::SheetSlot>> slots(members.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!members[i].included || !members[i].pixels) continue;
    if (sheet != nullptr && next < sheet->slots.size()) slots[i] = sheet->slots[next];
    // Advances even when the sheet has no slot to give, so a short or null sheet leaves the
    // remaining members empty.
    ++next;
  }
  return slots;
}

MemberStatus member_status(const SheetMember& member, const std::optional<core::SheetSlot>& slot,
                           const core::PackedSheet* sheet) {
  // Tested first, since an unplaced sprite still has pixels and would otherwise reach the milder
  // "left out" text below.
  if (slot && !slot->placed) return {"over budget — not in the sheet", StatusTone::Red};
  if (member.error) return {"failed in Images — not in the sheet: " + *member.error, StatusTone::Red};
  // `slot->index` selects from `placed`, which is separate from the slot's own position in
  // `slots`; the bounds check guards that lookup.
  if (member.pixels && slot && sheet != nullptr && slot->index < sheet->placed.size()) {
    const core::PlacedSprite& sprite = sheet->placed[slot->index];
    std::string text = std::to_string(sprite.width) + "×" + std::to_string(sprite.height) + " at " +
                       std::to_string(sprite.x) + "," + std::to_string(sprite.y);
    if (sprite.turned) text += " · stored turned";
    if (sprite.angle != 0) text += " · turned " + std::to_string(sprite.angle) + "°";
    return {text, StatusTone::Weak};
  }
  // Reached by an excluded member, and by an included one while there is no sheet or no slot for
  // it.
  if (member.pixels)
    return {std::to_string(member.size.width) + "×" + std::to_string(member.size.height) + " · left out",
            StatusTone::Weak};
  return {"being made in Images…", StatusTone::Weak};
}

// A `split_source` whose image is no longer found stays set and is passed over in favour of the
// selection, so it applies again if that id is found later.
const ImageEntry* split_source_image(const SheetsWorkspace& sheets, const ImagesWorkspace& images) {
  if (sheets.split_source) {
    if (const ImageEntry* entry = find_image(images, *sheets.split_source)) return entry;
  }
  if (images.selection) return find_image(images, *images.selection);
  return nullptr;
}

}  // namespace vantolin::ui
