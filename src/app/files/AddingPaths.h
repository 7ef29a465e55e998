#pragma once
// The ways a user brings sources in: drops on the files table or the drop image (as a
// property-list text of file names), documents opened by the desktop or a second launch,
// the Services entry, the open panel and the check-sources command; and the reordering
// drop on the queue table. Every path is made whole first (IncomingPaths.h), and only
// readable files and folders are taken. GUI thread.
//
// The paths handed in are taken in turn, in the order they came, a slice of at most a few
// milliseconds at a time with the event loop running between slices: the window is drawn
// and answers while a folder of thousands of files comes in. A folder is listed, and its
// entries looked at, on a thread of its own; what it finds is added on the GUI thread.
#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

#include "app/files/SourceScanner.h"
#include "app/shared/MediaList.h"
#include "media/BCCReporter.h"
#include "media/MediaFile.h"

namespace zuvo {

class FileLists;
class FolderWalk;
class SourceScanner;

class AddingPaths {
 public:
  // What adding paths touches besides the lists' own ways in and the scanner. Each is the
  // controller's own and read when used: the logs; the files list, whose growth redraws the
  // table; the queue list, which a drop on the queue table reorders; whether the quit has
  // begun; and what it asks of the windows. An empty window hook does nothing.
  struct Touches {
    const Reporter& mainLog;
    const Reporter& userLog;
    const MediaList& files;
    const MediaList& queue;
    const bool& quitting;
    const std::function<void(const QString&)>& showBusySheet;
    const std::function<void(const QString&)>& setBusyText;
    const std::function<void()>& hideBusySheet;
    const std::function<void()>& reloadFilesTable;
    const std::function<void()>& reloadQueueTable;
    const std::function<void()>& showMainWindow;
    const std::function<void(const QString&)>& showAlert;  // modal, over the main window
    const std::function<QStringList()>& chooseFolders;     // the open panel; empty when cancelled
  };

  AddingPaths(const Touches& touches, FileLists& lists, SourceScanner& scanner);
  ~AddingPaths();

  // The longest the GUI thread is held at a time while paths come in (milliseconds).
  static constexpr int kSliceMs = 20;
  // True while paths handed in are still being looked at or added.
  bool busy() const { return !tasks_.empty() || walk_ != nullptr; }

  // Files table: the drop of a file-name list onto its rows. Always true.
  bool acceptFilesDrop(const QString& filenamesText);
  // Queue table in use: moves the dragged item to the drop row. The item is the one the
  // drag carried, so a queue that changed since the drag began moves the right one, and
  // one that left the queue moves nothing.
  bool acceptQueueDrop(const MediaFilePtr& dragged, int row);
  // A drop onto the main window's drop image.
  void processdrop(const QString& filenamesText);
  // A drop of a file-name list from outside, as the drop image takes it.
  void doDropXML(const QString& filenamesText);

  // A path the desktop asks the program to open: false for a path that is neither a video file, an EyeTV
  // package nor a folder.
  bool openFile(const QString& path);
  // Paths the desktop asks the program to open, each as `openFile` takes it.
  void openFiles(const QStringList& paths);
  // The desktop's service entry, handed the selected tracks' paths.
  void handleService(const QStringList& paths);
  // The open panel for folders.
  void LoadDirectory();
  // The files table's refresh button.
  void RefreshFilesTableButtonPress();

 private:
  // One path's turn: `run` on the GUI thread, or, with a folder, its walk.
  struct Task {
    std::function<void()> run;
    QString folder;
    int depth = 0;
  };
  void enqueue(std::function<void()> run);
  void enqueueFolder(const QString& folder, int depth);
  // The folder met by the task under way is walked before the paths after it.
  void walkNext(const QString& folder, int depth);
  // Runs the waiting work for one slice; what is left waits for the next turn of the loop.
  void drain();
  void drainSoon();
  // One step of the folder walk under way; false when none is ready yet.
  bool takeWalkStep();
  void dropFileName(const QString& line);
  void openOne(const QString& opened);
  void addPackage(const QString& path);
  // True, after a log line, for a path that names neither a readable file nor a folder.
  bool refuseOtherKind(const QString& path);

  Touches t_;
  FileLists& lists_;
  SourceScanner& scanner_;
  std::deque<Task> tasks_;
  bool rebuildWanted_ = false;  // the table rebuild runs once the waiting work is done
  bool drainPending_ = false;
  bool draining_ = false;
  QObject context_;  // what the walk hands to the GUI thread dies with it
  std::unique_ptr<FolderWalk> walk_;
};

}  // namespace zuvo
