#pragma once

#include "readers/workbook/SheetSource.h"
#include "readers/workbook/ZipArchive.h"

#include <memory>

// Reads an OpenDocument spreadsheet (.ods): its tables, their cells as the application shows them
// (the text it stored beside each value; dates as yyyy-MM-dd), spanned cells, and the pictures in
// frames anchored to a cell. Repeated rows and cells (the sheet's empty end is one row repeated a
// million times) are counted, never laid out.
class OdsReader : public SheetSource {
public:
    static std::unique_ptr<OdsReader> open(std::shared_ptr<ZipArchive> archive, QString *fault);

    QList<Sheet> sheets() const override { return m_sheets; }
    std::optional<SheetGrid::Block> read(int sheet, QString *fault) const override;

private:
    OdsReader() = default;
    bool readCells(int sheet, SheetGrid &grid, QString *fault) const;

    std::shared_ptr<ZipArchive> m_archive;
    QList<Sheet> m_sheets;
};
