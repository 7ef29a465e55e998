// What follows each pass's video encode (audio, subtitles, tags, destination) and what
// follows the last pass (the original file, the time taken, the success count, clean-up).
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <ctime>

#include "convert/converter/PictureLength.h"
#include "convert/destination/Destination.h"
#include "convert/destination/OriginalFile.h"
#include "convert/driver/BCConverter.h"
#include "convert/passes/VideoPasses.h"
#include "convert/report/ConversionCodes.h"
#include "convert/report/ConversionLog.h"
#include "convert/runners/ToolRun.h"
#include "convert/subtitles/Subtitles.h"
#include "media/MediaValues.h"
#include "media/RegisteredSettings.h"
#include "metadata/SaveMP4Tags.h"
#include "mp4/Mp4Box.h"
#include "mp4/Mp4File.h"
#include "mp4/Mp4SampleTable.h"
#include "platform/Defaults.h"

namespace zuvo {
namespace {

constexpr qint64 kSmallestOutput = 10000;

// Where the track's last chunk starts; nothing when its chunk table cannot be read.
std::optional<uint64_t> lastChunkOffset(const Mp4Track& track) {
  const Mp4Box* table = track.box().find("mdia.minf.stbl");
  std::vector<Mp4Chunk> chunks;
  if (!table || Mp4SampleTable::chunks(*table, chunks).failed()) return std::nullopt;
  return chunks.empty() ? 0 : chunks.back().offset;
}

QString seconds(double value) { return QString::number(value, 'f', 1); }

// Why `path` is not the pass's whole result; nothing when it is. A tool that died late
// leaves a file without its index, or none; one ended early a file that is complete but
// short, or lacks a sound track the item asked for: such a file is never tagged, moved or
// imported as if it were the conversion's result. `expected` is the source's picture, when
// its length is known; `addedStreams` the source stream of each audio track the pass added.
std::optional<QString> outputFault(const MediaFile& media, const QString& path,
                                   const std::optional<PictureLength>& expected,
                                   const QList<int>& addedStreams) {
  const QString damaged = QStringLiteral("%1 is missing or damaged").arg(path);
  const qint64 size = QFileInfo(path).size();
  if (size < kSmallestOutput) return damaged;
  Mp4File file;
  if (file.open(QFile::encodeName(path).toStdString(), Mp4File::Mode::Read).failed()) return damaged;
  std::optional<double> video;
  QList<double> audio;
  for (const Mp4Track& track : file.tracks()) {
    const std::optional<uint64_t> last = lastChunkOffset(track);
    if (!last || *last >= uint64_t(size)) return damaged;
    if (track.type() == "vide" && track.durationMs() > 0 && !video) video = track.durationMs() / 1000.0;
    if (track.type() == "soun") audio << track.durationMs() / 1000.0;
  }
  if (!video) return QStringLiteral("%1 holds no video").arg(path);
  const qsizetype wanted = addedStreams.size();
  if (audio.size() < wanted)
    return QStringLiteral("%1 holds %2 of its %3 audio tracks").arg(path).arg(audio.size()).arg(wanted);
  if (!expected) return std::nullopt;
  // An audio offset delays one side by that much.
  const double offset = std::fabs(double(media.audiosync()));
  if (!lastsAsLong(*video, *expected, offset))
    return QStringLiteral("the video of %1 lasts %2 s of the source's %3 s")
        .arg(path, seconds(*video), seconds(expected->seconds));
  if (wanted == 0) return std::nullopt;
  // Each track as long as its own source stream (a recording's sound may end before its
  // picture) or as the picture (sound that began well before the first picture is laid from
  // there on); against the picture alone where the source keeps no length for the stream.
  for (qsizetype i = 0; i < audio.size(); ++i) {
    PictureLength own = *expected;
    if (i < addedStreams.size())
      if (const std::optional<double> length = sourceStreamLength(media, addedStreams[i]))
        own.seconds = *length;
    if (!lastsAsLong(audio[i], own, offset) && !lastsAsLong(audio[i], *expected, offset))
      return QStringLiteral("audio track %1 of %2 lasts %3 s of its source's %4 s")
          .arg(i + 1)
          .arg(path, seconds(audio[i]), seconds(own.seconds));
  }
  return std::nullopt;
}

// The length a pass's output must have; nothing to hold it to for a sample (a minute of the
// source) or a DVD title (HandBrakeCLI's own rip).
std::optional<PictureLength> expectedLength(const MediaFile& media) {
  if (media.isSample() || media.isDVD()) return std::nullopt;
  return sourcePictureLength(media);
}

BCError notWhole(const ConversionState& conversion, const QString& reason) {
  return failConversion(
      conversion,
      BCError::Code(ConversionCode::VideoTrack,
                    QStringLiteral("Unable to convert video track: %1").arg(reason)),
      {QStringLiteral("[RED]Converted file is not whole: %1, failing conversion.").arg(reason),
       QStringLiteral("Canceling conversion.")});
}

}  // namespace

BCError BCConverter::FinishPass(int passindex) {
  MediaFile& media = *state_.convideodata;
  state_.videotype = QStringLiteral(".m4v");
  const QString output =
      QStringLiteral("%1/%2%3").arg(state_.conversiondirectory, state_.outboundname, state_.videotype);
  if (passindex == 1) {
    const QString encoded =
        QStringLiteral("%1/%2.SD.mp4").arg(state_.conversiondirectory, state_.outboundname);
    QFile::remove(output);
    QFile::rename(encoded, output);
    if (!QFileInfo::exists(output))
      return failConversion(
          state_,
          BCError::Code(ConversionCode::PlacingFile,
                        QStringLiteral("Unable to rename file from %1 to %2").arg(encoded, output)),
          {QStringLiteral("[RED] Canceling conversion.")});
  }

  reportTo(state_.report.userLog, QStringLiteral("Importing Audio"), 3);
  // A DVD's first pass keeps the sound its rip made.
  QList<int> addedStreams;
  if (!(media.isDVD() && passindex == 0)) {
    AddedAudio audio = addAudioTracks(state_, passindex, output);
    if (audio.exit) return *audio.exit;
    addedStreams = std::move(audio.sourceStreams);
  }
  if (auto exit = addSubtitleTracks(state_, passindex, output)) return *exit;

  const std::optional<PictureLength> expected = expectedLength(media);
  if (const std::optional<QString> fault = outputFault(media, output, expected, addedStreams))
    return notWhole(state_, *fault);

  const uint8_t hd = hdFlagFor(media, passindex);
  media.setPassnumber(PassStage::BeforeTags);
  state_.report.itemChanged();
  // An untagged file is not the result the user asked for, nor one the tag save left damaged.
  if (const BCError tags = saveMP4Tags(output, state_.thiscnid, media, hd, state_.myreporter); tags.Error())
    return failConversion(
        state_,
        BCError::Code(ConversionCode::WritingTags,
                      QStringLiteral("Unable to write the tags: %1").arg(tags.Description())),
        {QStringLiteral("[RED]Unable to write the tags: %1").arg(tags.Description()),
         QStringLiteral("Canceling conversion.")});
  if (const std::optional<QString> fault = outputFault(media, output, expected, addedStreams))
    return notWhole(state_, *fault);
  media.setPassnumber(PassStage::AfterTags);
  state_.report.itemChanged();

  // What was converted from a source that changed meanwhile is only part of it.
  if (auto exit = failIfSourceChanged(state_, placedoutputs_)) return *exit;
  PlacedResult placed = placeOutput(state_, passindex, output);
  if (placed.placed) placedoutputs_.append(*placed.placed);
  if (placed.kept) keptoutput_ = *placed.kept;
  if (placed.exit) return *placed.exit;
  return BCError::NoError();
}

BCError BCConverter::FinishConversion(const BCError& result) {
  MediaFile& media = *state_.convideodata;
  if (!media.isSample() && !media.isDVD()) {
    if (auto exit = handleOriginalFile(state_, placedoutputs_)) return *exit;
  }
  media.setProgress(100);
  state_.report.itemChanged();
  reportTo(state_.myreporter, QStringLiteral("End Time is %1").arg(asctimeNow()), 4);
  const qint64 seconds = state_.starttime.secsTo(QDateTime::currentDateTime());
  media.setConversiontime(double(seconds));
  reportTo(state_.myreporter, QStringLiteral("Time taken for conversion was %1 minutes").arg(seconds / 60),
           3);
  state_.report.itemChanged();

  const ConversionFormat format = media.ConversionFormat();
  media.setPassnumber(format == ConversionFormat::HDOnly     ? PassStage::HDPass
                      : format == ConversionFormat::Original ? PassStage::OriginalPass
                                                             : PassStage::SDPass);
  media.setProgress(100);
  if (media.state() == MediaState::Converting) {
    media.setConversionfinished(true);
    Defaults& defaults = Defaults::standard();
    defaults.set(setting::SucessfulConversions, defaults.get(setting::SucessfulConversions) + 1);
  } else {
    media.setConversionfinished(false);
  }
  media.setState(MediaState::Ended);
  state_.report.itemChanged();
  CleanUpConversionFiles();
  return result;
}

}  // namespace zuvo
