#include "convert/subtitles/AddSubtitle.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstdio>

#include "convert/runners/ToolRun.h"
#include "convert/runners/ToolRunners.h"
#include "convert/subtitles/ConvertASSToSub.h"
#include "media/FileHelpers.h"
#include "media/LanguageRecord.h"
#include "mp4/Mp4File.h"

namespace zuvo {
namespace {

constexpr quint32 kUTF8StringEncoding = 4;
// MP4Box writes no cue into a description smaller than this.
constexpr qint64 kSmallestDescription = 101;
constexpr QLatin1StringView kDefaultHeader(
    "<TextStreamHeader width=\"400\" height=\"60\" layer=\"0\" translation_x=\"0\" translation_y=\"0\">");
constexpr int kTextBoxHeight = 60;
constexpr int kTextBoxLift = 100;  // from the picture's bottom edge to the box's top

bool isUTF8(const BCStringEncoding& encoding) {
  const quint32 number = encoding.type == BCStringEncoding::kCocoa
                             ? encoding.number
                             : CocoaEncodingForCoreFoundation(encoding.number);
  return number == kUTF8StringEncoding;
}

// What a byte of 0x80-0x9F becomes where an encoding has no letter for it.
bool isC1Control(QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9F; }

QString trimLineBreaks(QString line) {
  qsizetype start = 0, end = line.size();
  while (start < end && (line[start] == u'\r' || line[start] == u'\n')) ++start;
  while (end > start && (line[end - 1] == u'\r' || line[end - 1] == u'\n')) --end;
  return line.mid(start, end - start);
}

// SubRip text with its blank lines where a reader expects them: one before each cue
// number, none elsewhere, and one at the end. A line the encoding cannot decode counts
// as blank. Every line of the file is read: blank runs never end the reading early.
QByteArray cleanedSubRip(const QByteArray& bytes, const BCStringEncoding& encoding,
                         const Reporter& reporter) {
  // A record this system cannot decode is read as the Latin-1 the log promises.
  const BCStringEncoding decoding =
      hasDecoder(encoding) ? encoding : EncodingForName(QStringLiteral("ISO Latin 1"));
  QByteArray out;
  bool blankBefore = false;
  QList<QByteArray> lines = bytes.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (qsizetype n = 0; n < lines.size(); ++n) {
    const std::optional<QString> text = decodeText(lines[n], decoding, reporter);
    // Neither an undecodable line nor a byte that became a control code vanishes unsaid.
    if (!text && hasDecoder(decoding))
      reportTo(reporter,
               QStringLiteral("[RED]Line %1 of the subtitle file is not %2 text and is left out")
                   .arg(n + 1)
                   .arg(decoding.name),
               3);
    else if (text && std::any_of(text->cbegin(), text->cend(), isC1Control))
      reportTo(reporter,
               QStringLiteral("[RED]Line %1 of the subtitle file holds bytes that %2 has no letters for")
                   .arg(n + 1)
                   .arg(decoding.name),
               3);
    const QString line = trimLineBreaks(text.value_or(QString()));
    if (line.isEmpty()) {
      blankBefore = true;
      continue;
    }
    if (blankBefore && line[0].isDigit() && line[0].unicode() < 128) out += '\n';
    blankBefore = false;
    out += line.toUtf8() + '\n';
  }
  return out + '\n';
}

// A file in UTF-16 or UTF-32 as text: its line feeds are two or four bytes wide, so it is
// decoded whole, by its byte-order mark or (without one) by its recorded encoding. Nothing
// for a file of single bytes per line feed.
std::optional<QString> wideText(const QByteArray& bytes, const BCStringEncoding& encoding) {
  if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
    if (*marked == QStringConverter::Utf8) return std::nullopt;
    QStringDecoder decoder(*marked);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError()) return text;
  }
  if (!bytes.contains('\0') || isUTF8(encoding)) return std::nullopt;
  return decodeText(bytes, encoding);
}

// Step one of adding: the subtitle file, cleaned, takes its own place. False (with the
// file left as it was) when it cannot be read or the clean copy cannot be written.
bool cleanInPlace(const QString& path, const BCStringEncoding& encoding, const Reporter& reporter) {
  const QString scratch = path + QStringLiteral(".temp");
  reportTo(reporter, QStringLiteral("Creating file %1 from input file %2").arg(scratch, path), 4);
  if (!isUTF8(encoding))
    reportTo(reporter, QStringLiteral("Subtitle file is not UTF8, will assume ISO and attempt to convert"),
             3);
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) {
    reportTo(reporter,
             QStringLiteral("[RED]Unable to read subtitle file %1 : %2").arg(path, in.errorString()), 3);
    return false;
  }
  BCStringEncoding decoding = encoding;
  if (const std::optional<QString> whole = wideText(bytes, encoding)) {
    bytes = whole->toUtf8();
    decoding = UTF8Encoding();
  }
  QFile::remove(scratch);
  QFile out(scratch);
  const QByteArray cleaned = cleanedSubRip(bytes, decoding, reporter);
  if (!out.open(QIODevice::WriteOnly) || out.write(cleaned) != cleaned.size() || !out.flush()) {
    reportTo(reporter, QStringLiteral("[RED]Unable to write subtitle file %1").arg(scratch), 3);
    out.close();
    QFile::remove(scratch);
    return false;
  }
  out.close();
  reportTo(reporter, QStringLiteral("Subtitle track contained multiple CR or was not UTF8. Attempting a fix"),
           3);
  // One rename: the file is never missing, whatever fails.
  if (std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData()) != 0) {
    QFile::remove(scratch);
    return false;
  }
  return true;
}

// "00:01:30,000" (or with a point) in milliseconds.
std::optional<qint64> subRipMs(const QByteArray& text) {
  const QList<QByteArray> parts = text.trimmed().replace('.', ',').split(':');
  if (parts.size() != 3 || !parts[2].contains(',')) return std::nullopt;
  const QList<QByteArray> seconds = parts[2].split(',');
  bool h = false, m = false, s = false, ms = false;
  const qint64 value = parts[0].toLongLong(&h) * 3600000 + parts[1].toLongLong(&m) * 60000 +
                       seconds[0].toLongLong(&s) * 1000 +
                       seconds[1].leftJustified(3, '0', true).toLongLong(&ms);
  return h && m && s && ms ? std::optional<qint64>(value) : std::nullopt;
}

QByteArray subRipTime(qint64 ms) {
  return QStringLiteral("%1:%2:%3,%4")
      .arg(ms / 3600000, 2, 10, QChar(u'0'))
      .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
      .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
      .arg(ms % 1000, 3, 10, QChar(u'0'))
      .toLatin1();
}

// Clean SubRip text whose cues stop where the picture does: a cue that starts at or after
// `endMs` is left out and one that runs past it ends there, so the track never makes the
// file outlast its picture.
QByteArray endedAt(const QByteArray& srt, qint64 endMs) {
  QByteArray out;
  for (qsizetype from = 0; from < srt.size();) {
    qsizetype to = srt.indexOf("\n\n", from);
    if (to < 0) to = srt.size();
    QList<QByteArray> lines = srt.mid(from, to - from).split('\n');
    from = to + 2;
    bool keep = true;
    for (QByteArray& line : lines) {
      const qsizetype arrow = line.indexOf("-->");
      if (arrow < 0) continue;
      // A position may follow the end time.
      const std::optional<qint64> start = subRipMs(line.left(arrow));
      const std::optional<qint64> end = subRipMs(line.mid(arrow + 3).trimmed().split(' ').first());
      if (!start || !end) continue;
      if (*start >= endMs)
        keep = false;
      else if (*end > endMs)
        line = line.left(arrow) + "--> " + subRipTime(endMs);
      break;
    }
    const QByteArray cue = lines.join('\n');
    if (keep && !cue.trimmed().isEmpty()) out += cue + "\n\n";
  }
  return out;
}

// How long the output's picture lasts, in milliseconds; nothing when it cannot be read.
std::optional<qint64> pictureMsOf(const QString& output) {
  Mp4File file;
  if (file.open(QFile::encodeName(output).toStdString(), Mp4File::Mode::Read).failed()) return std::nullopt;
  for (const Mp4Track& track : file.tracks())
    if (track.type() == "vide" && track.durationMs() > 0) return qint64(track.durationMs());
  return std::nullopt;
}

int textTracksIn(const QString& output) {
  Mp4File file;
  if (file.open(QFile::encodeName(output).toStdString(), Mp4File::Mode::Read).failed()) return 0;
  int count = 0;
  for (const Mp4Track& track : file.tracks())
    if (track.type() == "text" || track.type() == "sbtl") ++count;
  return count;
}

// The SubRip file at `path` ended with the output's picture; false when it cannot be rewritten.
bool endWithPicture(const QString& path, const QString& output, const Reporter& reporter) {
  const std::optional<qint64> picture = pictureMsOf(output);
  if (!picture) return true;
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray srt = in.readAll();
  const QByteArray ended = endedAt(srt, *picture);
  if (ended == srt) return true;
  reportTo(
      reporter,
      QStringLiteral("Subtitle cues after the picture's end at %1 s are cut").arg(double(*picture) / 1000),
      3);
  QSaveFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(ended) == ended.size() && out.commit();
}

// The description's text box placed across the picture's bottom; false when MP4Box
// wrote nothing useful.
bool fixHeader(const QString& description, const QString& fixed, int width, int height,
               const Reporter& reporter) {
  QFile in(description);
  if (!in.exists() || in.size() < kSmallestDescription || !in.open(QIODevice::ReadOnly)) return false;
  reportTo(reporter, QStringLiteral("Fixing header in file %1 from input file %2").arg(fixed, description),
           3);
  QByteArray out;
  for (const QByteArray& line : in.readAll().split('\n')) {
    if (line.isEmpty()) break;
    // Without a known picture size the default box stays: a negative lift would put it off the picture.
    if (line == QByteArrayView(kDefaultHeader) && width > 0 && height > kTextBoxLift)
      out += QStringLiteral(
                 "<TextStreamHeader width=\"%1\" height=\"%2\" layer=\"0\" translation_x=\"0\" "
                 "translation_y=\"%3\">")
                 .arg(width)
                 .arg(kTextBoxHeight)
                 .arg(height - kTextBoxLift)
                 .toUtf8();
    else
      out += line;
    out += '\n';
  }
  QSaveFile file(fixed);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) return false;
  return file.commit();
}

}  // namespace

std::optional<QString> AddSubtitle(const QString& mp4boxPath, bool enabled, const MediaFilePtr& media,
                                   const QString& name, const QString& language, const QString& folder,
                                   const QString& output, bool sd, const ConversionReport& report,
                                   const BCStringEncoding& encoding, const Reporter& reporter) {
  const QString path = folder + u'/' + name;
  if (!QFileInfo::exists(path)) {
    reportTo(reporter, QStringLiteral("[RED]AddSubtitle called for missing subtitle file : %1").arg(path), 3);
    return QStringLiteral("the subtitle file %1 is missing").arg(path);
  }
  cleanInPlace(path, encoding, reporter);

  QString input = name;
  if (PathExtension(name).toLower() == QLatin1StringView("ass")) input = convertASSToSub(name, folder);
  if (!endWithPicture(folder + u'/' + input, output, reporter))
    return QStringLiteral("%1 could not be ended with the picture").arg(input);
  const QString base = folder + u'/' + PathWithoutExtension(input);
  const QString description = base + QStringLiteral(".ttxt"), fixed = base + QStringLiteral(".ttxt2");
  QFile::remove(description);
  QFile::remove(fixed);
  const std::optional<QString> converted =
      runMP4Box(mp4boxPath, ToolArguments(QStringLiteral(" -ttxt \"%@\""), {folder + u'/' + input}), media,
                folder, report, reporter);

  const VideoTrack video = media->myvideotrack();
  if (!fixHeader(description, fixed, sd ? video.SDWidth() : video.HDWidth(),
                 sd ? video.SDHeight() : video.HDHeight(), reporter))
    return QStringLiteral("no timed text could be made of %1%2")
        .arg(name, converted ? QStringLiteral(" (%1)").arg(*converted) : QString());

  const QString disable = enabled ? QString() : QStringLiteral(":disable");
  ToolArguments add;
  if (const auto record = LanguageRecord::LanguageWithString(language)) {
    const QString code = record->threechar();
    add.append(QStringLiteral(" -add \"%@\":name=%1:lang=%1:group=2%2 \"%@\"").arg(code, disable),
               {fixed, output});
  } else {
    add.append(QStringLiteral(" -add \"%@\":group=2%1 \"%@\"").arg(disable), {fixed, output});
  }
  const int before = textTracksIn(output);
  if (const std::optional<QString> failed = runMP4Box(mp4boxPath, add, media, folder, report, reporter))
    return failed;
  if (textTracksIn(output) <= before) return QStringLiteral("%1 is not in %2").arg(name, output);
  return std::nullopt;
}

}  // namespace zuvo
