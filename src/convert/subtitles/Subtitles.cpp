// The chosen subtitle tracks of a pass added to its output as timed text.
#include "convert/subtitles/Subtitles.h"

#include <QFileInfo>

#include "convert/passes/VideoPasses.h"
#include "convert/report/ConversionCodes.h"
#include "convert/report/ConversionLog.h"
#include "convert/runners/ToolRun.h"
#include "convert/subtitles/AddSubtitle.h"
#include "media/MediaValues.h"

namespace zuvo {

std::optional<BCError> addSubtitleTracks(const ConversionState& converter, int passindex,
                                         const QString& output) {
  MediaFile& media = *converter.convideodata;
  // A sample's subtitles are never extracted: it shows the picture and sound alone.
  if (media.isDVD() || media.isSample()) return std::nullopt;
  const QList<SubtitleTrack> soft = media.SoftSubtitleTracks();
  const QList<SubtitleTrack> hard = media.HardSubtitleTracks();
  if (soft.isEmpty() && hard.isEmpty()) return std::nullopt;
  media.setPassnumber(PassStage::Subtitles);
  reportTo(converter.report.userLog, QStringLiteral("Importing subtitles"), 3);
  const QList<SubtitleTrack> tracks = media.SoftSubtitles() ? soft : hard;
  const bool sd = passindex == 1 || media.ConversionFormat() == ConversionFormat::SDOnly;
  bool first = true;
  for (qsizetype i = 0; i < tracks.size(); ++i) {
    const SubtitleTrack& track = tracks[i];
    if (!track.selected()) continue;
    const bool ass = track.format().compare(QLatin1String("ass"), Qt::CaseInsensitive) == 0;
    const QString name =
        QStringLiteral("subtitle%1.%2").arg(i).arg(ass ? QStringLiteral("ass") : QStringLiteral("sub"));
    // One that never came out of the source (not exported, or lost in a join) is left out, as
    // the log says; one that is there and cannot be added fails the conversion.
    const bool extracted = QFileInfo::exists(converter.conversiondirectory + u'/' + name);
    const std::optional<QString> failed = AddSubtitle(
        converter.mp4boxpath, first, converter.convideodata, name, track.language(),
        converter.conversiondirectory, output, sd, converter.report, track.encoding(), converter.myreporter);
    if (conversionStopped(media)) return stoppedExit(converter, BCError::NoError(), output);
    if (failed && !extracted) continue;
    // A track the user chose and the file lacks: the conversion is not done.
    if (failed) {
      const QString reason = QStringLiteral("Unable to add subtitle track %1: %2").arg(i).arg(*failed);
      return failConversion(converter, BCError::Code(ConversionCode::SubtitleTrack, reason),
                            {QStringLiteral("[RED]") + reason, QStringLiteral("Canceling conversion.")});
    }
    first = false;
  }
  return std::nullopt;
}

}  // namespace zuvo
