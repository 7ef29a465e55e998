#include "app/panels/PanelPlacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace zuvo {
namespace {

const QScreen* screenOf(const QWidget* window) {
  return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The frame's reach beyond the window on each side: measured once the window manager has
// framed the window, else a title bar and thin borders.
QMargins frameMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  if (window->isVisible() && frame != inner)
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return {2, std::max(title, 2 * window->fontMetrics().height()), 2, 2};
}

}  // namespace

QRect availableForWindow(const QWidget* window) {
  const QScreen* screen = screenOf(window);
  if (!screen) return {0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  return screen->availableGeometry().marginsRemoved(frameMargins(window));
}

QRect keptInsideScreen(const QWidget* window, QRect geometry) {
  const QRect area = availableForWindow(window);
  if (geometry.right() > area.right()) geometry.moveRight(area.right());
  if (geometry.bottom() > area.bottom()) geometry.moveBottom(area.bottom());
  if (geometry.left() < area.left()) geometry.moveLeft(area.left());
  if (geometry.top() < area.top()) geometry.moveTop(area.top());
  return geometry;
}

void centreWindowOnWindow(QWidget* moved, const QWidget* reference) {
  if (!moved) return;
  QRect around;
  if (reference) {
    around = reference->frameGeometry();
  } else {
    const QScreen* screen = moved->screen() ? moved->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    around = screen->availableGeometry();
  }
  const QSize size = moved->frameGeometry().size();
  const QPoint centred(around.x() + (around.width() - size.width()) / 2,
                       around.y() + (around.height() - size.height()) / 2);
  // move() places the frame; the check is on the window inside it.
  const QPoint inner = moved->geometry().topLeft() - moved->frameGeometry().topLeft();
  const QRect kept = keptInsideScreen(moved, QRect(centred + inner, moved->size()));
  moved->move(kept.topLeft() - inner);
}

void keepAbove(QWidget* panel, QWidget* window) {
  if (!panel) return;
  panel->winId();
  QWindow* above = window ? window->window()->windowHandle() : nullptr;
  panel->windowHandle()->setTransientParent(above);
}

void bringWindowForward(QWidget* window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
}

}  // namespace zuvo
