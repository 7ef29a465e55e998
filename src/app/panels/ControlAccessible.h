#pragma once
// What a screen reader finds in two kinds of control Qt describes poorly: a combo box is
// named by its label (its accessible name, or the label whose buddy it is) with the chosen
// item as its value, where Qt would name it by the chosen item; and a row of checkable
// buttons that switches pages is a list of page tabs, the checked one selected. GUI thread
// only.
class QAbstractButton;
class QWidget;

#include <QList>

namespace zuvo {

// Every combo box of the program from now on; call before anything asks for a combo
// box's interface.
void nameComboBoxesByTheirLabels();

// `bar` holds the buttons `tabs`, each showing one page while it is checked. Call before
// anything asks for their interfaces.
void usePageTabs(QWidget* bar, const QList<QAbstractButton*>& tabs);

}  // namespace zuvo
