#pragma once

#include <QString>

class SheetGrid;
class XlsxPackage;

// The floating pictures of an .xlsx sheet: its drawing part (xl/drawings) anchors each picture
// over the sheet, and the anchor's top-left cell ("from") is the cell the picture is placed in.
namespace XlsxDrawing {

// Places the pictures of the drawing `part` in `grid`; false with the fault when the part is
// damaged or a bound is passed.
bool read(const XlsxPackage &package, const QString &part, SheetGrid &grid, QString *fault);

} // namespace XlsxDrawing
