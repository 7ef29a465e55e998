#pragma once
// The controller's state and window hooks handed out to the rooms of the application, each
// only the pieces its constructor names.
#include "app/files/AddingPaths.h"
#include "app/shared/ControllerHooks.h"
#include "app/shared/ControllerState.h"

namespace zuvo {

AddingPaths::Touches addingPathsTouches(ControllerState& state, const ControllerHooks& hooks);

}  // namespace zuvo
