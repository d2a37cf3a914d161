// Tests of the inspector's texts and facts: the notes at its top, the bake status, the dither
// state and what the Output section says about saving.
#include "vantolin-ui/images/ui/inspector/inspector_texts.h"

#include <gtest/gtest.h>

#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

// Runs the pieces together so a whole line can be compared as one string. With strong_only it
// skips plain pieces and puts "|" between the strong ones, so Crate and Barrel come out as
// "Crate|Barrel" and two strong names can't pass as one.
std::string joined(const std::vector<NotePiece>& pieces, bool strong_only = false) {
  std::string text;
  for (const NotePiece& piece : pieces)
    if (!strong_only || piece.strong) text += (strong_only && !text.empty() ? "|" : "") + piece.text;
  return text;
}

TEST(InspectorNotes, TheOwnerLineSaysWhatSavingDoesByOwnerAndChange) {
  struct Case {
    bool scene;
    bool changed;
    const char* tail;
  };
  const Case cases[] = {
      {true, true, "Changed, so Save Scene As writes these results into the bundle, as ZORB."},
      {true, false, "Unchanged so far: Save Scene As writes them back exactly as they are."},
      {false, true, "Changed, so export re-encodes them into the model."},
      {false, false, "Unchanged so far: export writes them back exactly as they are."},
  };
  for (const Case& c : cases) {
    // The tail depends on both flags, while the opening words depend on scene alone, so the four
    // cases cover each combination.
    const std::vector<NotePiece> pieces = owner_line(ImageOwnedBy{"Dock", c.scene}, c.changed);
    // The escapes are the UTF-8 bytes of a curly apostrophe and a long dash. A hex escape swallows
    // any hex digit that follows it; the "s" and the space after these are none, so the literals
    // need no split.
    EXPECT_EQ(joined(pieces), std::string(c.scene ? "Editing scene " : "Editing ") +
                                  "Dock\xE2\x80\x99s textures \xE2\x80\x94 one set of settings for all of them. " +
                                  c.tail);
    EXPECT_EQ(joined(pieces, true), "Dock");
  }
}

TEST(InspectorNotes, TheUsersLineNamesModelsThenTheSceneInStrongText) {
  const ImageUsedBy users{
      {ImageUser::Kind::Model, "Crate"}, {ImageUser::Kind::Model, "Barrel"}, {ImageUser::Kind::Scene, "Dock"}};
  const std::vector<NotePiece> pieces = users_line(users);
  EXPECT_EQ(joined(pieces),
            "Used by Crate, Barrel, scene Dock: its UV editor paints this image, and AO and zenith "
            "bake from that geometry.");
  // The word "scene" before Dock is plain text; just the names are strong.
  EXPECT_EQ(joined(pieces, true), "Crate|Barrel|Dock");
  // Without users there are no pieces at all, not a "Used by" with nothing after it.
  EXPECT_TRUE(users_line({}).empty());
}

TEST(InspectorNotes, TheThirdNoteOnlyForAnUnchangedUnpaintedImageWithoutOwner) {
  ImageEntry entry;
  const std::string_view untouched =
      "Nothing is changed yet: After is the file, and saving in its own format writes it back as it is. Move any "
      "control to start.";
  // The defaults count here: the group starts as unchanged and the image as unpainted, which is
  // why setting the image alone brings up the note.
  InspectorFacts facts;
  EXPECT_FALSE(top_note(facts, ImageUsedBy{}));  // nothing selected
  facts.image = &entry;
  EXPECT_EQ(top_note(facts, ImageUsedBy{}), untouched);
  EXPECT_EQ(top_note(facts, ImageUsedBy{{ImageUser::Kind::Model, "Crate"}}), untouched);
  EXPECT_FALSE(top_note(facts, ImageOwnedBy{"Dock", true}));
  facts.group_unchanged = false;
  EXPECT_FALSE(top_note(facts, ImageUsedBy{}));
  // Being painted outranks the two things that silenced the note above: the group is still marked
  // changed, and the image has an owner.
  facts.painted = true;
  const auto painted = top_note(facts, ImageOwnedBy{"Dock", true});
  ASSERT_TRUE(painted);
  EXPECT_TRUE(painted->starts_with("Painted in a UV editor \xE2\x80\x94 the pixels here are the painted ones"));
}

TEST(InspectorNotes, BakeStatusLines) {
  struct Case {
    BakeStatus status;
    std::string line;
  };
  // 0.375 is 37.5 percent and must read 38%, so the figure is rounded, not cut off. A failure
  // shows its own message with nothing put before it.
  const Case cases[] = {
      {BakeNone{}, ""},
      {BakeWaiting{}, "Bake waiting\xE2\x80\xA6"},
      {BakeRunning{0.375}, "Baking\xE2\x80\xA6 38%"},
      {BakeRunning{0.0}, "Baking\xE2\x80\xA6 0%"},
      {BakeRunning{1.0}, "Baking\xE2\x80\xA6 100%"},
      {BakeDone{123456}, "Baked \xE2\x80\x94 123456 rays"},
      {BakeFailed{"no triangles with UVs"}, "no triangles with UVs"},
  };
  for (const Case& c : cases) EXPECT_EQ(bake_status_line(c.status), c.line);
}

TEST(InspectorNotes, DitherIsOffWithoutAPaletteOrForALossyOutput) {
  EXPECT_EQ(dither_off_note(false, false), "Nothing to dither \xE2\x80\x94 colour reduction is off.");
  // With no palette and a lossy format both reasons hold, and the missing palette is the one
  // named.
  EXPECT_EQ(dither_off_note(false, true), "Nothing to dither \xE2\x80\x94 colour reduction is off.");
  EXPECT_EQ(dither_off_note(true, true), "Off while saving as a lossy format.");
  EXPECT_FALSE(dither_off_note(true, false));
}

class OutputTexts : public ::testing::Test {
 protected:
  // The reference points into images.entries. Don't keep it across another add, since push_back
  // may move the entries; the format test indexes the list instead.
  ImageEntry& add(std::uint64_t id, core::ImageFormat format) {
    ImageEntry entry;
    entry.id = id;
    entry.source_info.format = format;
    images.entries.push_back(std::move(entry));
    return images.entries.back();
  }
  // Members are built in the order they are declared, so worker must stay above images, which is
  // made from it.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
};

TEST_F(OutputTexts, SameAsSourceListsEachSourceFormatOnceInFormatOrder) {
  using F = core::ImageFormat;
  EXPECT_TRUE(output_option_formats(core::OutputFormat::Source, images).empty());
  add(1, F::Jpeg);
  EXPECT_EQ(*source_format_note(images, &images.entries[0]), "Saved as JPEG, the format it was opened in.");
  add(2, F::Png);
  add(3, F::Jpeg);
  // The images were added as JPEG, PNG, JPEG: the repeat is dropped and PNG comes first, so the
  // order is not that of opening.
  EXPECT_EQ(output_option_formats(core::OutputFormat::Source, images), (std::vector<F>{F::Png, F::Jpeg}));
  // A fixed output format gives just itself, whatever the sources are.
  EXPECT_EQ(output_option_formats(core::OutputFormat::Webp, images), (std::vector<F>{F::Webp}));
  EXPECT_EQ(output_option_formats(core::OutputFormat::Png, images), (std::vector<F>{F::Png}));
  EXPECT_EQ(output_option_formats(core::OutputFormat::Zorb, images), (std::vector<F>{F::Zorb}));
  EXPECT_EQ(*source_format_note(images, &images.entries[1]),
            "Each image in its own format \xE2\x80\x94 this one as PNG.");
  EXPECT_FALSE(source_format_note(images, nullptr));
}

TEST_F(OutputTexts, SmallestWebpSizesMarkTheKeptEncoding) {
  ImageEntry& entry = add(1, core::ImageFormat::Png);
  EXPECT_FALSE(smallest_webp_lines(&entry, 85));
  ImagePreview preview;
  entry.result = preview;
  EXPECT_FALSE(smallest_webp_lines(&entry, 85));  // no smallest-WebP run

  // Sizes are divided by 1024: 12595 gives 12.3 KB and 10035 gives 9.8 KB, where 1000 would give
  // 12.6 and 10.0.
  preview.smallest_webp = WebpSizes{12595, 10035};
  preview.output_settings.webpLossless = false;  // the lossy file was kept
  // The result takes a copy of preview, so each later change to preview has to be assigned again.
  entry.result = preview;
  auto lines = smallest_webp_lines(&entry, 85);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->lossless, "Lossless: 12.3 KB");
  EXPECT_EQ(lines->lossy, "Quality 85: 9.8 KB \xE2\x80\x94 kept");

  // 900 is under 1024 and stays in bytes; a size that is absent reads "refused".
  preview.smallest_webp = WebpSizes{900, std::nullopt};
  preview.output_settings.webpLossless = true;
  entry.result = preview;
  lines = smallest_webp_lines(&entry, 85);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->lossless, "Lossless: 900 B \xE2\x80\x94 kept");
  EXPECT_EQ(lines->lossy, "Quality 85: refused");

  preview.smallest_webp = WebpSizes{std::nullopt, 700};
  preview.output_settings.webpLossless = true;  // a stale flag never marks a refused encoding
  entry.result = preview;
  EXPECT_EQ(smallest_webp_lines(&entry, 90)->lossless, "Lossless: refused");
  // The lossy line gets no mark either, because the flag names the lossless one. The quality shown
  // is the argument, 90 here and 85 above.
  EXPECT_EQ(smallest_webp_lines(&entry, 90)->lossy, "Quality 90: 700 B");
}

}  // namespace
}  // namespace vantolin::ui
