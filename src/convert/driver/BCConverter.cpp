#include "convert/driver/BCConverter.h"

#include <mutex>

#include "convert/converter/OutputName.h"
#include "convert/passes/PassSteps.h"
#include "convert/runners/ToolResources.h"
#include "convert/runners/ToolRun.h"
#include "media/FileHelpers.h"
#include "media/MediaValues.h"
#include "media/RegisteredSettings.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"

namespace zuvo {
namespace {

struct ToolField {
  QString ConversionState::*field;
  const char* resource;
};
const ToolField kToolFields[] = {
    {&ConversionState::ffmpegpath, tools::kFfmpeg},
    {&ConversionState::ffmpegpathold, tools::kFfmpeg},
    {&ConversionState::mencoderpath, tools::kMencoder},
    {&ConversionState::mencoderpath2, tools::kMencoderBurn},
    {&ConversionState::mencoderdvdpath, tools::kHandBrake},
    {&ConversionState::mkvextractpath, tools::kMkvextract},
    {&ConversionState::mp4boxpath, tools::kMP4Box},
    {&ConversionState::mkvmergepath, tools::kMkvmerge},
    {&ConversionState::aacgainpath, tools::kAacgain},
    {&ConversionState::avimergepath, tools::kAvimerge},
};

// The pair of an HD-and-SD conversion is numbered from N; every conversion moves the
// stored number on, written through at once so that no two converters share one.
quint32 takeCatalogueId(Defaults& defaults, ConversionFormat conversionFormat) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  const int next = defaults.get(setting::NextCNID);
  const bool pair = conversionFormat == ConversionFormat::HDAndSD;
  defaults.set(setting::NextCNID, next + (pair ? 2 : 1));
  defaults.synchronize();
  return pair ? static_cast<quint32>(next) : 0;
}

// An EyeTV recording converts from the video file inside its package. A package path
// always wins; without one the file itself is the source.
QString sourcePath(const MediaFile& media) {
  const QString package = media.packagepath();
  return package.isEmpty() ? media.fullpath() : package;
}

}  // namespace

std::unique_ptr<BCConverter> BCConverter::init(const MediaFilePtr& media, const QString& identifier,
                                               const HelperInfo& turbo264, const Reporter& reporter,
                                               const ConversionReport& report) {
  if (!media) return nullptr;
  Defaults& defaults = Defaults::standard();
  std::unique_ptr<BCConverter> converter(new BCConverter);
  ConversionState& state = converter->state_;
  state.threadid = identifier;
  state.thismediafile = media.get();
  state.convideodata = media;
  state.myreporter = reporter;
  state.report = report;
  state.audiobitrate = defaults.get(setting::AudioBitrate);
  state.Turbo264Info = turbo264;
  state.thiscnid = takeCatalogueId(defaults, media->ConversionFormat());
  state.fileToConvertPath = sourcePath(*media);
  state.tfiletype = state.fileToConvertPath.toLower();
  state.outboundname =
      SafeFileBaseName(OutputBaseName(*media, defaults), PathWithoutExtension(media->filename()));
  for (const ToolField& tool : kToolFields) state.*(tool.field) = paths::toolPath(tool.resource);
  state.conversiondirectory = defaults.get(setting::ConversionDirectory);

  media->setStopbuttonpressed(false);
  media->setProgress(0);
  if (!defaults.get(setting::EnableFASTMode)) media->setFastmode(false);

  reportTo(reporter, QStringLiteral("Conversion object created with ID : %1").arg(identifier), 3);
  reportTo(reporter, QStringLiteral("This thread has CNID : %1").arg(state.thiscnid), 3);
  reportTo(reporter, QStringLiteral("[BLUE] Intitial Outbound name is %1").arg(state.outboundname), 3);
  return converter;
}

BCError BCConverter::useWhatItMade(const PreparedSource& made) {
  if (made.source) useAsSource(state_, *made.source);
  return made.error;
}

BCError BCConverter::ExtractAudio() {
  const ExportedAudio made = extractAudio(state_);
  if (made.soundExported) state_.soundexported = true;
  return made.error;
}

BCError BCConverter::VideoJoin() { return useWhatItMade(videoJoin(state_)); }
BCError BCConverter::ExtractDVD() { return useWhatItMade(extractDVD(state_)); }
BCError BCConverter::MTSPreprocess() { return useWhatItMade(mtsPreprocess(state_)); }
BCError BCConverter::BurnInSubtitle() { return useWhatItMade(burnInSubtitle(state_)); }

void BCConverter::CleanUpConversionFiles() { zuvo::CleanUpConversionFiles(state_, start_); }

}  // namespace zuvo
