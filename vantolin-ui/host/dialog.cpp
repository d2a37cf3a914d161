// What each dialog request shows, and the reply it gets.
#include "vantolin-ui/host/dialog.h"

#include <array>

namespace vantolin::ui {

namespace {

// Merges several lambdas into one callable, so `std::visit` picks the lambda whose parameter
// matches the request held. A request type that no lambda takes does not compile, so a new dialog
// must be handled in both visits below.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Takes the lambda types from the braces, as they have no names to write out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The first filter is the union of the other three: 8 image extensions, 1 model and 3 scene ones
// make its 12. An extension added to one group has to go into the first as well.
std::vector<FileFilter> open_filters() {
  return {
      {"Everything Vantolin reads",
       {"png", "tga", "jpg", "jpeg", "webp", "zorb", "hdr", "exr", "glb", "qesh", "json", "zip"}},
      {"Images", {"png", "tga", "jpg", "jpeg", "webp", "zorb", "hdr", "exr"}},
      {"Models", {"glb"}},
      {"Scenes", {"json", "qesh", "zip"}},
  };
}

FileFilter image_filter(core::ImageFormat format) {
  switch (format) {
    case core::ImageFormat::Png: return {"PNG", {"png"}};
    case core::ImageFormat::Tga: return {"TGA", {"tga"}};
    case core::ImageFormat::Jpeg: return {"JPEG", {"jpg"}};
    case core::ImageFormat::Webp: return {"WebP", {"webp"}};
    case core::ImageFormat::Zorb: return {"ZORB", {"zorb"}};
  }
  // Reached only by a value outside the enumerators; PNG is also the default format of a
  // `SaveImage` request.
  return {"PNG", {"png"}};
}

// The requested format first, then the others in their usual order.
std::vector<FileFilter> save_image_filters(core::ImageFormat requested) {
  // Kept by hand: a format left out here is offered only when it is the one requested.
  constexpr std::array all = {core::ImageFormat::Png, core::ImageFormat::Tga, core::ImageFormat::Jpeg,
                              core::ImageFormat::Webp, core::ImageFormat::Zorb};
  // Requesting Tga gives TGA, PNG, JPEG, WebP, ZORB: the loop skips the requested format so that
  // it is not listed twice.
  std::vector<FileFilter> filters{image_filter(requested)};
  for (auto format : all)
    if (format != requested) filters.push_back(image_filter(format));
  return filters;
}

// No paths means no choice was made. Otherwise the front path is moved out and further ones are
// dropped, so call this once per vector.
std::optional<std::filesystem::path> first(std::vector<std::filesystem::path>& paths) {
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

}  // namespace

DialogSpec dialog_spec(const DialogRequest& request) {
  using Kind = DialogSpec::Kind;
  // Fields a request does not set keep their defaults; for `Open` and `SaveImage` the title stays
  // unset, which asks for the service's own.
  DialogSpec spec;
  std::visit(Overloaded{
                 [&](const dialog::Open&) {
                   spec.kind = Kind::OpenFiles;
                   spec.filters = open_filters();
                 },
                 [&](const dialog::SaveImage& r) {
                   spec.kind = Kind::SaveFile;
                   spec.file_name = r.file_name;
                   spec.filters = save_image_filters(r.format);
                 },
                 [&](const dialog::PickFolder& r) {
                   spec.kind = Kind::PickFolder;
                   spec.title = r.title;
                 },
                 [&](const dialog::SaveFile& r) {
                   spec.kind = Kind::SaveFile;
                   spec.title = r.title;
                   spec.file_name = r.file_name;
                   spec.filters = r.filters;
                 },
                 [&](const dialog::PickFile& r) {
                   spec.kind = Kind::OpenFile;
                   spec.title = r.title;
                   spec.filters = r.filters;
                 },
                 [&](const dialog::PickFiles& r) {
                   spec.kind = Kind::OpenFiles;
                   spec.title = r.title;
                   spec.filters = r.filters;
                 },
                 [&](const dialog::Confirm& r) {
                   spec.kind = Kind::Confirm;
                   spec.title = r.title;
                   // The blank line is added only with a detail to follow, so a lone message has
                   // no trailing line breaks.
                   spec.text = r.detail.empty() ? r.message : r.message + "\n\n" + r.detail;
                   spec.confirm_label = r.confirm_label;
                   spec.other_label = r.other_label;
                 },
             },
             request);
  return spec;
}

// No paths and no confirmation give the reply's empty form: an empty list, an unset path, or `yes`
// and `other` both false. A request's id is still carried, so the asker can match it.
DialogReply cancelled_reply(const DialogRequest& request) { return answered_reply(request, {}, false); }

// The request alone decides the kind of reply: a confirmation ignores `paths`, and file dialogs
// ignore `confirmed` and `other`.
DialogReply answered_reply(const DialogRequest& request, std::vector<std::filesystem::path> paths, bool confirmed,
                           bool other) {
  // Only a question that has a third button can be answered with it.
  const auto* confirm = std::get_if<dialog::Confirm>(&request);
  const bool third = other && confirm && !confirm->other_label.empty();
  // Each lambda spells out `DialogReply`, because `std::visit` needs one return type from them
  // all.
  return std::visit(Overloaded{
                        [&](const dialog::Open&) -> DialogReply { return dialog::Opened{std::move(paths)}; },
                        [&](const dialog::SaveImage& r) -> DialogReply {
                          return dialog::SavePicked{r.id, first(paths)};
                        },
                        [&](const dialog::PickFolder& r) -> DialogReply {
                          return dialog::FolderPicked{r.id, first(paths)};
                        },
                        [&](const dialog::SaveFile& r) -> DialogReply {
                          return dialog::SavePicked{r.id, first(paths)};
                        },
                        [&](const dialog::PickFile& r) -> DialogReply {
                          return dialog::FilePicked{r.id, first(paths)};
                        },
                        [&](const dialog::PickFiles& r) -> DialogReply {
                          return dialog::FilesPicked{r.id, std::move(paths)};
                        },
                        [&](const dialog::Confirm& r) -> DialogReply {
                          // The third button wins, so at most one flag is set: with both arguments
                          // true, a labelled third button gives `yes` false and `other` true, and
                          // without a label it is the reverse.
                          return dialog::Confirmed{r.id, confirmed && !third, third};
                        },
                    },
                    request);
}

}  // namespace vantolin::ui
