// A host for tests: it records the dialogs asked for and answers nothing itself.
#pragma once

#include <vector>

#include "vantolin-ui/host.h"

namespace vantolin::ui::testing_support {

class FakeHost : public Host {
 public:
  void show_dialog(const DialogRequest& request) override { dialogs.push_back(request); }
  std::vector<DialogRequest> dialogs;
};

}  // namespace vantolin::ui::testing_support
