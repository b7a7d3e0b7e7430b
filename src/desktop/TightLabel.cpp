/*
 * Paints the label's text itself so that wrapped lines stand a fixed step apart, whatever spacing
 * the font asks for. Each paragraph between newlines is laid out and drawn on its own, with y
 * carrying the vertical position from one to the next.
 */
#include "TightLabel.h"

#include <QPainter>
#include <QTextLayout>

TightLabel::TightLabel(const QString &text, QWidget *parent, int lineStep)
    : QLabel(text, parent)
    , m_lineStep(lineStep)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void TightLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    int y = contentsRect().top();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragraph : text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text this line takes, and so where the next createLine
            // starts.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, lines * m_lineStep));
            ++lines;
        }
        layout.endLayout();
        // Lines start at the top of their step; the font's extra ascent is left out.
        const int lift = std::max(0, metrics.ascent() - metrics.capHeight() - 3);
        layout.draw(&painter, QPointF(contentsRect().left(), y - lift));
        // An empty paragraph still takes a step: at step 12, the "b" of "a\n\nb" is drawn 24
        // pixels below the "a".
        y += std::max(lines, 1) * m_lineStep;
    }
}
