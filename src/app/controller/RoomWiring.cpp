#include "app/controller/RoomWiring.h"

namespace zuvo {

FileLists::Touches fileListsTouches(ControllerState& state, const ControllerHooks& hooks) {
  return {state.files,
          state.queue,
          state.mainLog,
          state.userLog,
          state.quitting,
          state.systemMinor,
          hooks.invalidateRestorableState,
          hooks.reloadFilesTable,
          hooks.reloadQueueTable,
          hooks.runFor,
          hooks.showAlert,
          hooks.showNotice};
}

AddingPaths::Touches addingPathsTouches(ControllerState& state, const ControllerHooks& hooks) {
  return {state.mainLog,          state.userLog,          state.files,          state.queue,
          state.quitting,         hooks.showBusySheet,    hooks.setBusyText,    hooks.hideBusySheet,
          hooks.reloadFilesTable, hooks.reloadQueueTable, hooks.showMainWindow, hooks.showAlert,
          hooks.chooseFolders};
}

FilesTablePresenter::Touches filesTableTouches(ControllerState& state, const ControllerHooks& hooks) {
  return {state.files, state.mainLog, state.userLog, hooks.showAlert};
}

}  // namespace zuvo
