// Tests of the before/after strip's texts: the unchanged and painted states, the pixel kinds,
// encoder problems, size changes and the detail row.
#include "vantolin-ui/images/ui/save_compare.h"

#include "foundation/number_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

// The content is arbitrary, as the texts depend on the length. The round brackets matter: braces
// would make a vector of two elements.
SharedBytes bytes_of_length(std::size_t n) { return testing::shared(std::vector<std::uint8_t>(n, 7)); }

std::vector<std::string> texts(const std::vector<ComparePiece>& row) {
  std::vector<std::string> out;
  for (const ComparePiece& piece : row) out.push_back(piece.text);
  return out;
}

class SaveCompareTest : public ::testing::Test {
 protected:
  // The reference points into images.entries, so it is good until that list is cleared or grows.
  // The id is fixed at 1, so a test that needs another image clears the list first.
  ImageEntry& image(std::uint32_t width, std::uint32_t height, std::size_t file_size) {
    ImageEntry entry;
    entry.id = 1;
    entry.name = "p.png";
    entry.size = {width, height};
    entry.file_bytes = bytes_of_length(file_size);
    images.entries.push_back(std::move(entry));
    images.selection = 1;
    return images.entries.back();
  }
  // Without this the row shows the file as unchanged. at() throws if the workspace has no "images"
  // group.
  void change_group() { images.groups.at("images").changed = true; }
  // Everything but the size keeps its default: no palette, no note and a time of 0 ms.
  static ImagePreview result(std::uint32_t width, std::uint32_t height) {
    ImagePreview preview;
    preview.output.width = width;
    preview.output.height = height;
    return preview;
  }
  // The AFTER side: everything past the "AFTER" label.
  std::vector<ComparePiece> after(const ImageEntry& entry) {
    // The first three pieces are the BEFORE label, its text and the AFTER label. What follows
    // varies in number with the state of the image.
    std::vector<ComparePiece> row = save_compare_row(entry, images);
    EXPECT_GE(row.size(), 3u);
    EXPECT_EQ(row[2], (ComparePiece{"AFTER", CompareTone::Heading, {}, true}));
    return {row.begin() + 3, row.end()};
  }

  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
};

TEST_F(SaveCompareTest, AnUnchangedImageShowsItsFileOnBothSides) {
  // 10240 bytes are exactly 10 × 1024, hence "10.0 KB".
  const ImageEntry& entry = image(512, 512, 10240);
  const std::vector<ComparePiece> row = save_compare_row(entry, images);
  EXPECT_EQ(row[0], (ComparePiece{"BEFORE", CompareTone::Heading}));
  EXPECT_TRUE(row[1].text.starts_with("512×512 · ")) << row[1].text;
  EXPECT_TRUE(row[1].text.ends_with(" · 10.0 KB")) << row[1].text;
  EXPECT_EQ(after(entry), (std::vector<ComparePiece>{{"unchanged — the file as it is · PNG 10.0 KB"},
                                                     {"nothing changed yet", CompareTone::Weak}}));
}

// A float source is shown from its 8-bit view; BEFORE and the change on disk go by the file opened,
// as the assets list and the load line do, while the unchanged AFTER is the view a save writes.
TEST_F(SaveCompareTest, AFloatSourceShowsTheSizeOfItsFile) {
  ImageEntry& entry = image(1024, 512, 7108000);
  // The file opened had 8388608 bytes, 8 × 1024², while the 7108000 bytes in file_bytes are the
  // PNG view, 6.78 MB. The two differ so that each text shows which one it used.
  entry.float_file = {{"Radiance HDR", 8388608}};
  EXPECT_EQ(core::format_byte_size(source_file_size(entry)), "8.00 MB");
  const std::vector<ComparePiece> row = save_compare_row(entry, images);
  EXPECT_TRUE(row[1].text.ends_with(" · 8.00 MB")) << row[1].text;
  EXPECT_EQ(after(entry).front().text, "unchanged — the file as it is · PNG 6.78 MB");
  change_group();
  entry.result = result(1024, 512);
  EncodedSummary summary;
  // Half of 8388608, so the change is −50.0%; measured against the PNG view it would be −41.0%.
  summary.size = 4194304;
  summary.format = core::ImageFormat::Png;
  entry.encoded = summary;
  EXPECT_EQ(after(entry).back(), (ComparePiece{"−50.0% on disk", CompareTone::Strong}));
}

TEST_F(SaveCompareTest, APaintedTextureShowsItsChangeOnDisk) {
  struct Case {
    std::size_t painted;
    const char* change;
  };
  // The change is measured against the 10000 bytes of the file: 12000 gives +20.0% and 9650 gives
  // −3.5%. The group is not marked as changed, so the painted state shows without any processing.
  for (const Case& c : {Case{12000, "+20.0% on disk"}, Case{9650, "−3.5% on disk"}}) {
    images.entries.clear();
    ImageEntry& entry = image(64, 32, 10000);
    entry.painted_bytes = bytes_of_length(c.painted);
    const auto shown = after(entry);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].text.starts_with("64×32 · painted in a UV editor · PNG ")) << shown[0].text;
    EXPECT_EQ(shown[1], (ComparePiece{"painted, not saved yet", CompareTone::Weak}));
    EXPECT_EQ(shown[2], (ComparePiece{c.change, CompareTone::Strong}));
  }
}

TEST_F(SaveCompareTest, AChangedImageWaitsForItsResultThenItsSummary) {
  ImageEntry& entry = image(1000, 1000, 5000);
  change_group();
  // The group has changed but there is no result yet, so there is neither a size nor a format to
  // show.
  EXPECT_EQ(texts(after(entry)), std::vector<std::string>{"working…"});

  ImagePreview preview = result(500, 500);
  // 500 × 500 of 1000 × 1000 pixels is 25%, and 12.5 ms is shown as 13. No encoded summary is set,
  // so the file size stays "…".
  preview.total_ms = 12.5;
  entry.result = preview;
  EXPECT_EQ(texts(after(entry)), (std::vector<std::string>{"500×500 · RGBA8 · PNG …", "25% of the pixels · 13 ms"}));
  preview.output.prefiltered = true;
  entry.result = preview;
  EXPECT_EQ(after(entry).back(), (ComparePiece{"box prefilter active — not the exact filter path", CompareTone::Weak}));
}

TEST_F(SaveCompareTest, PixelKindsOfPalettesFieldsAndLossyPreviews) {
  ImagePreview preview = result(256, 256);
  core::StagePalette palette;  // 16 entries, the first three translucent
  // Four bytes for each entry: a grey of value i, with alpha 100 for entries 0 to 2 and 255 from
  // there on.
  for (std::uint8_t i = 0; i < 16; ++i)
    for (std::uint8_t c : {i, i, i, static_cast<std::uint8_t>(i < 3 ? 100 : 255)}) palette.palette.push_back(c);
  struct Case {
    std::size_t entries;
    std::string kind;
  };
  // The depth is the smallest of 1, 2, 4 and 8 bits that can number the entries: 16 fit in 4 bits,
  // 17 need 8. The number before α counts palette entries that are not opaque, so cutting to 2
  // entries leaves 2.
  for (const Case& c : {Case{2, "2 colours, 1bpp, 2α"}, Case{4, "4 colours, 2bpp, 3α"},
                        Case{16, "16 colours, 4bpp, 3α"}, Case{17, "17 colours, 8bpp, 3α"}}) {
    core::StagePalette p = palette;
    // Cuts the palette to the entries wanted, at 4 bytes each. The loop after it adds opaque ones
    // past 16, so the case of 17 still has 3 translucent entries.
    p.palette.resize(std::min<std::size_t>(c.entries, 16) * 4);
    while (p.palette.size() < c.entries * 4) p.palette.insert(p.palette.end(), {9, 9, 9, 255});
    preview.output.palette = p;
    EXPECT_EQ(result_pixel_kind(preview), c.kind);
  }
  preview.output.palette = palette;
  // The field's part is added after those of the palette and replaces none of them. An empty plane
  // is enough, since the text does not depend on its samples.
  preview.output.sdf_plane = std::make_shared<const zorb::SdfPlane>(zorb::SdfPlane{{}, 2});
  EXPECT_EQ(result_pixel_kind(preview), "16 colours, 4bpp, 3α, 4-level SDF");
  ImageEntry& entry = image(256, 256, 100);
  change_group();
  entry.result = preview;
  EXPECT_EQ(after(entry)[0].text, "256×256 · 16 colours, 4bpp, 3α, 4-level SDF · PNG …");

  ImagePreview lossy = result(8, 8);
  // The preview was decoded from the lossy file, so "as saved" takes the place of a pixel format
  // such as RGBA8.
  lossy.decoded_lossy = true;
  EXPECT_EQ(result_pixel_kind(lossy), "as saved");
  ImagePreview opaque = result(8, 8);
  // Eight bytes are two entries, both with alpha 255; with none translucent the α part is left
  // out.
  opaque.output.palette = core::StagePalette{{1, 2, 3, 255, 4, 5, 6, 255}};
  EXPECT_EQ(result_pixel_kind(opaque), "2 colours, 1bpp");
}

TEST_F(SaveCompareTest, EncoderProblemsAndSizesOnDisk) {
  ImageEntry& entry = image(100, 100, 2000);
  entry.settings.output.format = core::OutputFormat::Jpeg;
  change_group();
  ImagePreview preview = result(100, 100);
  preview.output.note = "Resized to fit — the palette was kept";
  entry.result = preview;
  EncodedSummary refused;
  refused.refused = true;
  refused.format = core::ImageFormat::Jpeg;
  // The strip shows the first problem up to its first full stop. The tooltip has the full text of
  // every problem, one to a line.
  refused.problems = {"JPEG has no alpha, and 12 pixels are not fully opaque. Set alpha to opaque, or save as PNG.",
                      "Second."};
  entry.encoded = refused;
  const auto shown = after(entry);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], (ComparePiece{"✗ JPEG: JPEG has no alpha, and 12 pixels are not fully opaque",
                                    CompareTone::Warning, refused.problems[0] + "\nSecond."}));
  // The note is cut at its dash, and the whole of it goes in the tooltip.
  EXPECT_EQ(shown[1], (ComparePiece{"Resized to fit", CompareTone::Warning, "Resized to fit — the palette was kept"}));
  EXPECT_EQ(shown[3], (ComparePiece{"not writable as JPEG", CompareTone::Warning}));

  struct Case {
    std::uint64_t size;
    bool identical;
    const char* change;
  };
  // A new preview without the note, so the pieces below come from the summary and the size alone.
  entry.result = result(100, 100);
  // 2000 bytes is the size of the file, so the flag alone decides between "same file" and "same
  // size on disk". 1000 bytes is half of it.
  for (const Case& c :
       {Case{2000, true, "same file"}, Case{2000, false, "same size on disk"}, Case{1000, false, "−50.0% on disk"}}) {
    EncodedSummary summary;
    summary.size = c.size;
    summary.identical_to_file = c.identical;
    summary.format = core::ImageFormat::Jpeg;
    entry.encoded = summary;
    const auto row = after(entry);
    EXPECT_EQ(row.front().text, "100×100 · RGBA8 · JPEG " + core::format_byte_size(c.size));
    EXPECT_EQ(row.back(), (ComparePiece{c.change, CompareTone::Strong}));
  }
  // Refused without a reason: "—" for the size, nothing on the detail row.
  EncodedSummary bare;
  bare.refused = true;
  bare.format = core::ImageFormat::Jpeg;
  entry.encoded = bare;
  // The row ends with the pixel share, 100 × 100 of 100 × 100, because without a reason there is
  // no "not writable" piece either.
  EXPECT_EQ(texts(after(entry)), (std::vector<std::string>{"100×100 · RGBA8 · JPEG —", "100% of the pixels · 0 ms"}));
}

}  // namespace
}  // namespace vantolin::ui
