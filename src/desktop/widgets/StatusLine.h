#pragma once

#include <QLabel>

// The status bar's text. A long text (a job file that cannot be opened, named with its path and
// why) never widens the window: what does not fit ends in "…", and the whole text is then the
// tool tip. The label's own text stays whole, for screen readers and for whoever reads it back.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    void setStatus(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();
};
