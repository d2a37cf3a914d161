// The Images inspector: the notes at its top, the HDR source, then Resize, Crop, Adjust, Colour,
// Alpha, Dither, Channels and Output, and the edit applied once after them.
#include "vantolin-ui/images/ui/inspector/inspector.h"

#include <variant>

#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/images/ui/inspector/channel_rows.h"
#include "vantolin-ui/images/ui/inspector/image_rows.h"
#include "vantolin-ui/images/ui/inspector/inspector_texts.h"
#include "vantolin-ui/images/ui/inspector/sections.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/widgets/steady_block.h"

namespace vantolin::ui {
namespace {

void pieces_line(const std::vector<NotePiece>& pieces) {
  if (pieces.empty()) return;
  std::vector<TextRun> runs;
  runs.reserve(pieces.size());
  for (const NotePiece& piece : pieces) runs.push_back({piece.text, piece.strong});
  text_runs_line(runs);
}

void top_notes(const InspectorFacts& facts, const ImageUsers& users) {
  // The note that goes with the first change keeps its room while the pointer is on the rows below,
  // for as long as the same image is shown.
  SteadyBlock block("##top_notes", facts.image != nullptr ? facts.image->id + 1 : 0);
  if (const auto* owner = std::get_if<ImageOwnedBy>(&users)) pieces_line(owner_line(*owner, !facts.group_unchanged));
  else pieces_line(users_line(std::get<ImageUsedBy>(users)));
  if (const auto note = top_note(facts, users)) {
    inspector::weak_wrapped(*note);
    vertical_space(4.0f);
  }
}

}  // namespace

void images_inspector(ImagesWorkspace& images, const ImageUsers& users, core::Settings& copy,
                      std::vector<std::string>& touched) {
  const InspectorFacts facts = inspector_facts(images);
  const inspector::SectionContext c{copy, touched, images, facts};
  top_notes(facts, users);
  if (facts.image != nullptr && facts.image->hdr) hdr_block(images, *facts.image);
  inspector::resize_section(c);
  inspector::crop_section(c);
  inspector::adjust_section(c);
  inspector::colour_section(c);
  inspector::alpha_section(c);
  inspector::dither_section(c);
  channels_section(copy.channels, images, facts.image != nullptr ? std::optional(facts.image->id) : std::nullopt);
  inspector::section_separator();
  inspector::output_section(c);
}

void images_settings_panel(ImagesWorkspace& images, const ImageUsers& users) {
  const core::Settings before = shown_settings(images);
  core::Settings copy = before;
  std::vector<std::string> touched;
  images_inspector(images, users, copy, touched);
  if (!(copy == before) || !touched.empty()) apply_image_edit(images, before, copy, touched);
}

}  // namespace vantolin::ui
