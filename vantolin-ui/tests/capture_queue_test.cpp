// The capture queue with a fake renderer: ids, hand-out and hand-back, finish and cancel, the
// pump's repaint and callbacks, and the pieces around a capture (sizes, frames, joining, PNG).
#include "vantolin-ui/view3d/capture.h"

#include <gtest/gtest.h>

#include <variant>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/view3d/port.h"
#include "vantolin-ui/view3d/viewer_state.h"

namespace vantolin::ui {
namespace {

// Keeps the callbacks it is given; `prepare` answers every job with a 1×1 image.
class FakePort final : public View3dPort {
 public:
  void add_view(ImDrawList&, SingleViewFrame) override {}
  void add_capture(ImDrawList&, std::shared_ptr<CaptureCallback> callback) override {
    callbacks.push_back(std::move(callback));
  }
  void prepare(const ImDrawData&) override {
    for (auto& callback : callbacks)
      for (CaptureJob& job : callback->take_jobs())
        callback->queue().finish(job.id, CaptureImage{{1, 2, 3, 255}, 1, 1});
    callbacks.clear();
  }
  std::vector<std::shared_ptr<CaptureCallback>> callbacks;
};

CaptureContent compare_content() { return ViewFrame{}; }

// The pending ids in the order the pump would take them: handed out and straight back.
std::vector<std::uint64_t> pending_ids(CaptureQueue& q) {
  std::vector<CaptureJob> jobs = q.hand_out();
  std::vector<std::uint64_t> ids;
  for (const CaptureJob& job : jobs) ids.push_back(job.id);
  q.hand_back(std::move(jobs));
  return ids;
}

TEST(CaptureQueueTest, IdsTakeCancelAndFinish) {
  CaptureQueue q;
  EXPECT_EQ(q.push(compare_content(), 4, 4), 1u);
  EXPECT_EQ(q.push(compare_content(), 4, 4), 2u);
  EXPECT_EQ(q.push(SingleViewFrame{}, 4, 4), 3u);
  EXPECT_FALSE(q.is_done(1));
  EXPECT_FALSE(q.take(1));
  // Finishing a pending job removes it too.
  q.finish(2, std::string("broken"));
  EXPECT_EQ(pending_ids(q), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_TRUE(q.is_done(2));
  auto r = q.take(2);
  ASSERT_TRUE(r);
  EXPECT_EQ(std::get<std::string>(*r), "broken");
  EXPECT_FALSE(q.take(2));
  q.cancel(1);
  EXPECT_EQ(pending_ids(q), (std::vector<std::uint64_t>{3}));
  // Cancelling a job in flight leaves it in flight; its later result stays until taken.
  auto jobs = q.hand_out();
  ASSERT_EQ(jobs.size(), 1u);
  q.cancel(3);
  EXPECT_TRUE(pending_ids(q).empty());
  EXPECT_TRUE(q.busy()) << "3 is still in flight";
  q.finish(3, CaptureImage{});
  EXPECT_FALSE(q.busy());
  EXPECT_TRUE(q.is_done(3));
  EXPECT_EQ(q.push(compare_content(), 1, 1), 4u);  // ids are never reused
}

TEST(CaptureQueueTest, UnpreparedCallbackGivesItsJobsBackInFront) {
  auto q = std::make_shared<CaptureQueue>();
  q->push(compare_content(), 1, 1);
  q->push(compare_content(), 1, 1);
  {
    CaptureCallback callback(q, q->hand_out());
    EXPECT_TRUE(pending_ids(*q).empty());
    EXPECT_TRUE(q->busy()) << "1 and 2 are in flight";
    q->push(compare_content(), 1, 1);
  }
  EXPECT_EQ(pending_ids(*q), (std::vector<std::uint64_t>{1, 2, 3}));
  // Given back, they are out of flight: cancelling the pending ones leaves nothing to do.
  for (std::uint64_t id : {1, 2, 3}) q->cancel(id);
  EXPECT_FALSE(q->busy());
  q->push(compare_content(), 1, 1);
  // Once prepared (its jobs taken) destruction gives nothing back.
  {
    CaptureCallback callback(q, q->hand_out());
    callback.take_jobs();
  }
  EXPECT_TRUE(pending_ids(*q).empty());
}

class CapturePumpTest : public ::testing::Test {
 protected:
  void SetUp() override { context_ = testing::create_headless_imgui(ImVec2(200, 100)); }
  void TearDown() override { ImGui::DestroyContext(context_); }
  bool pump(View3dPort* port) {
    ImGui::NewFrame();
    const bool repaint = pump_capture_queue(*ImGui::GetBackgroundDrawList(), queue_, port);
    ImGui::Render();
    return repaint;
  }
  ImGuiContext* context_ = nullptr;
  std::shared_ptr<CaptureQueue> queue_ = std::make_shared<CaptureQueue>();
};

TEST_F(CapturePumpTest, CallbacksWhileJobsAreOutstanding) {
  FakePort port;
  EXPECT_FALSE(pump(&port));
  EXPECT_TRUE(port.callbacks.empty());
  const auto id = queue_->push(compare_content(), 2, 2);
  EXPECT_TRUE(pump(&port));
  ASSERT_EQ(port.callbacks.size(), 1u);
  EXPECT_TRUE(pending_ids(*queue_).empty());
  EXPECT_TRUE(queue_->busy()) << "the job is in flight";
  // A frame that is never painted: the job comes back and goes out again.
  port.callbacks.clear();
  EXPECT_EQ(pending_ids(*queue_), (std::vector<std::uint64_t>{id}));
  EXPECT_TRUE(pump(&port));
  port.prepare(*ImGui::GetDrawData());
  EXPECT_TRUE(queue_->is_done(id));
  EXPECT_FALSE(pump(&port));
  // With jobs only in flight the pump still adds a callback, with no jobs.
  const auto second = queue_->push(compare_content(), 2, 2);
  auto jobs = queue_->hand_out();
  EXPECT_TRUE(pump(&port));
  ASSERT_EQ(port.callbacks.size(), 1u);
  EXPECT_TRUE(port.callbacks[0]->take_jobs().empty());
  queue_->finish(second, CaptureImage{});
}

TEST_F(CapturePumpTest, NoRendererFailsEveryJob) {
  const auto a = queue_->push(compare_content(), 2, 2);
  const auto b = queue_->push(SingleViewFrame{}, 2, 2);
  EXPECT_TRUE(pump(nullptr));
  for (auto id : {a, b})
    EXPECT_EQ(std::get<std::string>(*queue_->take(id)), "there is no 3D renderer here to draw it with");
  EXPECT_FALSE(pump(nullptr));
}

TEST(CaptureTest, SizesRowsAndFrames) {
  EXPECT_EQ(*capture_size_error(0, 5, 100),
            "a capture needs a size, not 0\xC3\x97"
            "5");
  EXPECT_EQ(*capture_size_error(101, 5, 100),
            "101\xC3\x97"
            "5 is more than this GPU draws \xE2\x80\x94 100 pixels a side at most");
  EXPECT_FALSE(capture_size_error(100, 100, 100));
  EXPECT_EQ(padded_row_bytes(1), 256u);
  EXPECT_EQ(padded_row_bytes(64), 256u);
  EXPECT_EQ(padded_row_bytes(65), 512u);
  ViewerState state;
  state.hold_mode = 1;
  state.holding = 1;
  auto lines = std::make_shared<const std::vector<LineVertex>>(2);
  const ViewFrame before = build_capture_frame(state, 300, 100, 1, nullptr, nullptr, lines, nullptr);
  EXPECT_EQ(before.split, 1.0f);
  EXPECT_EQ(before.before_lines, lines);
  EXPECT_DOUBLE_EQ(before.projection[0], 2.414213562373095 / 3);
  EXPECT_EQ(build_capture_frame(state, 300, 100, 0, nullptr, nullptr, nullptr, nullptr).split, 0.0f);
}

CaptureImage filled(std::uint32_t w, std::uint32_t h, std::uint8_t v) {
  return CaptureImage{std::vector<std::uint8_t>(std::size_t{w} * h * 4, v), w, h};
}

TEST(CaptureTest, SplitJoinsAtALightenedColumn) {
  const CaptureImage joined = compose_split_capture(filled(2, 2, 100), nullptr, 5, 3);
  // The before image at the left, transparent black elsewhere, the column at x 2 lightened.
  EXPECT_EQ(joined.rgba[0], 100);
  EXPECT_EQ(joined.rgba[(0 * 5 + 2) * 4 + 0], (102 * 0 + 39142) / 255);
  EXPECT_EQ(joined.rgba[(0 * 5 + 2) * 4 + 3], 255);
  EXPECT_EQ(joined.rgba[(0 * 5 + 3) * 4 + 3], 0);
  EXPECT_EQ(joined.rgba[(2 * 5 + 0) * 4 + 3], 0);  // below the before image
  const CaptureImage after = filled(3, 3, 200);
  const CaptureImage both = compose_split_capture(filled(2, 3, 10), &after, 5, 3);
  for (std::uint32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(both.rgba[(y * 5 + 1) * 4], 10);
    EXPECT_EQ(both.rgba[(y * 5 + 2) * 4], (102 * 200 + 39142) / 255);
    EXPECT_EQ(both.rgba[(y * 5 + 4) * 4], 200);
  }
  // One pixel wide: no divider.
  const CaptureImage thin = compose_split_capture(filled(1, 2, 7), nullptr, 1, 2);
  EXPECT_EQ(thin.rgba, filled(1, 2, 7).rgba);
}

TEST(CaptureTest, EncodesAPngWithTheDescription) {
  auto out = encode_capture_png(filled(3, 2, 255), [](const CaptureImage& image) {
    return std::pair<std::string, std::string>{
        "Captured before " + std::to_string(image.width) + "\xC3\x97" + std::to_string(image.height) + ".",
        "capture-before.png"};
  });
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->text,
            "Captured before 3\xC3\x97"
            "2.");
  EXPECT_EQ(*out->file_name, "capture-before.png");
  ASSERT_TRUE(out->image);
  EXPECT_EQ(out->image->width, 3u);
  EXPECT_EQ(out->image->png[1], 'P');
  auto bad = encode_capture_png(CaptureImage{{1, 2}, 3, 2},
                                [](const CaptureImage&) { return std::pair<std::string, std::string>{}; });
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "encodeRgba8: got 2 bytes, need 24.");
}

// A capture command as the later ones will be: it pushes a job, then polls until its result is there.
CommandOutcome capture_handler(App& app, Host&, const CommandArgs&) {
  const std::uint64_t id = app.captures->push(ViewFrame{}, 2, 1);
  return deferred([id](App& app, Host&) -> CommandOutcome {
    if (!app.captures->is_done(id)) return pending();
    auto result = app.captures->take(id);
    if (auto* error = std::get_if<std::string>(&*result)) return failed(*error);
    auto out = encode_capture_png(std::get<CaptureImage>(std::move(*result)), [](const CaptureImage& image) {
      return std::pair<std::string, std::string>{"Captured " + std::to_string(image.width) + " wide.", "capture.png"};
    });
    if (!out) return failed(out.error());
    return done(std::move(*out));
  });
}

TEST(CaptureAppTest, TheFrameHandsACommandsJobToTheRendererAndTheCommandTakesItsImage) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(800, 600));
  auto port = std::make_shared<FakePort>();
  {
    App app(start_with_workspaces(AppStart{.spawn_workers = false, .view3d = port}), context);
    app.commands = CommandQueue({{"d", {}, "cmd.capture", capture_handler, false}});
    testing::FakeHost host;
    const auto frame = [&] {
      ImGui::NewFrame();
      app.update(host);
      ImGui::Render();
    };
    frame();
    const std::uint64_t command = queue_command_json(app, host, "cmd.capture", nlohmann::json::object());
    EXPECT_TRUE(take_finished_commands(app).empty());
    frame();  // the pump hands the job over and asks for the next frame at once
    ASSERT_EQ(port->callbacks.size(), 1u);
    ASSERT_TRUE(app.next_frame_ms);
    EXPECT_EQ(*app.next_frame_ms, 0);
    port->prepare(*ImGui::GetDrawData());
    frame();  // the continuation finds the result
    const auto finished = take_finished_commands(app);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, command);
    EXPECT_EQ(finished[0].output.text, "Captured 1 wide.");
    ASSERT_TRUE(finished[0].output.image);
    frame();
    EXPECT_TRUE(port->callbacks.empty());  // nothing outstanding: no more capture paints
  }
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantolin::ui
