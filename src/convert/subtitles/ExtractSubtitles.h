#pragma once
// The chosen subtitle tracks exported from the source into the work folder before the passes.
#include "convert/core/ConversionState.h"
#include "convert/preparation/PreparationSteps.h"

namespace zuvo {

// Each chosen track, from the source or a file beside it, to "subtitle<N>.sub" or ".ass" in
// the work folder. A Matroska source with too many streams for the passes is rewritten
// without its subtitles but the one that is burnt in: that file is the source from then on.
// Always goes on.
PreparedSource extractSubtitles(const ConversionState& conversion);

}  // namespace zuvo
