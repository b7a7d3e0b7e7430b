#pragma once

#include <QLabel>
#include <QList>
#include <QRect>

#include <functional>

class QTextLayout;

// A label that wraps its text at the given line step instead of the font's own line spacing.
// The window's layout was made for 12-pixel text on lines 12 pixels apart; CJK fonts here ask
// for 17, which would push the text under the buttons that stand in its blank lines.
class TightLabel : public QLabel {
    Q_OBJECT
public:
    explicit TightLabel(const QString &text, QWidget *parent = nullptr, int lineStep = 12);

    // The step of a single blank line between two paragraphs, which only separates them; runs
    // of blank lines keep whole steps, since buttons may stand in them. A whole step unless set.
    void setParagraphGap(int step) { m_paragraphGap = step; }

    // The band each line of text takes, one line step high, in the label's coordinates.
    QList<QRect> lineBands() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays out each paragraph and hands it over with the place where it is drawn.
    void layOut(const std::function<void(QTextLayout &layout, QPointF at)> &each) const;

    int m_lineStep;
    int m_paragraphGap;
};
