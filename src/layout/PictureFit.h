#pragma once

#include "layout/PageLayout.h"

#include <QRect>
#include <QRectF>
#include <QSizeF>

struct CardRect;
struct PrintSettings;

// Where a card's picture is drawn, and which part of it: the rectangle it fills, in the
// surface's unit; the part of the picture shown, as fractions of the picture (the whole picture
// when empty; crop to fill shows a middle part); and whether it is turned a quarter clockwise
// first (turn to fit), so that the rectangle's width is the picture's height.
struct PictureFit {
    QRect target;
    QRectF source;
    bool turned = false;

    bool isEmpty() const { return target.isEmpty(); }
};

// A card area (the photo area, the text area) in the cell's own unit, from the cell's corner.
struct AreaInCell {
    float left, top, width, height;
};
AreaInCell areaInCell(const CardRect &area, const CellRect &cell);

// Tells where a picture of `picture` units lands for the card in `cell`, which part of it is shown
// and whether it is turned: what a surface's drawPicture receives. Empty when there is nothing to
// draw. A picture is drawn at least a unit wide and high wherever it is drawn at all, however thin
// it is.
PictureFit pictureFit(QSizeF picture, const CellRect &cell, const PrintSettings &settings);
