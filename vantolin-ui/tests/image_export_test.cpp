// Tests of export planning: a file written as it is, a painted source, fresh encodings asked of
// the pipeline worker, and the start shared by the single-image export commands.
#include "vantolin-ui/commands/images/image_export.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/io/tga.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"

namespace vantolin::ui {
namespace {

// Handed to plan_image_export as the label for a file that goes out untouched. The command test
// never passes it, yet expects the same text back, so this wording has to match what
// start_image_export uses.
constexpr std::string_view kLabel = "the file as it is — nothing was changed";

// Gives the tests a source that isn't PNG, so that asking for PNG, or turning on a grey field,
// calls for a new encoding.
SharedBytes tga_file(std::uint32_t width, std::uint32_t height) {
  return testing::shared(core::encode_tga(testing::gradient(width, height), width, height, true).value());
}

class ImageExportTest : public ::testing::Test {
 protected:
  // Returns 0 when the open fails. The failure is recorded with EXPECT_TRUE because gtest's ASSERT
  // macros can't be used in a function that returns a value.
  std::uint64_t open(std::string name, SharedBytes bytes) {
    auto id = open_image_bytes(images, name, std::nullopt, std::move(bytes), codecs, log);
    EXPECT_TRUE(id);
    // Emptied here so that a later encodes() reports what the test itself caused, not the work of
    // opening.
    worker.take_jobs();  // the source and its first run
    return id.value_or(0);
  }
  // Drains the worker: encode jobs are returned and jobs of other kinds are dropped, so a second
  // call shows just what was posted in between.
  std::vector<EncodeJob> encodes() {
    std::vector<EncodeJob> out;
    for (ImageJob& job : worker.take_jobs())
      if (auto* encode = std::get_if<EncodeJob>(&job)) out.push_back(std::move(*encode));
    return out;
  }
  // Dereferences the lookup unchecked, so pass ids of open images.
  ImageEntry& entry(std::uint64_t id) { return *find_image(images, id); }

  // Must stay declared before `images`, whose initialiser uses it; members are built in
  // declaration order.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
};

TEST_F(ImageExportTest, AnUnchangedImageInItsSourceFormatIsWrittenAsItIs) {
  const std::uint64_t id = open("photo.png", testing::png_file(6, 4));
  // Naming no format and naming the source's own format must lead to the same plan.
  for (std::optional<core::ImageFormat> format :
       {std::optional<core::ImageFormat>(), std::optional(core::ImageFormat::Png)}) {
    const ExportPlan plan = plan_image_export(images, id, format, kLabel);
    const auto* unchanged = std::get_if<ExportUnchanged>(&plan);
    ASSERT_NE(unchanged, nullptr);
    // SharedBytes is a shared pointer, so this compares addresses: an equal copy of the file would
    // fail.
    EXPECT_EQ(unchanged->bytes, entry(id).file_bytes) << "shared, not copied";
    EXPECT_EQ(unchanged->size, entry(id).file_bytes->size());
    EXPECT_EQ(unchanged->label, kLabel);
    EXPECT_EQ(unchanged->format, core::ImageFormat::Png);
  }
  EXPECT_TRUE(encodes().empty());
  EXPECT_TRUE(images.encode_requests.empty());

  // Each pixel becomes the bytes 33 66 99 FF, 96 bytes for 6 × 4, in place of the gradient.
  const auto paint = testing::rgba_image(6, 4, [](auto, auto) { return 0x336699FFu; });
  ASSERT_TRUE(apply_painted_pixels(images, id, paint, 6, 4, true, codecs));
  const ExportPlan painted = plan_image_export(images, id, std::nullopt, kLabel);
  const auto* unchanged = std::get_if<ExportUnchanged>(&painted);
  ASSERT_NE(unchanged, nullptr);
  EXPECT_EQ(unchanged->bytes, entry(id).painted_bytes);
  EXPECT_NE(unchanged->bytes, entry(id).file_bytes);
  // kLabel was passed in here too, but a painted source replaces it with its own text.
  EXPECT_EQ(unchanged->label, "the painted source as it is");
}

TEST_F(ImageExportTest, AnotherFormatOrAChangedGroupAsksTheWorkerForAnEncoding) {
  struct Case {
    std::string name;
    bool tga_source;
    std::optional<core::ImageFormat> format;
    // A plain function pointer is enough because the lambdas capture nothing; the generic ones
    // take their parameter types from this signature.
    void (*change)(ImagesWorkspace&, ImageEntry&);
    core::OutputFormat sent_format;  // the job's output format: the override, else the image's own
  };
  const Case cases[] = {
      {"export.png of a TGA", true, core::ImageFormat::Png, [](auto&, auto&) {}, core::OutputFormat::Png},
      {"export.zorb of a PNG", false, core::ImageFormat::Zorb, [](auto&, auto&) {}, core::OutputFormat::Zorb},
      {"a changed group", false, std::nullopt, [](auto& ws, auto& e) { ws.groups.at(e.group).changed = true; },
       core::OutputFormat::Source},
      {"a WebP output", false, std::nullopt,
       [](auto&, auto& e) { e.settings.output.format = core::OutputFormat::Webp; }, core::OutputFormat::Webp},
      {"a grey field of a TGA", true, std::nullopt,
       [](auto&, auto& e) {
         // The output format stays Source, and the job says so, yet the TGA can't be written as it
         // is once it becomes a grey field.
         e.settings.sdf.enabled = true;
         e.settings.sdf.output = core::SdfOutput::Grey8;
       },
       core::OutputFormat::Source},
  };
  for (const Case& c : cases) {
    const std::uint64_t id = open(c.name, c.tga_source ? tga_file(6, 4) : testing::png_file(6, 4));
    // Has to come before the plan, which is decided from the settings and group state at the time
    // of the call.
    c.change(images, entry(id));
    const ExportPlan plan = plan_image_export(images, id, c.format, kLabel);
    const auto* encoding = std::get_if<ExportEncoding>(&plan);
    ASSERT_NE(encoding, nullptr) << c.name;
    ASSERT_TRUE(images.encode_requests.contains(encoding->request)) << c.name;
    // The key is present with an empty value while the answer is awaited; a missing key would mean
    // that nothing was asked.
    EXPECT_FALSE(images.encode_requests.at(encoding->request)) << "pending";
    const std::vector<EncodeJob> sent = encodes();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].id, id);
    // The same request number links the plan, the entry in encode_requests and the job.
    EXPECT_EQ(sent[0].request, encoding->request);
    EXPECT_FALSE(sent[0].hash_only);
    EXPECT_EQ(sent[0].settings.output.format, c.sent_format) << c.name;
  }
  // A grey field of a PNG resolves to PNG: its file is written as it is.
  images.groups.at("images").changed = false;
  // The group's changed flag is down again, so the field settings are what this plan is tested on.
  const std::uint64_t png = open("field.png", testing::png_file(6, 4));
  entry(png).settings.sdf.enabled = true;
  entry(png).settings.sdf.output = core::SdfOutput::Grey16;
  EXPECT_TRUE(std::holds_alternative<ExportUnchanged>(plan_image_export(images, png, std::nullopt, kLabel)));
}

TEST_F(ImageExportTest, AnImageThatIsNotOpenHasNoPlanAndNoEncode) {
  const ExportPlan plan = plan_image_export(images, 404, core::ImageFormat::Png, kLabel);
  ASSERT_TRUE(std::holds_alternative<ExportError>(plan));
  // The message writes an id as "img" and its number, so 404 reads img404.
  EXPECT_EQ(std::get<ExportError>(plan).message, "No image with id \"img404\".");

  const auto refused = request_export_encode(images, 404, std::nullopt, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No image with id \"img404\".");
  // Both refusals come before a request is recorded, so no pending entry is left behind.
  EXPECT_TRUE(images.encode_requests.empty());

  // The check's flag reaches the job.
  const std::uint64_t id = open("a.png", testing::png_file(2, 2));
  const auto request = request_export_encode(images, id, core::ImageFormat::Zorb, true);
  ASSERT_TRUE(request);
  const std::vector<EncodeJob> sent = encodes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request, *request);
  EXPECT_TRUE(sent[0].hash_only);
  EXPECT_EQ(sent[0].settings.output.format, core::OutputFormat::Zorb);
}

// The export's remainder as the commands would plug it in: it keeps what it was started with.
std::optional<ExportStart> started;
// Lets the test inspect the start without running an export: start_image_export calls this before
// it returns, and the Continuation given back is not run here.
Continuation keep_start(ExportStart start) {
  started = std::move(start);
  return [](App&, Host&) { return done("finished"); };
}

TEST_F(ImageExportTest, TheExportCommandsStartFromTheTargetAndItsPlan) {
  // The opening order matters: the target "2" below means the second image, b.tga.
  const std::uint64_t png = open("a.png", testing::png_file(2, 2));
  const std::uint64_t tga = open("b.tga", tga_file(2, 2));
  // Used when the arguments hold no usable target, as in the first and last cases.
  images.selection = png;
  struct Case {
    // A braced pair that begins with a string makes nlohmann::json build an object, so {{"target",
    // "2"}} is {"target": "2"}.
    nlohmann::json args;
    std::optional<core::ImageFormat> format;
    std::uint64_t image;
    // Follows from the format: none gives Save, Png gives Png and Zorb gives Zorb.
    ExportCommand command;
    bool as_it_is;
  };
  const Case cases[] = {
      {nlohmann::json::object(), std::nullopt, png, ExportCommand::Save, true},
      {{{"target", "b.tga"}}, std::nullopt, tga, ExportCommand::Save, true},
      {{{"target", "2"}}, core::ImageFormat::Png, tga, ExportCommand::Png, false},
      {{{"target", 1}}, core::ImageFormat::Zorb, png, ExportCommand::Zorb, false},  // a number is no target
  };
  for (const Case& c : cases) {
    // Without this, a start kept from the previous case could satisfy the check below.
    started.reset();
    CommandOutcome outcome = start_image_export(images, c.args, c.format, keep_start);
    ASSERT_TRUE(std::holds_alternative<CommandOutcome::Deferred>(outcome.value)) << c.args.dump();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->image, c.image);
    EXPECT_EQ(started->command, c.command);
    EXPECT_EQ(started->as_it_is, c.as_it_is);
    EXPECT_EQ(std::holds_alternative<ExportUnchanged>(started->plan), c.as_it_is);
    if (c.as_it_is) EXPECT_EQ(std::get<ExportUnchanged>(started->plan).label, kLabel);
  }
  // Discards the encodes asked for by the PNG and Zorb cases, so the final emptiness check covers
  // the failing calls alone.
  encodes();

  // A target that names nothing, and a selection no longer open, fail before any encode.
  started.reset();
  // Returns a placeholder when the command did not fail, so the comparison reports a mismatch
  // rather than reading a null pointer.
  const auto message = [&](const nlohmann::json& args) {
    CommandOutcome outcome = start_image_export(images, args, core::ImageFormat::Png, keep_start);
    const auto* failure = std::get_if<CommandOutcome::Failed>(&outcome.value);
    return failure ? failure->message : std::string("(not failed)");
  };
  // a.png is still selected here: a target that matches nothing is an error and doesn't fall back
  // to the selection.
  EXPECT_EQ(message({{"target", "c.png"}}), "no image matching \"c.png\"");
  // Two images are open and neither has id 7, so this selection is set but stale, which gives a
  // different message from having none.
  images.selection = 7;
  EXPECT_EQ(message(nlohmann::json::object()), "No image with id \"img7\".");
  images.selection.reset();
  EXPECT_EQ(message(nlohmann::json::object()), "no image selected — specify one by name or index");
  EXPECT_FALSE(started);
  EXPECT_TRUE(encodes().empty());
}

}  // namespace
}  // namespace vantolin::ui
