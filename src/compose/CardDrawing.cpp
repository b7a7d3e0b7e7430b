/*
 * Places one card on a surface: the picture first, then the caption, which therefore lies on top
 * where the two areas overlap. Both areas are stored as fractions of the cell, and areaInCell()
 * turns them into lengths counted from the cell's corner. drawCard() asks the surface for the
 * picture's size, so pictureRect() works in the surface's own unit throughout and touches no
 * surface itself.
 */
#include "CardDrawing.h"

#include "CardPicture.h"
#include "DrawingSurface.h"
#include "core/Precision.h"
#include "core/PrintSettings.h"

namespace {

struct AreaF {
    float left, top, width, height;
};

AreaF areaInCell(const CardRect &area, const CellRect &cell)
{
    return {float(double(area.left) * cell.width), float(double(area.top) * cell.height),
            float(double(area.width) * cell.width), float(double(area.height) * cell.height)};
}

} // namespace

QRect pictureRect(int pw, int ph, const CellRect &cell, const PrintSettings &settings)
{
    if (pw <= 0 || ph <= 0)
        return {};
    AreaF p = areaInCell(settings.photoArea, cell);

    const float r = float(double(pw) / ph);
    const double a = double(p.width) / p.height;
    int fw, fh;
    // The side that limits the scaling takes the area's full length and the other follows from the
    // ratio: 400 x 300 in a 200 x 200 area has r = 1.33 against a = 1, giving fw = 200 and fh =
    // 150. Ratios equal but for rounding noise go by the height.
    if (r - a > Tolerance) { // the picture is relatively wider than the area
        fw = truncToInt(p.width);
        fh = truncToInt(fw / double(r));
    } else {
        fh = truncToInt(p.height);
        fw = truncToInt(fh * double(r));
    }

    int mode = settings.fitMode;
    if (mode < 0 || mode > 4)
        mode = int(FitMode::ScaleCentered);
    switch (FitMode(mode)) {
    case FitMode::ScaleCentered:
        // Only the axis with room left is moved and resized; the other keeps the area's exact
        // length. For 200 x 150 in 200 x 200 the test gives 1 - 1.33, so top moves down by 25.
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
        p.left = float(p.left + (p.width - double(pw)) / 2);
        p.top = float(p.top + (p.height - double(ph)) / 2);
        p.width = float(pw);
        p.height = float(ph);
        break;
    case FitMode::ScaleAtCorner:
        p.width = float(fw);
        p.height = float(fh);
        break;
    case FitMode::ActualSizeAtCorner:
        p.width = float(pw);
        p.height = float(ph);
        break;
    }
    // The cell's corner is added before truncating, so fractions of cell and area count together.
    // Position and size are cut separately.
    return QRect(truncToInt(double(cell.left) + p.left), truncToInt(double(cell.top) + p.top),
                 truncToInt(p.width), truncToInt(p.height));
}

void drawCard(DrawingSurface &surface, const CardPicture &picture, const CellRect &cell,
              const QString &caption, const PrintSettings &settings)
{
    if (!picture.isNull()) {
        const QRect target = pictureRect(surface.pictureWidth(picture),
                                         surface.pictureHeight(picture), cell, settings);
        if (!target.isEmpty())
            surface.drawPicture(picture, target.x(), target.y(), target.width(), target.height());
    }

    if (caption.isEmpty())
        return;
    const AreaF t = areaInCell(settings.textArea, cell);
    const double left = double(cell.left) + t.left;
    const double top = double(cell.top) + t.top;

    // The left-aligned caption goes out in one call with its line breaks still inside, 2 units in
    // from the area's edge.
    if (CaptionAlign(settings.captionAlign) == CaptionAlign::Left) {
        // The surface breaks the lines itself, each a little further apart.
        surface.writeText(truncToInt(left + 2), truncToInt(top), caption);
        return;
    }
    // Measured once from a fixed character, so blank lines take the same step as full ones.
    const int lineHeight = surface.textHeight(QStringLiteral("大"));
    QStringList lines = caption.split(QStringLiteral("\r\n"));
    // A caption ending in a line break splits into one empty entry too many.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    const bool right = CaptionAlign(settings.captionAlign) == CaptionAlign::Right;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString &line = lines.at(k);
        const int width = surface.textWidth(line);
        const int offset = right ? truncToInt(t.width - double(width) - 2)
                                 : truncToInt((t.width - double(width)) / 2);
        surface.writeText(truncToInt(left + offset), truncToInt(top + double(lineHeight) * k), line);
    }
}
