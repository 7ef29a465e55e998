#pragma once
// The sources of the watched folders that have been converted, each with its size and
// modification time then: a source left in place is not queued again by the next timed
// scan, nor after a restart, while it stays as it was, whatever name it is reached by
// (known by device and inode, or by canonical path). Kept in a file of the support
// folder, written on a thread of its own. GUI thread.
#include <QHash>
#include <QPair>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>

#include "media/SourceIdentity.h"
#include "platform/FileIdentity.h"

namespace zuvo {

class ConvertedSources {
 public:
  // `file` empty: kept for this run only. The file is read at the first question.
  // `trouble` is told, once and on the writing thread, that the file cannot be written and why.
  explicit ConvertedSources(QString file = {}, std::function<void(const QString&)> trouble = {});
  // Waits for the file to be written.
  ~ConvertedSources();

  bool contains(const QString& path, const SourceIdentity& identity);
  // The same for the file `file` is, looked at already.
  bool contains(const std::optional<FileIdentity>& file, const SourceIdentity& identity);
  // Remembers the source and writes the file, leaving out sources no longer there.
  void remember(const QString& path, const SourceIdentity& identity);
  // Returns once what remember() noted is written.
  void waitForWrites();

 private:
  struct Source {
    SourceIdentity identity;
    QPair<quint64, quint64> id;  // device and inode
  };
  void load();
  void save();
  // Writes `sources` unless a later write is waiting (the writer's thread).
  void write(const QHash<QString, Source>& sources, int generation);
  void insert(const QString& path, const Source& source);
  // The recorded source the file at `path` is, if any.
  const Source* find(const std::optional<FileIdentity>& file) const;

  QString file_;
  std::function<void(const QString&)> trouble_;
  std::atomic<bool> troubleTold_ = false;
  std::atomic<int> generation_ = 0;  // of the latest write handed over
  QThreadPool writer_;               // one write at a time, in the order handed over
  bool loaded_ = false;
  QHash<QString, Source> sources_;  // by canonical path
  QHash<QPair<quint64, quint64>, QString> byId_;
};

// The name of that file in the support folder.
inline constexpr const char* kConvertedSourcesFile = "convertedsources.json";

}  // namespace zuvo
