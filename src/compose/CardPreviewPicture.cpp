#include "CardPreviewPicture.h"

#include "core/Precision.h"

CardPreviewPicture cardPreviewPicture(int fitMode, QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QRect whole(QPoint(0, 0), area);
    switch (fitMode) {
    case 1:
        return {area, whole, PicturePlacement::Stretched};
    case 2:
    case 4:
        return {picture, QRect(QPoint(0, 0), picture).intersected(whole), PicturePlacement::TopLeft};
    case 3: {
        // Both ratios in single precision.
        const float r = float(double(picture.width()) / picture.height());
        const float a = float(double(area.width()) / area.height());
        const QSize size = r > a ? QSize(area.width(), truncToInt(area.width() / double(r)))
                                 : QSize(truncToInt(double(r) * area.height()), area.height());
        if (size.isEmpty())
            return {};
        return {size, QRect(QPoint(0, 0), size), PicturePlacement::TopLeft};
    }
    default: {
        QSize size = picture;
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area, Qt::KeepAspectRatio);
        if (size.isEmpty())
            return {};
        return {size, QRect(QPoint(0, 0), size), PicturePlacement::Centred};
    }
    }
}
