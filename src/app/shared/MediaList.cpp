#include "app/shared/MediaList.h"

namespace zuvo {

void MediaList::insert(qsizetype row, const MediaFilePtr& item) {
  const Id id = ++lastId_;
  items_.insert(row, item);
  ids_.insert(row, id);
  emit itemAdded(id);
}

void MediaList::append(const MediaFilePtr& item) { insert(items_.size(), item); }

void MediaList::removeAt(qsizetype row) { (void)takeAt(row); }

MediaFilePtr MediaList::takeAt(qsizetype row) {
  const Id id = ids_.takeAt(row);
  MediaFilePtr item = items_.takeAt(row);
  emit itemRemoved(id);
  return item;
}

bool MediaList::removeOne(const MediaFilePtr& item) {
  const qsizetype row = items_.indexOf(item);
  if (row < 0) return false;
  removeAt(row);
  return true;
}

qsizetype MediaList::removeIf(const std::function<bool(const MediaFilePtr&)>& wanted) {
  qsizetype removed = 0;
  for (qsizetype row = items_.size() - 1; row >= 0; --row)
    if (wanted(items_[row])) {
      removeAt(row);
      ++removed;
    }
  return removed;
}

void MediaList::clear() {
  while (!items_.isEmpty()) removeAt(items_.size() - 1);
}

void MediaList::move(qsizetype from, qsizetype to) {
  if (from == to) return;
  const MediaFilePtr item = takeAt(from);
  insert(to, item);
}

MediaList& MediaList::operator=(const QList<MediaFilePtr>& items) {
  // A copy first: the new items may be read from this list itself.
  const QList<MediaFilePtr> incoming = items;
  clear();
  for (const MediaFilePtr& item : incoming) append(item);
  return *this;
}

void MediaList::changed(const MediaFile* item) {
  for (qsizetype row = 0; row < items_.size(); ++row)
    if (items_[row].get() == item) emit itemChanged(ids_[row]);
}

}  // namespace zuvo
