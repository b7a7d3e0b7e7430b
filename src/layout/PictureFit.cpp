#include "layout/PictureFit.h"

#include "core/Placement.h"
#include "core/Precision.h"
#include "core/PrintSettings.h"
#include "core/SettingsTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

AreaInCell areaInCell(const CardRect &area, const CellRect &cell)
{
    return {float(double(area.left) * cell.width), float(double(area.top) * cell.height),
            float(double(area.width) * cell.width), float(double(area.height) * cell.height)};
}

PictureFit pictureFit(QSizeF picture, const CellRect &cell, const PrintSettings &settings)
{
    double pw = picture.width();
    double ph = picture.height();
    if (!(pw > 0) || !(ph > 0))
        return {};
    AreaInCell p = areaInCell(settings.photoArea, cell);
    PictureFit fit;

    FitMode mode = settings.fit();
    if (mode == FitMode::TurnToFit) {
        // The picture turns when one of it and the area is wider than high and the other higher
        // than wide; a square never turns.
        fit.turned = (pw > ph && p.width < p.height) || (pw < ph && p.width > p.height);
        if (fit.turned)
            std::swap(pw, ph);
        mode = FitMode::ScaleCentered;
    }

    const float r = float(pw / ph);
    const double a = double(p.width) / p.height;
    int fw, fh;
    if (r - a > Tolerance) { // the picture is relatively wider than the area
        fw = truncToInt(p.width);
        fh = truncToInt(fw / double(r));
    } else {
        fh = truncToInt(p.height);
        fw = truncToInt(fh * double(r));
    }
    // A picture far thinner than its area still shows, a unit across.
    if (p.width >= 1 && p.height >= 1) {
        fw = std::max(1, fw);
        fh = std::max(1, fh);
    }

    switch (mode) {
    case FitMode::ScaleCentered:
    case FitMode::TurnToFit:
        if (a - double(fw) / fh >= -Tolerance) {
            p.left = float(p.left + (p.width - double(fw)) / 2);
            p.width = float(fw);
        } else {
            p.top = float(p.top + (p.height - double(fh)) / 2);
            p.height = float(fh);
        }
        break;
    case FitMode::FillArea:
        break;
    case FitMode::ActualSizeCentered:
        p.left = float(p.left + (p.width - pw) / 2);
        p.top = float(p.top + (p.height - ph) / 2);
        p.width = float(std::max(1.0, pw)); // a picture smaller than a unit is a unit
        p.height = float(std::max(1.0, ph));
        break;
    case FitMode::ScaleAtCorner:
        p.width = float(fw);
        p.height = float(fh);
        break;
    case FitMode::ActualSizeAtCorner:
        p.width = float(std::max(1.0, pw));
        p.height = float(std::max(1.0, ph));
        break;
    case FitMode::CropToFill: {
        // The picture runs past the card's own edges into the spacing where the cut marks ask for
        // it, on the sides of the photo area that are sides of the card.
        const CardRect &area = settings.photoArea;
        if (area.left <= 0) {
            p.left -= cell.bleedX;
            p.width += cell.bleedX;
        }
        if (double(area.left) + area.width >= 1)
            p.width += cell.bleedX;
        if (area.top <= 0) {
            p.top -= cell.bleedY;
            p.height += cell.bleedY;
        }
        if (double(area.top) + area.height >= 1)
            p.height += cell.bleedY;
        // The picture is scaled to cover the area and cut to whole units; its middle is kept, as
        // large as the area shows. This is done in double precision: a picture a pixel wide covers
        // a card only thousands of times as high as itself.
        const int tw = truncToInt(p.width);
        const int th = truncToInt(p.height);
        if (tw <= 0 || th <= 0)
            return {};
        const double cover = std::max(tw / pw, th / ph);
        const double sw = std::max<double>(tw, std::trunc(pw * cover));
        const double sh = std::max<double>(th, std::trunc(ph * cover));
        fit.source = QRectF(std::floor((sw - tw) / 2) / sw, std::floor((sh - th) / 2) / sh, tw / sw, th / sh);
        break;
    }
    }
    fit.target = QRect(truncToInt(double(cell.left) + p.left), truncToInt(double(cell.top) + p.top),
                       truncToInt(p.width), truncToInt(p.height));
    return fit;
}
