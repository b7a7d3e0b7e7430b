#pragma once

#include <QLabel>

// A label that wraps its text at the given line step instead of the font's own line spacing.
// The window's layout was made for 12-pixel text on lines 12 pixels apart; CJK fonts here ask
// for 17, which would push the text under the buttons that stand in its blank lines.
class TightLabel : public QLabel {
    Q_OBJECT
public:
    explicit TightLabel(const QString &text, QWidget *parent = nullptr, int lineStep = 12);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_lineStep;
};
