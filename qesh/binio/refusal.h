// The one message a QESH read or write stops with, carried out of the byte layer to the
// function that returns it as a failure (it never leaves the library).
#pragma once

#include <string>

namespace qesh::binio {

struct Refusal {
  std::string message;
};

[[noreturn]] inline void refuse(std::string message) { throw Refusal{std::move(message)}; }

}  // namespace qesh::binio
