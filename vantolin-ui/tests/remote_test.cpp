// Tests of the worker remote over its three transports.
#include "vantolin-ui/workers/remote.h"

#include "vantolin-ui/images/messages.h"
#include "vantolin-ui/models/messages.h"
#include "vantolin-ui/workers/kept_back.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vantolin::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- A pipeline-like worker: forget jobs give no result ----------------------

struct ImageJob {
  enum Kind { Run, Forget } kind = Run;
  std::uint64_t image_id = 0;
  // Tells apart runs of the same image; the result carries it back so that the receiver can spot
  // an answer to an older run.
  std::uint64_t generation = 0;
};
struct ImageResult {
  std::uint64_t image_id = 0;
  std::uint64_t generation = 0;
};

// Notes the id before looking at the kind, so forget jobs show up in the list as well. The list is
// held by pointer and must outlive the runner. An empty optional means the job ran and has no
// answer.
std::unique_ptr<JobRunner<ImageJob, ImageResult>> image_runner(std::vector<std::uint64_t>* ran) {
  return make_runner<ImageJob, ImageResult>([ran](ImageJob job) -> std::optional<ImageResult> {
    ran->push_back(job.image_id);
    if (job.kind == ImageJob::Forget) return std::nullopt;
    return ImageResult{job.image_id, job.generation};
  });
}

using ImageRemote = WorkerRemote<ImageJob, ImageResult>;

// The far ends of a channel remote, held by the test in place of a worker thread.
struct FakeWorker {
  Receiver<ImageJob> jobs;
  Sender<ImageResult> results;
};

// Makes one channel each way, gives the near ends to the remote and puts the far ends in worker.
// Whatever ends worker held before are dropped by the assignment.
ImageRemote channel_remote(FakeWorker& worker) {
  auto jobs = make_channel<ImageJob>();
  auto results = make_channel<ImageResult>();
  worker = {std::move(jobs.receiver), std::move(results.sender)};
  return ImageRemote::over_channel(std::move(jobs.sender), std::move(results.receiver));
}

TEST(ChannelRemote, DrainsEveryReadyResultInOrderAndHasNoLocalQueue) {
  FakeWorker worker;
  ImageRemote remote = channel_remote(worker);
  EXPECT_EQ(remote.transport(), Transport::Channel);
  EXPECT_TRUE(remote.take_results().empty());

  remote.send({ImageJob::Run, 1, 1});
  EXPECT_FALSE(remote.has_queued_jobs());  // in flight on the worker, not queued here
  // The job is already in the channel after send, with no call to take_results needed to push it
  // out.
  ASSERT_EQ(worker.jobs.try_receive().message->image_id, 1u);

  // A false return means the result was accepted, as the three that arrive below confirm.
  for (std::uint64_t id : {10, 11, 12}) EXPECT_FALSE(worker.results.send({id, 1}));
  std::vector<ImageResult> results = remote.take_results();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].image_id, 10u);
  EXPECT_EQ(results[1].image_id, 11u);
  EXPECT_EQ(results[2].image_id, 12u);
  EXPECT_TRUE(remote.take_results().empty());
}

TEST(ChannelRemote, AnEndedWorkerSwallowsJobsAndYieldsNothing) {
  FakeWorker worker;
  ImageRemote remote = channel_remote(worker);
  EXPECT_FALSE(worker.results.send({1, 1}));
  // Assigning an empty worker destroys both far ends at once, so the remote's sender has no
  // receiver left and its receiver has no sender.
  worker = {};                         // the worker ends
  remote.send({ImageJob::Run, 2, 1});  // dropped without a word
  std::vector<ImageResult> results = remote.take_results();
  ASSERT_EQ(results.size(), 1u);  // what was sent before the end still arrives
  EXPECT_TRUE(remote.take_results().empty());
}

// Inline means the jobs run on the caller's thread inside take_results. Stopping after one result
// keeps each call, and so each frame, from doing the whole queue.
TEST(InlineRemote, RunsQueuedJobsOnTakingOneResultPerCall) {
  std::vector<std::uint64_t> ran;
  ImageRemote remote = ImageRemote::run_inline(image_runner(&ran));
  EXPECT_EQ(remote.transport(), Transport::Inline);
  EXPECT_TRUE(remote.take_results().empty());

  remote.send({ImageJob::Forget, 1, 0});
  remote.send({ImageJob::Run, 2, 1});
  remote.send({ImageJob::Run, 3, 1});
  remote.send({ImageJob::Run, 4, 1});
  EXPECT_TRUE(ran.empty());  // nothing runs on send
  EXPECT_TRUE(remote.has_queued_jobs());

  // The forget job gives nothing, so the run behind it answers in the same call.
  std::vector<ImageResult> first = remote.take_results();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].image_id, 2u);
  EXPECT_EQ(ran, (std::vector<std::uint64_t>{1, 2}));

  // at() throws on an empty vector, so a missing result fails the test instead of reading past the
  // end.
  EXPECT_EQ(remote.take_results().at(0).image_id, 3u);
  EXPECT_TRUE(remote.has_queued_jobs());
  EXPECT_EQ(remote.take_results().at(0).image_id, 4u);
  EXPECT_FALSE(remote.has_queued_jobs());
  EXPECT_TRUE(remote.take_results().empty());
}

TEST(InlineRemote, PassesAStaleResultOnForItsWorkspaceToDrop) {
  std::vector<std::uint64_t> ran;
  ImageRemote remote = ImageRemote::run_inline(image_runner(&ran));
  std::uint64_t entry_generation = 1;
  remote.send({ImageJob::Run, 5, entry_generation});
  // The first job copied the value 1 before this line raises it, so the jobs carry generations 1
  // and 2 for the same image.
  remote.send({ImageJob::Run, 5, ++entry_generation});  // a re-run makes the first stale

  std::vector<ImageResult> kept;
  // Two rounds are needed because the inline remote gives one result per call: the first brings
  // generation 1, which is dropped, and the second brings generation 2.
  for (int frame = 0; frame < 2; ++frame) {
    for (ImageResult& r : remote.take_results()) {
      // The remote never compares generations; matching is the workspace's.
      if (r.generation == entry_generation) kept.push_back(r);
    }
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].generation, 2u);
  // The older job still ran; being stale does not take it out of the queue.
  EXPECT_EQ(ran.size(), 2u);
}

TEST(InlineRemote, DroppingItDropsQueuedJobsUnrun) {
  std::vector<std::uint64_t> ran;
  {
    // The inner block ends the remote's life before the check, and ran is declared outside it so
    // the runner's pointer stays valid throughout.
    ImageRemote remote = ImageRemote::run_inline(image_runner(&ran));
    remote.send({ImageJob::Run, 1, 1});
  }
  EXPECT_TRUE(ran.empty());
}

// ---- Byte transport ---------------------------------------------------------------

// The host's port: what was posted, and the result messages waiting to be taken.
struct PortLog {
  std::vector<ByteMessage> posted;
  std::vector<ByteMessage> arrived;
};

// The remote takes ownership of its port, so the test cannot reach the port afterwards. Both share
// the log instead, which lets the test read what was posted and place messages to arrive.
class FakePort final : public BytePort {
 public:
  explicit FakePort(std::shared_ptr<PortLog> log) : log_(std::move(log)) {}
  void post(ByteMessage message) override { log_->posted.push_back(std::move(message)); }
  // The exchange leaves the list empty, so each message is handed over once and a second call
  // finds nothing.
  std::vector<ByteMessage> take() override { return std::exchange(log_->arrived, {}); }

 private:
  std::shared_ptr<PortLog> log_;
};

// Stands in for the pipeline output record.
struct Output {
  std::uint32_t width = 0;
};
// One field list serves both directions: the archive type decides whether the value is written or
// read, which is why the record is taken by non-const reference.
template <class Ar>
void fields(Ar& ar, Output& m) {
  ar(m.width);
}
struct Encoded {
  std::uint8_t format = 0;
};
template <class Ar>
void fields(Ar& ar, Encoded& m) {
  ar(m.format);
}

using PipelineResult = PipelineResultMessage<Output, Encoded>;

// Every pipeline job travels in its own message form; results need no finishing.
class PipelineForm final : public ByteForm<PipelineJobMessage, PipelineResult> {
 public:
  // The index of the route picks the way a job goes: 1 holds bytes to post through the port, and 0
  // holds a job to run locally. This form gives just the first.
  Route<PipelineJobMessage> route(PipelineJobMessage job) override {
    return Route<PipelineJobMessage>(std::in_place_index<1>, encode_message(job));
  }
  core::Result<PipelineResult> read_back(std::span<const std::uint8_t> message) override {
    return decode_message<PipelineResult>(message);
  }
};

using PipelineBytesRemote = WorkerRemote<PipelineJobMessage, PipelineResult>;

TEST(BytesRemote, PostsPipelineJobsAndSkipsABadResultMessage) {
  auto log = std::make_shared<PortLog>();
  // No local runner is passed, which works because the form above does not route a job to one.
  auto remote =
      PipelineBytesRemote::over_bytes(std::make_unique<FakePort>(log), std::make_unique<PipelineForm>(), nullptr);
  EXPECT_EQ(remote.transport(), Transport::Bytes);
  EXPECT_TRUE(remote.take_results().empty());

  remote.send(RunMessage{7, 3, "{}", 0, std::nullopt});
  remote.send(ForgetMessage{7});
  // Posted jobs count as in flight, not as queued, the same as over a channel.
  EXPECT_FALSE(remote.has_queued_jobs());
  ASSERT_EQ(log->posted.size(), 2u);
  // A forget message is two bytes, the second being the image id.
  EXPECT_EQ(log->posted[1], (Bytes{0x04, 7}));
  auto posted = decode_message<PipelineJobMessage>(log->posted[0]);
  ASSERT_TRUE(posted.ok());
  EXPECT_EQ(std::get<RunMessage>(*posted).generation, 3u);

  // Three of the six messages cannot be decoded and sit between good ones, so the test shows that
  // a bad message does not stop those behind it. The last one is different: it decodes well and
  // reports that its job failed, so it must come through as a result.
  log->arrived = {
      encode_message(PipelineResult(RunResultMessage<Output>{7, 1, Output{16}})),
      Bytes{0x00, 7, 2, 0x02},  // outcome index 2: undecodable
      Bytes{},                  // empty
      Bytes{0x07},              // no such variant
      encode_message(PipelineResult(EncodeResultMessage<Encoded>{7, 9, true, Encoded{3}})),
      encode_message(PipelineResult(RunResultMessage<Output>{7, 3, core::fail("no")})),
  };
  std::vector<PipelineResult> results = remote.take_results();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(std::get<0>(results[0]).outcome->width, 16u);
  EXPECT_EQ(std::get<1>(results[1]).request_id, 9u);
  EXPECT_EQ(std::get<0>(results[2]).outcome.error(), "no");
  EXPECT_TRUE(remote.take_results().empty());
}

// ---- Answers that do not read back fail their job -------------------------------

// A job the worker answers unless it only updates its records.
struct Ticket {
  std::uint64_t id = 0;
  bool answered = true;
};
struct TicketReply {
  std::uint64_t id = 0;
  std::string error;
};
// Gives a callable that turns an error text into the reply for this job. It copies just the id, so
// it can be kept after the job itself has been moved into its message.
auto failure_answer(const Ticket& job) {
  return [id = job.id](std::string message) { return TicketReply{id, std::move(message)}; };
}
// A job for which this is false is not put among those waiting, so a later unreadable answer
// cannot be blamed on it.
bool expects_answer(const Ticket& job) { return job.answered; }

// Every ticket travels as its id; an answer reads back when it is the id and 1.
class TicketForm final : public ByteForm<Ticket, TicketReply> {
 public:
  // The id is cut to one byte, so tickets in these tests need ids below 256 to come back
  // unchanged.
  Route<Ticket> route(Ticket job) override {
    return Route<Ticket>(std::in_place_index<1>, Bytes{static_cast<std::uint8_t>(job.id)});
  }
  core::Result<TicketReply> read_back(std::span<const std::uint8_t> message) override {
    // The size is tested first, so message[1] is not read on a shorter message. Bytes{3} has one
    // byte and fails here, while {4, 1} reads back as ticket 4.
    if (message.size() != 2 || message[1] != 1) return core::fail("the message is cut short");
    return TicketReply{message[0], ""};
  }
};

TEST(BytesRemote, AnAnswerThatDoesNotReadBackFailsTheOldestJobStillWaiting) {
  auto log = std::make_shared<PortLog>();
  auto remote = WorkerRemote<Ticket, TicketReply>::over_bytes(std::make_unique<FakePort>(log),
                                                              std::make_unique<TicketForm>(), nullptr);
  remote.send(Ticket{1});
  remote.send(Ticket{2, false});  // never answered: not waited for
  remote.send(Ticket{3});
  remote.send(Ticket{4});
  ASSERT_EQ(log->posted.size(), 4u);
  // Tickets 1, 3 and 4 are waiting. {1, 1} answers 1 and takes it off, {3} does not read and so
  // fails the oldest one left, which is 3, and {4, 1} answers 4. If ticket 2 were waited for, the
  // failure would land on it instead.
  log->arrived = {Bytes{1, 1}, Bytes{3}, Bytes{4, 1}};
  std::vector<TicketReply> replies = remote.take_results();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].id, 1u);
  EXPECT_EQ(replies[0].error, "");
  EXPECT_EQ(replies[1].id, 3u);
  // The remote puts its own words before the form's error, so the form returns just the reason.
  EXPECT_EQ(replies[1].error, "the worker's answer could not be read: the message is cut short");
  EXPECT_EQ(replies[2].id, 4u);
  EXPECT_EQ(replies[2].error, "");
  // With no job waiting, a stray message that does not read back is skipped.
  log->arrived = {Bytes{9}};
  EXPECT_TRUE(remote.take_results().empty());
}

// ---- A models-like worker over bytes: previews and UV reads stay local ---------------

struct Preview {
  SharedBytes glb;
};
// Carries two byte blocks, but just glb and the settings are sent. The reference stays on this
// side until the answer with the same key returns.
struct Optimize {
  SharedBytes glb;
  std::string settings;
  SharedBytes reference;
  JobKey key;
};
struct ReadUvs {
  SharedBytes glb;
};
struct WriteUvs {
  std::vector<UvSet> sets;
  SharedBytes glb;
  JobKey key;
};
using ModelJob = std::variant<Preview, Optimize, ReadUvs, WriteUvs>;

// One reply type for both local and posted jobs; kind tells the test which path made it, and
// reference stays empty except for optimize.
struct ModelReply {
  std::string kind;
  JobKey key;
  Bytes reference;  // what the finishing step compared the output with
  std::string error;
};

using ModelResult = ModelResultMessage<Output>;

// Splits the jobs between the two paths: optimize and write go out as bytes, and the others run
// locally. The store of kept bytes is a plain pointer that the form does not own, so it must
// outlive the form.
class ModelsForm final : public ByteForm<ModelJob, ModelReply> {
 public:
  explicit ModelsForm(KeptBackBytes* kept) : kept_(kept) {}

  Route<ModelJob> route(ModelJob job) override {
    if (auto* optimize = std::get_if<Optimize>(&job)) {
      // The reference is stored under the job's key while the message is built without it, and
      // read_back looks it up again by that key. Sending a second job with the same key replaces
      // the bytes.
      kept_->keep(optimize->key, optimize->reference);
      return Route<ModelJob>(
          std::in_place_index<1>,
          encode_message(ModelJobMessage(OptimizeMessage{optimize->key, *optimize->glb, optimize->settings})));
    }
    if (auto* write = std::get_if<WriteUvs>(&job)) {
      return Route<ModelJob>(std::in_place_index<1>,
                             encode_message(ModelJobMessage(WriteUvsMessage{write->key, *write->glb, write->sets})));
    }
    // What is left is a Preview or a ReadUvs. Moving the job is fine here because the pointers
    // into it were null.
    return Route<ModelJob>(std::in_place_index<0>, std::move(job));
  }

  core::Result<ModelReply> read_back(std::span<const std::uint8_t> message) override {
    auto decoded = decode_message<ModelResult>(message);
    if (!decoded.ok()) return core::fail(decoded.error());
    if (auto* optimize = std::get_if<0>(&*decoded)) {
      // take() also removes the bytes, so each kept reference serves one answer. The result is
      // dereferenced on the next line without a test, so a key with nothing kept must give empty
      // bytes and not null.
      SharedBytes reference = kept_->take(optimize->key);
      return ModelReply{"optimize", optimize->key, *reference, optimize->outcome.ok() ? "" : optimize->outcome.error()};
    }
    const auto& write = std::get<1>(*decoded);
    return ModelReply{"write", write.key, {}, write.outcome.ok() ? "" : write.outcome.error()};
  }

 private:
  KeptBackBytes* kept_;
};

using ModelsRemote = WorkerRemote<ModelJob, ModelReply>;

SharedBytes shared(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// The order of the members matters. The remote is declared last, so the log, the kept bytes and
// ran_locally, which its port, form and runner point to, are built before it and destroyed after
// it.
struct ModelsFixture : ::testing::Test {
  std::shared_ptr<PortLog> log = std::make_shared<PortLog>();
  KeptBackBytes kept;
  std::vector<std::string> ran_locally;
  ModelsRemote remote = ModelsRemote::over_bytes(std::make_unique<FakePort>(log), std::make_unique<ModelsForm>(&kept),
                                                 make_runner<ModelJob, ModelReply>([this](ModelJob job) {
                                                   // Just two kinds reach this runner, as the form
                                                   // posts the other two, so a job that is not a
                                                   // Preview must be a ReadUvs.
                                                   std::string kind =
                                                       std::holds_alternative<Preview>(job) ? "preview" : "read-uvs";
                                                   ran_locally.push_back(kind);
                                                   return ModelReply{kind, {}, {}, ""};
                                                 }));
};

// An empty needle counts as found in a haystack that is not empty, so callers should look for real
// bytes.
bool contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST_F(ModelsFixture, LocalJobsAreNeverPostedAndRunOnePerCallBeforeMessages) {
  remote.send(Preview{shared({1})});
  remote.send(ReadUvs{shared({2})});
  EXPECT_TRUE(log->posted.empty());
  EXPECT_TRUE(remote.has_queued_jobs());

  // The message is ready before the first call while two local jobs wait. That call must run one
  // local job and still take the message, which leaves ReadUvs for the second call.
  log->arrived = {encode_message(ModelResult(WriteUvsResultMessage{{5, 6}, Bytes{0x67}}))};
  std::vector<ModelReply> first = remote.take_results();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].kind, "preview");  // the local job's result comes first
  EXPECT_EQ(first[1].kind, "write");
  EXPECT_EQ(first[1].key, (JobKey{5, 6}));
  EXPECT_TRUE(remote.has_queued_jobs());

  std::vector<ModelReply> second = remote.take_results();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].kind, "read-uvs");
  EXPECT_FALSE(remote.has_queued_jobs());
  EXPECT_TRUE(remote.take_results().empty());
  EXPECT_EQ(ran_locally, (std::vector<std::string>{"preview", "read-uvs"}));
}

TEST_F(ModelsFixture, OptimizeKeepsItsReferenceBytesBackUnderItsKey) {
  // The two references share no bytes with each other or with the glb, so finding either in a
  // posted message could only mean that it was sent.
  const Bytes first_reference = {0xDE, 0xAD, 0xBE, 0xEF};
  const Bytes second_reference = {0xFE, 0xED, 0xFA, 0xCE};
  // This job and the next have the same key, {1, 1}, and differ only in their reference, which
  // shows that the later one wins. The write job has another key and keeps nothing back.
  remote.send(Optimize{shared({0x67, 0x6C}), "{}", shared(first_reference), {1, 1}});
  remote.send(Optimize{shared({0x67, 0x6C}), "{}", shared(second_reference), {1, 1}});
  remote.send(WriteUvs{{UvSet{0, 0, {0.5f}}}, shared({0x67}), {2, 2}});
  EXPECT_FALSE(remote.has_queued_jobs());
  ASSERT_EQ(log->posted.size(), 3u);
  for (const ByteMessage& m : log->posted) {
    EXPECT_FALSE(contains(m, first_reference));
    EXPECT_FALSE(contains(m, second_reference));
  }
  auto posted = decode_message<ModelJobMessage>(log->posted[0]);
  ASSERT_TRUE(posted.ok());
  EXPECT_EQ(std::get<OptimizeMessage>(*posted).glb, (Bytes{0x67, 0x6C}));
  EXPECT_EQ(kept.size(), 1u);  // the second job replaced the first's bytes

  // One reply finds the kept bytes; a second for the same key finds none left.
  log->arrived = {
      encode_message(ModelResult(OptimizeResultMessage<Output>{{1, 1}, Output{}})),
      encode_message(ModelResult(OptimizeResultMessage<Output>{{1, 1}, core::fail("bad")})),
  };
  // Both messages decode, so both give a reply: the first takes the second job's reference, and
  // the other, a failed job, still comes through with its error.
  std::vector<ModelReply> replies = remote.take_results();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].reference, second_reference);
  EXPECT_TRUE(replies[1].reference.empty());  // finished with an empty reference
  EXPECT_EQ(replies[1].error, "bad");
  // Taking emptied the store, so answered jobs leave no bytes behind.
  EXPECT_EQ(kept.size(), 0u);
}

}  // namespace
}  // namespace vantolin::ui
