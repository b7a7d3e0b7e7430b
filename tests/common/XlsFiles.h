#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

#include <cstring>
#include <numeric>

// Binary Excel workbooks (.xls) written record by record, as Excel 95 (BIFF5) and Excel 97 and
// later (BIFF8) lay them out: the records in a workbook stream, the stream in a compound file
// written by libgsf. Small enough to show one fault each: a code page, a string cut across
// CONTINUE records, a password, a record cut short.
namespace XlsFiles {

inline QByteArray u16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(quint16(value), bytes.data());
    return bytes;
}

inline QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray f64(double value)
{
    QByteArray bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

inline QByteArray record(int type, const QByteArray &data)
{
    return u16(type) + u16(int(data.size())) + data;
}

// A BIFF8 string's characters in two bytes each, their option flags first.
inline QByteArray wide(const QString &text)
{
    QByteArray bytes("\x01", 1);
    for (QChar c : text)
        bytes += u16(c.unicode());
    return bytes;
}

// BIFF8 strings: a two-byte count (XLUnicodeString) or a one-byte count (in BOUNDSHEET).
inline QByteArray string8(const QString &text)
{
    return u16(int(text.size())) + wide(text);
}
inline QByteArray shortString8(const QString &text)
{
    return QByteArray(1, char(text.size())) + wide(text);
}

// The beginning of a substream: the globals (0x0005) or a worksheet (0x0010).
inline QByteArray bof(bool biff8, int kind)
{
    return record(0x0809, u16(biff8 ? 0x0600 : 0x0500) + u16(kind) + QByteArray(biff8 ? 12 : 4, '\0'));
}

inline QByteArray eof()
{
    return record(0x000A, {});
}

// A cell's position and cell format.
inline QByteArray at(int row, int column, int xf = 0)
{
    return u16(row) + u16(column) + u16(xf);
}

// A BIFF8 cell of text kept in the cell's record (LABEL).
inline QByteArray label8(int row, int column, const QString &text)
{
    return record(0x0204, at(row, column) + string8(text));
}

struct Sheet {
    QByteArray name; // as BOUNDSHEET holds it: its count and bytes (BIFF5) or shortString8 (BIFF8)
    QByteArray records;
};

// Lays out a workbook stream: the globals (BOF, `globals`, a BOUNDSHEET a sheet pointing at its
// BOF, EOF), then each sheet (BOF, its records, EOF).
inline QByteArray stream(bool biff8, const QByteArray &globals, const QList<Sheet> &sheets)
{
    qsizetype size = bof(biff8, 5).size() + globals.size() + eof().size();
    for (const Sheet &sheet : sheets)
        size += 4 + 6 + sheet.name.size();
    QByteArray bound, bodies;
    for (const Sheet &sheet : sheets) {
        bound += record(0x0085, u32(quint32(size + bodies.size())) + QByteArray(2, '\0') + sheet.name);
        bodies += bof(biff8, 0x10) + sheet.records + eof();
    }
    return bof(biff8, 5) + globals + bound + eof() + bodies;
}

// Writes a compound file holding the streams given, by name.
inline bool writeCompound(const QString &path, const QList<QPair<QString, QByteArray>> &streams)
{
    GError *error = nullptr;
    GsfOutput *file = gsf_output_stdio_new(path.toUtf8().constData(), &error);
    if (!file) {
        g_clear_error(&error);
        return false;
    }
    GsfOutfile *compound = gsf_outfile_msole_new(file);
    bool written = compound != nullptr;
    for (const auto &[name, bytes] : streams) {
        GsfOutput *child = written ? gsf_outfile_new_child(compound, name.toUtf8().constData(), FALSE)
                                   : nullptr;
        written = child
            && gsf_output_write(child, size_t(bytes.size()),
                                reinterpret_cast<const guint8 *>(bytes.constData()));
        if (child) {
            gsf_output_close(child);
            g_object_unref(child);
        }
    }
    if (compound) {
        written = gsf_output_close(GSF_OUTPUT(compound)) && written;
        g_object_unref(compound);
    }
    g_object_unref(file); // closed with the compound file

    return written;
}

inline bool writeXls(const QString &path, bool biff8, const QByteArray &globals, const QList<Sheet> &sheets)
{
    return writeCompound(path,
                         {{biff8 ? QStringLiteral("Workbook") : QStringLiteral("Book"),
                           stream(biff8, globals, sheets)}});
}

// The workbook of the records tests: BIFF8 with its shared strings cut across a CONTINUE record
// (the cut string going on in two-byte characters), a number format of its own, formulas of each
// kind of stored result, a merged class, and two sheets.
inline QByteArray biff8Globals(const QByteArray &extra = {})
{
    const QByteArray xfs = record(0x00E0, u16(0) + u16(0) + QByteArray(16, '\0'))
        + record(0x00E0, u16(0) + u16(14) + QByteArray(16, '\0'))
        + record(0x00E0, u16(0) + u16(164) + QByteArray(16, '\0'));
    const QByteArray sst = record(0x00FC,
                                  u32(9) + u32(5) + string8(QStringLiteral("班级"))
                                      + string8(QStringLiteral("姓名")) + string8(QStringLiteral("一班"))
                                      + u16(6)
                                      + QByteArray("\x00"
                                                   "ABC",
                                                   4))
        + record(0x003C, wide(QStringLiteral("王小明")) + string8(QStringLiteral("二班")));
    return extra + record(0x0042, u16(1200)) + record(0x041E, u16(164) + string8(QStringLiteral("000000")))
        + xfs + sst;
}

inline QByteArray formula(int row, int column, const QByteArray &result, const QByteArray &tokens)
{
    return record(0x0006, at(row, column) + result + u16(0) + u32(0) + u16(int(tokens.size())) + tokens);
}

inline QList<Sheet> biff8Sheets()
{
    const auto shared = [](int row, int column, int index) {
        return record(0x00FD, at(row, column) + u32(index));
    };
    const auto label = label8;
    const QByteArray noNumber = QByteArray::fromHex("000000000000FFFF");
    QByteArray first = shared(0, 0, 0) + shared(0, 1, 1) + label(0, 2, QStringLiteral("成绩"))
        + label(0, 3, QStringLiteral("备注"));
    first += shared(1, 0, 2) + shared(1, 1, 3) + formula(1, 2, f64(95.5), QByteArray("\x1F", 1) + f64(95.5))
        + formula(1, 3, noNumber, QByteArray("\x17\x02\x01", 3) + wide(QStringLiteral("优秀")).mid(1))
        + record(0x0207, string8(QStringLiteral("优秀")));
    // Two numbers in one record: a whole number, and one kept a hundred times larger.
    // The row hidden (ROW with its height zero), which is read as if shown.
    first += record(0x0208, u16(2) + u16(0) + u16(4) + u16(255) + u32(0) + u16(0x0020 | 0x0100) + u16(0x0F));
    first += label(2, 1, QStringLiteral("李四"))
        + record(0x00BD,
                 u16(2) + u16(2) + u16(0) + u32(88 << 2 | 2) + u16(0) + u32(123450 << 2 | 3) + u16(3));
    first += shared(3, 0, 4) + label(3, 1, QStringLiteral("张三"))
        + formula(3, 2, QByteArray::fromHex("010001000000FFFF"), QByteArray("\x1D\x01", 2))
        + formula(3, 3, QByteArray::fromHex("020007000000FFFF"), QByteArray::fromHex("1E01001E000006"));
    first += label(4, 1, QStringLiteral("赵六")) + record(0x0203, at(4, 2, 2) + f64(12))
        + record(0x027E, at(4, 3, 1) + u32(40973 << 2 | 2));
    first += record(0x00E5, u16(1) + u16(1) + u16(2) + u16(0) + u16(0));
    const QByteArray second = label(0, 0, QStringLiteral("学号")) + label(1, 0, QStringLiteral("0101"));
    return {{shortString8(QStringLiteral("名单")), first}, {shortString8(QStringLiteral("第二张")), second}};
}

// A BIFF5 workbook of one sheet in a code page: its name and cells given as the code page's bytes.
inline QByteArray biff5Globals(int codePage, bool from1904)
{
    return record(0x0042, u16(codePage)) + (from1904 ? record(0x0022, u16(1)) : QByteArray())
        + record(0x00E0, u16(0) + u16(0) + QByteArray(12, '\0'))
        + record(0x00E0, u16(0) + u16(14) + QByteArray(12, '\0'));
}

inline QByteArray label5(int row, int column, const QByteArray &bytes)
{
    return record(0x0204, at(row, column) + u16(int(bytes.size())) + bytes);
}

inline Sheet sheet5(const QByteArray &name, const QByteArray &records)
{
    return {QByteArray(1, char(name.size())) + name, records};
}

// An Office drawing record: its version and instance, its type, its content.
inline QByteArray art(int version, int instance, int type, const QByteArray &content)
{
    return u16(version | (instance << 4)) + u16(type) + u32(quint32(content.size())) + content;
}

// Splits a record's content as Excel does, into the record and CONTINUE records of 8224 bytes.
inline QByteArray continued(int type, const QByteArray &content)
{
    QByteArray records = record(type, content.left(8224));
    for (qsizetype at = 8224; at < content.size(); at += 8224)
        records += record(0x003C, content.mid(at, 8224));
    return records;
}

// The drawing group (MSODRAWINGGROUP) of a workbook whose picture store holds these pictures,
// each its record type (0xF01E PNG, 0xF01D JPEG, 0xF01F a bitmap without its file header, 0xF01A
// an EMF metafile) and its bytes.
inline QByteArray drawingGroup(const QList<QPair<int, QByteArray>> &pictures)
{
    QByteArray store;
    for (const auto &[type, bytes] : pictures) {
        const int instance = type == 0xF01E ? 0x6E0 : type == 0xF01D ? 0x46A : type == 0xF01F ? 0x7A8 : 0x3D4;
        const int kind = type == 0xF01E ? 6 : type == 0xF01D ? 5 : type == 0xF01F ? 7 : 2;
        // A metafile's header is 34 bytes after its identifier; the others' a tag byte.
        const QByteArray blip = art(0, instance, type,
                                    QByteArray(16, '\x11') + QByteArray(type == 0xF01A ? 34 : 1, '\xFF')
                                        + bytes);
        const QByteArray entry = QByteArray(1, char(kind)) + QByteArray(1, char(kind))
            + QByteArray(16, '\x11') + u16(0xFF) + u32(quint32(blip.size())) + u32(1) + u32(0)
            + QByteArray(4, '\0') + blip;
        store += art(2, kind, 0xF007, entry);
    }
    return continued(0x00EB,
                     art(0xF, 0, 0xF000,
                         art(0, 0, 0xF006, QByteArray(16, '\0'))
                             + art(0xF, int(pictures.size()), 0xF001, store)));
}

struct Shape {
    int row, column, picture; // the picture's entry in the store, from 1
};

// A sheet's drawing as Excel writes it: the drawing's and the group's headers (their lengths
// counting every shape) and the first shape in the first MSODRAWING record, each further shape in
// one of its own, each shape followed by its OBJ record.
inline QByteArray drawing(const QList<Shape> &shapes)
{
    QList<QByteArray> parts;
    for (int i = 0; i < shapes.size(); ++i) {
        const Shape &s = shapes.at(i);
        const QByteArray anchor = u16(0) + u16(s.column) + u16(0) + u16(s.row) + u16(0) + u16(s.column + 1)
            + u16(0) + u16(s.row + 1) + u16(0);
        parts << art(0xF, 0, 0xF004,
                     art(2, 75, 0xF00A, u32(quint32(1025 + i)) + u32(0xA00))
                         + art(3, 1, 0xF00B, u16(0x4104) + u32(quint32(s.picture)))
                         + art(0, 0, 0xF010, anchor) + art(0, 0, 0xF011, {}));
    }
    const QByteArray group = art(0xF, 0, 0xF004,
                                 art(1, 0, 0xF009, QByteArray(16, '\0'))
                                     + art(2, 0, 0xF00A, u32(1024) + u32(5)));
    QByteArray shapesBytes = group;
    for (const QByteArray &part : parts)
        shapesBytes += part;
    const QByteArray whole = art(0xF, 0, 0xF002,
                                 art(0, 1, 0xF008, u32(quint32(shapes.size() + 1)) + u32(1025))
                                     + art(0xF, 0, 0xF003, shapesBytes));
    const QByteArray object = record(0x005D,
                                     QByteArray::fromHex("15001200080001001160000000000000000000000000"));
    QByteArray records;
    qsizetype at = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const qsizetype end = whole.size()
            - std::accumulate(parts.begin() + i + 1, parts.end(), qsizetype(0),
                              [](qsizetype n, const QByteArray &p) { return n + p.size(); });
        records += record(0x00EC, whole.mid(at, end - at)) + object;
        at = end;
    }
    return records;
}

} // namespace XlsFiles
