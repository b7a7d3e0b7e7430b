#pragma once

#include <QHash>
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

    // Sets the step of a single blank line between two paragraphs, which only separates them; runs
    // of blank lines keep whole steps, since buttons may stand in them. A whole step unless set.
    void setParagraphGap(int step) { m_paragraphGap = step; }

    // Sets a paragraph (counted from 0, blank ones included) level with a box that stands beside
    // its text, where the boxes are further apart than the lines; the paragraphs after it follow
    // on from there. The box is a sibling of the label, already in its place.
    void levelWith(int paragraph, const QWidget *box);

    // Gives the band each line of text takes, one line step high, in the label's coordinates.
    QList<QRect> lineBands() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays out each paragraph and hands it over with the place where it is drawn.
    void layOut(const std::function<void(QTextLayout &layout, QPointF at)> &each) const;

    int m_lineStep;
    int m_paragraphGap;
    QHash<int, int> m_paragraphTops; // paragraph → top of its first line, in the label
};
