#pragma once
// The steps that prepare the source before the passes, each in the file named after it.
// Each reads the conversion and answers what it made; the converter makes the new source
// the one that later steps and the passes read.
#include <QString>
#include <optional>

#include "convert/core/ConversionState.h"
#include "convert/passes/VideoPasses.h"  // conversionStopped
#include "media/BCError.h"

namespace zuvo {

// NoError, or the error that ends the conversion; and the file that is the source from now
// on, when the step made one (a join that failed still names its output).
struct PreparedSource {
  BCError error = BCError::NoError();
  std::optional<QString> source;
};

PreparedSource videoJoin(const ConversionState& conversion);
PreparedSource extractDVD(const ConversionState& conversion);
PreparedSource mtsPreprocess(const ConversionState& conversion);
PreparedSource burnInSubtitle(const ConversionState& conversion);

}  // namespace zuvo
