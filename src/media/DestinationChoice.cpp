#include "media/DestinationChoice.h"

namespace zuvo {
namespace {

struct Row {
  DestinationChoice::Place place;
  const char* text;
};

// The named places and the texts they are stored as.
constexpr Row kRows[] = {
    {DestinationChoice::Place::Library, "iTunes"},
    {DestinationChoice::Place::Desktop, "Desktop"},
    {DestinationChoice::Place::OriginalFolder, "Original Folder"},
    {DestinationChoice::Place::UseDefault, "Use Default"},
};

}  // namespace

DestinationChoice DestinationChoice::fromText(const QString& text) {
  for (const Row& row : kRows)
    if (text == QLatin1String(row.text)) return named(row.place);
  return inFolder(text);
}

QString DestinationChoice::text() const {
  for (const Row& row : kRows)
    if (row.place == place) return QString::fromLatin1(row.text);
  return folder;
}

DestinationChoice readDestination(SettingKey<QString> key) {
  return DestinationChoice::fromText(Defaults::standard().get(key));
}

void storeDestination(SettingKey<QString> key, const DestinationChoice& choice) {
  Defaults::standard().set(key, choice.text());
}

}  // namespace zuvo
