/*
 * Draws wrapped text at a fixed line step. layOut does the wrapping and placing, and both
 * paintEvent and lineBands go through it, so the reported bands match what is painted. Paragraphs
 * pinned by levelWith restart the running height at their own top.
 */
#include "desktop/widgets/TightLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

TightLabel::TightLabel(const QString &text, QWidget *parent, int lineStep)
    : QLabel(text, parent)
    , m_lineStep(lineStep)
    , m_paragraphGap(lineStep)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void TightLabel::levelWith(int paragraph, const QWidget *box)
{
    // Centres one line step on the box and converts to the label's coordinates: a box at y 100, 20
    // high, beside a label at y 40 with step 12 gives 100 + 4 - 40 = 64. The value is taken once,
    // so moving the box or the label later needs another call.
    m_paragraphTops.insert(paragraph, box->y() + (box->height() - m_lineStep) / 2 - y());
    update();
}

void TightLabel::layOut(const std::function<void(QTextLayout &, QPointF)> &each) const
{
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    // Lines start at the top of their step; the font's extra ascent is left out.
    const int lift = std::max(0, metrics.ascent() - metrics.capHeight() - 3);
    int y = contentsRect().top();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs.at(p);
        if (const auto top = m_paragraphTops.constFind(int(p)); top != m_paragraphTops.cend())
            y = contentsRect().top() + *top;
        if (paragraph.isEmpty()) {
            // Only a blank line with text directly before and after it gets the paragraph gap. Two
            // blank lines in a row, or one at the start or end of the text, take whole steps.
            const bool single = p > 0 && p + 1 < paragraphs.size() && !paragraphs.at(p - 1).isEmpty()
                && !paragraphs.at(p + 1).isEmpty();
            y += single ? m_paragraphGap : m_lineStep;
            continue;
        }
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the next
            // createLine.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, lines * m_lineStep));
            ++lines;
        }
        layout.endLayout();
        // The layout lives only for this pass of the loop; a callback must not keep a reference to
        // it.
        each(layout, QPointF(contentsRect().left(), y - lift));
        y += std::max(lines, 1) * m_lineStep;
    }
}

QList<QRect> TightLabel::lineBands() const
{
    QList<QRect> bands;
    const QFontMetrics metrics(font());
    const int lift = std::max(0, metrics.ascent() - metrics.capHeight() - 3);
    layOut([&](QTextLayout &layout, QPointF at) {
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // Adds back the lift that layOut took off, so that a band starts at the top of its
            // line step and not at the raised drawing position.
            bands.append(QRect(int(at.x()), int(at.y() + line.y()) + lift,
                               int(std::ceil(line.naturalTextWidth())), m_lineStep));
        }
    });
    return bands;
}

void TightLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layOut([&](QTextLayout &layout, QPointF at) { layout.draw(&painter, at); });
}
