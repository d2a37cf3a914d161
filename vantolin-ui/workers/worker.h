// Worker threads: one named thread per worker, jobs in and results out on channels.
#pragma once

#include "vantolin-ui/workers/channel.h"
#include "vantolin-ui/workers/job_runner.h"
#include "vantolin-ui/workers/remote.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace vantolin::ui {

// Asks the window for an immediate repaint; callable from any thread.
using RepaintRequest = std::function<void()>;

// A worker's thread name and the text of the fatal error when it cannot start.
struct WorkerName {
  std::string_view thread_name;
  std::string_view start_failure;
};

// The name the operating system keeps: Linux holds at most 15 bytes.
std::string os_thread_name(std::string_view name);

namespace worker_detail {

void name_thread(std::thread& thread, std::string_view name);
[[noreturn]] void start_failed(const WorkerName& worker, const std::system_error& error);

}  // namespace worker_detail

// The loop of every worker: one job at a time, in order; a result is sent and a
// repaint requested; the loop ends when the job channel is closed or the result
// can no longer be sent. A job whose runner gives no result sends nothing; one whose
// runner throws is answered with the message (`run_job`) and the loop goes on.
template <class Job, class Res>
void worker_loop(Receiver<Job> jobs, Sender<Res> results, std::unique_ptr<JobRunner<Job, Res>> runner,
                 RepaintRequest repaint) {
  while (std::optional<Job> job = jobs.receive()) {
    std::optional<Res> result = run_job(*runner, std::move(*job));
    if (!result) continue;
    if (results.send(std::move(*result))) break;  // the remote is gone: discard it
    if (repaint) repaint();
  }
  // Release in order: job receiver, result sender, the worker's state, the repaint request.
  { Receiver<Job> released = std::move(jobs); }
  { Sender<Res> released = std::move(results); }
  runner.reset();
  repaint = nullptr;
}

// Makes the two channels, starts the named detached thread running `worker_loop`
// with the runner (which owns the worker's state) and returns the channel remote.
template <class Job, class Res>
WorkerRemote<Job, Res> spawn_worker(const WorkerName& worker, std::unique_ptr<JobRunner<Job, Res>> runner,
                                    RepaintRequest repaint) {
  ChannelEnds<Job> jobs = make_channel<Job>();
  ChannelEnds<Res> results = make_channel<Res>();
  try {
    std::thread thread(worker_loop<Job, Res>, std::move(jobs.receiver), std::move(results.sender), std::move(runner),
                       std::move(repaint));
    worker_detail::name_thread(thread, worker.thread_name);
    thread.detach();  // nobody joins a worker; it ends when its remote is dropped
  } catch (const std::system_error& error) {
    worker_detail::start_failed(worker, error);
  }
  return WorkerRemote<Job, Res>::over_channel(std::move(jobs.sender), std::move(results.receiver));
}

}  // namespace vantolin::ui
