#pragma once

#include "layout/PictureFit.h"

#include <QImage>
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
