#pragma once

#include "readers/workbook/SheetSource.h"

#include <memory>

// Reads the old binary Excel format (.xls) through FreeXL: the sheets' names and their cells (text,
// numbers, dates as yyyy-MM-dd). FreeXL reads neither formulas' stored results nor merged cells:
// such cells come out as the library gives them (a formula's cell empty, a merged range's text in
// its first cell only).
class XlsReader : public SheetSource {
public:
    static std::unique_ptr<XlsReader> open(const QString &path, QString *fault);
    ~XlsReader() override;
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    QList<Sheet> sheets() const override { return m_sheets; }
    std::optional<SheetGrid::Block> read(int sheet, QString *fault) const override;

private:
    XlsReader() = default;
    bool holdsCells(int sheet) const;
    bool readCells(int sheet, SheetGrid &grid, QString *fault) const;

    const void *m_handle = nullptr;
    QList<Sheet> m_sheets;
};
