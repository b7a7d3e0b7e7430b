#pragma once

#include "common/WidgetText.h"

#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// A window's controls by their names, as the window tests find them and list them in tables.

// The control of that name inside `window`; a warning names one that is not there.
template <typename W>
W *namedControl(const QObject *window, const char16_t *name)
{
    auto *widget = window->findChild<W *>(QString::fromUtf16(name));
    if (!widget)
        qWarning("control not found: %s", qPrintable(QString::fromUtf16(name)));
    return widget;
}

// A table of controls, a row each: its name, its place and what it says (textOf).
namespace ControlTable {

// The table's columns, for a _data() function.
inline void addColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
}

// A row, named after the control; a null text is not compared.
inline void row(const char16_t *name, int x, int y, int w, int h, const char16_t *text)
{
    QTest::newRow(QString::fromUtf16(name).toUtf8().constData())
        << QString::fromUtf16(name) << QRect(x, y, w, h) << QString::fromUtf16(text);
}

// Where a control's place is measured from: the control it lies in, unless a window says
// otherwise.
using Holder = std::function<QWidget *(QWidget *control)>;

// The current row compared with the window's control of that name.
inline void compareRow(const QWidget *window, const Holder &holder = {})
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QWidget *widget = window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QWidget *in = holder ? holder(widget) : widget->parentWidget();
    QCOMPARE(QRect(widget->mapTo(in, QPoint(0, 0)), widget->size()), place);
    if (!text.isNull())
        QCOMPARE(textOf(widget), text);
}

} // namespace ControlTable
