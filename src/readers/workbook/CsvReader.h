#pragma once

#include "readers/workbook/SheetSource.h"

#include <QStringList>

#include <memory>

class QIODevice;

// Reads a text file (.csv, .tsv, .txt) as one sheet named after the file, as a list file is read
// (core/TableText: its encoding told by its bytes, tabs or commas), its cells laid out through a
// SheetGrid as every reader's are, so that the bounds and their messages are the grid's. The file's
// size and the cells its separators would make are checked before any cell is made; a text that
// is none of the encodings a list file may have (a zero character left in it) is refused.
class CsvReader : public SheetSource {
public:
    // Reads `file`, open for reading, as the sheet `name`; none with the fault beyond a bound.
    static std::unique_ptr<CsvReader> open(QIODevice &file, const QString &name, QString *fault);

    QList<Sheet> sheets() const override { return {{m_name, !m_block.rows.isEmpty()}}; }
    std::optional<SheetGrid::Block> read(int sheet, QString *fault) const override;

private:
    CsvReader() = default;

    QString m_name;
    SheetGrid::Block m_block;
};
