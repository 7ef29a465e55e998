#pragma once
// The controller's state and window hooks handed out to the rooms of the application, each
// only the pieces its constructor names.
#include "app/files/AddingPaths.h"
#include "app/files/FileLists.h"
#include "app/files/FilesTablePresenter.h"
#include "app/files/SourceScanner.h"
#include "app/queue/QueueRunner.h"
#include "app/shared/ControllerHooks.h"
#include "app/shared/ControllerState.h"
#include "app/tags/TagEditors.h"

namespace zuvo {

FileLists::Touches fileListsTouches(ControllerState& state, const ControllerHooks& hooks);
QueueRunner::Touches queueRunnerTouches(ControllerState& state, const ControllerHooks& hooks);
AddingPaths::Touches addingPathsTouches(ControllerState& state, const ControllerHooks& hooks);
FilesTablePresenter::Touches filesTableTouches(ControllerState& state, const ControllerHooks& hooks,
                                               FileLists& lists);
SourceScanner::Touches sourceScannerTouches(ControllerState& state, const ControllerHooks& hooks);
TagEditors::Touches tagEditorsTouches(ControllerState& state, const ControllerHooks& hooks);

}  // namespace zuvo
