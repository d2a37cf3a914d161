// The text form of a rig source.
#include "vantolin-ui/animations/ui/rig_source.h"

namespace vantolin::ui {

std::string rig_source_text(const RigSource& source) {
  const char* name = source.kind == RigSource::Kind::Clip ? "Clip" : "Model";
  return std::string(name) + "(" + std::to_string(source.id) + ")";
}

}  // namespace vantolin::ui
