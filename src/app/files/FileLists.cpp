#include "app/files/FileLists.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

#include "app/shared/ControllerHooks.h"
#include "media/MediaValues.h"
#include "media/ProbeMediaFile.h"
#include "platform/RunLoop.h"

namespace zuvo {
namespace {

constexpr double kRedrawSlice = 0.1;

bool onThreadOf(const QObject* object) { return QThread::currentThread() == object->thread(); }

}  // namespace

FileLists::FileLists(const Touches& touches, QObject* parent) : QObject(parent), t_(touches) {
  follow(t_.files, &PathIndex::inFiles);
  follow(t_.queue, &PathIndex::inQueue);
}

void FileLists::follow(MediaList& list, QMultiHash<QString, MediaFile*> PathIndex::*paths) {
  connect(&list, &MediaList::itemAdded, this, [this, &list, paths](MediaList::Id id) {
    if (index_.stale) return;
    const MediaFilePtr item = list.item(id);
    (index_.*paths).insert(item->fullpath(), item.get());
  });
  connect(&list, &MediaList::itemRemoved, this, [this] { index_.stale = true; });
}

void FileLists::staleRestorableState() {
  if (t_.systemMinor >= 7) ControllerHooks::call(t_.invalidateRestorableState);
}

void FileLists::pause(double seconds) {
  if (t_.runFor)
    t_.runFor(seconds);
  else
    runloop::runFor(seconds);
}

MediaFilePtr FileLists::newMediaForPath(const QString& path, bool drop) {
  return newMediaWithPath(path, drop, false);
}

MediaFilePtr FileLists::newMediaForDVD(const QString& title, const DVDTrack& track) const {
  return newMediaWithDVD(title, track, false, probeSetup_ ? *probeSetup_ : ProbeSetup{});
}

bool FileLists::refuseUnreadableName(const QString& path, bool byScan, bool timed) {
  if (!path.contains(QChar::ReplacementCharacter) || QFileInfo::exists(path)) return false;
  if (byScan && toldUnreadable_.contains(path)) return true;
  toldUnreadable_.insert(path);
  const QString message =
      QStringLiteral("%1 cannot be added to Zuvo: its name is not valid UTF-8. Rename it, then add it again.")
          .arg(path);
  t_.mainLog->report(QStringLiteral("[RED]") + message, 3);
  t_.userLog->report(message, 3);
  ControllerHooks::call(timed && t_.showNotice ? t_.showNotice : t_.showAlert, message);
  return true;
}

const FileLists::PathIndex& FileLists::pathIndex() {
  if (!index_.stale) return index_;
  index_ = PathIndex{false, {}, {}};
  index_.inFiles.reserve(t_.files.size());
  for (const MediaFilePtr& item : t_.files) index_.inFiles.insert(item->fullpath(), item.get());
  for (const MediaFilePtr& item : t_.queue) index_.inQueue.insert(item->fullpath(), item.get());
  return index_;
}

bool FileLists::queued(const PathIndex& index, const QString& path) const {
  for (auto it = index.inQueue.constFind(path); it != index.inQueue.constEnd() && it.key() == path; ++it)
    if ((*it)->state() != MediaState::Ended) return true;
  return false;
}

bool FileLists::holds(const QString& path) {
  const PathIndex& index = pathIndex();
  return index.inFiles.contains(path) || queued(index, path);
}

BCError FileLists::addfiletotable(const QString& path, bool drop, bool autoprocess) {
  return addfileorDVDtotable(path, drop, autoprocess, false, QString(), std::nullopt);
}

BCError FileLists::addfileorDVDtotable(const QString& path, bool drop, bool autoprocess, bool DVD,
                                       const QString& DVDTitle, const std::optional<DVDTrack>& DVDTrackInfo) {
  // Whatever a quit interrupted (a scan, a drop) adds nothing once it has begun.
  if (t_.quitting) return BCError::NoError();
  const PathIndex& index = pathIndex();
  if (index.inFiles.contains(path)) {
    t_.userLog->report(
        QStringLiteral("File %1 not added to Zuvo as already present in main window").arg(path), 3);
    return BCError::NoError();
  }
  if (queued(index, path)) {
    t_.userLog->report(
        QStringLiteral("File %1 not added to Zuvo as already present in queue and not completed conversion")
            .arg(path),
        3);
    return BCError::NoError();
  }

  const bool dvdTitle = DVD && DVDTrackInfo.has_value();
  const MediaFilePtr media = dvdTitle ? newMediaForDVD(DVDTitle, *DVDTrackInfo) : newMediaForPath(path, drop);

  const auto duplicate = [&](const MediaFile& item) {
    if (item.state() == MediaState::Removed) return false;
    if (!dvdTitle) return item.fullpath() == media->fullpath();
    const std::optional<DVDTrack> track = item.DVDTrackInfo();
    return track && track->tracknumber() == DVDTrackInfo->tracknumber() && item.DVDTitle() == DVDTitle;
  };
  // A file's item can only match by its path; a DVD title's, by its title and track.
  bool found = false;
  if (dvdTitle) {
    found = std::any_of(t_.files.cbegin(), t_.files.cend(),
                        [&](const MediaFilePtr& item) { return duplicate(*item); });
  } else {
    const QList<MediaFile*> samePath = index.inFiles.values(media->fullpath());
    found = std::any_of(samePath.cbegin(), samePath.cend(),
                        [&](const MediaFile* item) { return duplicate(*item); });
  }
  if (found) {
    if (dvdTitle) {
      t_.mainLog->report(
          QStringLiteral("[BLUE]DVD Track %1 is already in table").arg(DVDTrackInfo->tracknumber()), 3);
      t_.userLog->report(QStringLiteral("DVD Track %1 is already in Zuvo").arg(DVDTrackInfo->tracknumber()),
                         3);
    } else {
      t_.mainLog->report(QStringLiteral("[BLUE]File %1 is already in table").arg(media->fullpath()), 3);
      t_.userLog->report(QStringLiteral("File %1 is already in Zuvo").arg(media->fullpath()), 3);
    }
    return BCError::Code(kAlreadyInTableCode, QStringLiteral("File or Track already in table"));
  }

  if (dvdTitle) {
    t_.mainLog->report(QStringLiteral("[GREEN]Importing new DVD track %1::%2")
                           .arg(DVDTitle, QString::number(DVDTrackInfo->tracknumber())),
                       3);
    t_.userLog->report(QStringLiteral("Importing new DVD track %1::%2")
                           .arg(DVDTitle, QString::number(DVDTrackInfo->tracknumber())),
                       3);
  } else {
    t_.mainLog->report(QStringLiteral("[GREEN]Found new file %1").arg(media->fullpath()), 3);
    t_.userLog->report(QStringLiteral("Adding new file %1").arg(media->fullpath()), 3);
  }
  t_.files.append(media);
  staleRestorableState();
  // The item is in the list before its background work can post anything about it.
  const BackgroundStarter& start = dvdTitle ? startDVDLookUp_ : startProbe_;
  if (start) start(media, autoprocess);
  return BCError::NoError();
}

void FileLists::makefilestable() {
  if (!onThreadOf(this)) {
    QMetaObject::invokeMethod(
        this, [this] { makefilestable(); }, Qt::QueuedConnection);
    return;
  }
  t_.mainLog->report(QStringLiteral("[BLUE]Building File Table"), 4);
  for (const MediaFilePtr& item : t_.files) {
    const MediaState itemState = item->state();
    if (itemState == MediaState::Removed || itemState == MediaState::Ended || item->isDVD()) continue;
    if (QFileInfo::exists(item->fullpath())) continue;
    t_.mainLog->report(
        QStringLiteral("[RED]File %1 is missing. Setting state to zero.").arg(item->filename()), 3);
    item->setState(MediaState::Removed);
  }
  for (const MediaFilePtr& item : QList<MediaFilePtr>(t_.files)) {
    if (item->state() == MediaState::Removed) {
      t_.files.removeOne(item);
    } else if (item->state() == MediaState::Queued && item->didlookup()) {
      t_.queue.append(item);
      t_.files.removeOne(item);
      t_.mainLog->report(
          QStringLiteral("[BLUE]Show %1 has state set to 2 and completed lookup moving to queue table")
              .arg(item->fullpath()),
          4);
    }
  }
  for (const MediaFilePtr& item : QList<MediaFilePtr>(t_.queue)) {
    if (item->state() == MediaState::Removed) {
      t_.queue.removeOne(item);
    } else if (item->state() == MediaState::InFilesTable) {
      t_.files.append(item);
      t_.queue.removeOne(item);
    }
  }
  staleRestorableState();
  RefreshWindow();
}

MediaFilePtr FileLists::takeFile(int row) { return t_.files.takeAt(row); }

void FileLists::appendFile(const MediaFilePtr& item) { t_.files.append(item); }

void FileLists::filesChanged(const QList<MediaFilePtr>& items) {
  for (const MediaFilePtr& item : items) t_.files.changed(item.get());
}

void FileLists::moveQueued(qsizetype from, qsizetype to) { t_.queue.move(from, to); }

void FileLists::dropNotLookedUp() {
  t_.files.removeIf([](const MediaFilePtr& item) { return !item->didlookup(); });
}

void FileLists::RefreshWindow() {
  if (!onThreadOf(this)) {
    QMetaObject::invokeMethod(
        this, [this] { RefreshWindow(); }, Qt::QueuedConnection);
    return;
  }
  ControllerHooks::call(t_.reloadFilesTable);
  pause(kRedrawSlice);
  ControllerHooks::call(t_.reloadQueueTable);
  pause(kRedrawSlice);
}

}  // namespace zuvo
