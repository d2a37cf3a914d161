// The default openers, each workspace filling in its own.
#include "vantolin-ui/app/openers.h"

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/recipe_actions.h"

namespace vantolin::ui {

Openers seam_openers(const std::vector<WorkspaceSeam>& seams) {
  Openers openers;
  for (const WorkspaceSeam& seam : seams) call_handler(seam.openers, openers);
  openers.recipe_file = open_recipe_file;
  return openers;
}

}  // namespace vantolin::ui
