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

QueueRunner::Touches queueRunnerTouches(ControllerState& state, const ControllerHooks& hooks) {
  return {state.files,           state.queue,
          state.mainLog,         state.userLog,
          state.paused,          state.jobCounter,
          state.helperAnswer,    state.systemMinor,
          state.ConvertQueue,    hooks.reloadQueueTable,
          hooks.closeTagPanel,   hooks.showQueue,
          hooks.showLastTab,     hooks.showPaused,
          hooks.highlightedRows, hooks.invalidateRestorableState,
          hooks.showDockIcon,    hooks.conversionFinished};
}

AddingPaths::Touches addingPathsTouches(ControllerState& state, const ControllerHooks& hooks) {
  return {state.mainLog,          state.userLog,          state.files,          state.queue,
          state.quitting,         hooks.showBusySheet,    hooks.setBusyText,    hooks.hideBusySheet,
          hooks.reloadFilesTable, hooks.reloadQueueTable, hooks.showMainWindow, hooks.showAlert,
          hooks.chooseFolders};
}

FilesTablePresenter::Touches filesTableTouches(ControllerState& state, const ControllerHooks& hooks,
                                               FileLists& lists) {
  return {state.files, lists, state.mainLog, state.userLog, hooks.showAlert};
}

SourceScanner::Touches sourceScannerTouches(ControllerState& state, const ControllerHooks& hooks) {
  return {{state.mainLog, state.userLog, state.supportFolder, state.quitting, state.files},
          {hooks.showAlert, hooks.showNotice, hooks.setBusyText, hooks.showLookUpProgress,
           hooks.reloadFilesTable}};
}

TagEditors::Touches tagEditorsTouches(ControllerState& state, const ControllerHooks& hooks) {
  return {state.mainLog,      state.cacheFolder, state.userLanguageCode,
          state.multipleEdit, hooks.showAlert,   hooks.showMainWindow};
}

}  // namespace zuvo
