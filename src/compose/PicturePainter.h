#pragma once

#include "CardPicture.h"

#include <QPainter>

// Paints the part of a card's picture that a fit names into a rectangle of the painter's
// coordinates, turned a quarter clockwise first when the fit says so: the surfaces' one way of
// drawing a picture.
inline void paintPicture(QPainter &painter, const QImage &image, const QRectF &target,
                         const PictureFit &fit)
{
    const QRectF whole(QPointF(0, 0), QSizeF(image.size()));
    const QRectF source = fit.source.isEmpty()
        ? whole
        : QRectF(fit.source.x() * image.width(), fit.source.y() * image.height(),
                 fit.source.width() * image.width(), fit.source.height() * image.height());
    if (!fit.turned) {
        painter.drawImage(target, image, source);
        return;
    }
    // Turned: the picture's top edge along the rectangle's right side.
    painter.save();
    painter.translate(target.left() + target.width(), target.top());
    painter.rotate(90);
    painter.drawImage(QRectF(0, 0, target.height(), target.width()), image, source);
    painter.restore();
}
