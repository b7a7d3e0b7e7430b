#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class SheetGrid;
struct XlsWorkbook;

// Reads one sheet of a .xls workbook into a grid: its records from its BOF to its EOF (a chart
// embedded in it, a BOF of its own, passed over), each cell as the office suite shows it: text
// (LABELSST, LABEL, RSTRING), numbers (NUMBER, RK, MULRK) through the number format of their cell
// format, booleans and errors (BOOLERR), formulas by their stored results (FORMULA, a text result
// in the STRING record after it); merged ranges (MERGEDCELLS); the pictures its drawing anchors
// (MSODRAWING), each given the path of its picture inside the workbook.
namespace XlsSheet {

struct Reading {
    bool damaged = false; // its records run past the stream, or it has none
};

// Reads sheet `sheet` of the workbook at `path` (its pictures' paths name it); false with the
// fault when the sheet's records are damaged or a bound of the grid is passed.
bool read(const XlsWorkbook &book, const QString &path, int sheet, SheetGrid &grid, Reading *reading,
          QString *fault);

} // namespace XlsSheet
