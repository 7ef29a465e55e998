#pragma once
// The two lists of media objects and their one writer: adding one source (which refuses
// paths already present and starts the item's background probe), the table rebuild, which
// moves items between the lists by their state, and the few other changes the rooms ask for.
// GUI thread; a rebuild asked for on another thread runs later on the GUI thread.
#include <QMultiHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

#include "app/shared/MediaList.h"
#include "media/BCCReporter.h"
#include "media/BCError.h"
#include "media/DVDTrack.h"
#include "media/MediaFile.h"
#include "media/ProbeSteps.h"

namespace zuvo {

// The code of a source refused because the table already holds it.
inline constexpr qint32 kAlreadyInTableCode = 1;

class FileLists : public QObject {
 public:
  // Starts the background work of a new item; `autoprocess` travels with it.
  using BackgroundStarter = std::function<void(const MediaFilePtr& media, bool autoprocess)>;

  // What the lists touch, each the controller's own and read when used: the two lists
  // themselves, the logs, whether the quit has begun, the system's minor version (from 7
  // on, a change marks the saved window state stale) and what they ask of the windows.
  // An empty window hook does nothing.
  struct Touches {
    MediaList& files;
    MediaList& queue;
    const Reporter& mainLog;
    const Reporter& userLog;
    const bool& quitting;
    const int& systemMinor;
    const std::function<void()>& invalidateRestorableState;
    const std::function<void()>& reloadFilesTable;
    const std::function<void()>& reloadQueueTable;
    const std::function<void(double seconds)>& runFor;  // lets the tables redraw
    const std::function<void(const QString&)>& showAlert;
    const std::function<void(const QString&)>& showNotice;  // an alert of timed work
  };

  explicit FileLists(const Touches& touches, QObject* parent = nullptr);

  // The probe of a new file or package, and the look-up of a new DVD title. Both do
  // nothing until set.
  void setProbeStarter(BackgroundStarter start) { startProbe_ = std::move(start); }
  void setDVDLookUpStarter(BackgroundStarter start) { startDVDLookUp_ = std::move(start); }
  // What a new DVD title's item is made with (the user's language picks its subtitles); the
  // setup is the caller's and outlives the lists. None: an empty setup.
  void setProbeSetup(const ProbeSetup* setup) { probeSetup_ = setup; }

  BCError addfiletotable(const QString& path, bool drop, bool autoprocess);
  BCError addfileorDVDtotable(const QString& path, bool drop, bool autoprocess, bool DVD,
                              const QString& DVDTitle, const std::optional<DVDTrack>& DVDTrackInfo);

  // A name that is not valid UTF-8 reaches Zuvo with its undecodable bytes replaced, so
  // the path names no file and nothing can open it. True for such a path, after telling
  // the user (a scan, which comes back every few minutes, tells once for each path).
  // `timed`: the telling waits for nobody (timed work).
  bool refuseUnreadableName(const QString& path, bool byScan, bool timed = false);
  // True while `path` is in the files list, or in the queue list and not ended: adding
  // it again adds nothing.
  bool holds(const QString& path);

  // Rebuilds the files table from the list. This is where the "MakeFileTable" notice (a
  // probe or a look-up has changed an item's state) reaches the lists: what it moves is told
  // as items removed and added.
  void makefilestable();

  // The other changes, each asked for by the room that shows it: an item taken off the
  // files list (the remove-or-trash sheet) or added to it (a sample's copy), a queued item
  // dragged to another row, a list replaced whole (as read back at start-up), and the items
  // not yet looked up left out of what a quit saves.
  MediaFilePtr takeFile(int row);
  void appendFile(const MediaFilePtr& item);
  // Items an editor wrote back into: their rows redraw.
  void filesChanged(const QList<MediaFilePtr>& items);
  void moveQueued(qsizetype from, qsizetype to);
  void replaceFiles(const QList<MediaFilePtr>& files) { t_.files = files; }
  void replaceQueue(const QList<MediaFilePtr>& queue) { t_.queue = queue; }
  void dropNotLookedUp();
  // Both tables reloaded, each given a moment to redraw.
  void RefreshWindow();

  // A new item for a file or an EyeTV package, before its probe: path, name, size, drop.
  static MediaFilePtr newMediaForPath(const QString& path, bool drop);
  // A new item for a DVD title: its identity and the facts the title record carries.
  MediaFilePtr newMediaForDVD(const QString& title, const DVDTrack& track) const;

 private:
  // Where each path is in the two lists, kept up by the lists' own signals: an item added
  // joins it, an item removed has it made again when next asked. Finding a path thus costs
  // the same however long the lists are.
  struct PathIndex {
    bool stale = true;
    QMultiHash<QString, MediaFile*> inFiles, inQueue;
  };
  void follow(MediaList& list, QMultiHash<QString, MediaFile*> PathIndex::*paths);
  const PathIndex& pathIndex();
  // True while `path` is in the queue list and not ended.
  bool queued(const PathIndex& index, const QString& path) const;
  void staleRestorableState();
  void pause(double seconds);

  Touches t_;
  BackgroundStarter startProbe_;
  BackgroundStarter startDVDLookUp_;
  const ProbeSetup* probeSetup_ = nullptr;
  QSet<QString> toldUnreadable_;
  PathIndex index_;
};

}  // namespace zuvo
