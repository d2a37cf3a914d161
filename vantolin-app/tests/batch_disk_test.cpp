// Batch runs on real folders through the desktop host and the real codecs: names, kinds and
// sizes as pngcheck and ImageMagick read them, sources never written over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-ui/batch/batch_run.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;
using codecs::testing::output_of;
using codecs::testing::require_tool;
using codecs::testing::run;
using codecs::testing::scratch_dir;
using codecs::testing::test_picture;
using Lines = std::vector<std::string>;

// Each test fills the art folder with put, creates a run with start and drives it to the end with
// run_all, which returns the lines a user would see. Results go to a folder inside art or beside
// it, and external tools or digests then check the files on disk instead of trusting those lines.
class BatchOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch_dir("batch-on-disk");
    // All tests use the same folder name, so leftovers are removed first; an old file would change
    // the listing and the names still free for output.
    fs::remove_all(dir);
    fs::create_directories(dir / "art");
    art = (dir / "art").string();
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk when this returns.
  void put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir / "art" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h, bool translucent = false) {
    const core::RgbaPixels p = test_picture(w, h, translucent);
    return core::encodeRgba8(p.rgba, w, h, 6).value();
  }
  std::vector<std::uint8_t> jpeg(std::uint32_t w, std::uint32_t h) {
    const core::RgbaPixels p = test_picture(w, h);
    return codec_set.encode(p.rgba, w, h, false, 85, false).value();
  }
  // Every file below the folder with its sha256.
  std::map<std::string, std::string> digests(const fs::path& folder) {
    // sha256sum prints 64 hex digits followed by the path. Keeping only the digits, under a key
    // relative to the folder, makes two snapshots comparable with a plain ==.
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        out[fs::relative(entry.path(), folder).string()] =
            output_of("sha256sum '" + entry.path().string() + "'").substr(0, 64);
    return out;
  }
  // One step may return any number of lines, so the loop goes by the run's done flag and not by
  // the lines it gets.
  Lines run_all(ui::BatchRun& batch) {
    Lines all;
    while (!batch.done)
      for (std::string& line : batch.step(host, codecs)) all.push_back(std::move(line));
    return all;
  }
  // GoogleTest's fatal assertions cannot be used in a function that returns a value, so a failed
  // create is recorded with its error and an empty run is returned.
  ui::BatchRun start(std::optional<std::string> out, std::optional<ui::BatchFormat> format,
                     core::Profile profile = core::builtin_profiles().front()) {
    auto made = ui::BatchRun::create(host, art, std::move(profile), std::move(out), format);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error());
    return made ? std::move(*made) : ui::BatchRun{};
  }

  fs::path dir;
  std::string art;
  DesktopHost host;
  // Members are initialised in the order they are declared, and codecs is built from this set and
  // the port, so both have to stay above it.
  codecs::CodecSet codec_set;
  ui::BatchModelPort port;
  ui::BatchCodecs codecs{codec_set, nullptr, port};
};

TEST_F(BatchOnDisk, OnlyImageAndModelFilesInByteOrderIntoOptimized) {
  require_tool("pngcheck");
  require_tool("identify");
  put("b.png", png(8, 6));
  put("A.PNG", png(10, 4));
  put("a.jpeg", jpeg(12, 9));
  // Three entries that the run has to pass over: a file with another extension, a file with none,
  // and a folder that merely has an image's name.
  put("c.tif", {1, 2, 3});
  put("d", {4, 5});
  fs::create_directories(dir / "art" / "e.png");
  const auto before = digests(dir / "art");

  ui::BatchRun batch = start(std::nullopt, ui::BatchFormat::Png);
  // Names are ordered by byte value, where capitals come before small letters, so A.PNG stands
  // ahead of a.jpeg.
  EXPECT_EQ(batch.files, (Lines{"A.PNG", "a.jpeg", "b.png"}));
  EXPECT_EQ(batch.out_dir, art + "/optimized");
  const Lines lines = run_all(batch);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("ok    A.PNG → A.png  10×4, ")) << lines[0];
  // a.jpeg would become a.png, which differs from the A.png already written only in case and would
  // be the same file on some file systems, so it gets a number.
  EXPECT_TRUE(lines[1].starts_with("ok    a.jpeg → a-2.png  12×9, ")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("ok    b.png → b.png  8×6, ")) << lines[2];
  const std::map<std::string, std::string> sizes{{"A.png", "10x4"}, {"a-2.png", "12x9"}, {"b.png", "8x6"}};
  for (const auto& [name, size] : sizes) {
    const std::string path = art + "/optimized/" + name;
    EXPECT_EQ(run("pngcheck -q '" + path + "' >/dev/null"), 0) << name;
    EXPECT_EQ(output_of("identify -format '%wx%h' '" + path + "'"), size) << name;
  }
  auto after = digests(dir / "art");
  // Only names from the first snapshot are compared, because the new results lie inside the same
  // folder. A source that had vanished would give an empty digest and fail.
  for (const auto& [name, digest] : before) EXPECT_EQ(after[name], digest) << name;
  EXPECT_EQ(batch.written, 3u);
}

// A name that is not UTF-8 is read by its own bytes and shown with a replacement character; a
// control character in a name is shown escaped, so it cannot break a line of the output.
TEST_F(BatchOnDisk, NamesThatAreNotUtf8OrHoldControlCharactersAreReadAndShownSafely) {
  // The byte 0xff never occurs in valid UTF-8, so this name cannot be shown as it is, yet the file
  // still has to be found and opened.
  put("bad\xff.png", png(4, 4));
  put("two\nlines.png", png(5, 3));
  put("tab\tand\x7f.png", png(2, 2));
  ui::BatchRun batch = start(std::nullopt, ui::BatchFormat::Png);
  EXPECT_EQ(batch.files, (Lines{"bad\uFFFD.png", "tab\\x09and\\x7f.png", "two\\x0alines.png"}));
  const Lines lines = run_all(batch);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("ok    bad\uFFFD.png → bad\uFFFD.png  4×4, ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("ok    tab\\x09and\\x7f.png → ")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("ok    two\\x0alines.png → ")) << lines[2];
  for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\n\t\x7f"), std::string::npos) << line;
  EXPECT_EQ(batch.written, 3u);
  EXPECT_EQ(batch.failed, 0u);
}

TEST_F(BatchOnDisk, SameKeepsTheDecodedKindAndNamesAreTakenOnce) {
  require_tool("convert");
  put("photo.JPEG", jpeg(16, 16));
  put("x.png", jpeg(8, 8));  // a JPEG under a PNG name
  put("a.png", png(6, 6));
  // The fixture can make PNG and JPEG data only, so ImageMagick supplies the TGA. It shares its
  // stem with a.png, which causes the name clash tested below.
  ASSERT_EQ(run("convert '" + art + "/a.png' '" + art + "/a.tga'"), 0);
  {
    ui::BatchRun batch = start(dir.string() + "/same", ui::BatchFormat::Same);
    const Lines lines = run_all(batch);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with("ok    photo.JPEG → photo.jpg  16×16, ")) << lines[2];
    // The kind follows the content and not the name: x.png holds JPEG data, so it is written as
    // x.jpg.
    EXPECT_TRUE(lines[3].starts_with("ok    x.png → x.jpg  8×8, ")) << lines[3];
    EXPECT_EQ(output_of("identify -format '%m' '" + dir.string() + "/same/x.jpg'"), "JPEG");
  }
  // Writes to a folder of its own, so names used by the first run cannot affect the numbering:
  // a.png keeps its name and a.tga has to become a-2.png.
  ui::BatchRun batch = start(dir.string() + "/png", ui::BatchFormat::Png);
  const Lines lines = run_all(batch);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].starts_with("ok    a.png → a.png  ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("ok    a.tga → a-2.png  6×6, ")) << lines[1];
}

TEST_F(BatchOnDisk, AnOutputFolderThatIsTheSourceFolderIsRefused) {
  put("b.png", png(8, 6));
  fs::create_directory_symlink(dir / "art", dir / "link");
  const auto before = digests(dir);
  // Four spellings of one folder: plain, with a dot, up and back down, and through a symbolic
  // link. Comparing the text of the paths would catch only the first.
  for (const std::string& out : {art, art + "/.", art + "/../art/", (dir / "link").string()}) {
    auto made = ui::BatchRun::create(host, art, core::builtin_profiles().front(), out, ui::BatchFormat::Png);
    ASSERT_FALSE(made.ok()) << out;
    EXPECT_EQ(made.error(), out +
                                " is the folder being processed: a batch never writes over its sources — choose "
                                "another output folder.");
  }
  // Covers the whole scratch folder, so it also shows that a refused run leaves no new file
  // anywhere in it.
  EXPECT_EQ(digests(dir), before);
}

TEST_F(BatchOnDisk, ATargetHardLinkedToASourceIsNeverReplaced) {
  const std::vector<std::uint8_t> source = png(8, 6);
  put("b.png", source);
  fs::create_directories(dir / "out");
  // Both names now lead to the same data on disk, so writing into out/b.png would change the
  // source although the folders differ. The run has to move on to b-2.png.
  fs::create_hard_link(dir / "art" / "b.png", dir / "out" / "b.png");
  std::ofstream(dir / "out" / "old.png") << "an earlier result";
  ui::BatchRun batch = start((dir / "out").string(), ui::BatchFormat::Png);
  const Lines lines = run_all(batch);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("ok    b.png → b-2.png  8×6, ")) << lines[0];
  auto read = host.read_file(dir / "art" / "b.png");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, source);
  EXPECT_TRUE(fs::exists(dir / "out" / "b-2.png"));
}

TEST_F(BatchOnDisk, ADistanceFieldIsWrittenAsGreyPngUnlessItIsAPlane) {
  require_tool("pngcheck");
  put("x.png", png(16, 16, true));
  core::Profile profile = core::builtin_profiles().front();
  profile.settings.sdf.enabled = true;
  profile.settings.sdf.output = core::SdfOutput::Grey16;
  {
    // No format is given here, and the distance field still comes out as a PNG; pngcheck confirms
    // the 16-bit grey that the line reports.
    ui::BatchRun batch = start(dir.string() + "/sdf", std::nullopt, profile);
    const Lines lines = run_all(batch);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("ok    x.png → x.png  SDF ")) << lines[0];
    EXPECT_NE(lines[0].find(", 16-bit, "), std::string::npos) << lines[0];
    EXPECT_NE(output_of("pngcheck '" + dir.string() + "/sdf/x.png'").find("16-bit grayscale"), std::string::npos);
  }
  // The same profile with just the output kind changed. The line then gives the picture's size
  // like any ordinary image and carries no SDF mark.
  profile.settings.sdf.output = core::SdfOutput::Plane;
  ui::BatchRun batch = start(dir.string() + "/plane", ui::BatchFormat::Png, profile);
  const Lines lines = run_all(batch);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("ok    x.png → x.png  16×16, ")) << lines[0];
}

}  // namespace
}  // namespace vantolin::app
