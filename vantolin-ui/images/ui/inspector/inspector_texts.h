// The inspector's texts and facts that need no drawing: the notes at its top, the bake status,
// the dither state, and what the Output section says about saving.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/settings/settings.h"
#include "vantolin-core/image/image_source.h"
#include "vantolin-ui/image_users.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// One piece of a sentence; names are strong.
struct NotePiece {
  std::string text;
  bool strong = false;
  bool operator==(const NotePiece&) const = default;
};

// What the selected image is, as the sections test it; all false with nothing open selected.
struct InspectorFacts {
  const ImageEntry* image = nullptr;  // the selected image when it is open
  bool painted = false;
  bool group_unchanged = true;
  bool lossy = false;
  bool indexed = false;  // its result holds palette indices
  bool bake_source = false;
};
InspectorFacts inspector_facts(const ImagesWorkspace& images);

// "Editing " the owner "’s textures — …" and what saving does with them.
std::vector<NotePiece> owner_line(const ImageOwnedBy& owner, bool group_changed);
// "Used by " the users ": its UV editor paints …"; empty for no users.
std::vector<NotePiece> users_line(const ImageUsedBy& users);

// The weak note under the owner or users line, when one applies.
std::optional<std::string_view> top_note(const InspectorFacts& facts, const ImageUsers& users);

// The line under the bakes: empty, waiting, "Baking… 38%", "Baked — 1200 rays" or the failure.
std::string bake_status_line(const BakeStatus& status);

// Why the dither controls are off, or none while they are on.
std::optional<std::string_view> dither_off_note(bool palette_enabled, bool lossy);

// The formats whose options the Output section shows: the chosen one, or for "Same as source"
// each source format among the open images once, in format order.
std::vector<core::ImageFormat> output_option_formats(core::OutputFormat format, const ImagesWorkspace& images);

// Under "Same as source" for an open selected image: where it is saved.
std::optional<std::string> source_format_note(const ImagesWorkspace& images, const ImageEntry* image);

// The two size lines of a smallest-WebP result ("Lossless: 12.3 KB", "Quality 85: 9.8 KB — kept").
struct SmallestWebpLines {
  std::string lossless;
  std::string lossy;
};
// None unless the image has a result that carries both encodings' sizes.
std::optional<SmallestWebpLines> smallest_webp_lines(const ImageEntry* image, double quality);

}  // namespace vantolin::ui
