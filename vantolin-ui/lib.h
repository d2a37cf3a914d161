// The application state, as far as the command system needs it so far.
#pragma once

#include "vantolin-core/log.h"
#include "vantolin-ui/commands/console_state.h"

namespace vantolin::ui {

struct App {
  core::MessageLog log;
  Console console;
};

}  // namespace vantolin::ui
