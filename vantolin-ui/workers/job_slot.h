// The latest-answer-wins bookkeeping of one entry's worker job: its generation, the job out, the run-again mark, the
// due time.
#pragma once

#include <cstdint>
#include <optional>

namespace vantolin::ui {

// A job carries the generation it was sent with; only an answer carrying the current one counts. A workspace
// either sends at once and runs again when the answer comes (`send_now`), or waits for a quiet moment after the
// last edit (`schedule`, then `send_if_due`).
struct JobSlot {
  std::uint64_t generation = 0;
  bool busy = false;          // a job is out
  bool rerun = false;         // changed while it was out: send again when it answers
  std::optional<double> due;  // when the next job goes out, on the workspace's clock

  // A job is out or still to be sent.
  bool pending() const { return busy || rerun || due.has_value(); }

  bool current(std::uint64_t answer_generation) const { return answer_generation == generation; }

  // True when a job goes out now with a new generation; while one is out, only marks the run again.
  bool send_now() {
    if (busy) {
      rerun = true;
      return false;
    }
    busy = true;
    rerun = false;
    ++generation;
    return true;
  }

  // A new generation, sent at `at`: a burst of edits sends one job.
  void schedule(double at) {
    ++generation;
    due = at;
  }

  // True when the due job goes out now (none out, its time has come).
  bool send_if_due(double now) {
    if (!due || now < *due || busy) return false;
    due.reset();
    busy = true;
    return true;
  }

  // The answer came: nothing is out any more; true when it is the current generation's.
  bool answered(std::uint64_t answer_generation) {
    busy = false;
    return current(answer_generation);
  }
};

}  // namespace vantolin::ui
