/*
 * Stores a picture, its placement and a hint, and leaves the drawing to paintEvent, which lays the
 * picture down first, then the hint, then the dashed frame.
 */
#include "desktop/settings/CardArea.h"

#include <QPainter>

CardArea::CardArea(const QString &name, const QString &hint, QPoint hintAt, QColor frame, QWidget *parent)
    : QWidget(parent)
    , m_hint(hint)
    , m_hintAt(hintAt)
    , m_frame(frame)
{
    setObjectName(name);
    setCursor(Qt::SizeAllCursor);
}

void CardArea::setPicture(const QImage &picture, Placement placement)
{
    m_picture = picture;
    m_placement = placement;
    update();
}

// The hint text itself is erased, so a later setPicture shows its picture without it.
void CardArea::clear()
{
    m_picture = QImage();
    m_hint.clear();
    update();
}

void CardArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        switch (m_placement) {
        case Placement::Stretched:
            painter.drawImage(rect(), m_picture);
            break;
        case Placement::TopLeft:
            painter.drawImage(QPoint(0, 0), m_picture);
            break;
        case Placement::Centred: {
            QSize size = m_picture.size();
            // Only shrinks: a 400x300 picture in a 120x156 area becomes 120x90, drawn at (0, 33);
            // a smaller one keeps its size.
            if (size.width() > width() || size.height() > height())
                size.scale(this->size(), Qt::KeepAspectRatio);
            painter.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                                    size),
                              m_picture);
            break;
        }
        }
    }
    if (!m_hint.isEmpty()) {
        const QFontMetrics metrics(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QStringList lines = m_hint.split(QStringLiteral("\r\n"));
        // drawText places the baseline, so the ascent is added to make m_hintAt the top of the
        // first line.
        for (qsizetype k = 0; k < lines.size(); ++k)
            painter.drawText(m_hintAt + QPoint(0, metrics.ascent() + int(k) * metrics.height()), lines.at(k));
    }
    painter.setPen(QPen(m_frame, 1, Qt::DashLine));
    // A one-pixel outline reaches one pixel past the rectangle's size; without the reduction the
    // right and bottom edges would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
