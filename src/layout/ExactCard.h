#pragma once

#include "core/CardTemplate.h"

#include <QString>

#include <optional>

struct PrintSettings;

// Photos at their exact size on paper (PrintSettings::photoWidth and photoHeight): every card is
// the photo area at that size with the caption strip below it, and the page takes as many cards
// as fit inside its margins at its spacings. All in tenths of a millimetre.

struct ExactCard {
    int width = 0; // the photo's and the card's
    int photoHeight = 0;
    int captionHeight = 0; // the strip below the photo; 0 when the card has no caption

    int height() const { return photoHeight + captionHeight; }
};

// Gives the card of settings with a photo size, its caption strip as high, against the photo, as
// the card template has it (the template laid out for it: exactCardTemplate). None without a size.
std::optional<ExactCard> exactCard(const PrintSettings &settings);

// Gives the template of an exact card: the photo area across the top, the caption strip below. The
// photo's share of the card errs on the large side, so that the area a run draws is the photo's
// height to the unit, never a unit short.
CardTemplate exactCardTemplate(int photoHeight, int captionHeight);

// The cards that fit a page: the most rows and columns inside the margins at the spacings, and
// the block's offset from the margin corner that centres it, in whole tenths of a millimetre.
// No rows and columns when not even one card fits.
struct ExactGrid {
    int rows = 0;
    int columns = 0;
    int left = 0;
    int top = 0;

    bool fits() const { return rows > 0 && columns > 0; }
};
ExactGrid exactGrid(const PrintSettings &settings);

// Gives what the window and the batch command say of a photo size that not even one card fits.
QString notEvenOneCard(const PrintSettings &settings);
