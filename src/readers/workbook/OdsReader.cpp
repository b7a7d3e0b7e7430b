/*
 * Reads OpenDocument spreadsheets by streaming content.xml out of the archive, once to list the
 * sheets and again for each sheet that is asked for. open comes first, as it yields the reader; it
 * refuses encrypted documents and notes the tables' names. read then finds a table by its place in
 * the document, and readCells gathers a row's cells with cellText before writing them, repeated as
 * the file says, into a SheetGrid. A failure ends the work with its reason in *fault.
 */
#include "readers/workbook/OdsReader.h"

#include "readers/workbook/NumberFormat.h"
#include "readers/workbook/SheetGrid.h"
#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/WorkbookPicture.h"
#include "readers/workbook/XmlPart.h"

#include <QDateTime>

namespace {

const QString contentPart = QStringLiteral("content.xml");

// Missing, unreadable and smaller counts all mean 1, so callers can loop and subtract without a
// test. The cap is applied in 64 bits, before the count is narrowed to int.
int repeat(const XmlPart &part, QLatin1StringView attribute)
{
    bool ok = false;
    const qint64 n = part.attribute(attribute).toLongLong(&ok);
    return ok && n > 1 ? int(std::min<qint64>(n, WorkbookLimits::Rows * 100LL)) : 1;
}

// Reads a cell's shown text, its paragraphs joined by line breaks, spaces and tabs as they are
// marked, and the first picture it holds. False when the part ends first or the text grows beyond
// one cell's characters.
bool cellText(XmlPart &part, QString *text, QString *picture)
{
    // An element counts towards depth() from its start until its end, so the cell's own paragraphs
    // start at depth + 1 and end at depth, and the cell has ended once depth() falls below depth.
    const int depth = part.depth();
    int paragraphs = 0;
    int inParagraph = 0;
    int inAnnotation = 0;
    while (part.next()) {
        QXmlStreamReader &xml = part.xml();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("annotation")) {
                // A note's text is not the cell's. Its paragraphs lie deeper, so their ends leave
                // inParagraph alone.
                ++inAnnotation;
            } else if (inAnnotation) {
                continue;
            } else if (name == QLatin1String("p") && part.depth() == depth + 1) {
                // The break goes before each paragraph but the first, so an empty paragraph still
                // leaves its line.
                if (paragraphs++ > 0)
                    text->append(QLatin1Char('\n'));
                ++inParagraph;
            } else if (name == QLatin1String("s") && inParagraph) {
                bool ok = false;
                const int count = part.attribute(QLatin1String("c")).toInt(&ok);
                text->append(QString(ok ? std::clamp(count, 1, 1000) : 1, QLatin1Char(' ')));
            } else if (name == QLatin1String("tab") && inParagraph) {
                text->append(QLatin1Char('\t'));
            } else if (name == QLatin1String("line-break") && inParagraph) {
                text->append(QLatin1Char('\n'));
            } else if (name == QLatin1String("image") && picture->isEmpty()) {
                *picture = part.attribute(QLatin1String("href"));
            }
        } else if (xml.isEndElement()) {
            if (part.depth() < depth)
                return true;
            if (xml.name() == QLatin1String("annotation"))
                --inAnnotation;
            else if (xml.name() == QLatin1String("p") && part.depth() == depth)
                --inParagraph;
        } else if (xml.isCharacters() && inParagraph && !inAnnotation) {
            text->append(xml.text());
        }
        // Tested as the text grows, not at the end, so an oversized cell is given up early.
        if (text->size() > WorkbookLimits::CellCharacters)
            return false;
    }
    return false;
}

} // namespace

std::unique_ptr<OdsReader> OdsReader::open(std::shared_ptr<ZipArchive> archive, QString *fault)
{
    std::unique_ptr<OdsReader> reader(new OdsReader);
    // The archive parameter is empty after this move; use reader->m_archive from here on.
    reader->m_archive = std::move(archive);
    // A document saved with a password keeps its parts encrypted, as the manifest says.
    XmlPart manifest(reader->m_archive, QStringLiteral("META-INF/manifest.xml"));
    while (manifest.next()) {
        if (manifest.isStart(QLatin1String("encryption-data"))) {
            *fault = QStringLiteral("文件设有密码");
            return nullptr;
        }
    }
    XmlPart content(reader->m_archive, contentPart);
    if (content.isMissing()) {
        *fault = QStringLiteral("其中没有表格内容（content.xml）");
        return nullptr;
    }
    // A first pass, which lays out nothing, finds the tables' names and whether each holds text.
    bool inTable = false;
    while (content.next()) {
        if (content.isStart(QLatin1String("table")) && !inTable) {
            if (reader->m_sheets.size() >= WorkbookLimits::Sheets) {
                *fault = QStringLiteral("工作表超过 %1 张").arg(WorkbookLimits::Sheets);
                return nullptr;
            }
            reader->m_sheets.append({content.attribute(QLatin1String("name")), false});
            inTable = true;
        } else if (content.isEnd(QLatin1String("table"))) {
            inTable = false;
        } else if (inTable && content.xml().isCharacters() && !content.xml().isWhitespace()) {
            reader->m_sheets.last().holdsCells = true;
        }
    }
    // next() ends the loop for a broken part as for a finished one; fault() tells them apart.
    if (!content.fault().isEmpty()) {
        *fault = content.fault();
        return nullptr;
    }
    return reader;
}

std::optional<SheetGrid::Block> OdsReader::read(int sheet, QString *fault) const
{
    SheetGrid grid;
    if (!readCells(sheet, grid, fault))
        return std::nullopt;
    return grid.block();
}

// Gives true and adds no cells for a sheet number that no table has. After false the grid may hold
// part of the sheet.
bool OdsReader::readCells(int sheet, SheetGrid &grid, QString *fault) const
{
    XmlPart content(m_archive, contentPart);
    int table = -1;
    int row = 0;
    int tableDepth = -1;
    while (content.next()) {
        if (content.isStart(QLatin1String("table")) && tableDepth < 0) {
            if (++table != sheet)
                continue;
            tableDepth = content.depth();
            continue;
        }
        if (table != sheet || tableDepth < 0)
            continue;
        if (content.xml().isEndElement() && content.depth() < tableDepth)
            break; // the table is read
        if (!content.isStart(QLatin1String("table-row")))
            continue;
        const int rows = repeat(content, QLatin1String("number-rows-repeated"));
        // The row's cells are gathered first, each with how often it repeats.
        struct Cell {
            int column, span, rowSpan, repeats;
            QString text, picture;
        };
        QList<Cell> cells;
        int column = 0;
        const int rowDepth = content.depth();
        // Takes the stream to the row's end, or to the part's end if it breaks off, which the
        // check after the outer loop then reports.
        while (content.next() && !(content.xml().isEndElement() && content.depth() < rowDepth)) {
            // A cell hidden under a merge is not kept, but has to be read all the same, as it
            // takes up columns.
            const bool covered = content.isStart(QLatin1String("covered-table-cell"));
            if (!covered && !content.isStart(QLatin1String("table-cell")))
                continue;
            const int repeats = repeat(content, QLatin1String("number-columns-repeated"));
            Cell cell{column,
                      repeat(content, QLatin1String("number-columns-spanned")),
                      repeat(content, QLatin1String("number-rows-spanned")),
                      repeats,
                      {},
                      {}};
            // Taken before cellText, which moves the stream on past the cell's start and its
            // attributes.
            const QString type = content.attribute(QLatin1String("value-type"));
            const QString date = content.attribute(QLatin1String("date-value"));
            const QString value = content.attribute(QLatin1String("value"));
            if (!cellText(content, &cell.text, &cell.picture)) {
                *fault = content.fault().isEmpty()
                    ? QStringLiteral("有单元格的文字超过 %1 个字").arg(WorkbookLimits::CellCharacters)
                    : content.fault();
                return false;
            }
            // The stored value wins over the shown text: "2024-03-05T14:30:00" becomes "2024-03-05
            // 14:30", while midnight or an unreadable value leaves its first ten characters,
            // "2024-03-05" for a plain date.
            if (type == QLatin1String("date") && !date.isEmpty()) {
                const QDateTime when = QDateTime::fromString(date, Qt::ISODate);
                cell.text = when.isValid() && when.time() != QTime(0, 0)
                    ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                    : date.left(10);
            } else if (cell.text.isEmpty() && !value.isEmpty()) {
                cell.text = CellText::number(value.toDouble());
            }
            // An empty cell is kept if it spans others, as its merge still shapes the sheet.
            if (!covered
                && (!cell.text.isEmpty() || !cell.picture.isEmpty() || cell.span > 1 || cell.rowSpan > 1))
                cells.append(cell);
            column += repeats;
            if (column > WorkbookLimits::Columns * 20)
                column = WorkbookLimits::Columns * 20; // the repeated empty end of a row stops here
        }
        // Blank rows cost nothing here however often they repeat; row is still moved on below.
        if (!cells.isEmpty()) {
            for (int r = 0; r < rows; ++r) {
                for (const Cell &cell : std::as_const(cells)) {
                    for (int k = 0; k < cell.repeats; ++k) {
                        const int at = cell.column + k;
                        bool ok = grid.setCell(row + r, at, cell.text);
                        // Both corners are inclusive: a cell at row 4, column 1 spanning 2 rows
                        // and 3 columns merges up to row 5, column 3.
                        if (ok && (cell.span > 1 || cell.rowSpan > 1))
                            ok = grid.addMerge(row + r, at, row + r + cell.rowSpan - 1, at + cell.span - 1);
                        // A picture whose name is not plain or is not in the archive is left out
                        // without failing the sheet.
                        const QString member = cell.picture;
                        if (ok && WorkbookPicture::isPlainMemberName(member) && m_archive->entry(member))
                            ok = grid.setPicture(row + r, at,
                                                 WorkbookPicture::path(m_archive->path(), member));
                        if (!ok) {
                            *fault = grid.fault();
                            return false;
                        }
                    }
                }
            }
        }
        row += rows;
        if (row > WorkbookLimits::Rows * 100)
            row = WorkbookLimits::Rows * 100;
    }
    *fault = content.fault();
    // *fault has been overwritten even on success, then with an empty text.
    return fault->isEmpty();
}
