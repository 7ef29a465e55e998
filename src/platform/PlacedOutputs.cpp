#include "platform/PlacedOutputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>
#include <cstdlib>

#include "platform/FileIdentity.h"
#include "platform/Paths.h"

namespace zuvo::placedoutputs {
namespace {

const QString kPath = QStringLiteral("path");
const QString kSize = QStringLiteral("size");
const QString kModified = QStringLiteral("modified");  // milliseconds since the epoch
const QString kTold = QStringLiteral("told");
const QString kDevice = QStringLiteral("device");
const QString kInode = QStringLiteral("inode");
const QString kForgotten = QStringLiteral("forgotten");

// The journal is folded into the record once it holds this many lines, or as many as the
// record held outputs at the last fold: placing one output then costs the same however
// many came before.
constexpr qint64 kLeastFold = 256;

using FileId = QPair<quint64, quint64>;  // device and inode

struct Output {
  QString path;  // canonical
  FileId id;
  qint64 size = 0;
  qint64 modified = 0;
  bool told = false;
};

struct Record {
  // The outputs in memory; held only for look-ups and changes there, never for the disk.
  QMutex lock;
  // The record's files: one writer at a time. Taken before `lock`, never while holding it.
  QMutex writing;
  QString file;                    // the record of the support folder it was read from
  QHash<QString, Output> outputs;  // by canonical path
  QHash<FileId, QString> byId;
  QSet<QString> expected;  // canonical locations
  qint64 journalLines = 0;
  qint64 folded = 0;  // outputs at the last fold
  bool troubleTold = false;
  TroubleHandler trouble;
};

Record& record() {
  static Record instance;
  return instance;
}

QString journalOf(const QString& file) {
  return file.chopped(int(qstrlen(".json"))) + QStringLiteral(".journal");
}

QJsonObject toJson(const Output& output) {
  return QJsonObject{{kPath, output.path},
                     {kSize, output.size},
                     {kModified, output.modified},
                     {kTold, output.told},
                     {kDevice, qint64(output.id.first)},
                     {kInode, qint64(output.id.second)}};
}

void insert(Record& r, const Output& output) {
  if (const auto old = r.outputs.constFind(output.path); old != r.outputs.constEnd()) r.byId.remove(old->id);
  r.outputs.insert(output.path, output);
  if (output.id != FileId()) r.byId.insert(output.id, output.path);
}

void removePath(Record& r, const QString& path) {
  if (const auto old = r.outputs.constFind(path); old != r.outputs.constEnd()) {
    if (r.byId.value(old->id) == path) r.byId.remove(old->id);
    r.outputs.erase(old);
  }
}

// One line of the record or of its journal.
void take(Record& r, const QJsonObject& line) {
  const QString path = line.value(kPath).toString();
  if (path.isEmpty()) return;
  if (line.value(kForgotten).toBool()) {
    removePath(r, path);
    return;
  }
  insert(
      r,
      Output{path, FileId(quint64(line.value(kDevice).toInteger()), quint64(line.value(kInode).toInteger())),
             line.value(kSize).toInteger(), line.value(kModified).toInteger(), line.value(kTold).toBool()});
}

// The record of the current support folder, read at its first use. Call with the lock held.
Record& current() {
  Record& r = record();
  const QString file = paths::applicationSupportFolder() + u'/' + QLatin1String(kRecordName);
  if (file == r.file) return r;
  r.file = file;
  r.outputs.clear();
  r.byId.clear();
  r.expected.clear();
  r.journalLines = 0;
  r.folded = 0;
  r.troubleTold = false;
  // A damaged record forgets what it held: at worst an output is converted once more.
  QFile stored(file);
  if (stored.open(QIODevice::ReadOnly))
    for (const QJsonValue& value : QJsonDocument::fromJson(stored.readAll()).array())
      take(r, value.toObject());
  // A line torn by a crash is the last; the next one appended begins on a new line.
  QFile journal(journalOf(file));
  if (journal.open(QIODevice::ReadOnly))
    for (const QByteArray& line : journal.readAll().split('\n')) {
      if (line.isEmpty()) continue;
      ++r.journalLines;
      take(r, QJsonDocument::fromJson(line).object());
    }
  // A restart may have numbered the devices anew: an output still as it was placed is known
  // by the device and inode it has now.
  for (Output& output : r.outputs) {
    const std::optional<FileIdentity> now = fileIdentity(output.path, false);
    const FileId id = now ? FileId(now->device, now->inode) : FileId();
    if (!now || id == output.id || now->size != output.size || now->modified != output.modified) continue;
    if (r.byId.value(output.id) == output.path) r.byId.remove(output.id);
    output.id = id;
    r.byId.insert(id, output.path);
  }
  return r;
}

// Tells once per run that the record cannot be kept. Call with `writing` held.
void troubled(Record& r, const QString& file, const QString& why) {
  TroubleHandler tell;
  {
    const QMutexLocker locker(&r.lock);
    if (r.troubleTold) return;
    r.troubleTold = true;
    tell = r.trouble;
  }
  if (tell)
    tell(QStringLiteral("Zuvo cannot remember the files it placed: %1 cannot be written (%2). Its outputs "
                        "in a watched folder may be taken as new sources after a restart.")
             .arg(file, why));
}

// Writes the whole record, leaving out outputs no longer there, and empties the journal.
// Call with `writing` held; the outputs are copied, so the look-ups go on meanwhile.
void fold(Record& r) {
  QString file;
  QHash<QString, Output> outputs;
  {
    const QMutexLocker locker(&r.lock);
    file = r.file;
    outputs = r.outputs;
  }
  QJsonArray kept;
  QStringList gone;
  for (const Output& output : std::as_const(outputs)) {
    if (QFileInfo(output.path).isFile())
      kept.append(toJson(output));
    else
      gone << output.path;
  }
  QDir().mkpath(QFileInfo(file).path());
  QSaveFile saved(file);
  if (!saved.open(QIODevice::WriteOnly) ||
      saved.write(QJsonDocument(kept).toJson(QJsonDocument::Compact)) < 0 || !saved.commit()) {
    troubled(r, file, saved.errorString());
    return;
  }
  QFile::resize(journalOf(file), 0);
  const QMutexLocker locker(&r.lock);
  if (r.file != file) return;
  r.journalLines = 0;
  for (const QString& path : std::as_const(gone))
    if (!QFileInfo(path).isFile()) removePath(r, path);
  r.folded = r.outputs.size();
}

// Adds `line` to the journal; folds the journal into the record when it has grown as
// large. Call with `writing` held.
void append(Record& r, const QString& file, const QJsonObject& line) {
  QDir().mkpath(QFileInfo(file).path());
  QFile journal(journalOf(file));
  QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
  // After a line torn by a crash, begun on a line of its own: only the torn one is lost.
  if (QFile tail(journal.fileName()); tail.open(QIODevice::ReadOnly) && tail.size() > 0) {
    char last = '\n';
    if (tail.seek(tail.size() - 1) && tail.getChar(&last) && last != '\n') bytes.prepend('\n');
  }
  if (!journal.open(QIODevice::WriteOnly | QIODevice::Append) || journal.write(bytes) != bytes.size() ||
      !journal.flush()) {
    troubled(r, journal.fileName(), journal.errorString());
    return;
  }
  journal.close();
  bool folding = false;
  {
    const QMutexLocker locker(&r.lock);
    if (r.file != file) return;
    folding = ++r.journalLines >= std::max(kLeastFold, r.folded);
  }
  // The record itself may be what cannot be written: the journal still holds everything.
  if (folding || !QFileInfo(file).isFile()) fold(r);
}

// Writes the GUI thread's lines, one at a time.
QThreadPool& toldWriter() {
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(1);
    // A line still being written at exit would reach a record already destroyed.
    std::atexit([] { toldWriter().waitForDone(); });
    return made;
  }();
  return *pool;
}

// The output the file is, known by its device and inode while its recorded name still
// leads to it.
const Output* find(const Record& r, const FileIdentity& file) {
  const auto path = r.byId.constFind(FileId(file.device, file.inode));
  if (path == r.byId.constEnd()) return nullptr;
  const auto output = r.outputs.constFind(*path);
  return output != r.outputs.constEnd() && isStillFile(output->path, file.device, file.inode) ? &*output
                                                                                              : nullptr;
}

}  // namespace

void setTroubleHandler(TroubleHandler handler) {
  Record& r = record();
  // After a report under way: the handler it holds is not called once this returns.
  const QMutexLocker writing(&r.writing);
  const QMutexLocker locker(&r.lock);
  r.trouble = std::move(handler);
}

void expect(const QString& path) {
  const QString location = canonicalLocation(path);
  Record& r = record();
  const QMutexLocker locker(&r.lock);
  current().expected.insert(location);
}

void remember(const QString& path) {
  const std::optional<FileIdentity> placed = fileIdentity(path);
  const QString location = canonicalLocation(path);
  Record& r = record();
  const QMutexLocker writing(&r.writing);
  Output output;
  QString file;
  {
    const QMutexLocker locker(&r.lock);
    Record& now = current();
    now.expected.remove(location);
    if (!placed || !QFileInfo(placed->canonicalPath).isFile()) return;
    output =
        Output{placed->canonicalPath, FileId(placed->device, placed->inode), placed->size, placed->modified};
    if (const auto old = now.outputs.constFind(output.path);
        old != now.outputs.constEnd() && old->id == output.id && old->size == output.size &&
        old->modified == output.modified)
      output.told = old->told;
    insert(now, output);
    file = now.file;
  }
  append(r, file, toJson(output));
}

void forget(const QString& path) {
  const std::optional<FileIdentity> there = fileIdentity(path);
  const QString location = canonicalLocation(path);
  Record& r = record();
  const QMutexLocker writing(&r.writing);
  QStringList forgotten;
  QString file;
  {
    const QMutexLocker locker(&r.lock);
    Record& now = current();
    now.expected.remove(location);
    if (there)
      if (const Output* output = find(now, *there)) forgotten << output->path;
    if (now.outputs.contains(location) && !forgotten.contains(location)) forgotten << location;
    for (const QString& gone : std::as_const(forgotten)) removePath(now, gone);
    file = now.file;
  }
  for (const QString& gone : std::as_const(forgotten))
    append(r, file, QJsonObject{{kPath, gone}, {kForgotten, true}});
}

// True when a file is expected at `path`; its location is worked out only when some
// file is expected at all, as the scans ask about every file they meet.
bool expectedAt(Record& r, const QString& path) {
  {
    const QMutexLocker locker(&r.lock);
    if (current().expected.isEmpty()) return false;
  }
  const QString location = canonicalLocation(path);
  const QMutexLocker locker(&r.lock);
  return current().expected.contains(location);
}

bool isPlaced(const QString& path, qint64 size, const QDateTime& modified) {
  Record& r = record();
  if (expectedAt(r, path)) return true;
  const std::optional<FileIdentity> file = fileIdentity(path, false);
  if (!file) return false;
  const QMutexLocker locker(&r.lock);
  const Output* output = find(current(), *file);
  return output && output->size == size && output->modified == modified.toMSecsSinceEpoch();
}

bool firstTimeTold(const QString& path) {
  const std::optional<FileIdentity> file = fileIdentity(path, false);
  Record& r = record();
  QJsonObject line;
  QString recordFile;
  {
    const QMutexLocker locker(&r.lock);
    Record& now = current();
    const Output* found = file ? find(now, *file) : nullptr;
    if (found && found->told) return false;
    if (found) {
      Output& output = now.outputs[found->path];
      output.told = true;
      line = toJson(output);
      recordFile = now.file;
    }
  }
  if (line.isEmpty()) return !expectedAt(r, path);
  // Asked on the GUI thread: the line is written on a thread of its own, which may wait for a
  // fold. Lost in a crash, the output is named to the user once more.
  toldWriter().start([line, recordFile] {
    Record& r = record();
    const QMutexLocker writing(&r.writing);
    append(r, recordFile, line);
  });
  return true;
}

void waitForWrites() { toldWriter().waitForDone(); }

}  // namespace zuvo::placedoutputs
