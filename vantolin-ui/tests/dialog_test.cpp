/*
 * Checks how dialog requests become plain descriptions and how outcomes become replies.
 * dialog_spec turns a request into a DialogSpec holding kind, title, text and filters, while
 * answered_reply and cancelled_reply turn the user's choice into the DialogReply for that request.
 * Requests that carry a number get the same number back in the reply, so an asker can match the
 * answer to its question.
 */
#include "vantolin-ui/host/dialog.h"

#include <gtest/gtest.h>

namespace vantolin::ui {
namespace {

// Keeps the filters' order, so comparing the result checks the sequence as well as the set.
std::vector<std::string> filter_names(const DialogSpec& spec) {
  std::vector<std::string> names;
  for (const auto& f : spec.filters) names.push_back(f.name);
  return names;
}

TEST(Dialog, OpenShowsTheFourFixedFilters) {
  const DialogSpec spec = dialog_spec(dialog::Open{});
  EXPECT_EQ(spec.kind, DialogSpec::Kind::OpenFiles);
  EXPECT_FALSE(spec.title.has_value());
  EXPECT_EQ(filter_names(spec), (std::vector<std::string>{"Everything Vantolin reads", "Images", "Models", "Scenes"}));
  EXPECT_EQ(spec.filters[0].extensions, (std::vector<std::string>{"png", "tga", "jpg", "jpeg", "webp", "zorb", "hdr",
                                                                  "exr", "glb", "qesh", "json", "zip"}));
  EXPECT_EQ(spec.filters[3].extensions, (std::vector<std::string>{"json", "qesh", "zip"}));
}

TEST(Dialog, SaveImagePutsTheRequestedFormatFirst) {
  const struct {
    core::ImageFormat format;
    std::vector<std::string> names;
  } cases[] = {
      {core::ImageFormat::Png, {"PNG", "TGA", "JPEG", "WebP", "ZORB"}},
      {core::ImageFormat::Webp, {"WebP", "PNG", "TGA", "JPEG", "ZORB"}},
      {core::ImageFormat::Zorb, {"ZORB", "PNG", "TGA", "JPEG", "WebP"}},
  };
  // The requested format moves to the front and the others keep the order PNG, TGA, JPEG, WebP,
  // ZORB, so asking for WebP leaves ZORB directly after JPEG.
  for (const auto& c : cases) {
    const DialogSpec spec = dialog_spec(dialog::SaveImage{"out.png", 7, c.format});
    EXPECT_EQ(filter_names(spec), c.names);
    EXPECT_EQ(spec.file_name, "out.png");
    EXPECT_EQ(spec.filters[0].extensions.size(), 1u);
  }
  EXPECT_EQ(dialog_spec(dialog::SaveImage{"a", 1, core::ImageFormat::Jpeg}).filters[0].extensions,
            std::vector<std::string>{"jpg"});
}

TEST(Dialog, ConfirmText) {
  // With an empty detail the message stands alone, with no trailing blank line.
  EXPECT_EQ(dialog_spec(dialog::Confirm{"T", "Replace it?", "", "Replace", 3}).text, "Replace it?");
  const DialogSpec both = dialog_spec(dialog::Confirm{"T", "Replace it?", "It exists.", "Replace", 3});
  EXPECT_EQ(both.text, "Replace it?\n\nIt exists.");
  EXPECT_EQ(both.confirm_label, "Replace");
  EXPECT_EQ(both.title, "T");
}

TEST(Dialog, RepliesCarryTheAskersId) {
  const std::vector<std::filesystem::path> two{"/a.png", "/b.png"};
  EXPECT_EQ(answered_reply(dialog::Open{}, two, false), DialogReply(dialog::Opened{two}));
  EXPECT_EQ(cancelled_reply(dialog::Open{}), DialogReply(dialog::Opened{}));
  // A save takes a single path out of the list, whereas Open and PickFiles return the list whole.
  EXPECT_EQ(answered_reply(dialog::SaveFile{"t", "f", {}, 9}, {"/x"}, false),
            DialogReply(dialog::SavePicked{9, std::filesystem::path("/x")}));
  EXPECT_EQ(cancelled_reply(dialog::PickFolder{"t", 4}), DialogReply(dialog::FolderPicked{4, std::nullopt}));
  EXPECT_EQ(answered_reply(dialog::PickFiles{"t", {}, 5}, two, false), DialogReply(dialog::FilesPicked{5, two}));
  EXPECT_EQ(answered_reply(dialog::Confirm{"t", "m", "", "Go", 6}, {}, true), DialogReply(dialog::Confirmed{6, true}));
  EXPECT_EQ(cancelled_reply(dialog::Confirm{"t", "m", "", "Go", 6}), DialogReply(dialog::Confirmed{6, false}));
  // Kinds are the variant order.
  EXPECT_EQ(DialogReply(dialog::Confirmed{}).index(), 5u);
}

}  // namespace
}  // namespace vantolin::ui
