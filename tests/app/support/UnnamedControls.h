#pragma once
// What a screen reader misses in a window as it shows now: every control Tab reaches must
// have a name, and a field with a label must be named by that label.
#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace zuvo::test {

inline QStringList unnamedControls(QWidget* window) {
  QStringList missing;
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    // Tab reaches a proxy's target, not the proxy (the tabs' bar, not the tab widget).
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || w->focusProxy()) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
    if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
      missing << w->objectName() + "/" + w->metaObject()->className();
  }
  for (QLabel* label : window->findChildren<QLabel*>()) {
    QWidget* field = label->buddy();
    if (!field || !label->isVisible()) continue;
    const QString name = QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
    if (name != label->text() && field->accessibleName().isEmpty())
      missing << QStringLiteral("%1 (\"%2\", not \"%3\")").arg(field->objectName(), name, label->text());
  }
  return missing;
}

}  // namespace zuvo::test
