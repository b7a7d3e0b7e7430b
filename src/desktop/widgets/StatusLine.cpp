#include "desktop/widgets/StatusLine.h"

#include <QPainter>
#include <QStyle>

StatusLine::StatusLine(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusLine::setStatus(const QString &text)
{
    setText(text);
    updateToolTip();
}

// Asks to be as high as a line of text, and no wider than nothing: the bar gives it what there is.
QSize StatusLine::sizeHint() const
{
    return QSize(0, QLabel::sizeHint().height());
}

QSize StatusLine::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void StatusLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text().simplified(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

// Makes the whole text the tool tip where it is cut; otherwise none, and the status bar's own tip
// shows.
void StatusLine::updateToolTip()
{
    const bool cut = fontMetrics().horizontalAdvance(text().simplified()) > contentsRect().width();
    setToolTip(cut ? text() : QString());
}
