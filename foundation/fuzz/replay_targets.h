// The fuzz targets one replay program holds: each target's entry points, renamed when it is
// compiled into the program, so that a library's targets share one executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct ReplayTarget {
  const char* name;
  int (*one_input)(const std::uint8_t* data, std::size_t size);
  int (*initialize)(int* argc, char*** argv);  // null when the target makes no seeds
};

// Written by the build for each replay program.
std::span<const ReplayTarget> replay_targets();
