// WorkerRemote: a workspace's one handle to its worker, over one of three transports.
#pragma once

#include "foundation/result.h"
#include "vantolin-ui/workers/byte_form.h"
#include "vantolin-ui/workers/channel.h"
#include "vantolin-ui/workers/job_runner.h"

#include <cassert>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace vantolin::ui {

enum class Transport { Channel, Inline, Bytes };

// The byte port of an embedding host: posts job messages and hands back the result
// messages that have arrived since the last call, in arrival order.
class BytePort {
 public:
  virtual ~BytePort() = default;
  virtual void post(ByteMessage message) = 0;
  virtual std::vector<ByteMessage> take() = 0;
};

// A job either stays on this side (run locally) or travels as a message.
template <class Job>
using Route = std::variant<Job, ByteMessage>;

// How one worker's jobs and results travel as bytes.
template <class Job, class Res>
class ByteForm {
 public:
  virtual ~ByteForm() = default;
  // The job back to run it locally, or its message to post. Writing cannot fail.
  virtual Route<Job> route(Job job) = 0;
  // One result message decoded and finished into a result record, or why it does
  // not read back (the message is then skipped).
  virtual core::Result<Res> read_back(std::span<const std::uint8_t> message) = 0;
};

// Whether the worker answers `job`: `expects_answer(job)` beside the job's record when some kinds
// go unanswered, else every job with a `failure_answer`.
template <class Job>
bool awaits_answer(const Job& job) {
  if constexpr (requires { expects_answer(job); }) return expects_answer(job);
  else return requires {
      failure_answer(job);
    };
}

// Used from the user interface thread only; sending and taking never wait.
template <class Job, class Res>
class WorkerRemote {
 public:
  // The worker thread's job sender and result receiver.
  static WorkerRemote over_channel(Sender<Job> jobs, Receiver<Res> results) {
    return WorkerRemote(ChannelTransport{std::move(jobs), std::move(results)});
  }
  // A local queue run on the calling thread when results are taken.
  static WorkerRemote run_inline(std::unique_ptr<JobRunner<Job, Res>> runner) {
    assert(runner && "an inline remote has a runner");
    return WorkerRemote(InlineTransport{{}, std::move(runner)});
  }
  // Jobs posted as byte messages through the host's port; the jobs the form keeps
  // local run with `local_runner`, which may be empty when the form keeps none.
  static WorkerRemote over_bytes(std::unique_ptr<BytePort> port, std::unique_ptr<ByteForm<Job, Res>> form,
                                 std::unique_ptr<JobRunner<Job, Res>> local_runner) {
    assert(port && form && "a byte remote has a port and a form");
    return WorkerRemote(BytesTransport{{}, std::move(port), std::move(form), std::move(local_runner)});
  }

  WorkerRemote(WorkerRemote&&) noexcept = default;
  WorkerRemote& operator=(WorkerRemote&&) noexcept = default;

  Transport transport() const { return static_cast<Transport>(transport_.index()); }

  // Hands one job on. A job for a worker that has ended is dropped without a word.
  void send(Job job) {
    std::visit([&](auto& t) { send_on(t, std::move(job)); }, transport_);
  }

  // The results ready now, in the order they became ready.
  std::vector<Res> take_results() {
    return std::visit([&](auto& t) { return take_from(t); }, transport_);
  }

  // A job waits in this remote's local queue (never for a channel remote).
  bool has_queued_jobs() const {
    if (auto* t = std::get_if<InlineTransport>(&transport_)) return !t->queue.empty();
    if (auto* t = std::get_if<BytesTransport>(&transport_)) return !t->queue.empty();
    return false;
  }

 private:
  struct ChannelTransport {
    Sender<Job> jobs;
    Receiver<Res> results;
  };
  struct InlineTransport {
    std::deque<Job> queue;
    std::unique_ptr<JobRunner<Job, Res>> runner;
  };
  struct BytesTransport {
    std::deque<Job> queue;
    std::unique_ptr<BytePort> port;
    std::unique_ptr<ByteForm<Job, Res>> form;
    std::unique_ptr<JobRunner<Job, Res>> runner;
    // The failure answers of the posted jobs not answered yet, oldest first. The worker answers
    // in order, so an answer that does not read back is the oldest one's, and it fails rather
    // than leave its job waiting for ever.
    std::deque<std::function<std::optional<Res>(std::string)>> awaiting;
  };
  // Alternatives in the order of Transport.
  using Transports = std::variant<ChannelTransport, InlineTransport, BytesTransport>;

  explicit WorkerRemote(Transports transport) : transport_(std::move(transport)) {}

  static void send_on(ChannelTransport& t, Job job) {
    // A failed send hands the job back; the worker is gone, so it is dropped.
    [[maybe_unused]] auto unsent = t.jobs.send(std::move(job));
  }
  static void send_on(InlineTransport& t, Job job) { t.queue.push_back(std::move(job)); }
  static void send_on(BytesTransport& t, Job job) {
    std::function<std::optional<Res>(std::string)> failure;
    if constexpr (requires { failure_answer(job); }) {
      if (awaits_answer(job))
        failure = [f = failure_answer(std::as_const(job))](std::string why) -> std::optional<Res> { return f(why); };
    }
    Route<Job> route = t.form->route(std::move(job));
    if (route.index() == 0) {
      assert(t.runner && "a byte remote that keeps jobs local has a runner");
      if (t.runner) t.queue.push_back(std::get<0>(std::move(route)));
    } else {
      t.port->post(std::get<1>(std::move(route)));
      if (failure) t.awaiting.push_back(std::move(failure));
    }
  }

  static std::vector<Res> take_from(ChannelTransport& t) {
    std::vector<Res> out;
    while (true) {
      TryReceived<Res> got = t.results.try_receive();
      if (!got.message) break;  // empty, or closed
      out.push_back(std::move(*got.message));
    }
    return out;
  }
  static std::vector<Res> take_from(InlineTransport& t) {
    // At most one result per call keeps a frame short; jobs without a result
    // (an image forgotten) do not count.
    std::vector<Res> out;
    while (!t.queue.empty()) {
      Job job = std::move(t.queue.front());
      t.queue.pop_front();
      std::optional<Res> result = run_job(*t.runner, std::move(job));
      if (result) {
        out.push_back(std::move(*result));
        break;
      }
    }
    return out;
  }
  static std::vector<Res> take_from(BytesTransport& t) {
    std::vector<Res> out;
    if (!t.queue.empty() && t.runner) {
      Job job = std::move(t.queue.front());
      t.queue.pop_front();
      std::optional<Res> result = run_job(*t.runner, std::move(job));
      if (result) out.push_back(std::move(*result));
    }
    for (const ByteMessage& message : t.port->take()) {
      core::Result<Res> result = t.form->read_back(message);
      std::function<std::optional<Res>(std::string)> failure;
      if (!t.awaiting.empty()) {
        failure = std::move(t.awaiting.front());
        t.awaiting.pop_front();
      }
      if (result.ok()) {
        out.push_back(std::move(result).value());
      } else if (failure) {
        // Skipped only when no job is known to wait for it.
        if (std::optional<Res> failed = failure("the worker's answer could not be read: " + result.error()))
          out.push_back(std::move(*failed));
      }
    }
    return out;
  }

  Transports transport_;
};

}  // namespace vantolin::ui
