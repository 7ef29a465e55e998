#include "app/preferences/DestinationSummary.h"

#include <QDir>
#include <QFileInfo>

#include "app/shared/Localized.h"
#include "media/DestinationChoice.h"
#include "media/RegisteredSettings.h"
#include "platform/Defaults.h"

namespace zuvo {
namespace {

QString summaryOf(const DestinationChoice& choice, SettingKey<bool> importKey, SettingKey<bool> deleteKey) {
  using Place = DestinationChoice::Place;
  if (choice.place == Place::Library) return localizedString("Import converted file into iTunes");
  if (choice.place == Place::Desktop) return localizedString("Place converted file onto the Desktop");
  if (choice.place == Place::OriginalFolder)
    return localizedString("Place converted file into the same folder as the orignal file");
  const Defaults& defaults = Defaults::standard();
  QString text = QStringLiteral("%1 %2").arg(localizedString("Place converted file into"),
                                             QFileInfo(QDir::cleanPath(choice.text())).fileName());
  if (defaults.get(importKey)) text += localizedString(" import into iTunes");
  if (defaults.get(deleteKey)) text += localizedString(" then delete");
  return text;
}

}  // namespace

QString defaultDestinationSummary() {
  return summaryOf(readDestination(setting::ShowDestination), setting::ImportFileIntoiTunes,
                   setting::DeleteFileAfterImport);
}

QString destinationSummary(SettingKey<QString> destinationKey, SettingKey<bool> importKey,
                           SettingKey<bool> deleteKey) {
  const DestinationChoice choice = readDestination(destinationKey);
  if (choice.place == DestinationChoice::Place::UseDefault) return defaultDestinationSummary();
  return summaryOf(choice, importKey, deleteKey);
}

}  // namespace zuvo
