#pragma once

#include "PageLayout.h"

#include <QRect>
#include <QSizeF>
#include <QString>

class DrawingSurface;
struct CardPicture;
struct PictureFit;
struct PrintSettings;

// How a picture is fitted into the photo area.
enum class FitMode {
    ScaleCentered = 0,
    FillArea = 1,
    ActualSizeCentered = 2,
    ScaleAtCorner = 3,
    ActualSizeAtCorner = 4,
    CropToFill = 5, // covers the whole area with its proportions; the overflow cut off on both sides
    TurnToFit = 6,  // turned a quarter clockwise when its orientation is not the area's, then as 0
};

// Caption alignment inside the text area (not the header's numbering).
enum class CaptionAlign { Centered = 0, Left = 1, Right = 2 };

// Where a picture of `picture` units lands for the card in `cell`, which part of it and whether
// turned: what drawPicture receives. Empty when there is nothing to draw. A picture is drawn at
// least a unit wide and high wherever it is drawn at all, however thin it is.
PictureFit pictureFit(QSizeF picture, const CellRect &cell, const PrintSettings &settings);

// One card: the picture (when it has one) fitted into the photo area, then the caption lines in
// the text area. Nothing else is drawn, and nothing is clipped to the cell.
void drawCard(DrawingSurface &surface, const CardPicture &picture, const CellRect &cell,
              const QString &caption, const PrintSettings &settings);
