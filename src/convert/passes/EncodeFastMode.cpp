#include <QFileInfo>

#include "convert/passes/PassSteps.h"
#include "convert/passes/VideoCopyArguments.h"
#include "convert/report/ConversionLog.h"
#include "convert/runners/ToolRun.h"
#include "convert/runners/ToolRunners.h"

namespace zuvo {
namespace {
// A copy this small or smaller carries no video: ffmpeg gave up on the stream.
constexpr qint64 kLargestFailedCopy = 9999;
}  // namespace

bool encodeFastMode(const ConversionState& conversion, int passindex) {
  // The SD pass always scales the picture, which a copy cannot do.
  if (passindex != 0 || !conversion.convideodata->fastmode()) return false;
  if (conversion.soundexported)
    conversion.reportBoth(QStringLiteral("[BLUE]Encoding Video in Fast Mode"),
                          QStringLiteral("Encoding Video in PASS THRU"), 3);
  else
    conversion.reportBoth(QStringLiteral("[BLUE]Encoding Video in Fast Mode with Audio"),
                          QStringLiteral("Encoding Video in PASS THRU with Audio"), 3);
  const ToolArguments arguments =
      videoCopyArguments(conversion, QStringLiteral("\"%@/%@%@\""),
                         {conversion.conversiondirectory, conversion.outboundname, conversion.videotype});
  // Only the file is judged: a stop shows in the media object and is handled after the pass.
  (void)runFFMpeg(conversion.ffmpegpath, arguments, conversion.convideodata, conversion.conversiondirectory,
                  conversion.report, conversion.myreporter);

  const QFileInfo output(QStringLiteral("%1/%2%3").arg(conversion.conversiondirectory,
                                                       conversion.outboundname, conversion.videotype));
  QString failure;
  if (!output.exists())
    failure = QStringLiteral("[RED]File does not exist after FAST mode going with FULL mode");
  else if (output.size() <= kLargestFailedCopy)
    failure = QStringLiteral("[RED]File too small after FAST mode going with FULL mode");
  if (failure.isEmpty()) return true;
  conversion.reportBoth(failure, QStringLiteral("PASS THRU failed attempting regular conversion"), 3);
  conversion.convideodata->setFastmode(false);
  return false;
}

}  // namespace zuvo
