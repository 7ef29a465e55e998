#pragma once
// The chosen subtitle tracks of a pass added to its output, after its audio tracks.
#include <QString>
#include <optional>

#include "convert/core/ConversionState.h"
#include "media/BCError.h"

namespace zuvo {

// The chosen subtitle tracks added to `output` as timed text; a chosen track that could not
// be added fails the conversion. Nothing to go on, or the result the conversion ends with.
std::optional<BCError> addSubtitleTracks(const ConversionState& converter, int passindex,
                                         const QString& output);

}  // namespace zuvo
