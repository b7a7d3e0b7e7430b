#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

// A card's picture as the drawing sees it. `size` is the picture's size in pixels as the layout
// rules count it (after the EXIF turn and the optimisation shrink); `image` holds the pixels to
// draw, which may have been decoded smaller than `size` when the picture is drawn smaller
// anyway. A picture without a size is no picture.
struct CardPicture {
    QImage image;
    QSize size;

    bool isNull() const { return size.isEmpty(); }
};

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
