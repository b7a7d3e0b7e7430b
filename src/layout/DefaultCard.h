#pragma once

#include "core/CardTemplate.h"

#include <QSize>
#include <QString>

struct PrintSettings;

// The default card, the one rule that the settings window and the batch command both lay out:
// the picture over the full width of the cell, above a full-width caption strip as high as the
// first caption's lines. Everything is measured in tenths of a millimetre on the cell that the
// printer and the image files draw, so the card that is previewed is the card that prints.

// Gives the cell of one card for the settings, in tenths of a millimetre cut to whole tenths:
// landscape exchanges the paper's sides, and no rows or columns count as the runs' 5 × 5 grid.
QSize cardCellSize(const PrintSettings &settings);

// Counts the lines of a caption: its parts between line breaks, an empty part after the last
// break included; none for an empty caption.
int captionLineCount(const QString &caption);

struct DefaultCard {
    QSize cell;            // tenths of a millimetre; empty when the margins leave no room
    int captionHeight = 0; // tenths of a millimetre
    CardTemplate card;     // all zero for a cell of no size
};

// Lays out the default card with a caption line `lineHeight` tenths of a millimetre high
// (render/CaptionMeasure.h measures it in the caption font). With a photo size, the card is that
// photo above the caption strip (exactCardTemplate), the strip left out when the first caption is
// empty.
DefaultCard layOutDefaultCard(const PrintSettings &settings, const QString &firstCaption, int lineHeight);
