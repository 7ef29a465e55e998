#pragma once
// Where converted files go, as the destination settings store it: one of the named places,
// "Use Default" (a media type's own setting defers to "ShowDestination"), or any other
// text, which is a folder of the user's. Read from and written to the settings here only,
// so that nothing else compares the stored texts.
#include <QString>

#include "platform/Defaults.h"

namespace zuvo {

struct DestinationChoice {
  enum class Place { Library, Desktop, OriginalFolder, UseDefault, Folder };

  Place place = Place::Library;
  QString folder;  // the user's folder; the stored text for `Folder`

  static DestinationChoice named(Place place) { return {place, {}}; }
  static DestinationChoice inFolder(const QString& folder) { return {Place::Folder, folder}; }
  // The stored text's choice: a text no row names is a folder.
  static DestinationChoice fromText(const QString& text);
  QString text() const;

  bool operator==(const DestinationChoice&) const = default;
};

// The choice one of the destination settings holds.
DestinationChoice readDestination(SettingKey<QString> key);
void storeDestination(SettingKey<QString> key, const DestinationChoice& choice);

}  // namespace zuvo
