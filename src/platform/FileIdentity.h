#pragma once
// What a file is, whatever name it is reached by: a watched folder may be a link to the
// destination, a bind mount of it, or listed twice under two names. The device and inode
// say which file it is; the canonical path says it too across a restart that renumbered
// the device; size and modification time say it is still as it was.
#include <QString>
#include <optional>

namespace zuvo {

struct FileIdentity {
  QString canonicalPath;  // every link and "." or ".." resolved
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 modified = 0;  // milliseconds since the epoch
};

// Nothing when `path` names no file or folder (links followed). The canonical path, which
// costs a look at every folder above, only when `canonical`.
std::optional<FileIdentity> fileIdentity(const QString& path, bool canonical = true);
// True when `path` is, now, the file of that device and inode: a recorded file found
// again through another name is the same file only while its recorded name still leads to
// it (an inode is handed out again once its file is gone).
bool isStillFile(const QString& path, quint64 device, quint64 inode);
// Where `path` is, named through its folder's canonical path, for a name that may not be
// there yet; the path cleaned when the folder is missing too.
QString canonicalLocation(const QString& path);

}  // namespace zuvo
