#pragma once
// Placing a pass's finished output where the media type's settings send it.
#include <QString>
#include <optional>

#include "convert/converter/BCConverter.h"

namespace zuvo {

// `output` (in the work folder) to where the media type's settings send it. Nothing to go
// on, or the result the conversion ends with.
std::optional<BCError> placeOutput(BCConverter& converter, int passindex, const QString& output);

}  // namespace zuvo
