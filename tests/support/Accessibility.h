#pragma once
// Checks that a window can be used without a mouse: every control is named for a screen reader,
// the name is the label shown beside it, and the focus moves in a sensible order.
//
// A control is one of: QLineEdit, QAbstractSpinBox (QSpinBox, QDateEdit...), QComboBox,
// QTextEdit, QPlainTextEdit, QAbstractItemView (lists, grids, trees), and a QCheckBox or
// QRadioButton without text (one with text is named by it). Parts of a composite control (the
// line edit inside a spin box or an editable combo box, a grid's cell editor) are not counted
// on their own. Only controls visible within the window are looked at.
//
// Controls are reported by objectName, or by class name when they have none.
#include <QString>
#include <QStringList>

class QWidget;

namespace kerbo::test {

// What a screen reader announces as the control's name. For a QComboBox, whose name on Linux is
// its current text (the label reaches the reader through a relation), this is its accessible
// name, else the QLabel whose buddy it is, else the title of the group box it sits in.
QString accessibleName(QWidget *control);

// The name announced for the child `objectName` of `window`; "<missing …>" when there is none.
QString accessibleNameOf(QWidget *window, const char *objectName);

// Controls announced without any name.
QStringList unnamedControls(QWidget *window);

// Labels whose control is announced under another name: each QLabel with a buddy control, and
// each QLabel that heads a QFormLayout row of a control (a row set up from a ready-made label
// does not make it the buddy, and the control then takes its group box's title). Texts are
// compared without the '&' of a shortcut, trimmed, and without a trailing ':' on either side.
// Entries read `objectName: "announced" instead of "label"`.
QStringList mislabelled(QWidget *window);

// objectNames of the widgets that Tab visits, in order, from the window's first focusable child
// until the chain comes back: visible, enabled, accepting Tab focus, not handing it to a proxy.
// A part of a composite control is reported as the control.
QStringList tabOrder(QWidget *window);

} // namespace kerbo::test
