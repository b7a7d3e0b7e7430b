#include "readers/workbook/XlsReader.h"

#include "readers/workbook/XlsSheet.h"
#include "readers/workbook/XlsStream.h"

std::unique_ptr<XlsReader> XlsReader::open(const QString &path, QString *fault)
{
    std::optional<QByteArray> stream = XlsStream::read(path, fault);
    if (!stream)
        return nullptr;
    std::optional<XlsWorkbook> book = XlsWorkbook::read(std::move(*stream), fault);
    if (!book)
        return nullptr;
    std::unique_ptr<XlsReader> reader(new XlsReader);
    reader->m_path = path;
    reader->m_book = std::move(*book);
    for (int s = 0; s < reader->m_book.sheets.size(); ++s) {
        // A sheet is read whole to learn whether it holds cells: the stream is in memory, and a
        // sheet's records are few beside what a table of its cells costs. A damaged sheet makes
        // the workbook damaged, as a cut zip container does; a bound passed is told when the
        // sheet is read.
        SheetGrid grid;
        XlsSheet::Reading reading;
        QString sheetFault;
        if (!XlsSheet::read(reader->m_book, path, s, grid, &reading, &sheetFault) && reading.damaged) {
            *fault = sheetFault;
            return nullptr;
        }
        reader->m_sheets.append({reader->m_book.sheets.at(s).name, grid.holdsCells()});
    }
    return reader;
}

std::optional<SheetGrid::Block> XlsReader::read(int sheet, QString *fault) const
{
    SheetGrid grid;
    // The formulas without a stored result are gathered for the check before printing to name;
    // until a sheet source can hand them on, their cells are read empty.
    XlsSheet::Reading reading;
    if (!XlsSheet::read(m_book, m_path, sheet, grid, &reading, fault))
        return std::nullopt;
    return grid.block();
}
