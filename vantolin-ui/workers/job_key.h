// The key of a keyed worker job; it comes back unchanged in the job's answer.
#pragma once

#include <compare>
#include <cstdint>

namespace vantolin::ui {

struct JobKey {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  auto operator<=>(const JobKey&) const = default;
};

template <class Ar>
void fields(Ar& ar, JobKey& m) {
  ar(m.first, m.second);
}

}  // namespace vantolin::ui
