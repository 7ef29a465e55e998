#pragma once
// The scans of folders for new sources: the watched video-source folders (at start-up,
// on the timer, by hand) and any folder dropped, opened or chosen, one level at a time
// down to a fixed depth, each folder once however links lead back to it. Every video
// file and EyeTV recording package found is added to the files list. A timed scan takes
// a source only once it has settled, and leaves out the sources it has converted before;
// no scan of the watched folders takes an output that Zuvo placed there itself.
// Scans run without waits of their own and stop when quitting begins. GUI thread.
//
// A timed scan runs with nobody waiting for it: its folders are listed, and what it finds
// looked at, on a thread of its own, and the GUI thread acts on that in slices of a few
// milliseconds, in the order the walk met it, with the event loop running between slices.
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/files/ConvertedSources.h"
#include "app/notices/Notices.h"
#include "app/shared/Feed.h"
#include "app/shared/MediaList.h"
#include "media/BCCReporter.h"
#include "media/MediaFile.h"
#include "platform/FileIdentity.h"

namespace zuvo {

class FileLists;
class FolderWalk;

// The deepest folder level a scan lists is the one before this.
inline constexpr int kDeepestScanLevel = 5;
// A source whose last change is this old has settled (seconds).
inline constexpr int kSettleSeconds = 30;
// Two scans at least this far apart (ticks come every ten seconds, give or take) that see a
// source unchanged find it settled too (seconds).
inline constexpr int kSettleScanGap = 5;
// The longest the GUI thread is held at a time by a timed scan (milliseconds).
inline constexpr int kScanSliceMs = 20;

class SourceScanner {
 public:
  using FolderIds = QSet<QPair<quint64, quint64>>;  // device and inode
  // What a walk of a folder meets, in order, for the GUI thread to act on.
  struct FolderStep {
    enum Kind {
      Log,         // `text` to the main log at `level`
      Listing,     // the folder named `text` (its last component, lower case) is listed
      Checking,    // the subfolder `text` is looked into next
      VideoTS,     // a "VIDEO_TS" folder, which is not looked into
      Unreadable,  // a video at `text` whose name is not valid UTF-8
      Found,       // a video file or recording package at `text`
      Missing,     // the video source `text` does not exist
      Source,      // the video source `text` is listed
    };
    Kind kind;
    QString text;
    int level = 0;
    // Found: what the walk learnt of it, so that the GUI thread need not look again.
    bool announce = false;  // an entry of a video source's own level
    bool placed = false;    // an output Zuvo placed, as it placed it
    std::optional<SourceIdentity> identity = {};
    std::optional<FileIdentity> file = {};
  };
  // What a walk learns of each video it finds: nothing more for a dropped folder; whether
  // Zuvo placed it for a watched one; and for a timed scan what it is on disk, too.
  enum class Look { Dropped, Watched, Timed };
  using StepSink = std::function<void(FolderStep&& step)>;

  // What a scan touches besides the notices and the lists, each the controller's own and
  // read when used: the logs, where the record of converted sources lives, whether the quit
  // has begun; and what it asks of the windows (an empty hook does nothing).
  struct Touches {
    struct State {
      const Reporter& mainLog;
      const Reporter& userLog;
      const QString& supportFolder;
      const bool& quitting;
      const MediaList& files;  // how many came in, to show them as they come
    } state;
    struct Hooks {
      const std::function<void(const QString&)>& showAlert;
      const std::function<void(const QString&)>& showNotice;  // an alert of timed work
      const std::function<void(const QString&)>& setBusyText;
      const std::function<void(bool)>& showLookUpProgress;
      const std::function<void()>& reloadFilesTable;
    } hooks;
  };

  SourceScanner(const Touches& touches, Notices& notices, FileLists& lists);
  ~SourceScanner();

  // Scans every video source of the setting "Sources", in order, and then runs `done`. A
  // timed scan returns at once and goes on between turns of the event loop; one asked for
  // while another is under way is left out, as that one covers it. Neither goes on, nor
  // runs `done`, once quitting has begun.
  void checksources(bool timed, std::function<void()> done = {});
  // True while a timed scan is under way.
  bool scanning() const { return scan_ != nullptr; }
  // Scans one folder of a source, `depth` levels down from the source.
  void checksubdirectory(const QString& folder, int depth, bool drop, bool timed);
  // The same walk with nothing but the file system and the record of placed outputs
  // touched, so that it can run on any thread: what it meets goes to `sink`, for `take` on the GUI thread. It
  // ends early once `stopping` answers true.
  static void walkFolder(const QString& folder, int depth, FolderIds& followed, const StepSink& sink,
                         const std::function<bool()>& stopping, Look look = Look::Dropped);
  // The walk of every video source, as walkFolder.
  static void walkSources(const QList<Feed>& sources, Look look, const StepSink& sink,
                          const std::function<bool()>& stopping);
  // Acts on one step of a walk (GUI thread).
  void take(const FolderStep& step, bool drop, bool timed);
  // A walk of a dropped or opened folder has ended: the status line no longer names a
  // folder as being checked (GUI thread).
  void walkEnded();

  // A conversion ended with its file made: a source found by a scan is not queued again
  // while it stays as it was when it was taken.
  void sourceConverted(const MediaFile& media);

  // Returns once the record of converted sources is written.
  void waitForRecords();

  // The time the settling is judged by (tests set their own).
  void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

  // Items found by a timed scan queue themselves when the settings ask for it.
  static bool autoprocess(bool timed);
  // The entries of one folder level whose names are not valid UTF-8, which
  // folderEntries never shows, as "folder/name" with the undecodable bytes replaced.
  static QStringList unreadableEntries(const QString& folder);

 private:
  struct Sighting {
    SourceIdentity identity;
    QDateTime since;  // when a scan first saw it so
  };
  // The quit has begun, or its signal has come and waits for the scan to give way.
  bool stopping() const;
  // A found source: added unless a timed scan must leave it for now; announced when new.
  void found(const FolderStep& step, bool drop, bool timed);
  static FolderStep foundStep(const QString& path, bool announce, Look look);
  bool settled(const QString& path, const SourceIdentity& identity);
  // An output Zuvo placed, as it placed it: the user log says so once per output.
  void tellPlacedByUs(const QString& path);
  // The timed scan under way: its steps are taken for one slice.
  void drainScan();
  void drainScanSoon();
  // Every source has been scanned.
  void scanEnded(bool timed, const std::function<void()>& done);
  // False when the folder was followed already in this scan.
  static bool followOnce(const QString& folder, FolderIds& followed);
  void tell(const QString& text, bool timed);
  ConvertedSources& converted();
  // A record of what was converted or placed cannot be written: the user is told.
  void recordTrouble(const QString& text);

  Touches::State state_;
  Notices& notices_;
  Touches::Hooks hooks_;
  FileLists& lists_;
  std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
  QHash<QString, Sighting> seen_;         // by the last timed scan, for settling
  QHash<QString, Sighting> seenNow_;      // by the timed scan under way
  QHash<QString, SourceIdentity> taken_;  // what each source was when a timed scan took it
  std::unique_ptr<ConvertedSources> converted_;
  std::unique_ptr<QObject> context_;  // where the record's troubles and the scan's steps arrive
  std::unique_ptr<FolderWalk> scan_;  // the timed scan under way; stopped before context_ goes
  std::function<void()> scanDone_;
  QTimer* drainTimer_ = nullptr;  // a child of context_
  bool draining_ = false;
};

}  // namespace zuvo
