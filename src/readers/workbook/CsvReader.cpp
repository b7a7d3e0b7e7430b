#include "readers/workbook/CsvReader.h"

#include "core/TableText.h"
#include "readers/workbook/WorkbookLimits.h"

#include <QIODevice>

std::unique_ptr<CsvReader> CsvReader::open(QIODevice &file, const QString &name, QString *fault)
{
    // Read to one byte past the bound, so that a larger file is refused, not cut.
    const QByteArray bytes = file.read(WorkbookLimits::TextFileBytes + 1);
    if (bytes.size() > WorkbookLimits::TextFileBytes) {
        *fault = QStringLiteral("文件超过 %1 MB").arg(WorkbookLimits::TextFileBytes >> 20);
        return nullptr;
    }
    const QString text = TableText::decodeBytes(bytes);
    // Every cell the reading makes ends at a separator or a line end. These are counted before
    // any cell is made, so that a line of millions of commas is refused, not laid out.
    qint64 ends = 0;
    for (const QChar c : text)
        ends += c == QLatin1Char(',') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ? 1 : 0;
    if (ends > WorkbookLimits::Cells) {
        *fault = QStringLiteral("超过 %1 个单元格").arg(WorkbookLimits::Cells);
        return nullptr;
    }
    std::unique_ptr<CsvReader> reader(new CsvReader);
    reader->m_name = name;
    reader->m_rows = TableText::parse(text);
    if (reader->m_rows.size() > WorkbookLimits::Rows + 1
        || qint64(reader->m_rows.size()) * reader->m_rows.first().size() > WorkbookLimits::Cells) {
        *fault =
            QStringLiteral("超过 %1 行或 %2 个单元格").arg(WorkbookLimits::Rows).arg(WorkbookLimits::Cells);
        return nullptr;
    }
    return reader;
}

std::optional<SheetGrid::Block> CsvReader::read(int, QString *) const
{
    SheetGrid::Block block;
    block.rows = m_rows;
    return block;
}
