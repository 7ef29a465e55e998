#include "platform/PlacedOutputs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/TestSupport.h"

using namespace zuvo;

namespace {

bool placedAsItIs(const QString& path) {
  const QFileInfo file(path);
  return placedoutputs::isPlaced(path, file.size(), file.lastModified());
}

}  // namespace

TEST(PlacedOutputs, AnOutputIsOursFromItsMoveOnAndAcrossARestartWhileItStaysAsPlaced) {
  const QString profile = test::freshFolder("data");
  test::ScopedEnv data("XDG_DATA_HOME", profile.toLocal8Bit());
  const QString folder = test::freshFolder("watched");
  const QString output = folder + "/Clip One.m4v";

  // Between the move and the record the name is ours already, whatever it holds.
  placedoutputs::expect(output);
  EXPECT_TRUE(placedoutputs::isPlaced(output, 0, {}));
  EXPECT_FALSE(placedoutputs::firstTimeTold(output)) << "nothing to tell before it is placed";
  test::writeFile(output, "converted");
  placedoutputs::remember(output);
  EXPECT_TRUE(placedAsItIs(output));
  EXPECT_TRUE(placedoutputs::firstTimeTold(output));
  EXPECT_FALSE(placedoutputs::firstTimeTold(output));

  // A move that failed leaves nothing of ours behind.
  const QString failed = folder + "/Clip Two.m4v";
  placedoutputs::expect(failed);
  placedoutputs::forget(failed);
  test::writeFile(failed, "the user's own");
  EXPECT_FALSE(placedAsItIs(failed));

  // The next run reads the record back, told once already.
  placedoutputs::waitForWrites();
  {
    test::ScopedEnv other("XDG_DATA_HOME", test::freshFolder("other data").toLocal8Bit());
    EXPECT_FALSE(placedAsItIs(output)) << "another profile's record";
  }
  EXPECT_TRUE(QFileInfo::exists(profile + "/Zuvo/" + placedoutputs::kRecordName));
  EXPECT_TRUE(placedAsItIs(output));
  EXPECT_FALSE(placedoutputs::firstTimeTold(output));

  // Changed since, it is the user's file like any other.
  QFile file(output);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(" and edited");
  file.close();
  EXPECT_FALSE(placedAsItIs(output));
}

TEST(PlacedOutputs, ManyOutputsAreJournalledFoldedAndAllKnownAfterARestart) {
  const QString profile = test::freshFolder("data");
  test::ScopedEnv data("XDG_DATA_HOME", profile.toLocal8Bit());
  const QString folder = test::freshFolder("outputs");
  const QString record = profile + "/Zuvo/" + placedoutputs::kRecordName;
  const QString journal = profile + "/Zuvo/placedoutputs.journal";
  QStringList outputs;
  for (int i = 0; i < 100; ++i) {
    outputs << test::writeFile(folder + QString("/Clip %1.m4v").arg(i), QByteArray::number(i));
    placedoutputs::remember(outputs.last());
  }
  // One removed by the user is left out when the journal is folded in.
  QFile::remove(outputs.takeFirst());
  for (int i = 100; i < 1000; ++i) {
    outputs << test::writeFile(folder + QString("/Clip %1.m4v").arg(i), QByteArray::number(i));
    placedoutputs::remember(outputs.last());
  }
  // The record stays a plain list of outputs; the journal holds only what came since.
  const QJsonArray folded = QJsonDocument::fromJson(test::readFile(record)).array();
  EXPECT_GE(folded.size(), 512);
  EXPECT_LT(test::readFile(journal).count('\n'), 512);
  for (const QJsonValue& output : folded) EXPECT_NE(output.toObject().value("path"), folder + "/Clip 0.m4v");

  // A line torn by a crash costs that line only.
  {
    QFile torn(journal);
    ASSERT_TRUE(torn.open(QIODevice::Append));
    torn.write("{\"path\":\"" + folder.toUtf8() + "/Clip");
  }
  {
    test::ScopedEnv other("XDG_DATA_HOME", test::freshFolder("other data").toLocal8Bit());
    EXPECT_FALSE(placedAsItIs(outputs.first()));
  }
  for (const QString& output : std::as_const(outputs))
    EXPECT_TRUE(placedAsItIs(output)) << output.toStdString();

  // The output placed after the torn line is still known after the next restart.
  const QString after = test::writeFile(folder + "/Clip after.m4v", "after");
  placedoutputs::remember(after);
  {
    test::ScopedEnv other("XDG_DATA_HOME", test::freshFolder("more data").toLocal8Bit());
    EXPECT_FALSE(placedAsItIs(after));
  }
  EXPECT_TRUE(placedAsItIs(after));
}

TEST(PlacedOutputs, AnOutputIsKnownWhateverNameLeadsToIt) {
  const QString profile = test::freshFolder("data");
  test::ScopedEnv data("XDG_DATA_HOME", profile.toLocal8Bit());
  const QString root = test::freshFolder("names");
  QDir().mkpath(root + "/watch");
  ASSERT_TRUE(QFile::link(root + "/watch", root + "/watch-link"));
  const QString rootLink = test::freshFolder("above") + "/root-link";
  ASSERT_TRUE(QFile::link(root, rootLink));
  const QString output = root + "/watch/Clip One.m4v";
  const QStringList names = {root + "/watch-link/Clip One.m4v", root + "/watch/../watch/Clip One.m4v",
                             rootLink + "/watch-link/Clip One.m4v", rootLink + "/watch/Clip One.m4v"};

  // Expected under the link's name, it is ours under the real one, and the other way round.
  placedoutputs::expect(names.first());
  EXPECT_TRUE(placedoutputs::isPlaced(output, 0, {}));
  test::writeFile(output, "converted");
  placedoutputs::remember(names.first());
  for (const QString& name : names) EXPECT_TRUE(placedAsItIs(name)) << name.toStdString();
  EXPECT_TRUE(placedoutputs::firstTimeTold(output));
  EXPECT_FALSE(placedoutputs::firstTimeTold(names.first())) << "one output, told once";

  // A file made later under a name the inode of a removed output is handed to is the user's.
  placedoutputs::forget(names.first());
  EXPECT_FALSE(placedAsItIs(output));
  placedoutputs::remember(output);
  QFile::remove(output);
  const QString next = test::writeFile(root + "/watch/Clip Two.m4v", "converted");
  EXPECT_FALSE(placedAsItIs(next));
}

TEST(PlacedOutputs, ARecordFromBeforeADeviceWasNumberedAnewStillKnowsItsOutputs) {
  const QString profile = test::freshFolder("data");
  test::ScopedEnv data("XDG_DATA_HOME", profile.toLocal8Bit());
  const QString output = test::writeFile(test::freshFolder("outputs") + "/Clip One.m4v", "converted");
  const QFileInfo file(output);
  // As a record of another boot holds it, and as one written before devices were recorded.
  for (const QJsonObject& stored : {QJsonObject{{"path", output},
                                                {"size", file.size()},
                                                {"modified", file.lastModified().toMSecsSinceEpoch()},
                                                {"device", 4242},
                                                {"inode", 1}},
                                    QJsonObject{{"path", output},
                                                {"size", file.size()},
                                                {"modified", file.lastModified().toMSecsSinceEpoch()}}}) {
    {
      test::ScopedEnv other("XDG_DATA_HOME", test::freshFolder("other data").toLocal8Bit());
      EXPECT_FALSE(placedAsItIs(output));
    }
    QDir().mkpath(profile + "/Zuvo");
    test::writeFile(profile + "/Zuvo/" + placedoutputs::kRecordName,
                    QJsonDocument(QJsonArray{stored}).toJson());
    EXPECT_TRUE(placedAsItIs(output));
  }
}
