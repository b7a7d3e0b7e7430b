#pragma once

#include "layout/CardPreviewPicture.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

// One of the two areas on the card picture: a frame, a background picture and, until a preview
// clears it, a hint.
class CardArea : public QWidget {
    Q_OBJECT
public:
    // Where the picture goes: shrunk to fit and centred, from the top-left corner, or stretched.
    using Placement = PicturePlacement;

    CardArea(const QString &name, const QString &hint, QPoint hintAt, QColor frame, QWidget *parent);

    void setPicture(const QImage &picture, Placement placement);
    void clear(); // picture and hint
    const QImage &picture() const { return m_picture; }
    QString hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
    QPoint m_hintAt;
    QColor m_frame;
    QImage m_picture;
    Placement m_placement = Placement::Centred;
};
