// Captures of the 3D views: the queue between the capture commands and the frame's paint, its
// jobs and results, the per-frame pump, and the pieces around a capture (its frame, joining a
// split capture, the PNG).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <imgui.h>

#include "foundation/result.h"
#include "vantolin-ui/records/records.h"
#include "vantolin-ui/view3d/compare.h"

namespace vantolin::ui {

class View3dPort;
struct ViewerState;

using CaptureContent = std::variant<ViewFrame, SingleViewFrame>;  // the compare view, or one 3D view

struct CaptureJob {
  CaptureContent content;
  std::uint64_t id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct CaptureImage {
  std::vector<std::uint8_t> rgba;  // rows top first, no padding
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

using CaptureResult = std::variant<CaptureImage, std::string>;  // the image or an error text

inline constexpr const char* kNoRendererError = "there is no 3D renderer here to draw it with";
inline constexpr const char* kDrewNothingError = "the capture drew nothing";

// One per application; shared by the capture continuations and the capture paints.
class CaptureQueue {
 public:
  std::uint64_t push(CaptureContent content, std::uint32_t width, std::uint32_t height);
  bool is_done(std::uint64_t id);
  std::optional<CaptureResult> take(std::uint64_t id);
  void cancel(std::uint64_t id);
  void finish(std::uint64_t id, CaptureResult result);

  // Pending or in-flight work, as the pump sees it.
  bool busy();
  // Every pending job, their ids now in flight.
  std::vector<CaptureJob> hand_out();
  // Jobs a paint never prepared: out of flight and back in front of the pending ones.
  void hand_back(std::vector<CaptureJob> jobs);

 private:
  std::mutex mutex_;
  std::vector<CaptureJob> pending_;
  std::map<std::uint64_t, CaptureResult> results_;
  std::uint64_t next_id_ = 0;
  std::set<std::uint64_t> in_flight_;
};

// The jobs of one frame's capture paint. Destroyed unprepared, it gives them back to the queue.
class CaptureCallback {
 public:
  CaptureCallback(std::shared_ptr<CaptureQueue> queue, std::vector<CaptureJob> jobs);
  ~CaptureCallback();
  CaptureCallback(const CaptureCallback&) = delete;
  CaptureCallback& operator=(const CaptureCallback&) = delete;

  // Takes every job out, leaving none to give back.
  std::vector<CaptureJob> take_jobs();
  CaptureQueue& queue() { return *queue_; }
  // Finishes every job at once with `error` (no renderer to draw them).
  void fail_all(const std::string& error);

 private:
  std::shared_ptr<CaptureQueue> queue_;
  std::mutex mutex_;
  std::vector<CaptureJob> jobs_;
};

// Once a frame, after the commands ran: hands pending jobs to a capture paint on `painter`.
// True when captures are outstanding and the next frame should come at once.
bool pump_capture_queue(ImDrawList& painter, const std::shared_ptr<CaptureQueue>& queue, View3dPort* renderer);

// Why a job of this size cannot be drawn; none when it can.
std::optional<std::string> capture_size_error(std::uint32_t width, std::uint32_t height, std::uint32_t largest_side);

// Bytes per row of a read-back: width × 4 rounded up to a multiple of 256.
std::uint64_t padded_row_bytes(std::uint32_t width);

// The viewer's frame for a capture of one side (`side` nonzero: before) at width × height.
ViewFrame build_capture_frame(const ViewerState& state, std::uint32_t width, std::uint32_t height, std::uint8_t side,
                              std::shared_ptr<const DrawAssets> before, std::shared_ptr<const DrawAssets> after,
                              SharedLines before_lines, SharedLines after_lines);

struct ViewerModels {
  std::shared_ptr<const DrawAssets> before, after;
  SharedLines before_lines, after_lines;
};

// The before image at the left, the after image from the split column on, that column lightened.
CaptureImage compose_split_capture(const CaptureImage& first, const CaptureImage* second, std::uint32_t width,
                                   std::uint32_t height);

// The text and file name of a finished capture.
using DescribeCapture = std::function<std::pair<std::string, std::string>(const CaptureImage&)>;

// The PNG (zlib level 6) as a command's output, or the encoder's error text.
core::Result<CommandOutput> encode_capture_png(CaptureImage image, const DescribeCapture& describe);

}  // namespace vantolin::ui
