#include "layout/CardPreviewPicture.h"

#include "core/Placement.h"
#include "layout/PictureFit.h"

#include "core/Precision.h"
#include "core/PrintSettings.h"

#include <algorithm>
#include <cmath>

CardPreviewPicture cardPreviewPicture(int fitMode, QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QRect whole(QPoint(0, 0), area);
    switch (fitMode) {
    case 1:
        return {area, false, whole, PicturePlacement::Stretched};
    case 2:
    case 4:
        return {picture, false, QRect(QPoint(0, 0), picture).intersected(whole), PicturePlacement::TopLeft};
    case 3: {
        // Both ratios in single precision.
        const float r = float(double(picture.width()) / picture.height());
        const float a = float(double(area.width()) / area.height());
        const QSize size = r > a ? QSize(area.width(), truncToInt(area.width() / double(r)))
                                 : QSize(truncToInt(double(r) * area.height()), area.height());
        if (size.isEmpty())
            return {};
        return {size, false, QRect(QPoint(0, 0), size), PicturePlacement::TopLeft};
    }
    case 5: {
        // The crop every surface takes, decoded only as far as the part shown needs and never
        // beyond the picture's own pixels: a picture 4000 pixels wide and one high is not made
        // 700,000 wide first.
        PrintSettings crop;
        crop.fitMode = 5;
        crop.photoArea = {0, 0, 1, 1};
        const PictureFit fit = pictureFit(QSizeF(picture), CellRect{0, 0, float(area.width()), float(area.height())}, crop);
        if (fit.isEmpty())
            return {};
        const QSize decodeTo(std::min(picture.width(), int(std::ceil(area.width() / fit.source.width() - 1e-6))),
                             std::min(picture.height(), int(std::ceil(area.height() / fit.source.height() - 1e-6))));
        const QRectF part(fit.source.x() * decodeTo.width(), fit.source.y() * decodeTo.height(),
                          fit.source.width() * decodeTo.width(), fit.source.height() * decodeTo.height());
        return {decodeTo, false, part.toAlignedRect().intersected(QRect(QPoint(0, 0), decodeTo)),
                PicturePlacement::Stretched};
    }
    case 6: {
        const bool turn = (picture.width() > picture.height() && area.width() < area.height())
            || (picture.width() < picture.height() && area.width() > area.height());
        CardPreviewPicture shown = cardPreviewPicture(0, turn ? picture.transposed() : picture, area);
        if (turn && !shown.decodeTo.isEmpty()) {
            shown.decodeTo.transpose();
            shown.turned = true;
        }
        return shown;
    }
    default: {
        QSize size = picture;
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area, Qt::KeepAspectRatio);
        if (size.isEmpty())
            return {};
        return {size, false, QRect(QPoint(0, 0), size), PicturePlacement::Centred};
    }
    }
}
