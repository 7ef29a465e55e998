#include "app/files/ConvertedSources.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "platform/FileIdentity.h"

namespace zuvo {
namespace {
const QString kPath = QStringLiteral("path");
const QString kSize = QStringLiteral("size");
const QString kModified = QStringLiteral("modified");  // milliseconds since the epoch, UTC
const QString kDevice = QStringLiteral("device");
const QString kInode = QStringLiteral("inode");
}  // namespace

ConvertedSources::ConvertedSources(QString file, std::function<void(const QString&)> trouble)
    : file_(std::move(file)), trouble_(std::move(trouble)) {
  writer_.setMaxThreadCount(1);
}

ConvertedSources::~ConvertedSources() { waitForWrites(); }

void ConvertedSources::waitForWrites() { writer_.waitForDone(); }

void ConvertedSources::insert(const QString& path, const Source& source) {
  if (const auto old = sources_.constFind(path); old != sources_.constEnd() && byId_.value(old->id) == path)
    byId_.remove(old->id);
  sources_.insert(path, source);
  if (source.id != QPair<quint64, quint64>()) byId_.insert(source.id, path);
}

void ConvertedSources::load() {
  if (loaded_) return;
  loaded_ = true;
  QFile file(file_);
  if (file_.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
  // A damaged file forgets what it held: at worst a source is converted once more.
  for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
    const QJsonObject source = value.toObject();
    const QString path = source.value(kPath).toString();
    if (path.isEmpty()) continue;
    Source recorded{
        SourceIdentity{source.value(kSize).toInteger(),
                       QDateTime::fromMSecsSinceEpoch(source.value(kModified).toInteger(), Qt::UTC)},
        {quint64(source.value(kDevice).toInteger()), quint64(source.value(kInode).toInteger())}};
    // A record from before devices were noted, or a restart that numbered the devices anew:
    // a source still as it was converted is known by the device and inode it has now.
    if (const std::optional<FileIdentity> now = fileIdentity(path, false);
        now && sourceIdentity(path) == recorded.identity)
      recorded.id = {now->device, now->inode};
    insert(path, recorded);
  }
}

const ConvertedSources::Source* ConvertedSources::find(const std::optional<FileIdentity>& file) const {
  if (!file) return nullptr;
  const auto known = byId_.constFind({file->device, file->inode});
  if (known == byId_.constEnd()) return nullptr;
  const auto found = sources_.constFind(*known);
  return found != sources_.constEnd() && isStillFile(*known, file->device, file->inode) ? &*found : nullptr;
}

bool ConvertedSources::contains(const QString& path, const SourceIdentity& identity) {
  return contains(fileIdentity(path, false), identity);
}

bool ConvertedSources::contains(const std::optional<FileIdentity>& file, const SourceIdentity& identity) {
  load();
  const Source* found = find(file);
  return found && found->identity == identity;
}

void ConvertedSources::remember(const QString& path, const SourceIdentity& identity) {
  load();
  const std::optional<FileIdentity> file = fileIdentity(path);
  if (!file) return;
  insert(file->canonicalPath, Source{identity, {file->device, file->inode}});
  save();
}

void ConvertedSources::save() {
  if (file_.isEmpty()) return;
  // The whole file is rewritten, after a look at every source: not on the GUI thread.
  const int generation = ++generation_;
  writer_.start([this, sources = sources_, generation] { write(sources, generation); });
}

void ConvertedSources::write(const QHash<QString, Source>& sources, int generation) {
  if (generation != generation_) return;  // the later write holds this one's sources too
  QJsonArray kept;
  for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
    if (!QFileInfo::exists(it.key())) continue;
    kept.append(QJsonObject{{kPath, it.key()},
                            {kSize, it->identity.size},
                            {kModified, it->identity.modified.toMSecsSinceEpoch()},
                            {kDevice, qint64(it->id.first)},
                            {kInode, qint64(it->id.second)}});
  }
  QSaveFile file(file_);
  if (file.open(QIODevice::WriteOnly) &&
      file.write(QJsonDocument(kept).toJson(QJsonDocument::Compact)) >= 0 && file.commit())
    return;
  if (!trouble_ || troubleTold_.exchange(true)) return;
  trouble_(
      QStringLiteral("Zuvo cannot remember the sources it converted: %1 cannot be written (%2). They may "
                     "be converted again after a restart.")
          .arg(file_, file.errorString()));
}

}  // namespace zuvo
