#pragma once

#include <QSize>

struct PrintSettings;

// The three kinds of output; they differ only in unit, defaults, cell rounding and origin.
enum class RunKind {
    Printer,    // 0.1 mm, cells cut to whole units, origin at the printable corner
    ImageFiles, // 0.1 mm canvas, one pixel per unit
    Preview,    // 1 mm canvas, one pixel per unit
};

enum class LayoutUnit {
    TenthMillimetre,
    Millimetre
};

// The geometry of the pages of one output run, in the run's unit. Fixed for the whole run.
struct PageLayout {
    RunKind kind = RunKind::ImageFiles;
    LayoutUnit unit = LayoutUnit::TenthMillimetre;
    int paperWidth = 0; // as composed: exchanged for landscape before it gets here
    int paperHeight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    int marginLeft = 0;
    int marginRight = 0;
    int headerOffset = 0; // header line below the paper's top edge
    int footerOffset = 0; // footer line above the paper's bottom edge
    int usableWidth = 0;
    int usableHeight = 0;
    int rows = 5;
    int columns = 5;
    int rowSpacing = 0;
    int columnSpacing = 0;
    float cellWidth = 0; // whole units on the printer, single precision on the canvases
    float cellHeight = 0;
    double originX = 0;
    double originY = 0;
    int cellsPerPage = 25;
    int pageCount = 0;
    // Crop to fill runs this far past a card's sides into the spacings, so that a cut a little
    // off leaves no white edge: across (left and right) and down (top and bottom).
    float bleedX = 0;
    float bleedY = 0;
    bool cutMarks = false; // marks where to cut, at the edges of the cards printed

    // The printer applies the margins itself; the canvases count from the paper's corner.
    bool countsFromPaperCorner() const { return kind != RunKind::Printer; }
    double unitsPerMillimetre() const { return unit == LayoutUnit::TenthMillimetre ? 10.0 : 1.0; }
};

// The rectangle of one cell in surface coordinates, and how far a picture cropped to fill may
// run past it (PageLayout).
struct CellRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    float bleedX = 0;
    float bleedY = 0;
};

// What a run supplies to the layout, in its own unit.
struct LayoutInput {
    int paperWidth = 0;
    int paperHeight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    int marginLeft = 0;
    int marginRight = 0;
    int headerOffset = 0;
    int footerOffset = 0;
    int rows = 0;
    int columns = 0;
    int rowSpacing = 0;
    int columnSpacing = 0;
    // Photos at their exact size: every cell is a card of this size, rows and columns are the
    // grid chosen for it, and the block of cards starts this far from the margin corner. With a
    // card of no size, the rows and columns share out the room.
    double cardWidth = 0;
    double cardHeight = 0;
    double blockLeft = 0;
    double blockTop = 0;
    double bleedX = 0;
    double bleedY = 0;
    bool cutMarks = false;
};

// Gives the grid a run lays out. A grid with no rows or columns (0, or a negative count typed into
// the settings) is the 5 × 5 default: nothing may divide by zero or loop without end on it. More
// than 1000 rows or columns count as 1000.
QSize effectiveGrid(int rows, int columns); // width = columns, height = rows

PageLayout computeLayout(const LayoutInput &input, RunKind kind, int cardCount);
CellRect cellRect(const PageLayout &layout, int row, int column);

// Gives the layout input of a run from the settings record: the paper exchanged for landscape, and
// on the preview's millimetre canvas every length divided by 10. With a photo size, the grid is the
// one chosen for it on the paper in tenths of a millimetre, so every run and the preview lay the
// same cards out.
LayoutInput layoutInput(const PrintSettings &settings, RunKind kind);

// Gives the rows and columns of every page: those chosen for the photo size when there is one,
// otherwise the settings' own (effectiveGrid). Width = columns, height = rows.
QSize pageGrid(const PrintSettings &settings);
