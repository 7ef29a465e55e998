// Where the picture starts, read from packets alone: the same time as the first picture the
// decoder shows, for sources whose first packets decode to nothing or come out of order.
#include "convert/passes/StreamStarts.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/TestSupport.h"

using namespace zuvo;

TEST(StreamStarts, TheFirstPictureIsWhereTheDecoderShowsIt) {
  const QString folder = test::freshFolder("starts");
  const QStringList picture{"-f",
                            "lavfi",
                            "-i",
                            "testsrc=size=160x120:rate=25:duration=4",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=duration=4",
                            "-c:v",
                            "libx264",
                            "-preset",
                            "veryfast",
                            "-bf",
                            "2",
                            "-g",
                            "50",
                            "-sc_threshold",
                            "0",
                            "-c:a",
                            "aac"};
  const struct {
    const char* name;
    QStringList format;
    bool cut;  // the first 30 % dropped on a transport packet's boundary: it opens mid-GOP
  } cases[] = {
      {"mp4", {"-f", "mp4"}, false},
      {"mkv", {"-f", "matroska"}, false},
      {"ts", {"-f", "mpegts"}, false},
      {"cut.ts", {"-f", "mpegts"}, true},
  };
  for (const auto& c : cases) {
    const QString path = folder + "/clip." + c.name;
    test::makeMedia(path, picture + c.format);
    if (c.cut) {
      const QByteArray whole = test::readFile(path);
      test::writeFile(path, whole.mid(whole.size() * 30 / 100 / 188 * 188));
    }
    const StreamStart start = videoStart(path);
    ASSERT_EQ(start.videoStream, 0) << c.name;
    ASSERT_TRUE(start.video.has_value()) << c.name;
    const std::optional<double> decoded = firstFrameTime(path, start.videoStream);
    ASSERT_TRUE(decoded.has_value()) << c.name;
    EXPECT_NEAR(*start.video, *decoded, 0.001) << c.name;
  }
}
