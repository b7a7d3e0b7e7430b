#include "layout/CardPreviewPicture.h"

#include "core/Placement.h"
#include "core/Precision.h"
#include "core/PrintSettings.h"
#include "layout/PictureFit.h"

#include <algorithm>
#include <cmath>

CardPreviewPicture cardPreviewPicture(FitMode fit, QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QRect whole(QPoint(0, 0), area);
    switch (fit) {
    case FitMode::FillArea:
        return {area, false, whole, PicturePlacement::Stretched};
    case FitMode::ActualSizeCentered:
    case FitMode::ActualSizeAtCorner:
        return {picture, false, QRect(QPoint(0, 0), picture).intersected(whole), PicturePlacement::TopLeft};
    case FitMode::ScaleAtCorner: {
        // Both ratios are taken in single precision.
        const float r = float(double(picture.width()) / picture.height());
        const float a = float(double(area.width()) / area.height());
        const QSize size = r > a ? QSize(area.width(), truncToInt(area.width() / double(r)))
                                 : QSize(truncToInt(double(r) * area.height()), area.height());
        if (size.isEmpty())
            return {};
        return {size, false, QRect(QPoint(0, 0), size), PicturePlacement::TopLeft};
    }
    case FitMode::CropToFill: {
        // The crop is the one every surface takes, decoded only as far as the part shown needs and
        // never beyond the picture's own pixels: a picture 4000 pixels wide and one high is not
        // made 700,000 wide first.
        PrintSettings crop;
        crop.fitMode = int(FitMode::CropToFill);
        crop.photoArea = {0, 0, 1, 1};
        const PictureFit shown = pictureFit(QSizeF(picture),
                                            CellRect{0, 0, float(area.width()), float(area.height())}, crop);
        if (shown.isEmpty())
            return {};
        // The sizes are clamped to the picture's pixels before they become whole numbers: a
        // sliver of a part would ask for more pixels than an int holds.
        const auto across = [](double wanted, int limit) {
            return int(std::min(double(limit), std::ceil(wanted - 1e-6)));
        };
        const QSize decodeTo(across(area.width() / shown.source.width(), picture.width()),
                             across(area.height() / shown.source.height(), picture.height()));
        const QRectF part(shown.source.x() * decodeTo.width(), shown.source.y() * decodeTo.height(),
                          shown.source.width() * decodeTo.width(), shown.source.height() * decodeTo.height());
        return {decodeTo, false, part.toAlignedRect().intersected(QRect(QPoint(0, 0), decodeTo)),
                PicturePlacement::Stretched};
    }
    case FitMode::TurnToFit: {
        const bool turn = (picture.width() > picture.height() && area.width() < area.height())
            || (picture.width() < picture.height() && area.width() > area.height());
        CardPreviewPicture shown = cardPreviewPicture(FitMode::ScaleCentered,
                                                      turn ? picture.transposed() : picture, area);
        if (turn && !shown.decodeTo.isEmpty()) {
            shown.decodeTo.transpose();
            shown.turned = true;
        }
        return shown;
    }
    case FitMode::ScaleCentered:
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
