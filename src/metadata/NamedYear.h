#pragma once
// The year a file's name gives for its show or film, and how close a candidate comes to it.
#include <QString>
#include <optional>

#include "media/MediaFile.h"

namespace zuvo {

// The item's year when it names the show or film; none for an episode known by its air date,
// whose year is the date's.
std::optional<int> NamedYear(const MediaFile& item);

// The year that begins a date ("1984-12-14", "1984"); none for another text.
std::optional<int> YearOfDate(const QString& date);

// Among candidates of the same name, the one whose year lies within `slack` of the wanted
// one is preferred.
bool YearMatches(std::optional<int> wanted, const QString& date, int slack);

}  // namespace zuvo
