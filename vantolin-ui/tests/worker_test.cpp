// Tests of the channels and the worker threads.
#include "vantolin-ui/workers/worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantolin-ui/animations/jobs.h"
#include "vantolin-ui/images/jobs.h"
#include "vantolin-ui/models/jobs.h"
#include "vantolin-ui/tests/thread_names.h"

namespace vantolin::ui {
namespace {

// A count that other threads raise and the test waits on (no sleeping).
class Counter {
 public:
  void add() {
    {
      std::lock_guard lock(mutex_);
      ++value_;
    }
    changed_.notify_all();
  }
  void wait_for(int n) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a raise that came earlier still counts. There is
    // no time limit: wait only for a count that the code under test is sure to reach.
    changed_.wait(lock, [&] { return value_ >= n; });
  }
  int value() {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int value_ = 0;
};

// ---- Channels ---------------------------------------------------------------

TEST(Channel, DeliversInOrderAndDrainsAfterTheSenderIsGone) {
  auto ends = make_channel<int>();
  // An empty return means the channel took the message; one that it cannot deliver comes back, as
  // the test of a receiver that is gone shows.
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(ends.sender.send(i));
  { Sender<int> gone = std::move(ends.sender); }
  EXPECT_EQ(ends.receiver.receive(), 1);
  EXPECT_EQ(ends.receiver.try_receive().message, 2);
  EXPECT_EQ(ends.receiver.receive(), 3);
  EXPECT_EQ(ends.receiver.receive(), std::nullopt);  // closed, without blocking
  TryReceived<int> after = ends.receiver.try_receive();
  EXPECT_FALSE(after.message);
  EXPECT_TRUE(after.closed);
}

TEST(Channel, TryReceiveTellsEmptyFromClosed) {
  auto ends = make_channel<int>();
  TryReceived<int> empty = ends.receiver.try_receive();
  EXPECT_FALSE(empty.message);
  EXPECT_FALSE(empty.closed);
}

TEST(Channel, SendHandsTheMessageBackOnceTheReceiverIsGone) {
  auto ends = make_channel<std::unique_ptr<int>>();
  { Receiver<std::unique_ptr<int>> gone = std::move(ends.receiver); }
  std::optional<std::unique_ptr<int>> back = ends.sender.send(std::make_unique<int>(7));
  ASSERT_TRUE(back);
  EXPECT_EQ(**back, 7);
}

TEST(Channel, BlockingReceiveWakesWhenTheSenderGoes) {
  auto ends = make_channel<int>();
  // Starts out holding a value, so the nullopt below can come from receive() alone.
  std::optional<int> got = 5;
  // The waiter may already be blocked or may not have started when the sender goes; either order
  // has to end in nullopt.
  std::thread waiter([&] { got = ends.receiver.receive(); });
  { Sender<int> gone = std::move(ends.sender); }
  waiter.join();
  EXPECT_EQ(got, std::nullopt);
}

// ---- Worker threads -----------------------------------------------------------

TEST(WorkerName, SystemGetsTheFirstFifteenBytes) {
  // Lengths are in bytes. "vantolin-" is 9 and three two-byte characters make 15, so only the x is
  // lost. "vantolin-abc" and one such character make 14; the next would end at 16, so it is left
  // out whole and the name stays at 14.
  struct Case {
    std::string_view name, os;
  } cases[] = {
      {"vantolin-pipeline", "vantolin-pipeli"},
      {"vantolin-models", "vantolin-models"},
      {"vantolin-animations", "vantolin-animat"},
      {"short", "short"},
      {"vantolin-\xc3\xa9\xc3\xa9\xc3\xa9x", "vantolin-\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"vantolin-abc\xc3\xa9\xc3\xa9", "vantolin-abc\xc3\xa9"},  // no half character
  };
  for (const auto& c : cases) EXPECT_EQ(os_thread_name(c.name), c.os) << c.name;
}

struct Job {
  int value = 0;
  bool gives_result = true;
};
struct Reply {
  int value = 0;
};

std::unique_ptr<JobRunner<Job, Reply>> doubling_runner() {
  return make_runner<Job, Reply>([](Job job) -> std::optional<Reply> {
    if (!job.gives_result) return std::nullopt;
    return Reply{job.value * 2};
  });
}

TEST(Worker, ThreadsCarryTheirNames) {
  auto pipeline = spawn_worker(kPipelineWorker, doubling_runner(), [] {});
  auto models = spawn_worker(kModelsWorker, doubling_runner(), [] {});
  auto animations = spawn_worker(kAnimationsWorker, doubling_runner(), [] {});
  // Read while the three remotes are still in scope, since a worker ends when its remote goes and
  // its name would go with it.
  std::set<std::string> names = testing::thread_names_of_this_process();
  EXPECT_TRUE(names.count("vantolin-pipeli")) << "pipeline";
  EXPECT_TRUE(names.count("vantolin-models")) << "models";
  EXPECT_TRUE(names.count("vantolin-animat")) << "animations";
  EXPECT_EQ(pipeline.transport(), Transport::Channel);
}

TEST(Worker, RunsJobsInOrderAndRequestsARepaintPerResult) {
  auto repaints = std::make_shared<Counter>();
  auto remote = spawn_worker(kPipelineWorker, doubling_runner(), [repaints] { repaints->add(); });
  remote.send({1});
  remote.send({2, false});  // no result: nothing sent, no repaint
  remote.send({3});
  remote.send({4});
  // Three, not four, since the second job gives no result. A repaint is asked for after the reply
  // is sent, so all three replies are ready once the count is reached.
  repaints->wait_for(3);
  EXPECT_FALSE(remote.has_queued_jobs());  // work on a thread is not a local queue
  std::vector<Reply> replies = remote.take_results();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].value, 2);
  EXPECT_EQ(replies[1].value, 6);
  EXPECT_EQ(replies[2].value, 8);
  EXPECT_EQ(repaints->value(), 3);
  EXPECT_TRUE(remote.take_results().empty());
}

// The worker's own state: tells the test when the worker has let it go.
struct Released {
  std::shared_ptr<Counter> released;
  // Only a holder that still has the counter reports, so moving the runner about on its way to the
  // thread is not taken for its end.
  ~Released() {
    if (released) released->add();
  }
  Released(std::shared_ptr<Counter> c) : released(std::move(c)) {}
  // Moving empties the source, which keeps the count at one per worker. Declaring it also rules
  // out copies, so the runner has to be built by moving.
  Released(Released&& other) noexcept : released(std::move(other.released)) {}
};

TEST(Worker, DroppingAnIdleRemoteEndsTheWorkerWithoutRunningAnything) {
  auto released = std::make_shared<Counter>();
  auto runs = std::make_shared<Counter>();
  {
    auto remote = spawn_worker(kModelsWorker, make_runner<Job, Reply>([state = Released(released), runs](Job job) {
                                 runs->add();
                                 return Reply{job.value};
                               }),
                               [] {});
  }
  // The state lives in the runner's lambda, so its end shows that the worker has let go of the
  // runner. The count of runs is read after that, when no job can start any more.
  released->wait_for(1);
  EXPECT_EQ(runs->value(), 0);
}

TEST(Worker, DroppingTheRemoteMidJobDiscardsItsResultAndEndsTheWorker) {
  auto released = std::make_shared<Counter>();
  auto started = std::make_shared<Counter>();
  auto gate = std::make_shared<Counter>();
  auto repaints = std::make_shared<Counter>();
  {
    auto remote =
        spawn_worker(kAnimationsWorker, make_runner<Job, Reply>([state = Released(released), started, gate](Job job) {
                       started->add();
                       gate->wait_for(1);
                       return Reply{job.value};
                     }),
                     [repaints] { repaints->add(); });
    remote.send({1});
    remote.send({2});  // still queued when the remote goes: never runs
    // The worker must be inside the first job before the scope closes the remote; otherwise the
    // job might not have begun, and the count of 1 below would depend on timing.
    started->wait_for(1);
  }
  gate->add();
  released->wait_for(1);
  EXPECT_EQ(started->value(), 1);
  EXPECT_EQ(repaints->value(), 0);
}

// A runner that throws ends neither the worker thread nor, inline, the interface thread: the job
// is answered with the message, and the jobs after it run as usual.
TEST(Worker, AJobThatThrowsIsAnsweredWithItsMessageAndTheWorkerGoesOn) {
  auto throwing = [] {
    return make_runner<ModelJob, ModelReply>([](ModelJob job) -> ModelReply {
      const std::uint64_t id = std::get<ModelPreviewJob>(job).id;
      // Id 2 throws a standard exception and id 3 a bare int, which has no message to pass on; 1
      // and 4 succeed, so the jobs on both sides of the failures are checked too.
      if (id == 2) throw std::runtime_error("the model has no meshes");
      if (id == 3) throw 42;
      return PreviewReply{PreviewData{}, id};
    });
  };
  auto repaints = std::make_shared<Counter>();
  ModelsRemote threaded = spawn_worker(kModelsWorker, throwing(), [repaints] { repaints->add(); });
  ModelsRemote inline_remote = ModelsRemote::run_inline(throwing());
  for (ModelsRemote* remote : {&threaded, &inline_remote}) {
    for (std::uint64_t k = 1; k <= 4; ++k) remote->send(ModelPreviewJob{nullptr, k});
    // Failed jobs are answered too, so four repaints are due. The inline remote has no thread to
    // wait for.
    if (remote == &threaded) repaints->wait_for(4);
    std::vector<PreviewReply> replies;
    // One take_results() call need not bring everything from the inline remote, so it is asked
    // again. The bound of 8 turns a lost reply into a failed size check instead of an endless
    // loop.
    for (int pass = 0; pass < 8 && replies.size() < 4; ++pass)
      for (ModelReply& reply : remote->take_results()) replies.push_back(std::get<PreviewReply>(std::move(reply)));
    ASSERT_EQ(replies.size(), 4u);
    for (std::uint64_t k = 1; k <= 4; ++k) EXPECT_EQ(replies[k - 1].id, k);
    EXPECT_TRUE(replies[0].result.ok());
    ASSERT_FALSE(replies[1].result.ok());
    EXPECT_EQ(replies[1].result.error(), "the model has no meshes");
    ASSERT_FALSE(replies[2].result.ok());
    EXPECT_EQ(replies[2].result.error(), "the job stopped with an unknown error");
    EXPECT_TRUE(replies[3].result.ok());
  }

  // A job record with no answer of its own: the job goes unanswered, the worker lives on.
  auto later = std::make_shared<Counter>();
  auto plain = spawn_worker(kPipelineWorker, make_runner<Job, Reply>([](Job job) -> Reply {
                              if (!job.gives_result) throw std::runtime_error("no");
                              return Reply{job.value};
                            }),
                            [later] { later->add(); });
  plain.send({1, false});
  plain.send({5});
  // Jobs run in order, so the second job's repaint also means the first has been dealt with, and
  // the single reply is the final count.
  later->wait_for(1);
  std::vector<Reply> replies = plain.take_results();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].value, 5);
}

}  // namespace
}  // namespace vantolin::ui
