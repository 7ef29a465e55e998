#include "media/ReleaseTags.h"

#include <QRegularExpression>
#include <QSet>

namespace zuvo {
namespace {

// Kept as a table like the extension lists: a word is compared in lower case. Compound
// tags cut by the name's separators ("WEB-DL", "H.264", "Blu-Ray") are joined before they
// are looked up here.
const QSet<QString>& certainTags() {
  static const QSet<QString> tags{
      // resolutions and picture
      "4k", "8k", "uhd", "fhd", "hdr", "hdr10", "hdr10+", "dovi", "10bit", "8bit", "hi10p", "3d", "hsbs",
      "sbs",
      // sources
      "bluray", "bdrip", "brrip", "bdremux", "remux", "bd25", "bd50", "hddvd", "dvdrip", "dvdr", "dvd5",
      "dvd9", "dvdscr", "dvdscreener", "hdtv", "pdtv", "sdtv", "hdtvrip", "dsr", "dsrip", "dthrip", "hdrip",
      "tvrip", "vhsrip", "camrip", "satrip", "dvbrip", "ppvrip", "wbbrip", "tsrip", "hdts", "hdtc", "webrip",
      "webdl", "webhd", "hdcam", "telesync", "telecine", "amzn", "dsnp", "hmax", "atvp", "pcok", "nf",
      // video codecs
      "x264", "x265", "h264", "h265", "hevc", "avc", "xvid", "divx", "vp9", "av1", "mpeg2", "vc1",
      // audio
      "atmos", "truehd", "dtshd", "dtsx", "dtsma", "lpcm", "2ch", "6ch", "8ch", "aac2", "aac5", "ddp2",
      "ddp5", "ddp7", "dd2", "dd5", "dd7", "dd+", "eac3", "ac3",
      // release notes
      "repack", "rerip", "nfofix", "readnfo", "dirfix", "syncfix", "multisub", "multisubs", "vostfr",
      "truefrench", "subfrench", "hardsub", "hardsubs", "softsub", "xxx"};
  return tags;
}

const QSet<QString>& likelyTags() {
  static const QSet<QString> tags{
      "web",        "dvd",      "cam",       "ts",        "tc",       "scr",        "r5",         "ppv",
      "vod",        "hd",       "sd",        "hq",        "dv",       "sdr",        "hulu",       "aac",
      "dts",        "dd",       "ddp",       "flac",      "mp3",      "opus",       "pcm",        "dual",
      "audio",      "proper",   "real",      "internal",  "limited",  "extended",   "unrated",    "uncut",
      "remastered", "restored", "criterion", "directors", "dc",       "theatrical", "cut",        "end",
      "final",      "edition",  "imax",      "hybrid",    "complete", "subbed",     "dubbed",     "multi",
      "dl",         "english",  "eng",       "french",    "german",   "spanish",    "castellano", "latino",
      "italian",    "ita",      "japanese",  "jpn",       "rus",      "russian",    "dutch",      "nordic",
      "swedish",    "danish",   "korean",    "hindi",     "subs",     "sub",        "dub",        "esub",
      "esubs",      "hc",       "r6",        "ws",        "bd",       "rip"};
  return tags;
}

}  // namespace

ReleaseTag ReleaseTagOf(const QString& word) {
  const QString w = word.toLower();
  if (w.isEmpty()) return ReleaseTag::None;
  if (certainTags().contains(w)) return ReleaseTag::Certain;
  // Resolutions ("720p", "1080i", "1920x1080") and audio with channels ("aac2", "ddp5",
  // "dts-hd" joined).
  static const QRegularExpression certainForms(QStringLiteral(
      "^(?:[0-9]{3,4}[pi]|[0-9]{3,4}x[0-9]{3,4}|(?:aac|ac3|eac3|ddp?|dd\\+|dts|truehd|flac|opus|pcm|lpcm)"
      "[0-9](?:\\.[0-9])?(?:ch)?|[0-9]{1,2}bits?|web(?:dl|rip|hd)|hdtv(?:rip)?|(?:bd|br|dvd|web|hd)rip|"
      "(?:x|h)26[45]|(?:cd|disc|disk|dvd)[0-9]|[0-9]cds?|[0-9]+(?:\\.[0-9]+)?(?:mb|gb|mib|gib))$"));
  if (certainForms.match(w).hasMatch()) return ReleaseTag::Certain;
  if (likelyTags().contains(w)) return ReleaseTag::Likely;
  return ReleaseTag::None;
}

bool IsChecksum(const QString& word) {
  static const QRegularExpression checksum(QStringLiteral("^(?=.*[0-9])(?=.*[a-fA-F])[0-9a-fA-F]{8}$"));
  return checksum.match(word).hasMatch();
}

}  // namespace zuvo
