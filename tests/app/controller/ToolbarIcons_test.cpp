// The toolbar's icons on light and dark desktops: an enabled icon stands out from the
// toolbar, a disabled one less.
#include "app/controller/ToolbarIcons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>

#include "app/controller/MainWindowShell.h"
#include "app/support/WidgetApplication.h"

using namespace zuvo;

namespace {

constexpr int kSize = 24;

// A play sign drawn in one colour, as the styles draw theirs.
QIcon playSign(const QColor& colour) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(QPolygon({QPoint(6, 4), QPoint(20, 12), QPoint(6, 20)}));
  return QIcon(pixmap);
}

QPalette palette(const QColor& window, const QColor& text) {
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  return p;
}

double contrast(const QIcon& icon, QIcon::Mode mode, const QColor& background) {
  return iconContrast(icon.pixmap(QSize(kSize, kSize), 1.0, mode), background);
}

TEST(ToolbarIcons, EveryIconStandsOutAndADisabledOneLess) {
  const QColor dark("#353535"), light("#efefef"), nearBlack("#1f1f1f"), nearWhite("#eeeeec");
  EXPECT_NEAR(contrastRatio(nearBlack, dark), 1.34, 0.02) << "the dark theme's own icon";
  const struct {
    const char* what;
    QPalette palette;
    QColor drawn;
  } cases[] = {
      {"dark icon, dark toolbar", palette(dark, nearWhite), nearBlack},
      {"light icon, dark toolbar", palette(dark, nearWhite), nearWhite},
      {"dark icon, light toolbar", palette(light, Qt::black), nearBlack},
      {"mid-grey icon, light toolbar", palette(light, Qt::black), QColor("#b0b0b0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QColor toolbar = c.palette.color(QPalette::Window);
    const QIcon icon = legibleIcon(playSign(c.drawn), c.palette, kSize);
    const double enabled = contrast(icon, QIcon::Normal, toolbar);
    EXPECT_GE(enabled, 3.0);
    EXPECT_LT(contrast(icon, QIcon::Disabled, toolbar), enabled);
  }
  // An icon that stands out keeps its own colours.
  const QIcon kept = legibleIcon(playSign(nearBlack), palette(light, Qt::black), kSize);
  EXPECT_EQ(kept.pixmap(QSize(kSize, kSize), 1.0).toImage().pixelColor(10, 12), nearBlack);
}

// The main window's toolbar under Debian's dark Adwaita style.
TEST(ToolbarIcons, TheMainToolbarOnADarkDesktop) {
  QStyle* style = QStyleFactory::create("Adwaita-Dark");
  if (!style) GTEST_SKIP() << "no Adwaita-Dark style (adwaita-qt6) installed";
  QApplication::setStyle(style);
  QApplication::setPalette(style->standardPalette());
  MainWindowShell shell;
  QToolBar* toolbar = shell.MainToolbar;
  const QColor background = toolbar->palette().color(QPalette::Window);
  EXPECT_LT(background.lightness(), 100) << "not a dark toolbar";
  const QSize size = toolbar->iconSize();
  for (QAction* action : toolbar->actions()) {
    if (action->icon().isNull()) continue;
    SCOPED_TRACE(action->text().toStdString());
    const double enabled = iconContrast(action->icon().pixmap(size, 1.0, QIcon::Normal), background);
    EXPECT_GE(enabled, 3.0);
    EXPECT_LT(iconContrast(action->icon().pixmap(size, 1.0, QIcon::Disabled), background), enabled);
  }
}

}  // namespace
