/*
 * Splits a cell from top to bottom into a picture area and a caption area, as fractions of the
 * cell's height.
 */
#include "core/CardTemplate.h"

#include "core/Precision.h"

int captionHeight(int lineHeight, int captionLines)
{
    return truncToInt(double(lineHeight) * captionLines + 3);
}

CardTemplate defaultCardTemplate(int cellWidth, int cellHeight, int captionHeight)
{
    CardTemplate card;
    // An empty cell would divide by zero below, so it gets the all-zero card.
    if (cellWidth <= 0 || cellHeight <= 0)
        return card;
    const int photoHeight = cellHeight - captionHeight;
    card.photoArea = {0.0f, 0.0f, 1.0f, float(double(photoHeight) / cellHeight)};
    card.textArea = {0.0f, float(double(photoHeight) / cellHeight), 1.0f,
                     float(double(captionHeight) / cellHeight)};
    return card;
}
