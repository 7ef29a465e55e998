#pragma once
// Giving the converted file the original's modification time.
#include <QString>

#include "convert/core/ConversionState.h"

namespace zuvo {

// With "PreserveOriginalFileModifyTime" on, `outputPath` gets the modification time of the
// conversion's source.
void RestoreOriginalModifyTimeForOutputFilePath(const ConversionState& conversion, const QString& outputPath);

}  // namespace zuvo
