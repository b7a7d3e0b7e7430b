#pragma once

#include "core/Placement.h"

#include <QRect>
#include <QSize>

// How the single-card preview shows the job's first picture in the photo area of its small card
// picture, by fit mode. The area measures a couple of hundred pixels, so the picture is decoded
// no larger than it is shown there.

enum class PicturePlacement {
    Centred,   // shrunk with its proportions when larger than the area, centred in it
    TopLeft,   // at its own size from the area's top-left corner
    Stretched, // over the whole area
};

struct CardPreviewPicture {
    QSize decodeTo;      // the picture is decoded to this size; empty when nothing is shown
    bool turned = false; // then turned a quarter clockwise
    QRect kept;          // the part of the decoded (and turned) picture that the area shows
    PicturePlacement placement = PicturePlacement::Centred;
};

// Places a picture of `picture` pixels in a photo area of `area` pixels, by fit mode:
// - 1: stretched over the whole area;
// - 2 and 4: its own pixels from the top-left corner, only the part inside the area kept;
// - 3: from the top-left corner with its proportions, as wide as the area when the picture is
//   the wider of the two (its height cut to whole pixels), else as high;
// - 5: scaled with its proportions to cover the whole area, its middle kept, as every surface
//   crops it (the part's whole pixels, stretched over the area);
// - 6: turned a quarter clockwise when it is wider than high and the area higher than wide, or
//   the other way round, then as 0;
// - 0: centred, shrunk with its proportions only when it is larger.
CardPreviewPicture cardPreviewPicture(FitMode fit, QSize picture, QSize area);
