#pragma once

#include "render/CardPicture.h"

#include <QPainter>

// Paints the part of a card's picture that a fit names into a rectangle of the painter's
// coordinates, turned a quarter clockwise first when the fit says so: the surfaces' one way of
// drawing a picture.
//
// A part that does not begin and end on whole pixels (crop to fill of a picture a few pixels
// across) is drawn as the whole pixels around it, larger by as much as they go beyond it, and
// clipped to the rectangle: paint engines differ on such parts (the PDF writer rounds them to
// whole pixels, and takes a part of less than a pixel for the whole picture), and this way every
// surface shows the same.
inline void paintPicture(QPainter &painter, const QImage &image, const QRectF &target, const PictureFit &fit)
{
    const QRectF whole(QPointF(0, 0), QSizeF(image.size()));
    const QRectF source = fit.source.isEmpty()
        ? whole
        : QRectF(fit.source.x() * image.width(), fit.source.y() * image.height(),
                 fit.source.width() * image.width(), fit.source.height() * image.height());
    if (source.isEmpty())
        return;
    painter.save();
    QRectF into = target;
    if (fit.turned) {
        // Turned, the picture's top edge lies along the rectangle's right side.
        painter.translate(target.left() + target.width(), target.top());
        painter.rotate(90);
        into = QRectF(0, 0, target.height(), target.width());
    }
    const QRect pixels = source.toAlignedRect().intersected(image.rect());
    if (QRectF(pixels) == source) {
        painter.drawImage(into, image, source);
    } else {
        const double sx = into.width() / source.width();
        const double sy = into.height() / source.height();
        const QRectF grown(into.x() + (pixels.x() - source.x()) * sx,
                           into.y() + (pixels.y() - source.y()) * sy, pixels.width() * sx,
                           pixels.height() * sy);
        painter.setClipRect(into, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.drawImage(grown, image.copy(pixels));
    }
    painter.restore();
}
