/*
 * Opens a workbook as a list of worksheets and reads one of them at a time into a grid. open()
 * walks the workbook part and fills two parallel lists, the sheets and their parts, whose shared
 * index is what read() takes. Reading walks the sheet part as a stream, gathers each cell between
 * its start and end tags, and then hands it to the picture lookup or the text lookup. Floating
 * pictures come last, from the drawing part the sheet names.
 */
#include "readers/workbook/XlsxReader.h"

#include "readers/workbook/SheetGrid.h"
#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/XlsxCellPictures.h"
#include "readers/workbook/XlsxCellText.h"
#include "readers/workbook/XlsxDrawing.h"
#include "readers/workbook/XmlPart.h"

namespace {

// Reads "B3" as row 2, column 1 (from 0); false when it is no cell reference.
bool cellAt(QStringView ref, int *row, int *column)
{
    // The letters are digits in base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28, which is column
    // 27 from 0.
    int c = 0;
    qsizetype i = 0;
    // Takes at most three letters, which keeps the sum small; a fourth is left for the number
    // parse, which fails on it. isLetter() also accepts letters beyond A to Z, hence the test
    // inside.
    while (i < ref.size() && ref.at(i).isLetter() && i < 3) {
        const char16_t u = ref.at(i).toUpper().unicode();
        if (u < 'A' || u > 'Z')
            return false;
        c = c * 26 + (u - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    // Parsed wide so that a long number is refused by the range test and not cut down. The outputs
    // are written only on success.
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > 1048576)
        return false;
    *row = int(r - 1);
    *column = c - 1;
    return true;
}

} // namespace

std::unique_ptr<XlsxReader> XlsxReader::open(std::shared_ptr<ZipArchive> archive, QString *fault)
{
    std::optional<XlsxPackage> package = XlsxPackage::open(std::move(archive), fault);
    if (!package)
        return nullptr;
    std::unique_ptr<XlsxReader> reader(new XlsxReader(std::move(*package)));
    XmlPart workbook(reader->m_package.archive(), reader->m_package.workbookPart());
    if (workbook.isMissing()) {
        *fault = QStringLiteral("其中没有工作簿（%1）").arg(reader->m_package.workbookPart());
        return nullptr;
    }
    while (workbook.next()) {
        if (workbook.isStart(QLatin1String("workbookPr"))) {
            // XML Schema allows a boolean to be written either way.
            const QString date1904 = workbook.attribute(QLatin1String("date1904"));
            reader->m_from1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");
        } else if (workbook.isStart(QLatin1String("sheet"))) {
            if (reader->m_sheets.size() >= WorkbookLimits::Sheets) {
                *fault = QStringLiteral("工作表超过 %1 张").arg(WorkbookLimits::Sheets);
                return nullptr;
            }
            const QString part = reader->m_package.workbookRelations().value(
                workbook.attribute(QLatin1String("id")));
            // Chart sheets and dialogs have no cells: only worksheets are listed.
            if (!part.isEmpty() && part.contains(QLatin1String("worksheets/"))) {
                // Both lists grow together, so that one index serves both. The false is
                // provisional until the parts are looked into below.
                reader->m_sheets.append({workbook.attribute(QLatin1String("name")), false});
                reader->m_sheetParts.append(part);
            }
        }
    }
    if (!workbook.fault().isEmpty()) {
        *fault = workbook.fault();
        return nullptr;
    }
    // Each part is looked into once, however many sheets name it.
    QHash<QString, bool> partHoldsCells;
    for (int i = 0; i < reader->m_sheets.size(); ++i) {
        auto known = partHoldsCells.constFind(reader->m_sheetParts.at(i));
        if (known == partHoldsCells.cend()) {
            // holdsCells() returns false both for an empty sheet and for a damaged one, so the
            // fault decides whether opening goes on.
            known = partHoldsCells.insert(reader->m_sheetParts.at(i), reader->holdsCells(i, fault));
            if (!fault->isEmpty())
                return nullptr;
        }
        reader->m_sheets[i].holdsCells = *known;
    }
    return reader;
}

// Stops at the first text in a "v" or "t" that is more than whitespace, so a filled sheet is
// seldom read far. Damage after that point is not noticed here but when the sheet is read.
bool XlsxReader::holdsCells(int sheet, QString *fault) const
{
    XmlPart part(m_package.archive(), m_sheetParts.at(sheet));
    bool inValue = false;
    while (part.next()) {
        QXmlStreamReader &xml = part.xml();
        if (xml.isStartElement())
            inValue = xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t");
        else if (xml.isEndElement())
            inValue = false;
        else if (inValue && !xml.isWhitespace())
            return true;
    }
    *fault = part.fault();
    return false;
}

std::optional<SheetGrid::Block> XlsxReader::read(int sheet, QString *fault) const
{
    // The grid is local, so a failed read hands out no partly filled block.
    SheetGrid grid;
    if (!readCells(sheet, grid, fault))
        return std::nullopt;
    return grid.block();
}

// Fills the grid in one pass over the sheet part. On false, the fault says why and the grid may
// already hold some of the cells.
bool XlsxReader::readCells(int sheet, SheetGrid &grid, QString *fault) const
{
    std::optional<XlsxCellText> texts = XlsxCellText::read(m_package, m_from1904, fault);
    if (!texts)
        return false;
    XlsxCellPictures pictures(m_package);

    const QString &sheetName = m_sheets.at(sheet).name;
    const QString &sheetPart = m_sheetParts.at(sheet);
    XmlPart part(m_package.archive(), sheetPart);
    if (part.isMissing()) {
        *fault = QStringLiteral("其中没有工作表“%1”的内容（%2）").arg(sheetName, sheetPart);
        return false;
    }
    QString drawingId;
    // A row's number is whatever the file says: it is held wide, and any beyond the grid's rows
    // comes to the grid as its first row past them, which the grid refuses by its bound.
    qint64 row = -1;
    // Row and column start at -1 so that the first row and cell without a reference come to 0.
    int column = -1;
    XlsxCell cell;
    enum {
        Other,
        Value,
        Formula
    } reading = Other;
    while (part.next()) {
        QXmlStreamReader &xml = part.xml();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("row")) {
                const QString number = part.attribute(QLatin1String("r"));
                bool ok = false;
                const qint64 r = number.toLongLong(&ok);
                // A row without a number follows the one before it. r = 5 gives row 4, and 0 or
                // less gives -1, whose cells are skipped unless they carry their own reference.
                if (number.isEmpty())
                    ++row;
                else
                    row = !ok || r > WorkbookLimits::Rows ? WorkbookLimits::Rows : std::max<qint64>(r, 0) - 1;
                column = -1;
            } else if (name == QLatin1String("c")) {
                // A cell without a reference stands to the right of the previous one: after C5 it
                // is D5. A reference overrides both the row and the column.
                int r = int(std::min<qint64>(row, WorkbookLimits::Rows)), c = column + 1;
                const QString ref = part.attribute(QLatin1String("r"));
                if (!ref.isEmpty() && !cellAt(ref, &r, &c)) {
                    *fault = QStringLiteral("工作表“%1”有不对的单元格位置“%2”").arg(sheetName, ref);
                    return false;
                }
                // Kept so that later cells without a reference go on from this one, even where it
                // disagrees with its row element.
                row = r;
                column = c;
                // Resets each field, so nothing of the previous cell carries over into one that
                // lacks a value or a formula.
                cell = {part.attribute(QLatin1String("t")),
                        part.attribute(QLatin1String("s")).toInt(),
                        part.attribute(QLatin1String("vm")).toInt(),
                        {},
                        {},
                        {},
                        false,
                        false};
            } else if (name == QLatin1String("v")) {
                reading = Value;
                cell.hasValue = true;
            } else if (name == QLatin1String("f")) {
                reading = Formula;
                cell.hasFormula = true;
            } else if (name == QLatin1String("is")) {
                // Consumes the part up to the end of "is", so the text inside does not come
                // through this loop.
                if (!XlsxCellText::plainText(part, &cell.inlineText)) {
                    *fault = part.fault().isEmpty() ? XlsxCellText::tooMuchText() : part.fault();
                    return false;
                }
            } else if (name == QLatin1String("mergeCell")) {
                // A reference without a colon has one piece, which then serves as both corners. An
                // unreadable reference is skipped without a fault.
                const QStringList ends = part.attribute(QLatin1String("ref")).split(QLatin1Char(':'));
                int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
                if (cellAt(ends.value(0), &r1, &c1) && cellAt(ends.value(ends.size() - 1), &r2, &c2)
                    && !grid.addMerge(r1, c1, r2, c2)) {
                    *fault = grid.fault();
                    return false;
                }
            } else if (name == QLatin1String("drawing")) {
                // Only the id is kept here; the drawing is read after the walk.
                drawingId = part.attribute(QLatin1String("id"));
            }
        } else if (xml.isCharacters()) {
            QString &target = reading == Value ? cell.value : cell.formula;
            if (reading != Other) {
                // The reader may deliver one text in several pieces, so the bound is tested on the
                // sum before each is added.
                if (target.size() + xml.text().size() > WorkbookLimits::CellCharacters) {
                    *fault = XlsxCellText::tooMuchText();
                    return false;
                }
                target += xml.text();
            }
        } else if (xml.isEndElement()) {
            // Any end tag closes a value or formula, so whitespace between elements is not added
            // to it. Only the end of a "c" goes further, since by then its formula, value and
            // inline text have been gathered.
            reading = Other;
            if (xml.name() != QLatin1String("c") || row < 0 || column < 0)
                continue;
            // A cell that holds a picture shows no text of its own.
            const std::optional<XlsxCellPictures::InCell> inCell = pictures.of(cell, fault);
            if (!inCell)
                return false;
            if (inCell->holdsPicture) {
                if (!m_package.placePicture(grid, int(row), column, inCell->member)) {
                    *fault = grid.fault();
                    return false;
                }
                // Also passes over the note about a formula without a result, since the picture is
                // what the cell shows.
                continue;
            }
            // An inline string keeps its text in "is", so a missing "v" says nothing about its
            // formula.
            if (cell.hasFormula && !cell.hasValue && cell.type != QLatin1String("inlineStr"))
                grid.noteFormulaWithoutResult(int(row), column);
            const std::optional<QString> text = texts->shown(cell);
            if (!text) {
                *fault = QStringLiteral("工作表“%1”的单元格指向不存在的文字").arg(sheetName);
                return false;
            }
            if (!grid.setCell(int(row), column, *text)) {
                *fault = grid.fault();
                return false;
            }
        }
    }
    // The walk ends alike at the end of the part and at damage; without this test a broken sheet
    // would pass for a shorter one.
    if (!part.fault().isEmpty()) {
        *fault = part.fault();
        return false;
    }
    if (!drawingId.isEmpty()) {
        const QString drawing = m_package.relationsOf(sheetPart, fault).value(drawingId);
        if (!fault->isEmpty())
            return false;
        // An id without a relationship leaves the name empty, and the sheet is read without
        // floating pictures.
        if (!drawing.isEmpty() && !XlsxDrawing::read(m_package, drawing, grid, fault))
            return false;
    }
    return true;
}
