#pragma once

#include "readers/workbook/SheetSource.h"

#include <QStringList>

#include <memory>

class QIODevice;

// A text file (.csv, .tsv, .txt) as one sheet named after the file, read as a list file is
// (core/TableText: its encoding told by its bytes, tabs or commas): its rows are the block as they
// stand, without a SheetGrid, so a cell keeps what the list file's reading gives it. Bounded
// before any cell is made: the file's size, then the cells its separators would make, then its
// rows and cells.
class CsvReader : public SheetSource {
public:
    // `file` open for reading; `name` the sheet's.
    static std::unique_ptr<CsvReader> open(QIODevice &file, const QString &name, QString *fault);

    QList<Sheet> sheets() const override { return {{m_name, true}}; }
    std::optional<SheetGrid::Block> read(int sheet, QString *fault) const override;

private:
    CsvReader() = default;

    QString m_name;
    QList<QStringList> m_rows;
};
