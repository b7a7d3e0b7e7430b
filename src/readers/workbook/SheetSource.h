#pragma once

#include "readers/workbook/SheetGrid.h"

#include <QList>
#include <QString>

#include <optional>

// One kind of workbook, read as its sheets. Each kind (.xlsx, .ods, .xls, text) is one reader
// implementing this, and Workbook::open is the one place that tells the kind from the file's
// content and opens its reader. A reader is opened whole before it is asked anything: it knows
// its sheets, and which hold cells, from then on, and refuses a workbook it cannot list (damaged,
// protected by a password, beyond a bound of WorkbookLimits) when it is opened. A reader of cells
// lays a sheet out through a SheetGrid, which holds the sheet to the bounds and makes its block.
class SheetSource {
public:
    struct Sheet {
        QString name;
        bool holdsCells = false; // a cell with text: the sheets offered when none is named
    };

    virtual ~SheetSource() = default;

    // Gives all of them, in the workbook's order.
    virtual QList<Sheet> sheets() const = 0;
    // Reads one of sheets() (from 0) as the block a paste of it gives, its pictures in the path
    // column; none with the fault in Chinese when it cannot.
    virtual std::optional<SheetGrid::Block> read(int sheet, QString *fault) const = 0;
};
