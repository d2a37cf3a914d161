// The batch model port filled with the model code: inspection, texture slots, optimisation,
// animation and the HUBO cook.
#pragma once

#include "vantolin-ui/batch/model_port.h"

namespace vantolin::ui {

BatchModelPort model_batch_port();

}  // namespace vantolin::ui
