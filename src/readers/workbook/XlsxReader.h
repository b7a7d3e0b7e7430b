#pragma once

#include "readers/workbook/SheetSource.h"
#include "readers/workbook/XlsxPackage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Reads an Office Open XML workbook (.xlsx, as Excel and WPS save it): its worksheets, their cells as
// the user sees them, merged cells, and the pictures placed in cells or anchored over them. The
// reader walks the workbook part and each sheet; what it meets there is read elsewhere:
// - XlsxPackage: the package, its parts' relationships, a picture member placed in a cell;
// - XlsxCellText: each type of cell as shown (shared strings, number formats, dates, formulas by
//   their stored result, rich text as plain text);
// - XlsxCellPictures: WPS's in-cell pictures (=DISPIMG with xl/cellimages.xml) and Excel's
//   pictures in cells (the rich values of xl/richData);
// - XlsxDrawing: floating pictures (xl/drawings, at their anchor's top-left cell).
class XlsxReader : public SheetSource {
public:
    // Opens the workbook and lists its sheets; none (with the fault) when the container holds no
    // workbook.
    static std::unique_ptr<XlsxReader> open(std::shared_ptr<ZipArchive> archive, QString *fault);

    QList<Sheet> sheets() const override { return m_sheets; }
    std::optional<SheetGrid::Block> read(int sheet, QString *fault) const override;

private:
    explicit XlsxReader(XlsxPackage package)
        : m_package(std::move(package))
    {}

    // Tells whether a sheet holds any cell with text, without reading the sheet whole.
    bool holdsCells(int sheet, QString *fault) const;
    bool readCells(int sheet, SheetGrid &grid, QString *fault) const;

    XlsxPackage m_package;
    QList<Sheet> m_sheets;
    QStringList m_sheetParts; // each sheet's member
    bool m_from1904 = false;
};
