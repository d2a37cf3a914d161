// The capture queue and its paint: jobs wait until a frame hands them to the renderer and stay
// in flight until their pixels are back; a paint that never ran gives its jobs back.
#include "vantolin-ui/view3d/capture.h"

#include <algorithm>
#include <cstring>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/view3d/port.h"
#include "vantolin-ui/view3d/viewer_state.h"

namespace vantolin::ui {

namespace {

// Carries capture jobs from the code that asks for them to the renderer and back, and builds the
// frame and the finished image around them. An id goes from pending to in flight to the results,
// where take removes it. The pump hands out all pending jobs at once, inside a callback whose
// destructor returns whatever was not taken. One mutex guards the queue's containers, and helpers
// such as drop_pending rely on the caller holding it; the callback has a separate mutex for its
// own jobs.
void drop_pending(std::vector<CaptureJob>& pending, std::uint64_t id) {
  pending.erase(std::remove_if(pending.begin(), pending.end(), [id](const CaptureJob& job) { return job.id == id; }),
                pending.end());
}

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "\xC3\x97" + std::to_string(height);
}

}  // namespace

std::uint64_t CaptureQueue::push(CaptureContent content, std::uint32_t width, std::uint32_t height) {
  std::lock_guard lock(mutex_);
  // Ids count up from 1, so 0, the default in CaptureJob, does not name a queued job.
  const std::uint64_t id = ++next_id_;
  pending_.push_back(CaptureJob{std::move(content), id, width, height});
  return id;
}

bool CaptureQueue::is_done(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  return results_.contains(id);
}

std::optional<CaptureResult> CaptureQueue::take(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto found = results_.find(id);
  if (found == results_.end()) return std::nullopt;
  // Moved out before the erase destroys the entry; a second take of the same id gives nothing.
  CaptureResult result = std::move(found->second);
  results_.erase(found);
  return result;
}

// An id already in flight stays there until finish or hand_back clears it, so busy can still be
// true after a cancel.
void CaptureQueue::cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  drop_pending(pending_, id);
  results_.erase(id);
}

void CaptureQueue::finish(std::uint64_t id, CaptureResult result) {
  std::lock_guard lock(mutex_);
  // Clearing both places lets a job finish whether or not it was handed out. A repeated finish
  // replaces the earlier result.
  drop_pending(pending_, id);
  in_flight_.erase(id);
  results_.insert_or_assign(id, std::move(result));
}

bool CaptureQueue::busy() {
  std::lock_guard lock(mutex_);
  return !pending_.empty() || !in_flight_.empty();
}

std::vector<CaptureJob> CaptureQueue::hand_out() {
  std::lock_guard lock(mutex_);
  std::vector<CaptureJob> jobs = std::move(pending_);
  // A moved-from vector has no promised contents, so it is emptied before push uses it again.
  pending_.clear();
  for (const CaptureJob& job : jobs) in_flight_.insert(job.id);
  return jobs;
}

void CaptureQueue::hand_back(std::vector<CaptureJob> jobs) {
  std::lock_guard lock(mutex_);
  for (const CaptureJob& job : jobs) in_flight_.erase(job.id);
  // Returned jobs keep their turn: if 1 and 2 come back after 3 was pushed, the order is 1, 2, 3.
  jobs.insert(jobs.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
  pending_ = std::move(jobs);
}

CaptureCallback::CaptureCallback(std::shared_ptr<CaptureQueue> queue, std::vector<CaptureJob> jobs)
    : queue_(std::move(queue)), jobs_(std::move(jobs)) {}

CaptureCallback::~CaptureCallback() {
  std::vector<CaptureJob> left = take_jobs();
  // Once take_jobs has run there is nothing left here, so a job that was taken is not queued a
  // second time.
  if (!left.empty() && queue_) queue_->hand_back(std::move(left));
}

std::vector<CaptureJob> CaptureCallback::take_jobs() {
  // The lock makes the move and the clear one step, so each job reaches a single caller.
  std::lock_guard lock(mutex_);
  std::vector<CaptureJob> jobs = std::move(jobs_);
  jobs_.clear();
  return jobs;
}

void CaptureCallback::fail_all(const std::string& error) {
  for (CaptureJob& job : take_jobs()) queue_->finish(job.id, error);
}

bool pump_capture_queue(ImDrawList& painter, const std::shared_ptr<CaptureQueue>& queue, View3dPort* renderer) {
  // busy counts jobs in flight too, so frames keep coming until the results are in, and a callback
  // made meanwhile may hold no jobs.
  if (!queue || !queue->busy()) return false;
  auto callback = std::make_shared<CaptureCallback>(queue, queue->hand_out());
  if (renderer == nullptr) {
    // This empties the callback, so its destructor hands nothing back and the failed jobs are not
    // tried again next frame.
    callback->fail_all(kNoRendererError);
    return true;
  }
  renderer->add_capture(painter, std::move(callback));
  return true;
}

std::optional<std::string> capture_size_error(std::uint32_t width, std::uint32_t height, std::uint32_t largest_side) {
  if (width == 0 || height == 0) return "a capture needs a size, not " + size_text(width, height);
  if (width > largest_side || height > largest_side)
    return size_text(width, height) + " is more than this GPU draws \xE2\x80\x94 " + std::to_string(largest_side) +
           " pixels a side at most";
  return std::nullopt;
}

// A width of 100 needs 400 bytes, and (400 + 255) / 256 = 2 gives 512; a width of 64 is exactly
// 256. Widening to 64 bits first keeps width × 4 from overflowing.
std::uint64_t padded_row_bytes(std::uint32_t width) { return (std::uint64_t{width} * 4 + 255) / 256 * 256; }

ViewFrame build_capture_frame(const ViewerState& state, std::uint32_t width, std::uint32_t height, std::uint8_t side,
                              std::shared_ptr<const DrawAssets> before, std::shared_ptr<const DrawAssets> after,
                              SharedLines before_lines, SharedLines after_lines) {
  ViewFrame frame = state.view_frame({0, 0, static_cast<float>(width), static_cast<float>(height)}, std::move(before),
                                     std::move(after));
  // At 1 the before side covers the whole width in build_compare_draws, at 0 the after side does.
  frame.split = side != 0 ? 1.0f : 0.0f;
  frame.before_lines = std::move(before_lines);
  frame.after_lines = std::move(after_lines);
  return frame;
}

CaptureImage compose_split_capture(const CaptureImage& first, const CaptureImage* second, std::uint32_t width,
                                   std::uint32_t height) {
  CaptureImage out;
  out.width = width;
  out.height = height;
  out.rgba.assign(std::size_t{width} * height * 4, 0);
  // At least 1, so an image one column wide goes wholly to the first picture and gets no light
  // column. A width of 5 splits at column 2.
  const std::uint32_t left = std::max<std::uint32_t>(width / 2, 1);
  const std::uint32_t split = std::min(width, left);
  const auto copy = [&](const CaptureImage& image, std::uint32_t x0) {
    const std::uint32_t rows = std::min(image.height, height);
    const std::uint32_t columns = std::min(width - x0, image.width);
    if (columns == 0) return;
    for (std::uint32_t y = 0; y < rows; ++y)
      std::memcpy(out.rgba.data() + (std::size_t{y} * width + x0) * 4,
                  image.rgba.data() + std::size_t{y} * image.width * 4, std::size_t{columns} * 4);
  };
  copy(first, 0);
  if (second != nullptr) copy(*second, split);
  if (height > 0 && left < width) {
    for (std::uint32_t y = 0; y < height; ++y) {
      std::uint8_t* p = out.rgba.data() + (std::size_t{y} * width + split) * 4;
      // This is 0.4 × p + 153, rounded: 0 becomes 153, 100 becomes 193 and 255 stays 255.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((102u * p[c] + 39142u) / 255u);
      p[3] = 255;
    }
  }
  return out;
}

core::Result<CommandOutput> encode_capture_png(CaptureImage image, const DescribeCapture& describe) {
  auto png = core::encodeRgba8(image.rgba, image.width, image.height, 6);
  // An encoder error leaves here, so describe runs only for a PNG that exists.
  if (!png) return core::fail(png.error());
  auto [text, file_name] = describe(image);
  CommandOutput out;
  out.text = std::move(text);
  out.image = CommandImage{std::move(*png), image.width, image.height};
  out.file_name = std::move(file_name);
  return out;
}

}  // namespace vantolin::ui
