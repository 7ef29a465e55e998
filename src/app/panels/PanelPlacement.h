#pragma once
// Placing panels over the window they serve: centring, stacking and bringing forward.
#include <QRect>
#include <QSize>

class QWidget;

namespace zuvo {

// Puts `moved`'s centre on `reference`'s centre, or on its screen's when there is no
// reference window; either way inside the screen's available area.
void centreWindowOnWindow(QWidget* moved, const QWidget* reference);
// Where `window` may lie and still fit, with the window manager's frame, in the available
// area of its screen (of the main screen before it is first shown).
QRect availableForWindow(const QWidget* window);
// `window`'s geometry moved up and left as far as needed to bring its frame inside that area.
QRect keptInsideScreen(const QWidget* window, QRect geometry);
// Asks the window manager to keep a panel above the window it is shown over, without
// tying the panel's lifetime to that window.
void keepAbove(QWidget* panel, QWidget* window);
// Makes a window key and front; nothing when there is none.
void bringWindowForward(QWidget* window);

}  // namespace zuvo
