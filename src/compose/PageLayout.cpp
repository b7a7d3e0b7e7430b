/*
 * Turns the print settings into a page grid and the grid into cell rectangles. layoutInput()
 * settles orientation and unit, computeLayout() derives cell size, origin and page count, and
 * cellRect() reads that result for one cell. The first two must be given the same run kind:
 * layoutInput() converts the lengths, while computeLayout() only records the unit and takes them
 * as they come.
 */
#include "PageLayout.h"

#include "core/Precision.h"
#include "core/PrintSettings.h"

#include <utility>

// One unusable number replaces both, so 3 rows with 0 columns gives 5 by 5. Later divisions rely
// on neither being zero. The width of the result holds the columns.
QSize effectiveGrid(int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return QSize(5, 5);
    return QSize(columns, rows);
}

PageLayout computeLayout(const LayoutInput &in, RunKind kind, int cardCount)
{
    PageLayout layout;
    layout.kind = kind;
    layout.unit = kind == RunKind::Preview ? LayoutUnit::Millimetre : LayoutUnit::TenthMillimetre;

    layout.paperWidth = in.paperWidth;
    layout.paperHeight = in.paperHeight;
    // One missing side replaces both, giving upright A4 in the unit of the run.
    if (in.paperWidth <= 0 || in.paperHeight <= 0) {
        const bool mm = layout.unit == LayoutUnit::Millimetre;
        layout.paperWidth = mm ? 210 : 2100;
        layout.paperHeight = mm ? 297 : 2970;
    }
    layout.marginTop = in.marginTop;
    layout.marginBottom = in.marginBottom;
    layout.marginLeft = in.marginLeft;
    layout.marginRight = in.marginRight;
    layout.headerOffset = in.headerOffset;
    layout.footerOffset = in.footerOffset;

    const QSize grid = effectiveGrid(in.rows, in.columns);
    layout.rows = grid.height();
    layout.columns = grid.width();
    layout.rowSpacing = in.rowSpacing;
    layout.columnSpacing = in.columnSpacing;

    layout.usableWidth = layout.paperWidth - layout.marginLeft - layout.marginRight;
    layout.usableHeight = layout.paperHeight - layout.marginTop - layout.marginBottom;

    // Spacing lies only between cells: a usable width of 1900 with 4 columns 20 apart leaves (1900
    // - 60) / 4 = 460 for each.
    double cellWidth = (double(layout.usableWidth) - double(layout.columns - 1) * layout.columnSpacing)
        / layout.columns;
    double cellHeight = (double(layout.usableHeight) - double(layout.rows - 1) * layout.rowSpacing)
        / layout.rows;
    // Spacings or margins that leave no room give cells of no size, drawn as nothing, rather
    // than negative cells that would turn the grid inside out.
    cellWidth = std::max(0.0, cellWidth);
    cellHeight = std::max(0.0, cellHeight);
    // Printer cells are whole units, so the steps between them stay even. Three columns 25 apart
    // in 1900 become 616 wide instead of 616.67, and the 2 units left over stay unused.
    if (kind == RunKind::Printer) {
        cellWidth = truncToInt(cellWidth);
        cellHeight = truncToInt(cellHeight);
    }
    layout.cellWidth = float(cellWidth);
    layout.cellHeight = float(cellHeight);

    // The margins have already been taken off the usable size in either case; this only decides
    // where counting starts.
    if (layout.countsFromPaperCorner()) {
        layout.originX = layout.marginLeft;
        layout.originY = layout.marginTop;
    }
    layout.cellsPerPage = layout.rows * layout.columns;
    const int cards = std::max(0, cardCount);
    // A started page counts as a full one: 26 cards at 25 a page need 2 pages, and no cards need
    // none.
    layout.pageCount = cards / layout.cellsPerPage + (cards % layout.cellsPerPage != 0 ? 1 : 0);
    return layout;
}

// Each position is worked out from the origin in double precision rather than from the
// neighbouring cell, so rounding does not build up across the page. Row and column count from zero
// and are not checked against the grid.
CellRect cellRect(const PageLayout &layout, int row, int column)
{
    CellRect cell;
    cell.left = float(layout.originX + column * (double(layout.cellWidth) + layout.columnSpacing));
    cell.top = float(layout.originY + row * (double(layout.cellHeight) + layout.rowSpacing));
    cell.width = layout.cellWidth;
    cell.height = layout.cellHeight;
    return cell;
}

LayoutInput layoutInput(const PrintSettings &s, RunKind kind)
{
    LayoutInput in;
    in.paperWidth = s.paperWidth;
    in.paperHeight = s.paperHeight;
    // Only the paper turns; each margin stays with the side it is named after.
    if (s.orientation == 1)
        std::swap(in.paperWidth, in.paperHeight);
    in.marginTop = s.marginTop;
    in.marginBottom = s.marginBottom;
    in.marginLeft = s.marginLeft;
    in.marginRight = s.marginRight;
    in.headerOffset = s.headerOffset;
    in.footerOffset = s.footerOffset;
    in.rows = s.rows;
    in.columns = s.columns;
    in.rowSpacing = s.rowSpacing;
    in.columnSpacing = s.columnSpacing;
    // Whole-number division drops the tenths, so 25 becomes 2 and a spacing below 10 becomes 0.
    // Preview cells can therefore differ slightly in proportion from printed ones.
    if (kind == RunKind::Preview) {
        for (int *length : {&in.paperWidth, &in.paperHeight, &in.marginTop, &in.marginBottom,
                            &in.marginLeft, &in.marginRight, &in.headerOffset,
                            &in.footerOffset, &in.rowSpacing, &in.columnSpacing})
            *length /= 10;
    }
    return in;
}
