// The windows on a netbook's 1024x600 screen: each opens inside the screen, and a pane
// taller than the screen scrolls while its window's buttons stay in reach.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "app/controller/MainWindowShell.h"
#include "app/preferences/BCPreferencePanel.h"
#include "app/support/WidgetApplication.h"
#include "app/tags/BCTagsPanel.h"
#include "app/tags/BCTagsPanelMultiple.h"
#include "media/RegisteredSettings.h"
#include "platform/Defaults.h"
#include "support/TestSupport.h"

using namespace zuvo;

namespace {

class SmallScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    area = QGuiApplication::primaryScreen()->availableGeometry();
    // The suite's own run gives a large screen; the small one is a run of its own.
    if (area.height() > 700) GTEST_SKIP() << "needs a screen of at most 700 lines";
  }
  // `widget`'s rectangle on the screen.
  static QRect onScreen(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
  }

  QRect area;
};

TEST_F(SmallScreen, TheTallestPreferencePaneScrollsInAWindowThatFits) {
  Defaults::standard().setStorageFile(test::freshFolder("settings") + "/Zuvo.conf");
  registerSettingDefaults();
  BCPreferencePanel panel(BCCReporter::dummy());
  panel.setCacheFolder(test::freshFolder("cache"));
  QDialog* window = panel.window();
  panel.fillPreferences();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QRect top = window->geometry();
  auto* conversion = window->findChild<QAbstractButton*>("ConversionToolbarItem");
  QTest::mouseClick(conversion, Qt::LeftButton);
  auto* pane = window->findChild<QWidget*>("ConversionTabView");
  ASSERT_TRUE(pane->isVisible());
  ASSERT_GT(window->sizeHint().height(), area.height()) << "the pane fits: the test shows nothing";
  EXPECT_TRUE(area.contains(window->frameGeometry())) << "the window leaves the screen";
  EXPECT_EQ(window->geometry().top(), top.top()) << "the top edge stays where it was";
  auto* scroller = window->findChild<QScrollArea*>();
  ASSERT_NE(scroller, nullptr);
  EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0) << "the rest of the pane is out of reach";
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible()) << "the pane is cut at the side";
  for (const char* name : {"UpdateButton", "CancelButton", "ResetButton"}) {
    auto* button = window->findChild<QAbstractButton*>(name);
    EXPECT_TRUE(area.contains(onScreen(button))) << name;
  }
  // A small pane shrinks the window again, top edge kept.
  QTest::mouseClick(window->findChild<QAbstractButton*>("TurboToolbarItem"), Qt::LeftButton);
  EXPECT_LT(window->height(), area.height() / 2);
  EXPECT_EQ(window->geometry().top(), top.top());
}

TEST_F(SmallScreen, TheMainWindowOpensInsideTheScreen) {
  MainWindowShell shell;
  QMainWindow* window = shell.MainWindow.get();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_LE(window->width(), area.width());
  EXPECT_LE(window->height(), area.height());
  EXPECT_TRUE(area.contains(onScreen(window))) << "at " << window->x() << "," << window->y();
}

TEST_F(SmallScreen, TheTagEditorsFitTheScreen) {
  const QString cache = test::freshFolder("cache");
  BCTagsPanel single(cache, "en", BCCReporter::dummy());
  BCTagsPanelMultiple multiple(nullptr, BCCReporter::dummy());
  for (QWidget* window : {single.window(), multiple.window()}) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_LE(window->height(), area.height());
    EXPECT_LE(window->width(), area.width());
    EXPECT_LE(window->minimumSizeHint().height(), area.height());
    window->hide();
  }
}

}  // namespace
