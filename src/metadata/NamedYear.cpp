#include "metadata/NamedYear.h"

#include <cstdlib>

namespace zuvo {

std::optional<int> NamedYear(const MediaFile& item) {
  if (!item.showday().isEmpty()) return std::nullopt;
  return YearOfDate(item.showyear());
}

std::optional<int> YearOfDate(const QString& date) {
  const QString year = date.trimmed().left(4);
  bool ok = false;
  const int value = year.toInt(&ok);
  if (!ok || year.size() != 4 || value < 1800) return std::nullopt;
  return value;
}

bool YearMatches(std::optional<int> wanted, const QString& date, int slack) {
  const std::optional<int> year = YearOfDate(date);
  return wanted && year && std::abs(*year - *wanted) <= slack;
}

}  // namespace zuvo
