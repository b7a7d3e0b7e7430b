#pragma once

#include "core/Placement.h"
#include "layout/PageLayout.h"

#include <QString>

class DrawingSurface;
struct CardPicture;
struct PrintSettings;

// Draws one card: the picture (when it has one) fitted into the photo area, then the caption lines
// in the text area. Nothing else is drawn, and nothing is clipped to the cell.
void drawCard(DrawingSurface &surface, const CardPicture &picture, const CellRect &cell,
              const QString &caption, const PrintSettings &settings);
