/*
 * Turns the records of one worksheet into cells, merged ranges and pictures of a grid. The free
 * read at the end picks the sheet and builds a SheetReader, which walks from the sheet's BOF to
 * the matching EOF and decodes each record of the sheet itself by its type. Two things outlive a
 * record: the cell of a formula that waits for its STRING, and the drawing bytes, which are parsed
 * once the walk is over. When the grid refuses something, false goes up through the calls, the
 * walk stops and the fault is taken from the grid.
 */
#include "readers/workbook/XlsSheet.h"

#include "readers/workbook/NumberFormat.h"
#include "readers/workbook/SheetGrid.h"
#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/WorkbookPicture.h"
#include "readers/workbook/XlsFormula.h"
#include "readers/workbook/XlsPictures.h"
#include "readers/workbook/XlsWorkbook.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

using namespace XlsStream;

namespace {

// The numbers RK and MULRK keep in 30 bits: a whole number or a double's high bits, either
// perhaps a hundred times larger.
double rkNumber(quint32 rk)
{
    double value = 0;
    // Bit 1 chooses the kind and bit 0 the division by 100. 0xC0E7 has both set: shifted right by
    // two it is 12345, shown as 123.45. The cast to a signed type comes before the shift so that
    // negative numbers keep their sign: 0xFFFFFFFE gives -1.
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        // The two flag bits are masked off and the low half of the double stays zero: 0x3FF00000
        // becomes 1.0, and 0x3FF00001 the same divided by 100.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

// A code outside the table shows as #N/A, so that the cell still reads as an error.
QString errorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#N/A");
    }
}

// Serves one walk over one sheet. It keeps references to the book, the path and the grid, which
// must outlive it.
class SheetReader {
public:
    SheetReader(const XlsWorkbook &book, const QString &path, SheetGrid &grid, XlsSheet::Reading *reading)
        : m_book(book)
        , m_path(path)
        , m_grid(grid)
        , m_reading(reading)
    {}
    bool read(qsizetype offset, QString *fault);
    bool damaged() const { return m_damaged; }

private:
    // False means that the grid refused a cell or a merge. A record whose fixed fields are cut
    // short gives true and is passed over, so the rest of the sheet is still read.
    bool record(const Record &record, Records &records);
    bool cell(int row, int column, const QString &text);
    QString number(double value, int xf);
    bool formula(Bytes &bytes, int row, int column, int xf);
    void formulaWithoutResult(int row, int column);
    bool placePictures();

    const XlsWorkbook &m_book;
    const QString &m_path;
    SheetGrid &m_grid;
    XlsSheet::Reading *m_reading;
    QHash<int, NumberFormat> m_formats; // by cell format, as they are met
    QByteArray m_drawing;               // the sheet's drawing records joined
    int m_stringRow = -1;               // the formula whose text result the next STRING holds
    // Set and cleared together with the row; a row of -1 means that no formula waits.
    int m_stringColumn = -1;
    bool m_damaged = false;
};

QString SheetReader::number(double value, int xf)
{
    // A format is built when its cell format is first met and reused for later cells. A cell
    // format beyond the workbook's table falls back to number format 0.
    auto it = m_formats.find(xf);
    if (it == m_formats.end()) {
        const int id = m_book.formatOfXf.value(xf, 0);
        it = m_formats.insert(xf, NumberFormat::of(id, m_book.codes.value(id)));
    }
    return it->shown(value, m_book.from1904);
}

bool SheetReader::cell(int row, int column, const QString &text)
{
    return m_grid.setCell(row, column, text);
}

void SheetReader::formulaWithoutResult(int row, int column)
{
    // The one place such a cell is told; it shows nothing, and the grid hands it to the reading.
    m_grid.noteFormulaWithoutResult(row, column);
}

// Reads the eight bytes of the stored result, which are a double unless the last two are both
// 0xFF. A double with those bytes would be a NaN, so no finite number is mistaken for a marker;
// the first byte then tells the kind of result.
bool SheetReader::formula(Bytes &bytes, int row, int column, int xf)
{
    const QByteArray result = bytes.take(8);
    if (!bytes.ok())
        return true;
    const auto at = [&result](int i) { return uchar(result.at(i)); };
    if (at(6) != 0xFF || at(7) != 0xFF) {
        bytes.skip(6);
        // The length of the formula's own bytes. It is cut to what the record still holds, because
        // take() gives nothing at all when asked for more than is left.
        const int size = bytes.u16();
        if (m_book.biff8 && bytes.ok()
            && XlsFormula::yieldsText(bytes.take(std::min<qint64>(size, bytes.left())))) {
            formulaWithoutResult(row, column); // a number stored for text never computed
            return true;
        }
        return cell(row, column, number(qFromLittleEndian<double>(result.constData()), xf));
    }
    switch (at(0)) {
    case 0: // text, in the STRING record that follows
        // Nothing is written yet: record() fills this cell when the STRING comes, or notes it as
        // having no result if a record that may not stand between comes first.
        m_stringRow = row;
        m_stringColumn = column;
        return true;
    case 1:
        return cell(row, column, at(2) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    case 2:
        return cell(row, column, errorText(at(2)));
    default: // 3: an empty text
        return true;
    }
}

bool SheetReader::record(const Record &record, Records &records)
{
    Bytes bytes(record.data);
    // Handled before the check below, which would otherwise take the STRING itself for a record
    // that ends the wait.
    if (record.type == String) {
        QList<QByteArrayView> segments{record.data};
        segments += records.continued();
        Bytes text(segments);
        const QString value = m_book.text->read(text, 2);
        const int row = m_stringRow, column = m_stringColumn;
        // Cleared before the cell is set, so a second STRING finds no formula waiting and changes
        // nothing.
        m_stringRow = m_stringColumn = -1;
        return row < 0 || cell(row, column, value);
    }
    if (m_stringRow >= 0) {
        // Records about the formula itself may come between it and its STRING; a cell's record
        // may not, so the formula kept no text.
        if (record.type != 0x04BC && record.type != 0x0221 && record.type != 0x0236) {
            formulaWithoutResult(m_stringRow, m_stringColumn);
            m_stringRow = m_stringColumn = -1;
        }
    }
    switch (record.type) {
    case LabelSst: {
        // Declarators run left to right, so the row is read before the column. Reads placed
        // directly in a call's arguments would have no fixed order.
        const int row = bytes.u16(), column = bytes.u16();
        bytes.u16();
        const quint32 index = bytes.u32();
        // An index past the shared strings leaves the cell empty; this can happen when a damaged
        // table gave fewer strings than it announced.
        if (!bytes.ok() || index >= quint32(m_book.strings.size()))
            return true;
        return cell(row, column, m_book.strings.at(qsizetype(index)));
    }
    case Label:
    case RString: {
        const int row = bytes.u16(), column = bytes.u16();
        bytes.u16();
        // Drops row, column and cell format so that the text starts at its count. The bound keeps
        // the slice valid for a shorter record, which the check of bytes below then passes over.
        QList<QByteArrayView> segments{record.data.sliced(std::min<qsizetype>(6, record.data.size()))};
        segments += records.continued();
        Bytes text(segments);
        const QString value = m_book.text->read(text, 2);
        return !bytes.ok() || cell(row, column, value);
    }
    case Number: {
        const int row = bytes.u16(), column = bytes.u16(), xf = bytes.u16();
        const double value = bytes.f64();
        return !bytes.ok() || cell(row, column, number(value, xf));
    }
    case Rk: {
        const int row = bytes.u16(), column = bytes.u16(), xf = bytes.u16();
        const quint32 rk = bytes.u32();
        return !bytes.ok() || cell(row, column, number(rkNumber(rk), xf));
    }
    case MulRk: {
        const int row = bytes.u16(), first = bytes.u16();
        // Six bytes a cell, then the last column's number.
        const qint64 count = (bytes.left() - 2) / 6;
        // Three cells leave 20 bytes after the row and first column, and (20 - 2) / 6 is 3. With
        // nothing left, -2 / 6 truncates to 0 and the loop does not run.
        for (qint64 i = 0; i < count && bytes.ok(); ++i) {
            const int xf = bytes.u16();
            const quint32 rk = bytes.u32();
            if (!cell(row, first + int(i), number(rkNumber(rk), xf)))
                return false;
        }
        return true;
    }
    case BoolErr: {
        const int row = bytes.u16(), column = bytes.u16();
        bytes.u16();
        // The same byte is an error code or a truth value, as the byte after it says.
        const int value = bytes.u8(), isError = bytes.u8();
        if (!bytes.ok())
            return true;
        return cell(row, column,
                    isError     ? errorText(value)
                        : value ? QStringLiteral("TRUE")
                                : QStringLiteral("FALSE"));
    }
    case Formula: {
        const int row = bytes.u16(), column = bytes.u16(), xf = bytes.u16();
        return formula(bytes, row, column, xf);
    }
    case MergedCells: {
        // Held to the whole ranges present: a count of 100 before 24 bytes gives 3. Whether left()
        // is measured before or after the count is read does not matter, as 26 / 8 and 24 / 8 are
        // both 3.
        const qint64 count = std::min<qint64>(bytes.u16(), bytes.left() / 8);
        for (qint64 i = 0; i < count; ++i) {
            // The record holds both rows and then both columns, while addMerge takes one corner
            // after the other.
            const int firstRow = bytes.u16(), lastRow = bytes.u16();
            const int firstColumn = bytes.u16(), lastColumn = bytes.u16();
            if (!m_grid.addMerge(firstRow, firstColumn, lastRow, lastColumn))
                return false;
        }
        return true;
    }
    case Drawing:
        // A drawing may be spread over several records, so the bytes are just gathered here, in
        // stream order.
        m_drawing.append(record.data);
        for (const QByteArrayView &segment : records.continued())
            m_drawing.append(segment);
        return true;
    default:
        return true;
    }
}

bool SheetReader::placePictures()
{
    for (const XlsDrawing::Anchor &anchor : XlsDrawing::anchors(m_drawing)) {
        // Anchors count pictures from one, so picture 1 is looked up at 0. A number without a
        // picture gives a default entry, and an entry without a suffix is skipped.
        const XlsDrawing::Picture picture = m_book.pictures.value(anchor.picture - 1);
        if (picture.suffix.isEmpty())
            continue;
        const QString member = XlsPictures::member(anchor.picture, picture);
        if (!m_grid.setPicture(anchor.row, anchor.column, WorkbookPicture::path(m_path, member)))
            return false;
    }
    return true;
}

// Needs the offset of the sheet's BOF. Cells set before a failure stay in the grid, so a caller
// must go by the result.
bool SheetReader::read(qsizetype offset, QString *fault)
{
    Records records(m_book.stream, offset);
    Record record;
    if (!records.next(&record) || record.type != Bof) {
        m_damaged = true;
        *fault = QStringLiteral("文件已损坏（找不到工作表）");
        return false;
    }
    // The sheet's own BOF has been read. An embedded chart's BOF raises the depth to 2 and its EOF
    // brings it back to 1; the sheet's EOF gives 0 and ends the walk. Records at depth 2 or more
    // are passed over, which keeps a chart's cells out of the sheet.
    int depth = 1;
    while (depth > 0 && records.next(&record)) {
        if (record.type == Bof) {
            ++depth;
        } else if (record.type == Eof) {
            --depth;
        } else if (depth == 1 && !this->record(record, records)) {
            *fault = m_grid.fault();
            return false;
        }
    }
    // A formula still waiting when the walk ends has no later record to settle it.
    if (m_stringRow >= 0)
        formulaWithoutResult(m_stringRow, m_stringColumn);
    // Either a record ran past the stream, or the stream ended before the sheet's EOF.
    if (records.damaged() || depth > 0) {
        m_damaged = true;
        *fault = QStringLiteral("文件已损坏");
        return false;
    }
    if (!placePictures()) {
        *fault = m_grid.fault();
        return false;
    }
    return true;
}

} // namespace

namespace XlsSheet {

bool read(const XlsWorkbook &book, const QString &path, int sheet, SheetGrid &grid, Reading *reading,
          QString *fault)
{
    // The reading is left untouched here, so its damaged flag keeps the value the caller gave it.
    if (sheet < 0 || sheet >= book.sheets.size() || !book.sheets.at(sheet).worksheet)
        return true; // a chart or a module: no cells
    SheetReader reader(book, path, grid, reading);
    const bool read = reader.read(book.sheets.at(sheet).offset, fault);
    // Set on success and failure alike: it lets XlsReader::open tell a damaged sheet, which
    // refuses the workbook, from a passed bound, which does not.
    if (reading)
        reading->damaged = reader.damaged();
    return read;
}

} // namespace XlsSheet
