#pragma once

#include "readers/workbook/ZipArchive.h"

#include <QStringList>

#include <memory>
#include <optional>

class SheetGrid;

// An OpenDocument spreadsheet (.ods): its tables, their cells as the application shows them
// (the text it stored beside each value; dates as yyyy-MM-dd), spanned cells, and the pictures in
// frames anchored to a cell. Repeated rows and cells (the sheet's empty end is one row repeated a
// million times) are counted, never laid out.
class OdsReader {
public:
    static std::optional<OdsReader> open(std::shared_ptr<ZipArchive> archive, QString *fault);

    QStringList sheetNames() const { return m_names; }
    QList<bool> sheetsHoldingCells() const { return m_holdsCells; }
    bool read(int sheet, SheetGrid &grid, QString *fault) const;

private:
    std::shared_ptr<ZipArchive> m_archive;
    QStringList m_names;
    QList<bool> m_holdsCells;
};
