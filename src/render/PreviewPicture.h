#pragma once

#include "layout/CardPreviewPicture.h"

#include <QImage>
#include <QString>

class PreviewCache;

// The single-card preview's picture, read from its file at the size the preview's rule gives for
// the photo area, only the part that the area shows kept. It is only looked at on the screen, so
// a camera's thumbnail serves where it is large enough. A null image when the file holds no
// picture that can be read.
struct PreviewPicture {
    QImage image;
    PicturePlacement placement = PicturePlacement::Centred;
};

// Reads the single-card preview's picture. With a cache, a picture read for a preview before
// serves while its file is unchanged.
PreviewPicture loadPreviewPicture(const QString &path, FitMode fit, QSize area,
                                  PreviewCache *cache = nullptr);
