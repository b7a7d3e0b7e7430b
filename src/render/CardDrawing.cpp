/*
 * Places a card's picture and caption on whatever surface it is given, in that surface's units.
 * The caller must set the caption font first: none is set here, and line heights and widths come
 * from the surface's current one.
 */
#include "render/CardDrawing.h"

#include "core/Precision.h"
#include "core/PrintSettings.h"
#include "core/TextLines.h"
#include "layout/PictureFit.h"
#include "render/CardPicture.h"
#include "render/DrawingSurface.h"

#include <algorithm>
#include <cmath>
#include <utility>

void drawCard(DrawingSurface &surface, const CardPicture &picture, const CellRect &cell,
              const QString &caption, const PrintSettings &settings)
{
    if (!picture.isNull()) {
        const PictureFit fit = pictureFit(surface.pictureSize(picture), cell, settings);
        if (!fit.isEmpty())
            surface.drawPicture(picture, fit);
    }

    if (caption.isEmpty())
        return;
    const AreaInCell t = areaInCell(settings.textArea, cell);
    const double left = double(cell.left) + t.left;
    const double top = double(cell.top) + t.top;

    if (settings.captionAlignment() == LineAlign::Left) {
        // The surface breaks the lines itself, each a little further apart.
        surface.writeText(truncToInt(left + 2), truncToInt(top), caption);
        return;
    }
    const int lineHeight = surface.textHeight(QStringLiteral("大"));
    // Each line is centred or right-aligned on its own width.
    const QStringList lines = textLines(caption);
    // Any alignment other than left or right is centred.
    const bool right = settings.captionAlignment() == LineAlign::Right;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString &line = lines.at(k);
        const int width = surface.textWidth(line);
        // In an area 300 wide, a line of 100 starts at 100 centred or 198 right-aligned; one of
        // 340 gets -20 or -42 and so begins left of the area.
        const int offset = right ? truncToInt(t.width - double(width) - 2)
                                 : truncToInt((t.width - double(width)) / 2);
        surface.writeText(truncToInt(left + offset), truncToInt(top + double(lineHeight) * k), line);
    }
}
