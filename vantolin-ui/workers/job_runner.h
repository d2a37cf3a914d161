// The job runner of a worker: runs one job with the worker's own state.
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <new>
#include <utility>

#include "foundation/memory_budget.h"

namespace vantolin::ui {

// Runs one job; a runner may give no result for a job (the pipeline's forget job).
template <class Job, class Res>
class JobRunner {
 public:
  virtual ~JobRunner() = default;
  virtual std::optional<Res> run(Job job) = 0;
};

namespace runner_detail {

template <class Job, class Res, class F>
class FunctionRunner final : public JobRunner<Job, Res> {
 public:
  explicit FunctionRunner(F f) : f_(std::move(f)) {}
  std::optional<Res> run(Job job) override {
    if constexpr (std::is_same_v<std::invoke_result_t<F&, Job&&>, std::optional<Res>>) {
      return f_(std::move(job));
    } else {
      return std::optional<Res>(f_(std::move(job)));
    }
  }

 private:
  F f_;  // owns the runner's state; only the running thread touches it
};

}  // namespace runner_detail

// Wraps a callable (Job) -> Res or (Job) -> std::optional<Res>; the callable may
// own state that stays with the runner.
template <class Job, class Res, class F>
std::unique_ptr<JobRunner<Job, Res>> make_runner(F f) {
  return std::make_unique<runner_detail::FunctionRunner<Job, Res, F>>(std::move(f));
}

// Runs one job and contains what the runner throws, so neither a worker thread nor the user
// interface thread (inline remotes) ends with it. A job whose run throws is answered with the
// message: `failure_answer(job)`, found beside the job's record, keeps what the answer needs
// (the job's id or key) before the job is handed over and makes the answer from the message.
// A job record without one gets no answer; its message goes to the standard error stream.
template <class Job, class Res>
std::optional<Res> run_job(JobRunner<Job, Res>& runner, Job job) {
  constexpr bool answered = requires(const Job& j) { failure_answer(j); };
  auto answer = [&] {
    if constexpr (answered) return failure_answer(std::as_const(job));
    else return 0;
  }();
  std::string message;
  core::forget_memory_need();
  try {
    return runner.run(std::move(job));
  } catch (const std::bad_alloc&) {
    message = core::out_of_memory_reason();
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "the job stopped with an unknown error";
  }
  if constexpr (answered) {
    return std::optional<Res>(answer(std::move(message)));
  } else {
    std::fprintf(stderr, "a worker job failed: %s\n", message.c_str());
    return std::nullopt;
  }
}

}  // namespace vantolin::ui
