#include "app/panels/ControlAccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/panels/WindowAccessible.h"

namespace zuvo {
namespace {

constexpr const char* kPageTab = "zuvoPageTab";

// The text of the label whose buddy is `widget`, else the nearest of its containers (a
// pop-up of a sentence of pop-ups is known by the sentence's label).
QString labelOf(const QWidget* widget) {
  const QList<QLabel*> labels = widget->window()->findChildren<QLabel*>();
  for (const QWidget* named = widget; named && !named->isWindow(); named = named->parentWidget())
    for (const QLabel* label : labels)
      if (label->buddy() == named) return label->text().remove(QLatin1Char('&'));
  return {};
}

class LabelledComboBox : public QAccessibleWidget {
 public:
  explicit LabelledComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = box()->accessibleName();
      return name.isEmpty() ? labelOf(box()) : name;
    }
    if (t == QAccessible::Value) return box()->currentText();
    return QAccessibleWidget::text(t);
  }

  // The list it pops up, then its text field when the text is typed.
  int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable()) {
      // The text typed is the box's value: its field goes by the box's name.
      QLineEdit* field = box()->lineEdit();
      if (field->accessibleName().isEmpty()) field->setAccessibleName(text(QAccessible::Name));
      return QAccessible::queryAccessibleInterface(field);
    }
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }
  QAccessibleInterface* focusChild() const override {
    return box()->view()->isVisible() ? child(0) : nullptr;
  }

  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.expandable = true;
    st.expanded = box()->view()->isVisible();
    st.collapsed = !st.expanded;
    st.editable = box()->isEditable();
    return st;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  QString localizedActionDescription(const QString& name) const override {
    if (name == showMenuAction() || name == pressAction()) return QStringLiteral("Open the list");
    return QAccessibleWidget::localizedActionDescription(name);
  }
  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }
};

// A page switch: its text names it, and it is selected while its page shows.
class PageTab : public QAccessibleWidget {
 public:
  explicit PageTab(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && button()->accessibleName().isEmpty())
      return button()->text().remove(QLatin1Char('&'));
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.selectable = true;
    st.selected = button()->isChecked();
    return st;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  QString localizedActionDescription(const QString& name) const override {
    if (name == pressAction()) return QStringLiteral("Show this page");
    return QAccessibleWidget::localizedActionDescription(name);
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) return QAccessibleWidget::doAction(name);
    if (button()->isEnabled()) button()->click();
  }
};

QAccessibleInterface* comboFactory(const QString& key, QObject* object) {
  if (key != QLatin1String("QComboBox")) return nullptr;
  return new LabelledComboBox(static_cast<QComboBox*>(object));
}

QAccessibleInterface* tabFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType() || !object->property(kPageTab).toBool()) return nullptr;
  auto* button = qobject_cast<QAbstractButton*>(object);
  return button ? new PageTab(button) : nullptr;
}

// An interface Qt made for `object` while it was set up (a screen reader was already
// listening) would stay in place of ours.
void forgetQtsOwn(QObject* object, QAccessible::Role ours) {
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object);
  if (made && made->role() != ours) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void nameComboBoxesByTheirLabels() {
  static const bool installed = [] {
    QAccessible::installFactory(comboFactory);
    return true;
  }();
  (void)installed;
}

void usePageTabs(QWidget* bar, const QList<QAbstractButton*>& tabs) {
  static const bool installed = [] {
    QAccessible::installFactory(tabFactory);
    return true;
  }();
  (void)installed;
  setAccessibleWindowRole(bar, QAccessible::PageTabList);
  forgetQtsOwn(bar, QAccessible::PageTabList);
  for (QAbstractButton* tab : tabs) {
    tab->setProperty(kPageTab, true);
    forgetQtsOwn(tab, QAccessible::PageTab);
  }
}

}  // namespace zuvo
