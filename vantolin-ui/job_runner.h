// The job runner of a worker: runs one job with the worker's own state.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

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

}  // namespace vantolin::ui
