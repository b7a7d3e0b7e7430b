#include "readers/workbook/XlsWorkbook.h"

#include "readers/workbook/WorkbookLimits.h"

using namespace XlsStream;

namespace {

QString damaged()
{
    return QStringLiteral("文件已损坏");
}

// Reads the shared strings: their count, then each string, a string cut at a record's end going
// on in the next CONTINUE record.
bool readStrings(QList<QByteArrayView> segments, const XlsText &text, QStringList &strings, QString *fault)
{
    Bytes bytes(std::move(segments));
    bytes.skip(4); // the count of cells that use them
    const quint32 unique = bytes.u32();
    qint64 characters = 0;
    // Each string takes three bytes at least: a count beyond that is damage, not an allocation.
    strings.reserve(qsizetype(std::min<qint64>(unique, bytes.left() / 3)));
    for (quint32 i = 0; i < unique && bytes.ok() && !bytes.atEnd(); ++i) {
        const QString string = text.read(bytes, 2);
        characters += string.size() + 1;
        if (characters > WorkbookLimits::TextCharacters) {
            *fault = QStringLiteral("文字总共超过 %1 个字").arg(WorkbookLimits::TextCharacters);
            return false;
        }
        if (bytes.ok())
            strings.append(string);
    }
    // Strings cut short by a damaged table are left out; the cells that name them stay empty.
    return true;
}

void readFormat(QByteArrayView data, const XlsText &text, QHash<int, QString> &codes)
{
    Bytes bytes(data);
    const int id = bytes.u16();
    const QString code = text.read(bytes, text.biff8() ? 2 : 1);
    if (bytes.ok() && codes.size() < WorkbookLimits::ZipEntries)
        codes.insert(id, code);
}

QString sheetName(QByteArrayView data, const XlsText &text, qsizetype *offset, bool *worksheet)
{
    Bytes bytes(data);
    *offset = qsizetype(bytes.u32());
    bytes.u8(); // hidden or shown: every sheet is offered
    *worksheet = bytes.u8() == 0;
    return text.read(bytes, 1);
}

// Walks the globals from the stream's first record to their EOF; `pictures` alone reads only
// the drawing group.
bool readGlobals(XlsWorkbook &book, bool picturesOnly, QString *fault)
{
    Records records(book.stream);
    Record record;
    const bool read = records.next(&record);
    // The beginnings of BIFF2, 3 and 4, whose records this reader does not know.
    const bool older = read && (record.type == 0x0009 || record.type == 0x0209 || record.type == 0x0409);
    if (!read || (record.type != Bof && !older) || record.data.size() < 4) {
        *fault = QStringLiteral("文件已损坏或不是表格文件");
        return false;
    }
    const int version = uchar(record.data.at(0)) | (uchar(record.data.at(1)) << 8);
    if (older || (version != 0x0600 && version != 0x0500)) {
        *fault = QStringLiteral("不支持 Excel 5.0 以前的 .xls 格式");
        return false;
    }
    book.biff8 = version == 0x0600;
    int codePage = book.biff8 ? 1200 : 1252;
    QList<QByteArrayView> sst;
    QList<QPair<QByteArrayView, int>> pending; // records read once the code page is known
    int sheets = 0, formats = 0;
    while (records.next(&record) && record.type != Eof) {
        switch (record.type) {
        case FilePass:
            *fault = QStringLiteral("文件设有密码");
            return false;
        case CodePage:
            if (record.data.size() >= 2)
                codePage = uchar(record.data.at(0)) | (uchar(record.data.at(1)) << 8);
            break;
        case DateMode:
            book.from1904 = record.data.size() >= 2 && (record.data.at(0) || record.data.at(1));
            break;
        case BoundSheet:
            if (++sheets > WorkbookLimits::Sheets) {
                *fault = QStringLiteral("工作表超过 %1 张").arg(WorkbookLimits::Sheets);
                return false;
            }
            pending.append({record.data, record.type});
            break;
        case Format:
            // Formats beyond those a cell format can name are never shown.
            if (++formats <= WorkbookLimits::ZipEntries)
                pending.append({record.data, record.type});
            break;
        case Xf:
            if (book.formatOfXf.size() < WorkbookLimits::ZipEntries)
                book.formatOfXf.append(
                    record.data.size() >= 4 ? uchar(record.data.at(2)) | (uchar(record.data.at(3)) << 8) : 0);
            break;
        case Sst:
            sst = QList<QByteArrayView>{record.data} + records.continued();
            break;
        case DrawingGroup:
            // Joined as they come: no more bytes than the stream has.
            book.drawingGroup.append(record.data);
            for (const QByteArrayView &segment : records.continued())
                book.drawingGroup.append(segment);
            break;
        default:
            break;
        }
    }
    if (records.damaged() && !picturesOnly) {
        *fault = damaged();
        return false;
    }
    book.pictures = XlsDrawing::pictures(book.drawingGroup);
    if (picturesOnly)
        return true;

    book.text = std::make_shared<const XlsText>(book.biff8, codePage);
    for (const auto &[data, type] : std::as_const(pending)) {
        if (type == Format) {
            readFormat(data, *book.text, book.codes);
            continue;
        }
        XlsWorkbook::Sheet sheet;
        sheet.name = sheetName(data, *book.text, &sheet.offset, &sheet.worksheet);
        book.sheets.append(sheet);
    }
    if (book.sheets.isEmpty()) {
        *fault = damaged() + QStringLiteral("（没有工作表）");
        return false;
    }
    return !book.biff8 || sst.isEmpty() || readStrings(sst, *book.text, book.strings, fault);
}

} // namespace

std::optional<XlsWorkbook> XlsWorkbook::read(QByteArray stream, QString *fault)
{
    XlsWorkbook book;
    book.stream = std::move(stream);
    if (!readGlobals(book, false, fault))
        return std::nullopt;
    return book;
}

std::optional<XlsWorkbook> XlsWorkbook::readPictures(QByteArray stream)
{
    XlsWorkbook book;
    book.stream = std::move(stream);
    QString fault;
    if (!readGlobals(book, true, &fault))
        return std::nullopt;
    return book;
}
