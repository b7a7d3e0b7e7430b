#pragma once

#include "readers/workbook/SheetSource.h"

#include <QStringList>

#include <memory>

class QIODevice;

// Reads a text file (.csv, .tsv, .txt) as one sheet named after the file, as a list file is read
// (core/TableText: its encoding told by its bytes, tabs or commas): its rows are the block as they
// stand, without a SheetGrid, so a cell keeps what the list file's reading gives it. The bounds
// are checked before any cell is made: the file's size, then the cells its separators would make,
// then its rows and cells.
class CsvReader : public SheetSource {
public:
    // Reads `file`, open for reading, as the sheet `name`; none with the fault beyond a bound.
    static std::unique_ptr<CsvReader> open(QIODevice &file, const QString &name, QString *fault);

    QList<Sheet> sheets() const override { return {{m_name, true}}; }
    std::optional<SheetGrid::Block> read(int sheet, QString *fault) const override;

private:
    CsvReader() = default;

    QString m_name;
    QList<QStringList> m_rows;
};
