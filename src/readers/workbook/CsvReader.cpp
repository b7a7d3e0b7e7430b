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
    if (text.contains(QChar(u'\0'))) {
        *fault = QStringLiteral("其中有空字符，不是 UTF-8、UTF-16 或 GBK 编码的文字");
        return nullptr;
    }
    // Every cell the reading makes ends at a separator or a line end. These are counted before
    // any cell is made, so that a line of millions of commas is refused, not laid out.
    qint64 ends = 0;
    for (const QChar c : text)
        ends += c == QLatin1Char(',') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ? 1 : 0;
    if (ends > WorkbookLimits::Cells) {
        *fault = SheetGrid::tooManyCells();
        return nullptr;
    }
    // The cells go through the grid every reader lays its sheet out with, which holds them to
    // the bounds of one cell, the text, the rows and the cells.
    const QList<QStringList> rows = TableText::parse(text);
    SheetGrid grid;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            if (!grid.setCell(int(r), int(c), rows.at(r).at(c))) {
                *fault = grid.fault();
                return nullptr;
            }
        }
    }
    std::unique_ptr<CsvReader> reader(new CsvReader);
    reader->m_name = name;
    reader->m_block = grid.block();
    return reader;
}

std::optional<SheetGrid::Block> CsvReader::read(int, QString *) const
{
    return m_block;
}
