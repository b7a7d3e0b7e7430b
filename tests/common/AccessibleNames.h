#pragma once

#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSet>
#include <QStringList>
#include <QWidget>

// What a screen reader reads for the controls one fills in: every box, list and slider of a
// window by the name the accessibility interface gives it.
namespace AccessibleNames {

inline QString nameOf(QWidget *control)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

// Gives the faults, one line each ("编辑框_上边距: 页面设置"): a control without a name, one read
// by a group's caption rather than its own label, two controls of a kind read alike (a box and
// its slider may share their name). On Linux a drop-down list is read by its value, the label
// tied to it naming it beside.
inline QStringList faults(QWidget *window)
{
    QSet<QString> captions;
    for (QGroupBox *group : window->findChildren<QGroupBox *>())
        if (!group->title().isEmpty())
            captions << group->title();
    QStringList found;
    QHash<QString, QString> named; // kind and name: the control's object name
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const bool box = qobject_cast<QLineEdit *>(control) && !qobject_cast<QComboBox *>(control->parent());
        if (!box && !qobject_cast<QComboBox *>(control) && !qobject_cast<QAbstractSlider *>(control)
            && !qobject_cast<QListWidget *>(control))
            continue;
        if (qobject_cast<QScrollBar *>(control))
            continue; // a list's own
        const QString name = nameOf(control);
        const QString kind = QString::fromLatin1(control->metaObject()->className()) + QLatin1Char('|')
            + name;
        if (name.isEmpty() || captions.contains(name))
            found << control->objectName() + QStringLiteral(": ") + name;
        else if (named.contains(kind) && !qobject_cast<QComboBox *>(control)) // a list reads as its value
            found << control->objectName() + QStringLiteral(" read as ") + named.value(kind)
                    + QStringLiteral(": ") + name;
        named.insert(kind, control->objectName());
    }
    return found;
}

} // namespace AccessibleNames
