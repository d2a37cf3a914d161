// Tests of saving and exporting images: files written as they are or encoded first, the save
// dialog's answer, the export's report, unique names, the folder write and the sent sheet's data.
#include "vantolin-ui/images/export_images.h"
#include "vantolin-ui/images/save_image.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/number_text.h"

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/output_names.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

// Written bytes as a string, so that a fake encoding or a JSON file can be compared with a
// literal.
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The answer to a Run job. The width and height given here become the size of the image's result,
// and a sent sheet's data is later scaled to that size.
PreviewOutput preview(std::uint32_t width, std::uint32_t height) {
  ImagePreview image;
  image.output.image = testing::shared(testing::gradient(width, height));
  image.output.width = width;
  image.output.height = height;
  return image;
}

// An encoding that succeeded. The size is taken from the text, so the byte counts in the expected
// log lines follow from its length: "JPEGBYTES" is reported as 9 B.
EncodedFile encoded(std::string bytes, core::ImageFormat format, std::string description = "encoded") {
  EncodedFile file;
  file.bytes = testing::shared(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  file.size = bytes.size();
  file.format = format;
  file.description = std::move(description);
  return file;
}

// A refusal is a successful outcome with its flag set and its problems listed, unlike core::fail,
// which carries an error instead of a file. An export reports the first as "skip" and the second
// as "ERROR".
EncodedFile refused(core::ImageFormat format, std::vector<std::string> problems) {
  EncodedFile file;
  file.refused = true;
  file.format = format;
  file.problems = std::move(problems);
  return file;
}

// The worker is played by hand: a job stays unanswered until a test answers it, and an answer
// takes effect in the next frame(). The usual order is therefore open, settle, request, take the
// Encode jobs, answer them, frame, then reply to the dialog found in host.requests.
class SaveExportTest : public ::testing::Test {
 protected:
  // Opens without a path, so the image has no source file that a save or an export could collide
  // with; tests that need one set it themselves. A failed open is recorded as a test failure and
  // gives id 0, and the test runs on.
  std::uint64_t open(std::string name, SharedBytes bytes = testing::png_file(6, 4)) {
    auto id = open_image_bytes(images, name, std::nullopt, std::move(bytes), codecs, log);
    EXPECT_TRUE(id);
    return id.value_or(0);
  }
  // Every Run out answered, so that nothing is busy; the other jobs are returned.
  std::vector<ImageJob> settle() {
    // Taking the jobs empties the worker's list, so an Encode job that is out when this is called
    // comes back in the result and is not found by a later encodes(). Call it before the request
    // under test.
    std::vector<ImageJob> rest;
    for (ImageJob& job : worker.take_jobs()) {
      if (const auto* run = std::get_if<RunJob>(&job)) {
        // Echoes the job's own id and generation, so that the answer belongs to the run that
        // asked. The result is 6×4 whatever the image's size, which is why an 8×4 sheet exports
        // its data scaled to 6×4.
        worker.answer(PreviewAnswer{run->id, run->generation, preview(6, 4)});
      } else if (!std::holds_alternative<SetSourceJob>(job)) {
        rest.push_back(std::move(job));
      }
    }
    // The answers are taken in by update(), so without this frame the images would still count as
    // busy.
    frame();
    return rest;
  }
  // The Encode jobs sent for files (the size summaries' hash-only ones left out).
  std::vector<EncodeJob> encodes() {
    // This too empties the worker's list: a second call gives just the jobs sent since the first,
    // and jobs of other kinds are dropped here.
    std::vector<EncodeJob> out;
    for (ImageJob& job : worker.take_jobs())
      if (auto* encode = std::get_if<EncodeJob>(&job); encode && !encode->hash_only) out.push_back(std::move(*encode));
    return out;
  }
  // Each frame moves the clock on by one, so update() sees a time that keeps growing.
  void frame() { images.update(now += 1, nullptr, host, log); }
  // The id must belong to an open image, as the pointer found is used unchecked.
  ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }
  // The texts logged from a position taken earlier with log.size(). Levels are not part of it, so
  // tests that care about them look at the entries themselves.
  std::vector<std::string> lines_since(std::size_t from) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < log.size(); ++i) out.push_back(log.entries()[i].text);
    return out;
  }
  // at() throws for a path that was not written, so the test fails there instead of comparing with
  // an empty file.
  const Bytes& file(const std::string& path) { return host.fs.files.at(path); }

  // Declared before the workspace, which is built from it: members are initialised in the order of
  // their declaration.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  testing::FakeHost host;
  core::MessageLog log;
  double now = 0;
};

// With nothing changed and the output left in the source's format there is nothing to encode, so
// the dialog is asked for within save_selected_image itself, with no frame in between.
TEST_F(SaveExportTest, AnUnchangedImageIsOfferedAtOnceAndWrittenAsOpened) {
  const std::uint64_t id = open("art/photo.png");
  images.selection = id;
  settle();
  save_selected_image(images, host);
  EXPECT_TRUE(encodes().empty());
  ASSERT_EQ(host.requests.size(), 1u);
  // Copies: the request list grows with the later dialogs.
  const dialog::SaveImage asked = std::get<dialog::SaveImage>(host.requests[0]);
  // The directory in the image's name "art/photo.png" is not part of the name offered.
  EXPECT_EQ(asked.file_name, "photo.png");
  EXPECT_EQ(asked.format, core::ImageFormat::Png);
  const std::size_t from = log.size();
  images.on_save_reply(asked.id, std::filesystem::path("/out/photo.png"), host, log);
  EXPECT_EQ(file("/out/photo.png"), *entry(id).file_bytes);
  EXPECT_EQ(lines_since(from), std::vector<std::string>{"Saved /out/photo.png — the file as it is, " +
                                                        core::format_byte_size(entry(id).file_bytes->size()) + "."});
  EXPECT_TRUE(images.pending_saves.empty());

  // Painted in a UV editor: the same save writes the painted file.
  const auto paint = testing::rgba_image(6, 4, [](auto, auto) { return 0x336699FFu; });
  // Painting gives the image a new source, so from here on "the file as it is" means painted_bytes
  // and no longer the file_bytes it was opened with.
  ASSERT_TRUE(apply_painted_pixels(images, id, paint, 6, 4, true, codecs));
  settle();
  save_selected_image(images, host);
  const dialog::SaveImage again = std::get<dialog::SaveImage>(host.requests.back());
  EXPECT_GT(again.id, asked.id);
  images.on_save_reply(again.id, std::filesystem::path("/out/p2.png"), host, log);
  EXPECT_EQ(file("/out/p2.png"), *entry(id).painted_bytes);
  // Just the start is compared, as the rest of the line depends on how large the painted file came
  // out.
  EXPECT_TRUE(log.entries().back().text.starts_with("Saved /out/p2.png — the painted source as it is, "));

  // A second answer to the same request, a cancelled dialog, an unknown id: nothing is written.
  const int writes = host.fs.writes;
  // The first answer to this request removed its pending save, so the same id now finds nothing to
  // write.
  images.on_save_reply(again.id, std::filesystem::path("/out/p3.png"), host, log);
  save_selected_image(images, host);
  const std::uint64_t cancelled = std::get<dialog::SaveImage>(host.requests.back()).id;
  images.on_save_reply(cancelled, std::nullopt, host, log);
  // Cancelling uses the request up as well: a path that arrives afterwards for the same id is
  // ignored.
  images.on_save_reply(cancelled, std::filesystem::path("/out/p4.png"), host, log);
  images.on_save_reply(999, std::filesystem::path("/out/p5.png"), host, log);
  EXPECT_EQ(host.fs.writes, writes);
  EXPECT_TRUE(images.pending_saves.empty());
}

TEST_F(SaveExportTest, TheSaveDialogsAnswerIsNeverTheImagesOwnSource) {
  const std::uint64_t id = open("photo.png");
  // The image was opened from bytes alone. Giving it a path, and the fake disk a file there, makes
  // that path the source to be protected.
  entry(id).path = "/art/photo.png";
  host.fs.files["/art/photo.png"] = *entry(id).file_bytes;
  images.selection = id;
  settle();
  const int writes = host.fs.writes;
  save_selected_image(images, host);
  // The path is spelled differently from the source's but leads to the same file, so comparing the
  // two as plain text would let it through. The message repeats the path as it was picked.
  images.on_save_reply(std::get<dialog::SaveImage>(host.requests.back()).id,
                       std::filesystem::path("/art/../art/photo.png"), host, log);
  EXPECT_EQ(host.fs.writes, writes);
  EXPECT_EQ(log.entries().back().text, "Could not write /art/../art/photo.png: that is the image this was made from");
  // The refused path has used up the request; saving again needs a new dialog.
  EXPECT_TRUE(images.pending_saves.empty());
}

TEST_F(SaveExportTest, NoSelectionStillUsesUpARequestId) {
  open("a.png");
  settle();
  const std::uint64_t before = images.next_request_id;
  save_selected_image(images, host);  // nothing selected
  // An empty selection takes no request id. A selection whose image is not open does take one, as
  // the check after the next save shows, yet it leaves neither a dialog nor a pending save.
  EXPECT_EQ(images.next_request_id, before);
  images.selection = 42;  // selects nothing open
  save_selected_image(images, host);
  EXPECT_EQ(images.next_request_id, before + 1);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(images.pending_saves.empty());
}

TEST_F(SaveExportTest, AnOutputInAnotherFormatIsEncodedBeforeTheDialog) {
  const std::uint64_t id = open("photo.png");
  images.selection = id;
  settle();
  // Set after settle() and with no frame before the save, so the one file encoding found below is
  // the save's own.
  entry(id).settings.output.format = core::OutputFormat::Jpeg;
  save_selected_image(images, host);
  const std::vector<EncodeJob> sent = encodes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, id);
  EXPECT_FALSE(sent[0].hash_only);
  EXPECT_EQ(sent[0].settings.output.format, core::OutputFormat::Jpeg);
  EXPECT_TRUE(host.requests.empty());  // no dialog before the encoding

  // The answer is matched by the request id taken from the job. The next frame picks it up and
  // asks for the dialog, whose reply then writes these bytes.
  worker.answer(EncodedAnswer{id, sent[0].request, false, encoded("JPEGBYTES", core::ImageFormat::Jpeg, "JPEG q85")});
  frame();
  ASSERT_EQ(host.requests.size(), 1u);
  const auto& asked = std::get<dialog::SaveImage>(host.requests[0]);
  EXPECT_EQ(asked.file_name, "photo.jpg");
  // One id serves the encoding, the pending save and the dialog, so the dialog's reply finds the
  // file that was encoded for it.
  EXPECT_EQ(asked.id, sent[0].request);
  EXPECT_EQ(asked.format, core::ImageFormat::Jpeg);
  images.on_save_reply(asked.id, std::filesystem::path("/o/photo.jpg"), host, log);
  EXPECT_EQ(text_of(file("/o/photo.jpg")), "JPEGBYTES");
  EXPECT_EQ(log.entries().back().text, "Saved /o/photo.jpg — JPEG q85, 9 B.");

  // A refused output and a failed encoding end the save with an error line and no dialog.
  struct Case {
    core::Result<EncodedFile> outcome;
    std::string line;
  };
  // A refusal names the format and joins all its problems with spaces, while a failure gives just
  // the image's name and the error.
  const Case cases[] = {
      {refused(core::ImageFormat::Jpeg, {"JPEG has no alpha.", "Choose PNG."}),
       "photo.png cannot be saved as JPEG: JPEG has no alpha. Choose PNG."},
      {core::fail("out of memory"), "photo.png: out of memory"},
  };
  for (const Case& c : cases) {
    save_selected_image(images, host);
    // Each round saves anew and gets a request id of its own; at(0) throws if no encoding was
    // sent.
    const std::uint64_t request = encodes().at(0).request;
    worker.answer(EncodedAnswer{id, request, false, c.outcome});
    frame();
    EXPECT_EQ(log.entries().back().text, c.line);
    EXPECT_EQ(log.entries().back().level, core::LogLevel::Error);
    EXPECT_FALSE(images.pending_saves.count(request));
    // Still the one dialog from the successful save above.
    EXPECT_EQ(host.requests.size(), 1u);
  }
}

TEST_F(SaveExportTest, AOneOffEncodeIsWatchedByItsRequestId) {
  const std::uint64_t id = open("photo.png");
  settle();
  // An id that is not open gives no request.
  EXPECT_FALSE(request_image_encode(images, 404, core::ImageFormat::Webp, false));
  const auto request = request_image_encode(images, id, core::ImageFormat::Webp, true);
  ASSERT_TRUE(request);
  // The entry exists from the moment of the request and stays empty until the answer is taken in,
  // so a caller can tell "waiting" from "unknown request".
  ASSERT_TRUE(images.encode_requests.count(*request));
  EXPECT_FALSE(images.encode_requests.at(*request));  // waiting
  // Gathered by hand, because encodes() leaves out hash-only jobs and this one is hash-only.
  std::vector<EncodeJob> sent;
  for (ImageJob& job : worker.take_jobs())
    if (auto* encode = std::get_if<EncodeJob>(&job)) sent.push_back(*encode);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request, *request);
  EXPECT_TRUE(sent[0].hash_only);
  // The wanted format travels in the settings sent with the job; those of the image stay as they
  // were.
  EXPECT_EQ(sent[0].settings.output.format, core::OutputFormat::Webp);
  EXPECT_EQ(entry(id).settings.output.format, core::OutputFormat::Source);  // the image keeps its own
  worker.answer(EncodedAnswer{id, *request, true, encoded("w", core::ImageFormat::Webp)});
  frame();
  ASSERT_TRUE(images.encode_requests.at(*request));
  EXPECT_EQ(images.encode_requests.at(*request)->outcome->format, core::ImageFormat::Webp);
  // The answer goes to encode_requests and not to the image's own encoded result, which would
  // otherwise describe a format the image is not set to.
  EXPECT_FALSE(entry(id).encoded && entry(id).encoded->format == core::ImageFormat::Webp);  // not a summary
}

TEST_F(SaveExportTest, AChangedGroupEncodesEvenInTheSourceFormat) {
  const std::uint64_t id = open("photo.png");
  images.selection = id;
  settle();
  // A copy: the settings are changed here first and then handed to the group as a whole.
  core::Settings settings = images.groups.at("images").settings;
  settings.adjust.enabled = true;
  set_group_settings(images, "images", settings);
  // A group marked as changed means the file as opened is no longer the wanted result, so the save
  // must encode although the output format is still the source's.
  images.groups.at("images").changed = true;
  settle();
  save_selected_image(images, host);
  EXPECT_EQ(encodes().size(), 1u);
  EXPECT_TRUE(host.requests.empty());
}

TEST_F(SaveExportTest, OutputNamesAndUniqueExportNames) {
  struct NameCase {
    const char* name;
    core::ImageFormat format;
    const char* file;
  };
  // The directory is dropped and the last extension alone is replaced, so "a.b.png" keeps its
  // "a.b". A leading dot does not begin an extension, hence ".png.tga". Names that leave nothing
  // usable, such as "", "dir/.." and "/", become "image".
  const NameCase names[] = {
      {"photo.tga", core::ImageFormat::Png, "photo.png"}, {"archive", core::ImageFormat::Webp, "archive.webp"},
      {"a.b.png", core::ImageFormat::Png, "a.b.png"},     {"dir/x.jpeg", core::ImageFormat::Jpeg, "x.jpg"},
      {".png", core::ImageFormat::Tga, ".png.tga"},       {"", core::ImageFormat::Zorb, "image.zorb"},
      {"dir/..", core::ImageFormat::Png, "image.png"},    {"/", core::ImageFormat::Png, "image.png"},
  };
  for (const NameCase& c : names) {
    ImageEntry entry;
    entry.name = c.name;
    EXPECT_EQ(output_file_name(entry, c.format), c.file) << c.name;
  }
  std::vector<ExportFile> chosen;
  std::vector<std::string> got;
  // Names are compared without regard to case but keep their own spelling. "TILE.png" clashes with
  // "tile.png", and number 2 is taken by "tile-2.png", so it becomes "TILE-3.png". The number goes
  // before the extension, or at the end if there is none.
  for (const char* name : {"tile.png", "tile.png", "TILE.png", "archive", "archive", "a.b.png", "a.B.PNG"}) {
    got.push_back(unique_export_name(name, chosen));
    // Each name must join the list before the next is asked for, as clashes are looked up there.
    // Names are all that matter here, so the contents stay null.
    chosen.push_back({got.back(), nullptr});
  }
  EXPECT_EQ(got, (std::vector<std::string>{"tile.png", "tile-2.png", "TILE-3.png", "archive", "archive-2", "a.b.png",
                                           "a.B-2.PNG"}));
}

TEST_F(SaveExportTest, UnchangedImagesExportAsTheyAreUnderUniqueNames) {
  std::vector<std::uint64_t> ids;
  for (const char* name : {"tile.png", "x/tile.png", "TILE.png", "photo.png"}) ids.push_back(open(name));
  settle();
  // A file that is no open image's source may be replaced; the report's last line then names it.
  host.fs.files["/out/photo.png"] = {1, 2, 3};  // already there
  const std::size_t from = log.size();
  ASSERT_TRUE(request_images_export(images, kExportOwnFormats));
  EXPECT_FALSE(request_images_export(images, kExportOwnFormats));  // one at a time
  // The request alone only records what is wanted. The frame starts the export and, with nothing
  // to encode, asks for the folder at once.
  frame();
  EXPECT_TRUE(encodes().empty());  // every file as it is
  ASSERT_EQ(host.requests.size(), 1u);
  const auto& asked = std::get<dialog::PickFolder>(host.requests[0]);
  EXPECT_EQ(asked.title, "Export images to folder");
  // A reply with another id is ignored and leaves the export waiting, so the right reply after it
  // still works.
  on_images_export_folder(images, asked.id + 1, std::filesystem::path("/out"), host, log);  // not the request
  EXPECT_FALSE(host.fs.files.count("/out/tile.png"));
  on_images_export_folder(images, asked.id, std::filesystem::path("/out"), host, log);

  std::uint64_t total = 0;
  for (std::uint64_t id : ids) total += entry(id).file_bytes->size();
  const auto size = [&](std::size_t i) { return core::format_byte_size(entry(ids[i]).file_bytes->size()); };
  EXPECT_EQ(lines_since(from),
            (std::vector<std::string>{
                "Encoding 4 images each in its own format…",
                "ok    tile.png → tile.png  " + size(0),
                "ok    x/tile.png → tile-2.png  " + size(1),
                "ok    TILE.png → TILE-3.png  " + size(2),
                "ok    photo.png → photo.png  " + size(3),
                "Exported 4 written, 0 skipped, 0 failed into /out — " + core::format_byte_size(total) + " total",
                "Replaced 1 existing files: photo.png",
            }));
  EXPECT_EQ(file("/out/TILE-3.png"), *entry(ids[2]).file_bytes);
  EXPECT_EQ(file("/out/photo.png"), *entry(ids[3]).file_bytes);
  const auto* written = std::get_if<ExportWritten>(&images.last_export);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->written, 4u);
  // Back to idle, so the next export can be requested.
  EXPECT_TRUE(std::holds_alternative<ExportIdle>(images.export_state));
}

// Exported into the folder they were opened from, by another spelling of it: no source is written
// over, its result goes under the next free name that is no source either.
TEST_F(SaveExportTest, AnOpenImagesSourceIsNeverWrittenOver) {
  std::vector<std::uint64_t> ids;
  for (const char* name : {"a.png", "b.png", "a-2.png"}) {
    const std::string path = std::string("/s/") + name;
    host.fs.files[path] = *testing::png_file(6, 4);
    ids.push_back(*open_image_bytes(images, name, path, testing::shared(host.fs.files[path]), codecs, log));
  }
  // Taken before "b-2.png" is added, so it holds the three sources alone, and the check at the end
  // can demand that each is unchanged.
  const std::map<std::string, Bytes> sources = host.fs.files;
  host.fs.files["/s/b-2.png"] = {9};  // no source: replaced as ever
  settle();
  // Forces an encoding of each image, so that the bytes written differ from the sources and an
  // overwritten source would show.
  images.groups.at("images").changed = true;  // resized, say
  ASSERT_TRUE(request_images_export(images, kExportOwnFormats));
  frame();
  const std::vector<EncodeJob> sent = encodes();
  ASSERT_EQ(sent.size(), 3u);
  // Contents of one, two and three bytes tell the files apart and add up to the 6 B of the report.
  for (std::size_t i = 0; i < sent.size(); ++i)
    worker.answer(
        EncodedAnswer{ids[i], sent[i].request, false, encoded(std::string(i + 1, 'x'), core::ImageFormat::Png)});
  frame();
  const std::size_t from = log.size();
  on_images_export_folder(images, std::get<dialog::PickFolder>(host.requests.back()).id,
                          std::filesystem::path("/t/../s/"), host, log);
  // "a.png" is a source and so is "a-2.png", so the first result goes to "a-3.png". "b-2.png"
  // exists but is no source, so it is taken and reported as replaced. "a-2.png" gets a number
  // after its whole stem, "a-2-2.png", instead of being counted up to 3.
  EXPECT_EQ(lines_since(from), (std::vector<std::string>{
                                   "a.png is an open image's source, so it is written as a-3.png.",
                                   "b.png is an open image's source, so it is written as b-2.png.",
                                   "a-2.png is an open image's source, so it is written as a-2-2.png.",
                                   "Exported 3 written, 0 skipped, 0 failed into /t/../s/ — 6 B total",
                                   "Replaced 1 existing files: b-2.png",
                               }));
  for (const auto& [path, bytes] : sources) EXPECT_EQ(file(path), bytes) << path;
  EXPECT_EQ(text_of(file("/s/a-3.png")), "x");
  EXPECT_EQ(text_of(file("/s/b-2.png")), "xx");
  EXPECT_EQ(text_of(file("/s/a-2-2.png")), "xxx");
}

TEST_F(SaveExportTest, ARefusedImageIsSkippedAndTheRestWritten) {
  std::vector<std::uint64_t> ids;
  for (const char* name : {"a.png", "b.png", "c.png"}) ids.push_back(open(name));
  settle();
  // The argument is either an output format's number, applied to every image, or
  // kExportOwnFormats, which leaves each image its own.
  ASSERT_TRUE(request_images_export(images, static_cast<std::uint8_t>(core::OutputFormat::Zorb)));
  // Taken after the request and still ahead of the "Encoding…" line, because that line is logged
  // by the frame.
  const std::size_t from = log.size();
  frame();
  const std::vector<EncodeJob> sent = encodes();
  ASSERT_EQ(sent.size(), 3u);
  for (const EncodeJob& job : sent) EXPECT_EQ(job.settings.output.format, core::OutputFormat::Zorb);
  // Answered out of order; the report keeps the images' order.
  worker.answer(EncodedAnswer{ids[2], sent[2].request, false, encoded("cc", core::ImageFormat::Zorb)});
  worker.answer(EncodedAnswer{ids[1], sent[1].request, false,
                              refused(core::ImageFormat::Zorb, {"Too many colours for ZORB.", "Lower them."})});
  worker.answer(EncodedAnswer{ids[0], sent[0].request, false, encoded("aaa", core::ImageFormat::Zorb)});
  frame();
  ASSERT_EQ(host.requests.size(), 1u);
  on_images_export_folder(images, std::get<dialog::PickFolder>(host.requests[0]).id, std::filesystem::path("/e"), host,
                          log);
  // The report waits until all three are answered. A skip line gives the first problem only,
  // unlike a single save, which gives them all. The total counts written files: 3 B and 2 B make 5
  // B.
  EXPECT_EQ(lines_since(from), (std::vector<std::string>{
                                   "Encoding 3 images as ZORB…",
                                   "ok    a.png → a.zorb  3 B",
                                   "skip  b.png — not as ZORB: Too many colours for ZORB.",
                                   "ok    c.png → c.zorb  2 B",
                                   "Exported 2 written, 1 skipped, 0 failed into /e — 5 B total",
                               }));
  // The third line since the mark, after "Encoding…" and the line for a.png, is the skipped
  // image's.
  EXPECT_EQ(log.entries()[from + 2].level, core::LogLevel::Warning);
  EXPECT_EQ(text_of(file("/e/a.zorb")), "aaa");
}

TEST_F(SaveExportTest, FailuresNothingToWriteCancelledAndClosedImages) {
  std::vector<std::uint64_t> ids;
  for (const char* name : {"a.png", "b.png", "c.png"}) ids.push_back(open(name));
  settle();
  // Every image refused or failed: a warning and no dialog.
  ASSERT_TRUE(request_images_export(images, static_cast<std::uint8_t>(core::OutputFormat::Jpeg)));
  std::size_t from = log.size();
  frame();
  std::vector<EncodeJob> sent = encodes();
  ASSERT_EQ(sent.size(), 3u);
  // Closed while its encoding is out: the start line already counted three images, but the answer
  // that still arrives is neither reported nor offered for writing.
  close_image(images, ids[2]);  // its answer gets no line
  worker.answer(EncodedAnswer{ids[0], sent[0].request, false, core::fail("codec crashed")});
  // A refusal with no problems listed is still a skip; its line simply ends after the colon.
  worker.answer(EncodedAnswer{ids[1], sent[1].request, false, refused(core::ImageFormat::Jpeg, {})});
  worker.answer(EncodedAnswer{ids[2], sent[2].request, false, encoded("c", core::ImageFormat::Jpeg)});
  frame();
  EXPECT_EQ(lines_since(from), (std::vector<std::string>{
                                   "Encoding 3 images as JPEG…",
                                   "ERROR a.png: codec crashed",
                                   "skip  b.png — not as JPEG: ",
                                   "Nothing could be written — no folder was asked for.",
                               }));
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(std::holds_alternative<ExportNothingWritten>(images.last_export));

  // A cancelled folder dialog writes nothing; a failed write is counted with the report's failures.
  ASSERT_TRUE(request_images_export(images, static_cast<std::uint8_t>(core::OutputFormat::Tga)));
  // A new request clears the outcome of the export before it, so an old result cannot be taken for
  // the new one.
  EXPECT_TRUE(std::holds_alternative<ExportNotYet>(images.last_export));
  frame();
  sent = encodes();
  // The closed image is no longer part of the export.
  ASSERT_EQ(sent.size(), 2u);
  worker.answer(EncodedAnswer{ids[0], sent[0].request, false, encoded("a", core::ImageFormat::Tga)});
  worker.answer(EncodedAnswer{ids[1], sent[1].request, false, encoded("b", core::ImageFormat::Tga)});
  frame();
  from = log.size();
  on_images_export_folder(images, std::get<dialog::PickFolder>(host.requests.back()).id, std::nullopt, host, log);
  EXPECT_EQ(lines_since(from), std::vector<std::string>{"Export cancelled — nothing was written."});
  EXPECT_TRUE(std::holds_alternative<ExportNothingWritten>(images.last_export));
  EXPECT_EQ(host.fs.writes, 0);

  ASSERT_TRUE(request_images_export(images, static_cast<std::uint8_t>(core::OutputFormat::Tga)));
  frame();
  sent = encodes();
  // One image fails to encode, but the other can be written, so the folder is still asked for.
  worker.answer(EncodedAnswer{ids[0], sent[0].request, false, core::fail("no memory")});
  worker.answer(EncodedAnswer{ids[1], sent[1].request, false, encoded("b", core::ImageFormat::Tga)});
  frame();
  host.fs.dirs.insert("/f/b.tga");  // a folder where the file goes
  // Taken after the frame that logged the encoding error, so just the write error shows below. The
  // count of 2 failed covers both.
  from = log.size();
  on_images_export_folder(images, std::get<dialog::PickFolder>(host.requests.back()).id, std::filesystem::path("/f"),
                          host, log);
  EXPECT_EQ(lines_since(from),
            (std::vector<std::string>{"ERROR b.tga: Is a directory",
                                      "Exported 0 written, 0 skipped, 2 failed into /f — 0 B total"}));
  const auto* written = std::get_if<ExportWritten>(&images.last_export);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->failed, 2u);
}

TEST_F(SaveExportTest, AnExportWaitsUntilNothingIsBusy) {
  open("a.png");
  ASSERT_TRUE(request_images_export(images, kExportOwnFormats));
  // An export does not start while an image's run is unanswered; it stays requested and is tried
  // again in later frames.
  frame();  // the first Run is still out
  EXPECT_TRUE(std::holds_alternative<ExportRequested>(images.export_state));
  // Answers the run and gives one frame, which is enough for an unchanged image to get as far as
  // the folder dialog.
  settle();
  EXPECT_TRUE(std::holds_alternative<ExportAwaitingFolder>(images.export_state));
}

class SentSheetTest : public SaveExportTest {
 protected:
  // Opens an 8×4 image and records it as the sent sheet, with one sprite of 4×2 at (3, 1). The
  // sprite's source size equals its size, so its data has no "trim". Settling first leaves the
  // image with a 6×4 result.
  std::uint64_t open_sheet(std::string name) {
    const std::uint64_t id = open(std::move(name), testing::png_file(8, 4));
    settle();
    core::PlacedSprite sprite;
    sprite.name = "hero";
    sprite.x = 3;
    sprite.y = 1;
    sprite.width = 4;
    sprite.height = 2;
    sprite.source_width = 4;
    sprite.source_height = 2;
    images.sent_sheet = SentSheet{{sprite}, id, 8, 4};
    return id;
  }
};

TEST_F(SentSheetTest, ASavedSheetWritesItsDataAtTheSavedSize) {
  const std::uint64_t id = open_sheet("sheet.png");
  // Put in place of the 6×4 result that settle() left. Halving the sprite gives x 1.5, y 0.5,
  // width 2 and height 1; halves round up, hence the rectangle 2,1,2,1 below.
  entry(id).result = preview(4, 2);  // saved at half the size
  images.selection = id;
  save_selected_image(images, host);
  images.on_save_reply(std::get<dialog::SaveImage>(host.requests.back()).id, std::filesystem::path("/o/atlas.png"),
                       host, log);
  EXPECT_EQ(text_of(file("/o/atlas.json")), R"({"image":"atlas.png","size":[4,2],"names":["hero"],"rects":[2,1,2,1]})");
  const std::string json_size = core::format_byte_size(file("/o/atlas.json").size());
  EXPECT_EQ(log.entries().back().text, "Saved /o/atlas.json — the sheet's data, 1 frames, " + json_size + ".");

  // Saved as a .json file itself: the image is kept, its data is not written over it.
  save_selected_image(images, host);
  // The data goes beside the image under the same stem with ".json", which here is the image's own
  // path, so the data is refused.
  images.on_save_reply(std::get<dialog::SaveImage>(host.requests.back()).id, std::filesystem::path("/o/x.json"), host,
                       log);
  EXPECT_EQ(file("/o/x.json"), *entry(id).file_bytes);
  EXPECT_EQ(log.entries().back().text, "Could not write /o/x.json: that is the image just saved");
  EXPECT_EQ(log.entries().back().level, core::LogLevel::Error);

  // A failed image write skips the data; a data write that fails is an error line of its own.
  host.fs.dirs.insert("/o/d.png");
  host.fs.dirs.insert("/o/e.json");
  for (const char* path : {"/o/d.png", "/o/e.png"}) {
    save_selected_image(images, host);
    images.on_save_reply(std::get<dialog::SaveImage>(host.requests.back()).id, std::filesystem::path(path), host, log);
  }
  EXPECT_FALSE(host.fs.files.count("/o/d.json"));
  // The two saves log three lines: the failed d.png, the saved e.png and the failed e.json. The
  // first of them is therefore third from the end.
  EXPECT_EQ(log.entries()[log.size() - 3].text, "Could not write /o/d.png: Is a directory");
  EXPECT_EQ(log.entries().back().text, "Could not write /o/e.json: Is a directory");

  // Another image's save writes no data; a save without an extension gets ".json" appended.
  save_selected_image(images, host);
  images.on_save_reply(std::get<dialog::SaveImage>(host.requests.back()).id, std::filesystem::path("/o/plain"), host,
                       log);
  EXPECT_TRUE(host.fs.files.count("/o/plain.json"));
  // The sent sheet is tied to its image by id, so saving an image with a different id writes no
  // data beside it.
  const std::uint64_t other = open("other.png");
  settle();
  images.selection = other;
  save_selected_image(images, host);
  images.on_save_reply(std::get<dialog::SaveImage>(host.requests.back()).id, std::filesystem::path("/o/other.png"),
                       host, log);
  EXPECT_FALSE(host.fs.files.count("/o/other.json"));
}

TEST_F(SentSheetTest, AnExportedSheetIsFollowedByItsData) {
  open_sheet("sheet.png");
  ASSERT_TRUE(request_images_export(images, kExportOwnFormats));
  frame();
  on_images_export_folder(images, std::get<dialog::PickFolder>(host.requests.back()).id, std::filesystem::path("/x"),
                          host, log);
  // The result is 6×4 (the rig's preview size), so the data is scaled to it.
  const std::string json = text_of(file("/x/sheet.json"));
  // The sheet's 8×4 becomes 6×4, so x is scaled by 0.75 and y stays: x 3 becomes 2.25 and rounds
  // to 2, width 4 becomes 3.
  EXPECT_EQ(json, R"({"image":"sheet.png","size":[6,4],"names":["hero"],"rects":[2,1,3,2]})");
  // The line is searched for anywhere in the log, so its place in the report is not fixed by this
  // test.
  bool listed = false;
  for (const core::LogEntry& line : log)
    listed |= line.text == "ok    the sheet's data → sheet.json  " + core::format_byte_size(json.size());
  EXPECT_TRUE(listed);
  EXPECT_TRUE(host.fs.files.count("/x/sheet.png"));
}

TEST_F(SentSheetTest, ASheetNamedAsASourceTakesAnotherNameAndItsDataNamesThat) {
  open_sheet("sheet.png");
  // A 5×5 image under the sheet's own name, so that its bytes cannot be confused with the sheet's.
  host.fs.files["/x/sheet.png"] = *testing::png_file(5, 5);
  ASSERT_TRUE(open_image_bytes(images, "sheet.png", std::string("/x/sheet.png"),
                               testing::shared(host.fs.files["/x/sheet.png"]), codecs, log));
  settle();
  ASSERT_TRUE(request_images_export(images, kExportOwnFormats));
  frame();
  on_images_export_folder(images, std::get<dialog::PickFolder>(host.requests.back()).id, std::filesystem::path("/x"),
                          host, log);
  EXPECT_EQ(file("/x/sheet.png"), *testing::png_file(5, 5));
  // The sheet first holds "sheet.png" and the second image "sheet-2.png". In this folder
  // "sheet.png" is a source, and number 2 is taken within the export, so the sheet moves on to
  // "sheet-3.png". Its data is still called "sheet.json" but must name the image as written.
  EXPECT_TRUE(host.fs.files.count("/x/sheet-2.png"));
  EXPECT_TRUE(host.fs.files.count("/x/sheet-3.png"));
  EXPECT_EQ(text_of(file("/x/sheet.json")),
            R"({"image":"sheet-3.png","size":[6,4],"names":["hero"],"rects":[2,1,3,2]})");
}

// The fields after the name are the trim offset, the source size, the rectangle on the sheet, the
// angle and whether the sprite is turned. "rot" lists the indices of turned sprites, and "angle"
// gives an index followed by its value, leaving out sprites at angle 0.
TEST(SheetJsonForSize, ScalesRectanglesAndTurnedTrimsAcrossTheirAxes) {
  core::PlacedSprite flat{"a", 1, 3, 10, 6, 3, 5, 8, 4, 0, false};
  core::PlacedSprite turned{"b", 1, 3, 10, 6, 11, 1, 4, 8, 15, true};
  const SentSheet sheet{{flat, turned}, 7, 20, 10};
  EXPECT_EQ(sheet_json_for_size(sheet, "s.png", 20, 10),
            R"({"image":"s.png","size":[20,10],"names":["a","b"],"rects":[3,5,8,4,11,1,4,8],)"
            R"("trim":[1,3,10,6,1,3,10,6],"rot":[1],"angle":[1,15]})");
  // x by 0.5, y by 2; the turned sprite's own x lies along the sheet's y.
  EXPECT_EQ(sheet_json_for_size(sheet, "s.png", 10, 20),
            R"({"image":"s.png","size":[10,20],"names":["a","b"],"rects":[2,10,4,8,6,2,2,16],)"
            R"("trim":[1,6,5,12,2,2,20,3],"rot":[1],"angle":[1,15]})");
}

TEST(ImagesDialogReplies, TheApplicationRoutesSaveAndFolderAnswersToImages) {
  // No worker threads are started, so the test does not depend on their timing.
  App app(start_with_workspaces(AppStart{.spawn_workers = false}));
  testing::FakeHost host;
  const auto id = open_image_bytes(app.images, "photo.png", std::nullopt, testing::png_file(4, 4),
                                   core::codecless_codecs(), app.log);
  ASSERT_TRUE(id);
  app.images.selection = *id;
  save_selected_image(app.images, host);
  const std::uint64_t save = std::get<dialog::SaveImage>(host.requests.back()).id;
  // Goes through the application's routing instead of calling on_save_reply directly, so it also
  // checks that the reply reaches the images workspace.
  route_dialog_reply(app, host, dialog::SavePicked{save, std::filesystem::path("/s/photo.png")});
  EXPECT_EQ(host.fs.files.at("/s/photo.png"), *find_image(app.images, *id)->file_bytes);

  ASSERT_TRUE(request_images_export(app.images, kExportOwnFormats));
  // The export may need several updates before it asks for the folder. The limit of 20 makes a
  // stuck export fail the next check instead of looping forever.
  for (int i = 0; i < 20 && host.requests.size() < 2; ++i) app.images.update(i, nullptr, host, app.log);
  // Must hold before the last request is read as a PickFolder: with one request, that would still
  // be the save dialog and std::get would throw.
  ASSERT_EQ(host.requests.size(), 2u);
  const std::uint64_t folder = std::get<dialog::PickFolder>(host.requests.back()).id;
  route_dialog_reply(app, host, dialog::FolderPicked{folder, std::filesystem::path("/e")});
  EXPECT_TRUE(host.fs.files.count("/e/photo.png"));
}

}  // namespace
}  // namespace vantolin::ui
