#pragma once
// The user's source once its conversion is done. Each answers nothing to go on, or the
// result the conversion ends with.
#include <optional>

#include "convert/destination/Destination.h"

namespace zuvo {

// When the user's source changed since the conversion began, the failure, and the files the
// passes `placed` are taken back and leave the list (a sample or a DVD is never checked).
std::optional<BCError> failIfSourceChanged(const ConversionState& converter, QList<PlacedOutput>& placed);

// The user's source after a conversion, as the settings say; first the check above.
std::optional<BCError> handleOriginalFile(const ConversionState& converter, QList<PlacedOutput>& placed);

}  // namespace zuvo
