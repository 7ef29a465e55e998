#pragma once
// The user's own program run after a conversion placed its file in a user folder.
#include <QString>

#include "convert/core/ConversionState.h"
#include "media/MediaFile.h"

namespace zuvo {

// Runs the user's program ("PostConversionApplescriptPath") with the nine texts of a
// conversion that placed `location` in a user folder, for at most the conversion's
// `postscripttimelimit` seconds. True when the user's stop ended it.
bool finalAppleScript(const ConversionState& conversion, const MediaFile& media, const QString& location);

}  // namespace zuvo
