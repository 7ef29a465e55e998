#include <QFile>
#include <QFileInfo>

#include "convert/passes/PassSteps.h"
#include "convert/passes/StreamStarts.h"
#include "convert/passes/VideoPasses.h"
#include "convert/report/ConversionCodes.h"
#include "convert/report/ConversionLog.h"
#include "convert/runners/ToolRun.h"
#include "convert/runners/ToolRunners.h"
#include "media/MediaValues.h"
#include "media/StringHelpers.h"

namespace zuvo {
namespace {

bool isSurround(int channels) { return channels == 6 || channels == 7; }

// The SD pass of a pair replaces the first default track, when it is a chosen surround
// track, by its stereo version (enabled): that version is exported whether or not the
// user asked for stereo, or the SD file would carry only disabled tracks.
qsizetype surroundTrackTheSDPassMakesStereo(const MediaFile& media, const QList<AudioTrack>& tracks) {
  if (!plannedPasses(media).contains(1)) return -1;
  for (qsizetype i = 0; i < tracks.size(); ++i) {
    if (!tracks[i].isDefault()) continue;
    return tracks[i].selected() && isSurround(tracks[i].channels()) ? i : -1;
  }
  return -1;
}

}  // namespace

ExportedAudio extractAudio(const ConversionState& conversion) {
  MediaFile& media = *conversion.convideodata;
  media.setPassnumber(PassStage::ExportingAudio);
  conversion.reportBoth(QStringLiteral("Exporting audio tracks"), 3);
  const bool forceSync = media.audiosync() == 0 && media.ForceAudioSync();
  const QString syncOption = forceSync ? QStringLiteral(" -async 1 ") : QString();
  bool exported = false;  // a track's file was made
  const int videoStream = media.myvideotrack().videostreamnumber();

  QList<AudioTrack> tracks = media.AudioTracks();
  const qsizetype sdStereo = surroundTrackTheSDPassMakesStereo(media, tracks);
  // Each track goes into a file of its own, which keeps no start time: the files are laid
  // against the first picture here, and the video pass (an encode or the pass-through's
  // copy) starts that picture at zero.
  const StreamStart picture = videoStart(conversion.fileToConvertPath);
  for (qsizetype i = 0; i < tracks.size(); ++i) {
    AudioTrack& track = tracks[i];
    if (track.ffmpegstreamnumber() == -1) {
      track.setFfmpegstreamnumber(track.streamnumber() - (videoStream == 1 ? 1 : 0));
      reportTo(conversion.myreporter,
               QStringLiteral(
                   "[RED] FFPROBE didn't identify ffmpeg stream number so assuming %1 for track number %2")
                   .arg(QString::number(track.ffmpegstreamnumber()), QString::number(track.streamnumber())),
               3);
      media.setAudioTracks(tracks);
    }
    QString alignment;
    if (track.selected() || (isSurround(track.channels()) && (track.makeStereo() || i == sdStereo))) {
      const std::optional<double> start =
          firstFrameTime(conversion.fileToConvertPath, track.ffmpegstreamnumber());
      if (start && picture.video)
        reportTo(conversion.myreporter,
                 QStringLiteral("Audio track %1 starts %2 ms after the picture")
                     .arg(i)
                     .arg(qRound64((*start - *picture.video) * 1000)),
                 4);
      alignment = alignmentFilter(start, picture.video);
    }
    const QString base =
        QStringLiteral(" -y   -i  \"%@\" -map 0.%1:0.%2 %3 %4 ")
            .arg(QString::number(track.ffmpegstreamnumber()),
                 QString::number(picture.videoStream < 0 ? 0 : picture.videoStream), conversion.sampleoptions,
                 alignment.isEmpty() ? QString() : QStringLiteral("-af ") + alignment) +
        (media.type() == QLatin1StringView(kSourceTypeEyeTV) || forceSync ? QStringLiteral(" -async 1 ")
                                                                          : QString());
    // The output of the run in progress: a stop deletes it.
    QString current;
    // Runs one export; the error ending the step when its file is missing.
    auto exportTo = [&](const QString& output, const ToolArguments& command, const QString& logLine,
                        const QString& description) -> std::optional<BCError> {
      current = output;
      reportTo(conversion.myreporter, command.text(), 4);
      (void)runFFMpeg(conversion.ffmpegpath, command, conversion.convideodata, conversion.conversiondirectory,
                      conversion.report,
                      conversion.myreporter);             // the file is judged
      if (conversionStopped(media)) return std::nullopt;  // handled below, after the track
      if (QFileInfo::exists(output)) {
        exported = true;
        return std::nullopt;
      }
      markFailed(media);
      reportTo(conversion.myreporter, logLine, 3);
      return BCError::Code(ConversionCode::AudioTrack, description.arg(track.streamnumber()));
    };

    const bool surround = isSurround(track.channels());
    const bool stereoVersion = surround && (track.makeStereo() || i == sdStereo);
    std::optional<BCError> failure;
    if (track.selected() || stereoVersion) {
      const QString rate =
          IntegerValue(track.samplingfrequency()) > 0 ? track.samplingfrequency() : QStringLiteral("48000");
      const QString ac3 = conversion.workPath(QStringLiteral("audio%1.ac3").arg(i));
      const QString m4a = conversion.workPath(QStringLiteral("audio%1.m4a").arg(i));
      if ((track.channels() == 1 || track.channels() == 2) && !conversionStopped(media)) {
        if (track.channels() == 1) {
          track.setChannels(2);
          media.setAudioTracks(tracks);
          reportTo(conversion.myreporter, QStringLiteral("[BLUE]Changing Mono Track to Stereo"), 3);
        }
        ToolArguments command(base, {conversion.fileToConvertPath});
        command.append(QStringLiteral(" -ab %1k -ar 48000 -ac 2 -vn -acodec libfaac -f mp4 %@")
                           .arg(conversion.audiobitrate),
                       {m4a});
        failure =
            exportTo(m4a, command, QStringLiteral("[RED]Unable to convert surround track to AAC stereo"),
                     QStringLiteral("Unable to create AAC stereo sound for audio track %1"));
      }
      if (!failure && surround && track.selected() && !conversionStopped(media)) {
        ToolArguments command(base, {conversion.fileToConvertPath});
        command.append(QStringLiteral(" -ab 384k -ar %1 -ac 6  -vn -f mp4 -acodec ac3 %@").arg(rate), {ac3});
        failure =
            exportTo(ac3, command, QStringLiteral("[RED]Unable to convert surround track to AC3 surround"),
                     QStringLiteral("Unable to create AC3 surround sound for audio track %1"));
      }
      if (!failure && stereoVersion && !conversionStopped(media)) {
        // An unselected track has no AC3 file of its own: its stereo version comes from the source.
        ToolArguments command;
        if (track.selected())
          command.append(QStringLiteral(" -y -i %@  -ab %1k -ar 48000 -ac 2 -vn -f mp4 -acodec ac3 ")
                             .arg(conversion.audiobitrate),
                         {ac3});
        else
          command.append(base + QStringLiteral(" -ab %1k -ar 48000 -ac 2 -vn -f mp4 -acodec ac3 ")
                                    .arg(conversion.audiobitrate),
                         {conversion.fileToConvertPath});
        command.append(syncOption + QStringLiteral(" %@ "), {m4a});
        failure = exportTo(m4a, command,
                           QStringLiteral("[RED]Unable to create AC3 stero version of surround track"),
                           QStringLiteral("Unable to create stereo version of surround track %1"));
      }
    }
    if (failure) return {*failure, exported};

    if (conversionStopped(media)) {
      reportTo(conversion.myreporter,
               QStringLiteral("[RED]Conversion failed either due to stop button press FFMPEG fail."), 3);
      markFailed(media);
      if (!current.isEmpty()) QFile::remove(current);
      reportTo(conversion.myreporter, QStringLiteral("Deleting Apple TV Version of File."), 3);
      QFile::remove(conversion.workPath(conversion.outboundname + conversion.videotype));
      conversion.report.itemChanged();
      // Like every other stop: code 2, which the queue does not report as an error.
      return {BCError::Code(ConversionCode::Stopped, QStringLiteral("Cancel Button Pressed")), exported};
    }
  }
  return {BCError::NoError(), exported};
}

}  // namespace zuvo
