#pragma once
// One of the controller's two lists (the files table's, the queue's): its items in row
// order, each kept under an id for as long as it stays in the list, and every change told
// as it happens: an item added, changed or removed. Whoever shows or indexes the list
// follows these signals and finds the row by id. The controller's `FileLists` is its one
// writer in the application; the rooms read it. GUI thread only.
#include <QList>
#include <QObject>
#include <functional>

#include "media/MediaFile.h"

namespace zuvo {

class MediaList : public QObject {
  Q_OBJECT

 public:
  using Id = quint64;

  explicit MediaList(QObject* parent = nullptr) : QObject(parent) {}

  const QList<MediaFilePtr>& items() const { return items_; }
  // Wherever a plain list is read (saving, archiving), this one reads as its items.
  operator const QList<MediaFilePtr>&() const { return items_; }

  // Reading, as a list reads.
  qsizetype size() const { return items_.size(); }
  bool isEmpty() const { return items_.isEmpty(); }
  const MediaFilePtr& operator[](qsizetype row) const { return items_[row]; }
  const MediaFilePtr& at(qsizetype row) const { return items_.at(row); }
  MediaFilePtr value(qsizetype row) const { return items_.value(row); }
  const MediaFilePtr& first() const { return items_.first(); }
  const MediaFilePtr& last() const { return items_.last(); }
  qsizetype indexOf(const MediaFilePtr& item) const { return items_.indexOf(item); }
  bool contains(const MediaFilePtr& item) const { return items_.contains(item); }
  QList<MediaFilePtr>::const_iterator begin() const { return items_.cbegin(); }
  QList<MediaFilePtr>::const_iterator end() const { return items_.cend(); }
  QList<MediaFilePtr>::const_iterator cbegin() const { return items_.cbegin(); }
  QList<MediaFilePtr>::const_iterator cend() const { return items_.cend(); }

  // The ids: the row's, the row of an id (-1 once it has left) and the item of an id.
  Id idAt(qsizetype row) const { return ids_.value(row, 0); }
  qsizetype row(Id id) const { return ids_.lastIndexOf(id); }  // the newest are last
  MediaFilePtr item(Id id) const { return items_.value(row(id)); }

  // Writing; each change is told once it is made.
  void append(const MediaFilePtr& item);
  void removeAt(qsizetype row);
  MediaFilePtr takeAt(qsizetype row);
  bool removeOne(const MediaFilePtr& item);
  qsizetype removeIf(const std::function<bool(const MediaFilePtr&)>& wanted);
  void removeFirst() { removeAt(0); }
  void clear();
  // The item at `from` goes to `to`: told as its removal and its addition there.
  void move(qsizetype from, qsizetype to);
  // The whole list replaced: every item leaves, the new ones come in order.
  MediaList& operator=(const QList<MediaFilePtr>& items);
  // The item changed in place (an edit, a probe's or a look-up's result): its row redraws.
  void changed(const MediaFile* item);

 signals:
  void itemAdded(zuvo::MediaList::Id id);
  void itemChanged(zuvo::MediaList::Id id);
  // The item of `id` has left the list; its id is not used again.
  void itemRemoved(zuvo::MediaList::Id id);

 private:
  void insert(qsizetype row, const MediaFilePtr& item);

  QList<MediaFilePtr> items_;
  QList<Id> ids_;  // beside items_, row for row
  Id lastId_ = 0;
};

}  // namespace zuvo
