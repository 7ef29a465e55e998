#pragma once
// Placing a pass's finished output where the media type's settings send it.
#include <QString>
#include <optional>

#include "convert/core/ConversionState.h"
#include "media/BCError.h"

namespace zuvo {

// A pass's output where it was placed (not into the library), with its size then: what a
// failure after placing takes back.
struct PlacedOutput {
  QString path;
  qint64 size = 0;
};

// What placing made: nothing to go on, or the result the conversion ends with; where the
// output went when it was moved (not into the library), with its size then; and a finished
// output that could not be placed and stays in the work folder (the failure says where).
struct PlacedResult {
  std::optional<BCError> exit;
  std::optional<PlacedOutput> placed;
  std::optional<QString> kept;
};

// `output` (in the work folder) to where the media type's settings send it.
PlacedResult placeOutput(const ConversionState& conversion, int passindex, const QString& output);

}  // namespace zuvo
