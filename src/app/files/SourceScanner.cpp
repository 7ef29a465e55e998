#include "app/files/SourceScanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include "app/files/FileLists.h"
#include "app/files/FolderWalk.h"
#include "app/files/IncomingPaths.h"
#include "app/shared/ControllerHooks.h"
#include "app/shared/Feed.h"
#include "app/shared/FolderEntries.h"
#include "app/shared/Localized.h"
#include "media/FileTypes.h"
#include "media/MediaFile.h"
#include "media/RegisteredSettings.h"
#include "platform/Defaults.h"
#include "platform/PlacedOutputs.h"
#include "platform/TerminationSignals.h"

namespace zuvo {
namespace {

const QString kLiveBuffer = QStringLiteral("Live TV Buffer.eyetv");

bool isEyeTVPackage(const QFileInfo& entry) {
  return entry.isDir() && entry.suffix().toLower() == QLatin1String("eyetv");
}

// The trash of a file system whose top a watched folder is: what the user threw away there
// (an original sent to the Trash, too) is no new source.
bool isTrashFolder(const QFileInfo& entry) {
  static const QRegularExpression trash(QStringLiteral("^\\.Trash(-[0-9]+)?$"));
  return entry.isDir() && trash.match(entry.fileName()).hasMatch();
}

}  // namespace

bool SourceScanner::stopping() const { return state_.quitting || terminationRequested(); }

SourceScanner::SourceScanner(const Touches& touches, Notices& notices, FileLists& lists)
    : state_(touches.state),
      notices_(notices),
      hooks_(touches.hooks),
      lists_(lists),
      context_(std::make_unique<QObject>()) {
  // The record is written on the converter's threads; the user is told on this one.
  placedoutputs::setTroubleHandler([context = context_.get(), this](const QString& text) {
    QMetaObject::invokeMethod(
        context, [this, text] { recordTrouble(text); }, Qt::QueuedConnection);
  });
}

SourceScanner::~SourceScanner() {
  placedoutputs::setTroubleHandler({});
  // A write under way may still tell of a trouble, through context_.
  if (converted_) converted_->waitForWrites();
}

void SourceScanner::waitForRecords() {
  if (converted_) converted_->waitForWrites();
}

void SourceScanner::recordTrouble(const QString& text) {
  state_.userLog->report(QStringLiteral("[RED]") + text, 3);
  // An alert that holds nothing: it may come while nobody is at the screen.
  ControllerHooks::call(hooks_.showNotice ? hooks_.showNotice : hooks_.showAlert, text);
}

bool SourceScanner::autoprocess(bool timed) {
  const Defaults& defaults = Defaults::standard();
  return timed && (defaults.get(setting::AutomaticallyConvertAllFiles) ||
                   defaults.get(setting::AutomaticallyConvertFiles));
}

QStringList SourceScanner::unreadableEntries(const QString& folder) {
  QStringList entries;
  DIR* listing = ::opendir(QFile::encodeName(folder).constData());
  if (!listing) return entries;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray name(entry->d_name);
    if (QFile::encodeName(QFile::decodeName(name)) != name)
      entries << folder + u'/' + QFile::decodeName(name);
  }
  ::closedir(listing);
  entries.sort();
  return entries;
}

ConvertedSources& SourceScanner::converted() {
  // The support folder is known once start-up has made it.
  if (!converted_)
    converted_ = std::make_unique<ConvertedSources>(
        state_.supportFolder.isEmpty() ? QString()
                                       : state_.supportFolder + u'/' + QLatin1String(kConvertedSourcesFile),
        // Told on the record's own thread; the user is told on this one.
        [context = context_.get(), this](const QString& text) {
          QMetaObject::invokeMethod(
              context, [this, text] { recordTrouble(text); }, Qt::QueuedConnection);
        });
  return *converted_;
}

void SourceScanner::tell(const QString& text, bool timed) {
  // Timed work runs with nobody at the screen: an alert that waited for a click would
  // hold the timer, and the queue with it.
  ControllerHooks::call(timed && hooks_.showNotice ? hooks_.showNotice : hooks_.showAlert, text);
}

bool SourceScanner::followOnce(const QString& folder, FolderIds& followed) {
  struct stat status {};
  if (::stat(QFile::encodeName(folder).constData(), &status) != 0) return true;  // it lists as empty
  const QPair<quint64, quint64> id(quint64(status.st_dev), quint64(status.st_ino));
  if (followed.contains(id)) return false;
  followed.insert(id);
  return true;
}

bool SourceScanner::settled(const QString& path, const SourceIdentity& identity) {
  const QDateTime now = now_();
  Sighting sighting{identity, now};
  if (const auto before = seen_.constFind(path); before != seen_.constEnd() && before->identity == identity)
    sighting.since = before->since;
  if (const auto before = seenNow_.constFind(path);
      before != seenNow_.constEnd() && before->identity == identity)
    sighting.since = std::min(sighting.since, before->since);
  seenNow_.insert(path, sighting);
  // Unchanged across two scans, or untouched for the settle time: no longer being written.
  return sighting.since.secsTo(now) >= kSettleScanGap || identity.modified.secsTo(now) >= kSettleSeconds;
}

void SourceScanner::tellPlacedByUs(const QString& path) {
  const QString skipped =
      QStringLiteral("File %1 was made by Zuvo, it is not taken as a new source").arg(path);
  state_.mainLog->report(skipped, 5);
  if (placedoutputs::firstTimeTold(path)) state_.userLog->report(skipped, 3);
}

SourceScanner::FolderStep SourceScanner::foundStep(const QString& path, bool announce, Look look) {
  FolderStep step{FolderStep::Found, path};
  step.announce = announce;
  if (look == Look::Dropped) return step;
  const QFileInfo file(path);
  step.placed = file.isFile() && placedoutputs::isPlaced(path, file.size(), file.lastModified());
  if (look == Look::Timed && !step.placed) {
    step.identity = sourceIdentity(path);
    if (step.identity) step.file = fileIdentity(path, false);
  }
  return step;
}

void SourceScanner::found(const FolderStep& step, bool drop, bool timed) {
  const Reporter& log = state_.mainLog;
  const QString& path = step.text;
  // A watched folder may be where the outputs go: converting one would make the next.
  if (!drop && step.placed) {
    tellPlacedByUs(path);
    return;
  }
  const std::optional<SourceIdentity>& identity = step.identity;
  if (timed) {
    if (!identity) return;
    if (converted().contains(step.file, *identity)) {
      log->report(QStringLiteral("File %1 was converted before and has not changed since").arg(path), 5);
      return;
    }
    if (!settled(path, *identity)) {
      log->report(QStringLiteral("File %1 is still changing, it is taken once it has settled").arg(path), 4);
      return;
    }
  }
  const bool known = lists_.holds(path);
  if (step.announce) {
    // Only new sources are announced: a scan that meets thousands it knows stays quick.
    if (!known) {
      log->report(QStringLiteral("Adding file %1").arg(path), 3);
      const QString message = QStringLiteral("Found file %1").arg(path);
      notices_.GrowlMessage(QStringLiteral("Zuvo Information"), message, kInformationNotice);
      notices_.showStatus(message);
    }
  } else {
    ControllerHooks::call(hooks_.setBusyText, QStringLiteral("Adding file %1").arg(path));
  }
  if (identity && !known) taken_.insert(path, *identity);
  (void)lists_.addfiletotable(path, drop, autoprocess(timed));  // a refusal is logged by the list
}

void SourceScanner::sourceConverted(const MediaFile& media) {
  if (media.drop() || media.isDVD()) return;
  const QString path = media.fullpath();
  // A source restored from the last run was taken then; it is remembered as it is now.
  const std::optional<SourceIdentity> identity =
      taken_.contains(path) ? std::optional(taken_.take(path)) : sourceIdentity(path);
  if (identity) converted().remember(path, *identity);
}

void SourceScanner::checksources(bool timed, std::function<void()> done) {
  const Reporter& log = state_.mainLog;
  if (timed && scan_) {
    log->report(QStringLiteral("A timed scan of the video sources is under way, it covers this one"), 5);
    return;
  }
  log->report(QStringLiteral("[BLUE]Checking Video Sources"), 4);
  ControllerHooks::call(hooks_.showLookUpProgress, true);
  log->report(QStringLiteral("Loading Feeds Table"), 4);
  const QList<Feed> sources = loadVideoSources(log);
  if (!timed) {
    walkSources(
        sources, Look::Watched, [this](FolderStep&& step) { take(step, false, false); },
        [this] { return stopping(); });
    if (!stopping()) scanEnded(false, done);
    return;
  }
  seenNow_.clear();
  scanDone_ = std::move(done);
  scan_ = std::make_unique<FolderWalk>(
      [sources](const StepSink& sink, const std::function<bool()>& stopping) {
        walkSources(sources, Look::Timed, sink, stopping);
      },
      context_.get(), [this] { drainScanSoon(); });
}

void SourceScanner::drainScanSoon() {
  // A timer, not a posted call: posted calls run back to back before any timer of the
  // window's, so two slices would hold it as one.
  if (!drainTimer_) {
    drainTimer_ = new QTimer(context_.get());
    drainTimer_->setSingleShot(true);
    drainTimer_->setInterval(0);
    QObject::connect(drainTimer_, &QTimer::timeout, [this] { drainScan(); });
  }
  if (!drainTimer_->isActive()) drainTimer_->start();
}

void SourceScanner::drainScan() {
  // A step that runs the event loop: the slice goes on once it returns.
  if (!scan_ || draining_) return;
  draining_ = true;
  const qsizetype before = state_.files.size();
  QElapsedTimer slice;
  slice.start();
  bool more = false;
  bool ended = false;
  while (!stopping()) {
    if (slice.elapsed() >= kScanSliceMs) {
      more = true;
      break;
    }
    bool finished = false;
    const std::optional<FolderStep> step = scan_->next(finished);
    if (!step) {
      ended = finished;  // otherwise the walk wakes this again when it has more
      break;
    }
    take(*step, false, true);
  }
  // What came in so far shows at once.
  if (state_.files.size() != before) ControllerHooks::call(hooks_.reloadFilesTable);
  draining_ = false;
  if (stopping()) {
    scan_.reset();
    scanDone_ = {};
  } else if (ended) {
    scan_.reset();
    scanEnded(true, std::exchange(scanDone_, {}));
  } else if (more) {
    drainScanSoon();
  }
}

void SourceScanner::scanEnded(bool timed, const std::function<void()>& done) {
  if (timed) seen_ = std::exchange(seenNow_, {});
  ControllerHooks::call(hooks_.showLookUpProgress, false);
  // The one redraw wait of the scan.
  notices_.GeneralMessage(QStringLiteral("Zuvo Information"), localizedString("Video Sources Checked"),
                          kInformationNotice);
  if (done && !stopping()) done();
}

void SourceScanner::walkSources(const QList<Feed>& sources, Look look, const StepSink& sink,
                                const std::function<bool()>& stopping) {
  FolderIds followed;
  for (const Feed& source : sources) {
    if (stopping()) return;
    const QString path = normalisedPath(source.path());
    if (!QFileInfo::exists(path)) {
      sink({FolderStep::Missing, path});
      continue;
    }
    if (!followOnce(path, followed)) continue;
    sink({FolderStep::Source, path});
    for (const QString& unreadable : unreadableEntries(path))
      if (IsVideoFile(unreadable)) sink({FolderStep::Unreadable, unreadable});
    for (const QString& entryPath : folderEntries(path)) {
      if (stopping()) return;
      const QFileInfo entry(entryPath);
      const bool isFound = (entry.isFile() && IsVideoFile(entryPath)) ||
                           (isEyeTVPackage(entry) && entry.fileName().toLower() != kLiveBuffer.toLower());
      if (isFound)
        sink(foundStep(entryPath, true, look));
      else if (entry.isDir() && source.recurse() && !isTrashFolder(entry))
        walkFolder(entryPath, 1, followed, sink, stopping, look);
    }
  }
}

void SourceScanner::checksubdirectory(const QString& folder, int depth, bool drop, bool timed) {
  FolderIds followed;
  walkFolder(
      folder, depth, followed, [&](FolderStep&& step) { take(step, drop, timed); },
      [this] { return stopping(); },
      drop    ? Look::Dropped
      : timed ? Look::Timed
              : Look::Watched);
  walkEnded();
}

void SourceScanner::walkEnded() { notices_.showStatus(QString()); }

void SourceScanner::walkFolder(const QString& folder, int depth, FolderIds& followed, const StepSink& sink,
                               const std::function<bool()>& stopping, Look look) {
  const QString last = QFileInfo(folder).fileName();
  if (last.toLower() == QLatin1String("video_ts")) {
    sink({FolderStep::VideoTS, folder});
    return;
  }
  sink({FolderStep::Log, QStringLiteral("Recursing into subdirectory %1").arg(folder), 5});
  sink({FolderStep::Listing, last.toLower()});
  if (depth >= kDeepestScanLevel) {
    sink({FolderStep::Log, QStringLiteral("[RED]Five levels deep, terminating recurse"), 4});
    return;
  }
  // A link back to a folder above (or to one already listed) would list its videos again.
  if (!followOnce(folder, followed)) {
    sink({FolderStep::Log,
          QStringLiteral("Folder %1 was listed already in this scan, not listed again").arg(folder), 4});
    return;
  }
  for (const QString& path : unreadableEntries(folder))
    if (IsVideoFile(path)) sink({FolderStep::Unreadable, path});
  for (const QString& entryPath : folderEntries(folder)) {
    if (stopping()) return;
    const QFileInfo entry(entryPath);
    if ((entry.isFile() && IsVideoFile(entryPath)) ||
        (isEyeTVPackage(entry) && entry.fileName() != kLiveBuffer)) {
      sink(foundStep(entryPath, false, look));
    } else if (isTrashFolder(entry)) {
      sink({FolderStep::Log, QStringLiteral("Folder %1 is a trash folder, not listed").arg(entryPath), 5});
    } else if (entry.isDir()) {
      sink({FolderStep::Checking, entryPath});
      walkFolder(entryPath, depth + 1, followed, sink, stopping, look);
    }
  }
}

void SourceScanner::take(const FolderStep& step, bool drop, bool timed) {
  switch (step.kind) {
    case FolderStep::Log:
      state_.mainLog->report(step.text, quint32(step.level));
      break;
    case FolderStep::Listing:
      notices_.showStatus(QStringLiteral("%1%2").arg(localizedString("Checking Directory "), step.text));
      break;
    case FolderStep::Checking:
      ControllerHooks::call(hooks_.setBusyText, QStringLiteral("Checking folder %1").arg(step.text));
      break;
    case FolderStep::VideoTS:
      tell(QStringLiteral("VIDEO_TS found. VOB import no longer supported."), timed);
      break;
    case FolderStep::Unreadable:
      lists_.refuseUnreadableName(step.text, true, timed);
      break;
    case FolderStep::Found:
      found(step, drop, timed);
      break;
    case FolderStep::Missing:
      tell(QStringLiteral("Video Source %1 is missing, please check video sources in Preferences.")
               .arg(step.text),
           timed);
      break;
    case FolderStep::Source:
      state_.mainLog->report(QStringLiteral("Checking directory %1").arg(step.text), 5);
      notices_.showStatus(QStringLiteral("%1%2").arg(localizedString("Checking Directory "), step.text));
      break;
  }
}

}  // namespace zuvo
