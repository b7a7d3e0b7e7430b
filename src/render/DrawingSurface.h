#pragma once

#include "core/FontSpec.h"
#include "render/CardPicture.h"

#include <QFont>
#include <QLineF>
#include <QSizeF>
#include <QString>

#include <algorithm>

struct PictureFit;

// Gives the Qt font of a font of the settings, at the point size a surface draws it at.
inline QFont qtFont(const FontSpec &face, int pointSize)
{
    QFont font(face.effectiveName());
    // Said outright, so that nothing is taken from the application's font when the font is
    // resolved for drawing: the desktop program's window font is a monospaced face with the
    // typewriter hint, and its pages drew what the caption's face lacks (Arabic, say) in a
    // monospaced fallback, where the batch command's were proportional.
    font.setStyleHint(QFont::AnyStyle);
    font.setPointSize(std::max(1, pointSize));
    font.setBold(face.bold != 0);
    font.setItalic(face.italic != 0);
    font.setUnderline(face.underline != 0);
    font.setStrikeOut(face.strikeOut != 0);
    return font;
}

// What a page needs from its target, in the run's unit with the origin at the top-left. The page
// loop, the card drawing and the header and footer draw through it alone, so that the printer,
// the image files and the preview show the same page.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    virtual void setFont(const FontSpec &font) = 0;
    virtual int textWidth(const QString &text) = 0;
    virtual int textHeight(const QString &text) = 0;

    // Draws the text's lines one below the other from (x, y): lines break at CR, LF and CR LF,
    // each following line lower by the previous line's height (an empty line counts as "W")
    // plus 2 device pixels. Nothing is clipped or wrapped.
    virtual void writeText(int x, int y, const QString &text) = 0;

    // Tells how many picture pixels make one unit: the rule behind pictureSize, also asked for
    // before a picture is decoded.
    virtual double picturePixelsPerUnit() const = 0;

    // Gives the picture's size in the surface's unit, as it is: a picture smaller than a unit
    // keeps its size and its proportions, so that every surface fits it the same way.
    QSizeF pictureSize(const CardPicture &picture) const;

    // Tells how many device pixels one unit takes, so that pictures need not be decoded larger
    // than they will be drawn.
    virtual double devicePixelsPerUnit() const = 0;

    // Draws the part of the picture the fit names, turned when it says so, stretched into its
    // rectangle.
    virtual void drawPicture(const CardPicture &picture, const PictureFit &fit) = 0;

    // Draws a straight black line `width` units wide, its ends square where the line ends: the
    // marks where to cut.
    virtual void drawLine(const QLineF &line, double width) = 0;

    virtual void endPage() = 0;
};

inline QSizeF DrawingSurface::pictureSize(const CardPicture &picture) const
{
    return QSizeF(picture.size) / picturePixelsPerUnit();
}
