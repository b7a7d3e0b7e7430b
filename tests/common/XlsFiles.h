#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

#include <cstring>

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

} // namespace XlsFiles
