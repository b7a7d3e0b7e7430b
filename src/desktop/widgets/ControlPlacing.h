#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

// Controls are made at their given places and sizes, each under its given name, so that tests
// find every control by that name.
namespace ControlPlacing {

// Gives a text as a control shows it: texts are written with CR LF as the program's texts are;
// controls show LF.
inline QString shown(const QString &text)
{
    QString copy = text;
    return copy.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

inline QString shown(const char16_t *text)
{
    return shown(QString::fromUtf16(text));
}

template <typename W>
W *place(W *widget, const char16_t *name, int x, int y, int width, int height)
{
    widget->setObjectName(QString::fromUtf16(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

inline QPushButton *button(QWidget *parent, const char16_t *name, const char16_t *text, int x, int y,
                           int width, int height)
{
    return place(new QPushButton(QString::fromUtf16(text), parent), name, x, y, width, height);
}

inline QLineEdit *edit(QWidget *parent, const char16_t *name, const char16_t *text, int x, int y, int width,
                       int height)
{
    auto *box = place(new QLineEdit(QString::fromUtf16(text), parent), name, x, y, width, height);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

// Names a control for screen readers after its own label ("上边距（毫米）"): without a name of its
// own a box inside a group is read by the group's caption, all the group's boxes alike. A label
// that is the control's alone is tied to it (its buddy), so that its shortcut reaches the control.
template <typename W>
W *namedAfter(W *control, const QString &name, QLabel *label = nullptr)
{
    control->setAccessibleName(name);
    if (label)
        label->setBuddy(control);
    return control;
}

} // namespace ControlPlacing
