// HDR pictures (PQ and HLG, as phones and UHD releases carry) made into 8-bit H.264 through
// the adapter: tone-mapped to BT.709 and tagged so, measured on the output by ffmpeg.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <iostream>

#include "platform/Paths.h"
#include "support/TestSupport.h"
#include "tools/ffmpeg/LegacyArguments.h"

using namespace zuvo;

namespace {

QByteArrayList words(const char* text) { return QByteArray(text).split(' '); }

// The mean saturation of a file's first ten pictures, by signalstats.
double meanSaturation(const QString& path) {
  const test::CommandResult run = test::runCommand(
      "ffmpeg", {"-nostdin", "-i", path, "-vf", "signalstats,metadata=print:key=lavfi.signalstats.SATAVG",
                 "-frames:v", "10", "-f", "null", "-"});
  static const QRegularExpression value("SATAVG=([0-9.]+)");
  double last = -1;
  for (auto it = value.globalMatch(QString::fromUtf8(run.output)); it.hasNext();)
    last = it.next().captured(1).toDouble();
  EXPECT_GE(last, 0) << run.output.toStdString();
  return last;
}

QString colourTags(const QString& path) {
  return QString::fromUtf8(
             test::runCommand("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=pix_fmt,color_space,color_transfer,color_primaries", "-of",
                                          "csv=p=0", path})
                 .output)
      .trimmed();
}

}  // namespace

TEST(FfmpegToneMap, OnlyAnHDRPictureMadeInto8BitH264IsToneMapped) {
  const QByteArray chain =
      "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius,"
      "zscale=t=bt709:m=bt709:r=tv,format=yuv420p";
  const struct {
    const char* name;
    const char* transfer;
    const char* legacy;
    QByteArray current;
  } cases[] = {
      {"PQ to H.264", "smpte2084", "-i in -vcodec libx264 -deinterlace -vf scale=160:120 out.mp4",
       "-nostdin -i in -c:v libx264 -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace "
       "bt709 "
       "-vf yadif," +
           chain + ",scale=160:120 out.mp4"},
      {"HLG to H.264", "arib-std-b67", "-i in -vcodec libx264 out.mp4",
       "-nostdin -i in -c:v libx264 -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace "
       "bt709 "
       "-vf " +
           chain + " out.mp4"},
      {"SDR stays", "bt709", "-i in -vcodec libx264 out.mp4",
       "-nostdin -i in -c:v libx264 -pix_fmt yuv420p out.mp4"},
      {"a copied picture stays", "smpte2084", "-i in -vcodec copy -acodec libx264 out.mp4",
       "-nostdin -i in -c:v copy -c:a libx264 out.mp4"},
      {"10-bit H.264 asked for stays HDR", "smpte2084", "-i in -vcodec libx264 -pix_fmt yuv420p10le out.mp4",
       "-nostdin -i in -c:v libx264 -pix_fmt yuv420p10le out.mp4"},
  };
  for (const auto& c : cases) {
    const QByteArrayList translated = ffmpeg::translateArguments(
        words(c.legacy), {}, [&](const QByteArray&) { return QByteArray(c.transfer); });
    EXPECT_EQ(translated.join(' '), c.current) << c.name;
  }
}

// 10-bit HEVC in BT.2020 with PQ or HLG, made from an SDR test picture: the 8-bit output
// must look like that picture, not like its HDR values read as SDR (grey, washed out).
TEST(FfmpegToneMap, HDRComesOutViewableOnAnSDRScreen) {
  const QString folder = test::freshFolder("hdr");
  const QString sdr = folder + "/sdr.mkv";
  test::makeMedia(sdr, {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-c:v", "libx264",
                        "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  const double original = meanSaturation(sdr);
  for (const char* transfer : {"smpte2084", "arib-std-b67"}) {
    SCOPED_TRACE(transfer);
    const QString hdr = folder + "/" + transfer + ".mkv";
    test::makeMedia(
        hdr,
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-vf",
         QString("zscale=tin=bt709:pin=bt709:min=bt709:t=%1:p=bt2020:m=bt2020nc:npl=100,format=yuv420p10le")
             .arg(transfer),
         "-c:v", "libx265", "-x265-params", "log-level=error", "-color_primaries", "bt2020", "-color_trc",
         transfer, "-colorspace", "bt2020nc"});
    // Debian's ffmpeg asked directly keeps the HDR values: what the conversion gave so far.
    const QString plain = folder + "/plain.mp4";
    ASSERT_EQ(test::runCommand("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", hdr, "-c:v", "libx264",
                                          "-preset", "ultrafast", "-pix_fmt", "yuv420p", plain})
                  .exitCode,
              0);
    const QString output = folder + "/out.mp4";
    const test::CommandResult run = test::runCommand(
        paths::toolPath("ffmpeg"), {"-y", "-i", hdr, "-vcodec", "libx264", "-b", "1M", output});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    const double washed = meanSaturation(plain), made = meanSaturation(output);
    std::cout << transfer << ": saturation " << made << " (original " << original << ", untouched " << washed
              << ")\n";
    EXPECT_LT(washed, original * 0.4) << "the source does not show the fault";
    EXPECT_GT(made, original * 0.7);
    EXPECT_EQ(colourTags(output), "yuv420p,bt709,bt709,bt709");
  }
}
