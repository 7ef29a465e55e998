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
    : file_(std::move(file)), trouble_(std::move(trouble)) {}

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
    insert(
        path,
        Source{SourceIdentity{source.value(kSize).toInteger(),
                              QDateTime::fromMSecsSinceEpoch(source.value(kModified).toInteger(), Qt::UTC)},
               {quint64(source.value(kDevice).toInteger()), quint64(source.value(kInode).toInteger())}});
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
  QJsonArray sources;
  for (auto it = sources_.begin(); it != sources_.end();) {
    if (!QFileInfo::exists(it.key())) {
      if (byId_.value(it->id) == it.key()) byId_.remove(it->id);
      it = sources_.erase(it);
      continue;
    }
    sources.append(QJsonObject{{kPath, it.key()},
                               {kSize, it->identity.size},
                               {kModified, it->identity.modified.toMSecsSinceEpoch()},
                               {kDevice, qint64(it->id.first)},
                               {kInode, qint64(it->id.second)}});
    ++it;
  }
  QSaveFile file(file_);
  if (file.open(QIODevice::WriteOnly) &&
      file.write(QJsonDocument(sources).toJson(QJsonDocument::Compact)) >= 0 && file.commit())
    return;
  if (troubleTold_ || !trouble_) return;
  troubleTold_ = true;
  trouble_(
      QStringLiteral("Zuvo cannot remember the sources it converted: %1 cannot be written (%2). They may "
                     "be converted again after a restart.")
          .arg(file_, file.errorString()));
}

}  // namespace zuvo
