#pragma once
// Toolbar icons that stand out from the toolbar whatever the desktop's colours: an icon
// drawn for a light toolbar is redrawn in the palette's text colour on a dark one, and a
// disabled command's icon is faded towards the toolbar, so it is always dimmer than an
// enabled one. GUI thread only.
#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

namespace zuvo {

// WCAG's contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);
// The contrast against `background` of `pixmap`'s clearest drawn pixels laid on it.
double iconContrast(const QPixmap& pixmap, const QColor& background);

// `icon` at `size`, legible on `palette`'s window colour, with its disabled look.
QIcon legibleIcon(const QIcon& icon, const QPalette& palette, int size);

}  // namespace zuvo
