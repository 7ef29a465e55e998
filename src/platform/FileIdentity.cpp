#include "platform/FileIdentity.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuvo {

std::optional<FileIdentity> fileIdentity(const QString& path, bool canonical) {
  struct stat status {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
  FileIdentity identity;
  if (canonical) {
    identity.canonicalPath = QFileInfo(path).canonicalFilePath();
    if (identity.canonicalPath.isEmpty()) return std::nullopt;  // gone in between
  }
  identity.device = quint64(status.st_dev);
  identity.inode = quint64(status.st_ino);
  identity.size = qint64(status.st_size);
  identity.modified = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
  return identity;
}

bool isStillFile(const QString& path, quint64 device, quint64 inode) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 && quint64(status.st_dev) == device &&
         quint64(status.st_ino) == inode;
}

QString canonicalLocation(const QString& path) {
  const QFileInfo file(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  const QString folder = file.dir().canonicalPath();
  return folder.isEmpty() ? file.filePath() : QDir::cleanPath(folder + u'/' + file.fileName());
}

}  // namespace zuvo
