// The reference bytes a byte remote keeps back while their job travels as a message.
#pragma once

#include "vantolin-ui/workers/job_key.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vantolin::ui {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Bytes that cannot travel, kept under the key of the job that needs them back.
class KeptBackBytes {
 public:
  // Keeps the bytes under the key, releasing any kept before under it.
  void keep(const JobKey& key, SharedBytes bytes) { kept_[key] = std::move(bytes); }

  // Removes and returns the bytes kept under the key; an empty buffer when none are.
  SharedBytes take(const JobKey& key) {
    auto it = kept_.find(key);
    if (it == kept_.end()) return std::make_shared<const std::vector<std::uint8_t>>();
    SharedBytes bytes = std::move(it->second);
    kept_.erase(it);
    return bytes;
  }

  std::size_t size() const { return kept_.size(); }

 private:
  std::map<JobKey, SharedBytes> kept_;
};

}  // namespace vantolin::ui
