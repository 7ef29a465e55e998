#include "app/controller/RoomWiring.h"

namespace zuvo {

AddingPaths::Touches addingPathsTouches(ControllerState& state, const ControllerHooks& hooks) {
  return {state.mainLog,        state.userLog,         state.files,          state.queue,
          state.quitting,       hooks.showBusySheet,   hooks.setBusyText,    hooks.hideBusySheet,
          hooks.reloadFilesTable, hooks.reloadQueueTable, hooks.showMainWindow, hooks.showAlert,
          hooks.chooseFolders};
}

}  // namespace zuvo
