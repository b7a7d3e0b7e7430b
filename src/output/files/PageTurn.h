#pragma once

#include <QImage>

// The quarter turn clockwise of a landscape page written as an image file (ImageExport): the page
// is composed upright on the paper's portrait sides and saved turned. The horizontal and vertical
// resolutions change places with it.
namespace PageTurn {

// Turns the picture a quarter clockwise into `target`, whose pixels are reused when it already
// has the turned size and format: a run of landscape pages turns every page into the same memory
// instead of taking 25 MB afresh each time.
void rotateRightInto(const QImage &source, QImage &target);

} // namespace PageTurn
