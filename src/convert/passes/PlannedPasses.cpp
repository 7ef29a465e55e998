// The passes a conversion runs, which the audio export and the converter both ask.
#include "convert/passes/VideoPasses.h"
#include "media/MediaValues.h"
#include "media/RegisteredSettings.h"
#include "platform/Defaults.h"

namespace zuvo {

QList<int> plannedPasses(const MediaFile& media) {
  switch (media.ConversionFormat()) {
    case ConversionFormat::HDAndSD:
      return {0, 1};
    case ConversionFormat::SDOnly:
      // Mobile devices play the SD file of a pair: converted as that pass alone.
      if (Defaults::standard().get(setting::SupportMobileDevices) && !media.isDVD()) return {1};
      return {0};
    case ConversionFormat::HDOnly:
    case ConversionFormat::Original:
      return {0};
    default:
      return {};
  }
}

}  // namespace zuvo
