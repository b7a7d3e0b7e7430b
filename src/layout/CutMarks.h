#pragma once

#include <QLineF>
#include <QList>

struct PageLayout;

// Gives where to cut a page of cards, in the run's unit: short lines that carry each printed
// card's edges on into the margins and the spacings, 3 mm long where there is room, never over a
// card (nor over the millimetre a picture cropped to fill runs past its card), nor over an empty
// cell of a last page. Neighbours without a spacing between them share one line, so every
// straight cut has one mark at each end: a sheet of 4 × 2 cards shows 8 cuts, not 12.
QList<QLineF> cutMarks(const PageLayout &layout, int cardsOnPage);

// A mark's length and width, in millimetres.
inline constexpr double CutMarkLength = 3.0;
inline constexpr double CutMarkWidth = 0.1;
