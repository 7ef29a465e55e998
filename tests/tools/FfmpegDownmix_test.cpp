// Stereo made through the adapter from surround and from stereo sources, read back sample
// by sample: a downmix never goes over full scale, and nothing else changes level.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <iostream>

#include "platform/Paths.h"
#include "support/TestSupport.h"

using namespace zuvo;

namespace {

struct Level {
  double peakDb = 0;
  double rmsDb = 0;
};

// The peak and RMS level of a file's first audio stream, decoded to 32-bit floats.
Level levelOf(const QString& path) {
  const QString raw = path + ".f32";
  const test::CommandResult decoded =
      test::runCommand("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", path, "-map", "0:a:0", "-f", "f32le",
                                  "-c:a", "pcm_f32le", raw});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.output.toStdString();
  const QByteArray bytes = test::readFile(raw);
  const auto* samples = reinterpret_cast<const float*>(bytes.constData());
  const qsizetype count = bytes.size() / qsizetype(sizeof(float));
  double peak = 0, sum = 0;
  for (qsizetype i = 0; i < count; ++i) {
    peak = std::max(peak, double(std::abs(samples[i])));
    sum += double(samples[i]) * samples[i];
  }
  if (count == 0) return {-200, -200};
  return {20 * std::log10(std::max(peak, 1e-10)), 10 * std::log10(std::max(sum / double(count), 1e-20))};
}

struct Source {
  const char* id;
  // ffmpeg options after the lavfi inputs: what is in the channels, and the codec.
  QStringList make;
  const char* extension;
  bool loud;  // its plain 5.1 downmix goes over full scale
};

// Three full-scale tones in every channel, which the plain downmix sums to about +7 dB.
const QStringList kLoudSurround{"-filter_complex",
                                "[0][1][2]amix=inputs=3:weights=1 1 1:normalize=0,volume=2.5,"
                                "pan=5.1(side)|FL=c0|FR=c0|FC=c0|LFE=c0|SL=c0|SR=c0"};

QStringList loud(const QStringList& codec) { return kLoudSurround + codec; }

const Source kSources[] = {
    {"AC3", loud({"-c:a", "ac3", "-b:a", "448k"}), "ac3", true},
    {"EAC3", loud({"-c:a", "eac3", "-b:a", "640k"}), "mkv", true},
    {"DTS", loud({"-strict", "-2", "-c:a", "dca", "-b:a", "1509k"}), "mkv", true},
    {"TrueHD", loud({"-strict", "-2", "-c:a", "truehd"}), "mkv", true},
    // Dialogue at a usual level in the centre channel, nothing elsewhere.
    {"CentreDialogue",
     {"-filter_complex", "[0]volume=1.6,pan=5.1(side)|FL=0*c0|FR=0*c0|FC=c0|LFE=0*c0|SL=0*c0|SR=0*c0", "-c:a",
      "ac3", "-b:a", "448k"},
     "ac3",
     false},
    // A stereo master: no mix, so nothing may change.
    {"Stereo", {"-filter_complex", "[0][1]amerge=inputs=2,volume=6", "-c:a", "flac"}, "flac", false},
};

void PrintTo(const Source& s, std::ostream* os) { *os << s.id; }

class FfmpegDownmix : public ::testing::TestWithParam<Source> {};

}  // namespace

TEST_P(FfmpegDownmix, StereoNeverGoesOverFullScaleAndKeepsItsLevel) {
  const Source& s = GetParam();
  const QString folder = test::freshFolder("downmix");
  const QString source = folder + "/source." + s.extension;
  test::makeMedia(source,
                  QStringList{"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=3", "-f",
                              "lavfi", "-i", "sine=frequency=330:sample_rate=48000:duration=3", "-f", "lavfi",
                              "-i", "sine=frequency=440:sample_rate=48000:duration=3"} +
                      s.make);
  // The converter's stereo track, as its audio step writes it.
  const QString output = folder + "/audio.m4a";
  const test::CommandResult run =
      test::runCommand(paths::toolPath("ffmpeg"), {"-y", "-i", source, "-acodec", "libfaac", "-vol", "256",
                                                   "-ab", "160k", "-ar", "48000", "-ac", "2", output});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  // Debian's ffmpeg asked the same directly: the level the tracks had so far.
  const QString plain = folder + "/plain.m4a";
  ASSERT_EQ(test::runCommand("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", source, "-ac", "2", "-ar",
                                        "48000", "-c:a", "aac", "-b:a", "160k", plain})
                .exitCode,
            0);

  const Level made = levelOf(output), before = levelOf(plain);
  std::cout << s.id << ": peak " << made.peakDb << " dBFS (plain " << before.peakDb << "), RMS " << made.rmsDb
            << " dBFS (plain " << before.rmsDb << ")\n";
  if (s.loud) {
    EXPECT_GT(before.peakDb, 3.0) << s.id << ": the source does not show the fault";
    EXPECT_LE(made.peakDb, 0.0) << s.id << ": over full scale";
    EXPECT_GT(made.peakDb, -4.0) << s.id << ": limited far more than needed";
  } else {
    // Dialogue may lose up to 1 dB; a stereo source is not mixed at all.
    EXPECT_NEAR(made.rmsDb, before.rmsDb, s.extension == QStringLiteral("flac") ? 0.01 : 1.0) << s.id;
    EXPECT_NEAR(made.peakDb, before.peakDb, s.extension == QStringLiteral("flac") ? 0.01 : 1.0) << s.id;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, FfmpegDownmix, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<Source>& info) {
                           return std::string(info.param.id);
                         });

namespace {

// The peak of a file's first audio stream as ffmpeg's astats measures it, in dBFS.
double astatsPeak(const QString& path) {
  const test::CommandResult run = test::runCommand(
      "ffmpeg", {"-nostdin", "-i", path, "-map", "0:a:0", "-af",
                 "astats=measure_perchannel=none:measure_overall=Peak_level", "-f", "null", "-"});
  const qsizetype at = run.output.lastIndexOf("Peak level dB:");
  EXPECT_GE(at, 0) << run.output.toStdString();
  return run.output.mid(at + 14).split('\n').first().trimmed().toDouble();
}

struct RouteSource {
  const char* id;
  const char* filter;  // from one tone to six channels
  QStringList codec;
  const char* extension;
  bool loud;
};

// A 440 Hz tone peaking at -1.9 dBFS.
const char kTone[] = "aevalsrc=0.8035*sin(2*PI*440*t):s=48000:d=2";

const RouteSource kRouteSources[] = {
    {"EAC3EveryChannel",
     "pan=5.1(side)|FL=c0|FR=c0|FC=c0|LFE=c0|SL=c0|SR=c0",
     {"-c:a", "eac3", "-b:a", "640k"},
     "mkv",
     true},
    {"AACEveryChannel",
     "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0",
     {"-c:a", "aac", "-b:a", "384k"},
     "m4a",
     true},
    {"EAC3CentreDialogue", "volume=0.5,pan=5.1(side)|FC=c0", {"-c:a", "eac3", "-b:a", "640k"}, "mkv", false},
};

void PrintTo(const RouteSource& s, std::ostream* os) { *os << s.id; }

class SurroundStereoRoute : public ::testing::TestWithParam<RouteSource> {};

}  // namespace

// The stereo companion of a surround track goes through three runs: the surround track to
// AC-3 (in an MP4), that to stereo AC-3, that to AAC. None may take it over full scale.
TEST_P(SurroundStereoRoute, EndsAtOrBelowFullScaleAndKeepsDialogue) {
  const RouteSource& s = GetParam();
  const QString folder = test::freshFolder("route");
  const QString source = folder + "/source." + s.extension;
  test::makeMedia(source, QStringList{"-f", "lavfi", "-i", kTone, "-af", s.filter} + s.codec);
  const QString ffmpeg = paths::toolPath("ffmpeg");
  const QString ac3 = folder + "/audio0.ac3", stereo = folder + "/audio0.m4a", aac = folder + "/audio0ff.mp4";
  const QList<QStringList> runs{
      {"-y", "-i", source, "-map", "0.0:0.0", "-ab", "384k", "-ar", "48000", "-ac", "6", "-vn", "-f", "mp4",
       "-acodec", "ac3", ac3},
      {"-y", "-i", ac3, "-ab", "160k", "-ar", "48000", "-ac", "2", "-vn", "-f", "mp4", "-acodec", "ac3",
       stereo},
      {"-y", "-i", stereo, "-acodec", "libfaac", "-vol", "256", "-ab", "160k", "-ar", "48000", "-ac", "2",
       aac},
  };
  for (const QStringList& run : runs) {
    const test::CommandResult result = test::runCommand(ffmpeg, run);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
  }
  const double peak = astatsPeak(aac);
  std::cout << s.id << ": stereo peak " << peak << " dBFS\n";
  EXPECT_LE(peak, 0.0) << s.id;
  if (s.loud) {
    EXPECT_GT(peak, -4.0) << s.id << ": limited far more than needed";
  } else {
    // Centre-only dialogue reaches each side at -3 dB, as before.
    EXPECT_NEAR(peak, astatsPeak(source) - 3.0, 1.0) << s.id;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, SurroundStereoRoute, ::testing::ValuesIn(kRouteSources),
                         [](const ::testing::TestParamInfo<RouteSource>& info) {
                           return std::string(info.param.id);
                         });
