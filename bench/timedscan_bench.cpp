// Timed scans of a big watched folder: how long the GUI thread is held while the tick's scan
// walks the folder and adds what it finds, the first time (every file new) and again and
// again afterwards (every file known).
// Usage: timedscan_bench [FILES [LATER_SCANS]]   (default 5000 3)
//
// The watched folder holds FILES empty files with video extensions, all settled (changed an
// hour ago), half of them in subfolders of 50. The program starts the controller with its real
// windows (offscreen, or QT_QPA_PLATFORM) in a home of its own, with every online service at a
// loopback port nobody listens on, and no probe started (the scan is measured, not the
// analysis). Each scan is the timer tick's own, due at every tick. A 5 ms timer on the GUI
// thread gives the longest gap between its ticks: the longest time the window could not answer.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

#include "../tests/app/support/TopLevelWindows.h"
#include "GuiBench.h"
#include "app/controller/Controller.h"
#include "app/shared/Feed.h"
#include "platform/Defaults.h"
#include "platform/RunLoop.h"

using namespace zuvo;
using zuvo::bench::StallMeter;

namespace {

bool makeFolder(const QString& folder, int files) {
  const QDateTime settled = QDateTime::currentDateTime().addSecs(-3600);
  const char* extensions[] = {"mkv", "avi", "mp4", "m4v", "mpg"};
  for (int i = 0; i < files; ++i) {
    const QString sub = i % 2 ? QStringLiteral("/Season %1").arg(i / 100 + 1, 3, 10, QChar('0')) : QString();
    QDir().mkpath(folder + sub);
    QFile file(QStringLiteral("%1%2/Some Show S%3E%4 %5.%6")
                   .arg(folder, sub)
                   .arg(i / 100 + 1, 2, 10, QChar('0'))
                   .arg(i % 100, 2, 10, QChar('0'))
                   .arg(i)
                   .arg(extensions[i % 5]));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setFileTime(settled, QFileDevice::FileModificationTime);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int files = argc >= 2 ? atoi(argv[1]) : 5000;
  const int laterScans = argc >= 3 ? atoi(argv[2]) : 3;
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/timedscan-bench-XXXXXX"));
  bench::liveIn(home.path());
  const QString folder = home.path() + QStringLiteral("/videos/Watched");
  if (!makeFolder(folder, files)) {
    std::fprintf(stderr, "could not make the folder\n");
    return 1;
  }

  QApplication app(argc, argv);
  Controller::initialize();
  Defaults& defaults = Defaults::standard();
  defaults.setBool(false, QStringLiteral("FirstRunWithDevices"));
  defaults.setBool(false, QStringLiteral("ShowStatusItem"));
  defaults.setBool(false, QStringLiteral("CheckVideoSourcesOnStartUp"));
  defaults.setInteger(4, QStringLiteral("CacheDuration"));
  // Every tick is due for a timed scan.
  defaults.setBool(true, QStringLiteral("ScanVideoSourcesEveryMinutes"));
  defaults.setInteger(0, QStringLiteral("AutomateEveryMinutes"));
  Feed source;
  source.setPath(folder);
  source.setRecurse(true);
  storeVideoSources({source});

  StallMeter stalls;
  Controller controller;
  if (!controller.awakeFromNib()) return 1;
  controller.setProbeStarter([](const MediaFilePtr&, bool) {});
  controller.applicationDidFinishLaunching();
  QWidget* scanning = test::anywhere(QStringLiteral("LookUpProgressIndicator"));
  if (!scanning) return 1;
  runloop::runFor(0.5);

  std::printf("watched folder: %d files; %d later scans\n", files, laterScans);
  for (int scan = 0; scan <= laterScans; ++scan) {
    stalls.reset();
    QElapsedTimer took;
    took.start();
    controller.timedactivities();
    // The scan has ended once the indicator is hidden; the table rebuild follows it.
    runloop::waitUntil([&] { return scanning->isHidden(); }, 600, 1);
    const qint64 ended = took.elapsed();
    const qint64 scanStall = stalls.longest();
    const double scanStallCpu = stalls.longestCpu();
    runloop::runFor(0.3);
    std::printf(
        "%s scan: %lld files in the list, over in %.2f s; longest GUI stall %lld ms (%.0f ms of it "
        "the GUI thread's own work), %lld ms (%.0f ms) with the table rebuild after it\n",
        scan == 0 ? "first" : "later", qlonglong(controller.state().files.size()), ended / 1000.0, scanStall,
        scanStallCpu, stalls.longest(), stalls.longestCpu());
  }
  controller.QuitButtonPress();
  return 0;
}
