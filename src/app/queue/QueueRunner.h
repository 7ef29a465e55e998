#pragma once
// The queue runner and its commands. On every tick it starts, when nothing runs and the
// queue is not paused, the tags-only jobs it meets (at most 11 per walk, one at a time on
// the serial queue) and then at most one full conversion on a worker of its own. Running
// jobs are tracked by their media objects, not only by the items' states, so a stopped
// item whose conversion is still ending keeps a second one from starting beside it.
// GUI thread only, except where a job says otherwise.
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "app/notices/Notices.h"
#include "app/queue/ConversionJobs.h"
#include "app/queue/QueueJobs.h"
#include "app/shared/MediaList.h"
#include "media/BCCReporter.h"
#include "media/HelperInfo.h"
#include "media/MediaFile.h"

namespace zuvo {

class FileLists;

class QueueRunner : public QObject {
 public:
  // What the runner touches besides the notices, the lists' own ways in and its jobs, each
  // the controller's own and read when used. An empty window hook does nothing.
  struct Touches {
    const MediaList& files;  // queueing takes items from here (through the lists' writer)
    const MediaList& queue;
    const Reporter& mainLog;
    const Reporter& userLog;
    bool& paused;
    std::atomic<int>& jobCounter;    // numbers the conversion jobs
    const HelperInfo& helperAnswer;  // copied into every converter
    const int& systemMinor;          // from 7 on, a change marks the saved window state stale
    QThreadPool& tagsQueue;          // the serial queue of the tags-only jobs
    const std::function<void()>& reloadQueueTable;
    const std::function<void()>& closeTagPanel;
    const std::function<void()>& showQueue;
    const std::function<void()>& showLastTab;
    const std::function<void(bool paused)>& showPaused;
    const std::function<QList<int>()>& highlightedRows;  // of the files table
    const std::function<void()>& invalidateRestorableState;
    const std::function<void(const QImage&)>& showDockIcon;
    const std::function<void(const MediaFile&)>& conversionFinished;
  };

  // `jobs`: ConversionJobs::real(tagsQueue) in the application, scripted in tests.
  QueueRunner(const Touches& touches, Notices& notices, FileLists& lists, ConversionJobs jobs,
              QObject* parent = nullptr);
  ~QueueRunner() override;

  // `startconversion`: counts, badge, walk.
  void startconversion();
  // Send one job and return at once.
  void convertvideo(const MediaFilePtr& media);
  void infoonlyvideo(const MediaFilePtr& media);

  void QueuePauseButtonPress();
  void ConvertButtonPress();
  void ConvertAllButtonPress();
  void ConvertSelectedButtonPress();
  void MakeSample();
  void ClearCompletedButtonPress();

  // For the quit sequence: every job's suspended tool resumes (whether or not its item is
  // still in the queue), then every running job is asked to stop.
  void liftPause();
  void stopAll();
  // Drops the tags-only jobs not yet started and waits up to `seconds` for the one under
  // way, so that a quit never cuts an in-place rewrite in half. False when time ran out.
  bool finishTagsJobs(double seconds);
  // Waits up to `seconds`, keeping events flowing, until no job runs.
  bool waitForJobs(double seconds);

  int runningJobs() const;
  // The queued items' jobs, their status and progress, as the queue tables draw them.
  const QueueJobs& queueJobs() const { return queueJobs_; }
  // True when a running job reads or writes the file: its source, or a work file of its
  // conversion (named after the output base name) in the cache folder.
  bool usesFile(const QString& path) const;

 private:
  struct Shared;
  void conversionEnded(const MediaFilePtr& media, const QString& identifier, const BCError& result);
  void tagsJobEnded(const MediaFilePtr& media, const BCError& outcome);
  // What the conversion of `media` reports through: its row and the Dock icon.
  ConversionReport reportFor(QueueJobs::Id id);
  void refreshJob(const MediaFile& media);
  void drawBadge(int pending, int converted, int failed, bool converting);
  void staleRestorableState();
  // Queueing from the files list: `MediaState::Queued`, pass number 0, the tag editor closed; then the
  // rebuild moves the items and the queue is shown when any was queued.
  int queueItems(const std::function<bool(const MediaFile&)>& wanted);
  void queueItem(const MediaFilePtr& item);
  void finishQueueing(int queuedCount);
  QList<int> highlightedRows() const;

  Touches t_;
  Notices& notices_;
  FileLists& lists_;
  ConversionJobs jobs_;
  QueueJobs queueJobs_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace zuvo
