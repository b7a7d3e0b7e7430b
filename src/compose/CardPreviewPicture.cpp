/*
 * Works out how a picture is shown in a preview area: the size to decode it to, whether it is
 * turned, the visible rectangle and its placement. An empty picture or area, or a fit that shrinks
 * a side to nothing, gives a default result.
 */
#include "CardPreviewPicture.h"

#include "core/Precision.h"

#include <algorithm>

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
        // Unlike the default case, this also enlarges a small picture until one side meets the
        // area.
        const QSize size = r > a ? QSize(area.width(), truncToInt(area.width() / double(r)))
                                 : QSize(truncToInt(double(r) * area.height()), area.height());
        if (size.isEmpty())
            return {};
        return {size, false, QRect(QPoint(0, 0), size), PicturePlacement::TopLeft};
    }
    case 5: {
        const double cover = std::max(double(area.width()) / picture.width(),
                                      double(area.height()) / picture.height());
        // The larger scale covers both sides: 400 x 200 in 100 x 100 scales by 0.5 to 200 x 100
        // and shows the middle from x = 50. Truncation could leave a side one short of the area,
        // hence the lower bounds.
        const QSize scaled(std::max(area.width(), truncToInt(picture.width() * cover)),
                           std::max(area.height(), truncToInt(picture.height() * cover)));
        const QPoint middle((scaled.width() - area.width()) / 2, (scaled.height() - area.height()) / 2);
        return {scaled, false, QRect(middle, area), PicturePlacement::TopLeft};
    }
    case 6: {
        // A square picture or a square area is never turned.
        const bool turn = (picture.width() > picture.height() && area.width() < area.height())
            || (picture.width() < picture.height() && area.width() > area.height());
        CardPreviewPicture shown = cardPreviewPicture(0, turn ? picture.transposed() : picture, area);
        // The fit was made for the turned shape, so the size is swapped back to the picture's own
        // orientation, while the visible rectangle stays as seen after turning.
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
