/*
 * Test helpers that inspect a window's widgets the way a screen reader would meet them. They
 * report input controls with no accessible name, labels whose text differs from the name the
 * control announces, and the tab order. A control is a widget isControl accepts that is visible in
 * the window, and not inside a spin box, combo box or item view. Those inner widgets are reported
 * as their composite owner instead. Widgets of other windows are left out through isAncestorOf,
 * which does not cross window boundaries.
 */
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace kerbo::test {

namespace {

// The composite control a widget belongs to, or null when it stands on its own.
QWidget *compositeOwner(QWidget *w, QWidget *window)
{
    // Walks up the parents and stops at the window, so an inner line edit or viewport is tied to
    // the spin box, combo or view that contains it.
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractItemView *>(p))
            return p;
    return nullptr;
}

bool isControl(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
        || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractItemView *>(w))
        return true;
    // A check box or radio button with its own text names itself; only those without text need a
    // label and count as controls.
    if (auto *check = qobject_cast<QCheckBox *>(w)) return check->text().trimmed().isEmpty();
    if (auto *radio = qobject_cast<QRadioButton *>(w)) return radio->text().trimmed().isEmpty();
    return false;
}

// Controls of the window itself (not of a window it owns), visible within it.
QList<QWidget *> controlsOf(QWidget *window)
{
    QList<QWidget *> out;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all)
        if (window->isAncestorOf(w) && w->isVisibleTo(window) && isControl(w) && !compositeOwner(w, window)) out << w;
    return out;
}

QString nameOf(QWidget *w)
{
    // Falls back to the class name so unnamed widgets still show up in reports.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString withoutMnemonic(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // "&&" gives one literal '&' and a lone '&' is dropped: "&Nom" becomes "Nom" and "A && B"
        // becomes "A & B".
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// Labels end in ':' or not as the layout wants it; a reader says the words either way.
QString comparable(const QString &text)
{
    // Example: "&Date :" becomes "Date :", then the trailing ':' is chopped and the rest trimmed,
    // giving "Date".
    QString t = withoutMnemonic(text).simplified();
    while (t.endsWith(QLatin1Char(':'))) t = t.chopped(1).trimmed();
    return t;
}

QString comboName(QComboBox *combo)
{
    // An explicit accessible name wins. Otherwise the first QLabel among the Label relations is
    // returned at once, and a group box title is kept only as a fallback if no label is related.
    if (!combo->accessibleName().isEmpty()) return combo->accessibleName();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(combo);
    QString groupTitle;
    if (iface) {
        const auto relations = iface->relations(QAccessible::Label);
        for (const auto &[other, relation] : relations) {
            Q_UNUSED(relation)
            QObject *o = other ? other->object() : nullptr;
            if (auto *label = qobject_cast<QLabel *>(o)) return withoutMnemonic(label->text());
            if (auto *group = qobject_cast<QGroupBox *>(o)) groupTitle = withoutMnemonic(group->title());
        }
    }
    return groupTitle;
}

} // namespace

QString accessibleName(QWidget *control)
{
    // Only non-editable combos take the relation path; editable ones and all other controls use
    // the Name text of their accessible interface.
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && !combo->isEditable()) return comboName(combo);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QStringList unnamedControls(QWidget *window)
{
    QStringList out;
    for (QWidget *w : controlsOf(window))
        if (accessibleName(w).trimmed().isEmpty()) out << nameOf(w);
    return out;
}

QStringList mislabelled(QWidget *window)
{
    // Pairs come from every label with a buddy, plus form rows whose label is not the field's
    // buddy, so no pair is added twice.
    QList<QPair<QLabel *, QWidget *>> pairs;
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy()) pairs << qMakePair(label, label->buddy());
    for (QFormLayout *form : window->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            auto *label = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
            QWidget *field = fieldItem ? fieldItem->widget() : nullptr;
            if (label && field && label->buddy() != field) pairs << qMakePair(label, field);
        }
    }
    QStringList out;
    for (const auto &[label, control] : pairs) {
        // Pairs whose control or label is hidden or outside the window are skipped, as are fields
        // that are not controls.
        if (!window->isAncestorOf(control) || !control->isVisibleTo(window) || !label->isVisibleTo(window)) continue;
        if (!isControl(control)) continue;
        const QString announced = accessibleName(control);
        // Both sides are compared after comparable(), so a mnemonic or a trailing colon alone
        // never makes a mismatch. The report reads like: lineEdit: "Name" instead of "Nom :".
        if (comparable(announced) != comparable(label->text()))
            out << QStringLiteral("%1: \"%2\" instead of \"%3\"").arg(nameOf(control), announced, label->text());
    }
    return out;
}

QStringList tabOrder(QWidget *window)
{
    QStringList out;
    QWidget *last = nullptr;
    // Follows the focus chain from the window until it comes back to it, or ends at null.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !w->isVisibleTo(window) || !w->isEnabled()) continue;
        // Only widgets reachable with Tab count; a widget with a focus proxy is skipped, since its
        // proxy appears in the chain itself.
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy()) continue;
        QWidget *shown = compositeOwner(w, window);
        if (!shown) shown = w;
        // Consecutive inner widgets of one composite collapse into a single entry.
        if (shown == last) continue;
        out << nameOf(shown);
        last = shown;
    }
    return out;
}

QString accessibleNameOf(QWidget *window, const char *objectName)
{
    QWidget *w = window->findChild<QWidget *>(QLatin1String(objectName));
    // A missing object name yields a placeholder naming it, so the caller's comparison shows which
    // widget was not found.
    return w ? accessibleName(w) : QStringLiteral("<missing %1>").arg(QLatin1String(objectName));
}

} // namespace kerbo::test
