/*
 * Paints the group box by hand: a rounded frame that starts 6 pixels below the top edge, then the
 * title on a patch of background colour that interrupts the frame's upper line.
 */
#include "desktop/widgets/GroupFrame.h"

#include <QPainter>

GroupFrame::GroupFrame(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{}

void GroupFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int titleMiddle = 6;

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::Mid));
    // The half-pixel shift puts the one-pixel pen on whole pixels, so antialiasing rounds the
    // corners without blurring the straight sides.
    painter.drawRoundedRect(QRectF(rect().adjusted(0, titleMiddle, -1, -1)).translated(0.5, 0.5), 2, 2);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (title().isEmpty())
        return; // a group without caption has an unbroken frame

    // The 4 extra pixels leave 2 on each side of the centred title.
    const QRect titleRect(8, titleMiddle - metrics.ascent() / 2 - 2, metrics.horizontalAdvance(title()) + 4,
                          metrics.height());
    painter.fillRect(titleRect, palette().color(backgroundRole()));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(titleRect, Qt::AlignCenter, title());
}
