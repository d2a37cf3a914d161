// The default openers, each workspace filling in its own.
#include "vantolin-ui/app/openers.h"

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/recipe_actions.h"

namespace vantolin::ui {

Openers default_openers() {
  Openers openers;
  for (const WorkspaceSeam& seam : builtin_workspaces()) call_handler(seam.openers, openers);
  openers.recipe_file = open_recipe_file;
  return openers;
}

}  // namespace vantolin::ui
