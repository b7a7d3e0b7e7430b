#pragma once

#include "readers/workbook/SheetSource.h"
#include "readers/workbook/XlsWorkbook.h"

#include <memory>

// Reads the binary Excel formats (.xls: BIFF8 of Excel 97 and later, BIFF5/7 of Excel 5 and 95)
// from their records: the workbook globals once when opened (XlsWorkbook), each sheet's cells,
// merged ranges and pictures when read (XlsSheet). The records' container is read by libgsf.
class XlsReader : public SheetSource {
public:
    // Opens the file at `path`, which its pictures' paths name.
    static std::unique_ptr<XlsReader> open(const QString &path, QString *fault);

    QList<Sheet> sheets() const override { return m_sheets; }
    std::optional<SheetGrid::Block> read(int sheet, QString *fault) const override;

private:
    XlsReader() = default;

    QString m_path;
    XlsWorkbook m_book;
    QList<Sheet> m_sheets;
};
