/*
 * Lets the style draw the button without its caption, then draws the caption's lines itself, 12
 * pixels apart.
 */
#include "desktop/widgets/StackedTextButton.h"

#include <QPainter>
#include <QStyleOptionButton>

void StackedTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    const QStringList lines = text().split(QLatin1Char('\n'));
    const int step = 12;
    // Centres the block of lines: four lines in a height of 56 start at (56 - 48) / 2 = 4.
    int y = (height() - int(lines.size()) * step) / 2;
    painter.setPen(palette().color(QPalette::ButtonText));
    for (const QString &line : lines) {
        painter.drawText(QRect(0, y, width(), step), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += step;
    }
}
