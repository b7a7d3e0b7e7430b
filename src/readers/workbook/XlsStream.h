#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The records of a .xls file's workbook stream. A .xls file is a compound file (OLE2, read by
// libgsf) whose stream "Workbook" (BIFF8, Excel 97 and later) or "Book" (BIFF5/7, Excel 5 and 95)
// is a row of records, each a type, a length and that many bytes. Everything here is bounded by
// the stream: a record that runs past its end ends the walk as damage, a read past a record's end
// gives zeros and marks the reading failed, so that nothing is ever read beyond what the file has.
namespace XlsStream {

// Reads the workbook stream whole; none with the fault in Chinese (a file that is no compound
// file, has no workbook stream, is a workbook saved with a password, or is beyond the size bound).
std::optional<QByteArray> read(const QString &path, QString *fault);

// Reads a compound file's stream by its name (letter case aside) whole, no larger than `limit`;
// none when the file or the stream cannot be read.
std::optional<QByteArray> readStream(const QString &path, const QString &name, qint64 limit);

// The record types this reader knows.
enum Type : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    BoundSheet = 0x0085,
    CodePage = 0x0042,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Sst = 0x00FC,
    Continue = 0x003C,
    Format = 0x041E,
    Xf = 0x00E0,
    LabelSst = 0x00FD,
    Label = 0x0204,
    RString = 0x00D6,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    BoolErr = 0x0205,
    Formula = 0x0006,
    String = 0x0207,
    MergedCells = 0x00E5,
    DrawingGroup = 0x00EB,
    Drawing = 0x00EC,
};

struct Record {
    quint16 type = 0;
    QByteArrayView data;
    qsizetype offset = 0; // of its header in the stream
};

// Walks the records of a stream from an offset.
class Records {
public:
    explicit Records(QByteArrayView stream, qsizetype from = 0);
    // Gives the next record; false at the end of the stream, or at a record that runs past it
    // (damaged() then tells so).
    bool next(Record *record);
    // Gives the CONTINUE records that follow the one last given, taking them from the walk: as
    // many as the largest record a bound lets through needs (WorkbookLimits::XlsFileBytes in
    // records of 8224 bytes); the rest are left in the walk, which passes over them.
    QList<QByteArrayView> continued();
    bool damaged() const { return m_damaged; }

private:
    bool peek(Record *record) const;

    QByteArrayView m_stream;
    qsizetype m_at = 0;
    bool m_damaged = false;
};

// Reads little-endian values from a record and the CONTINUE records after it, as one row of
// segments. Past the end a read gives zero and ok() turns false for good.
class Bytes {
public:
    explicit Bytes(QByteArrayView data);
    explicit Bytes(QList<QByteArrayView> segments);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    double f64();
    // Passes over bytes, across segments.
    void skip(qint64 count);
    // Gives the next bytes, copied across segments; empty (and not ok) when fewer are left.
    QByteArray take(qint64 count);
    // Reads the characters of a BIFF8 string whose option flags were read: one byte each (their
    // high byte zero) or two. A string cut at a segment's end goes on in the next one, which
    // starts with option flags of its own that say the width of the rest.
    QString characters(int count, bool wide);

    bool ok() const { return m_ok; }
    qint64 left() const;
    bool atEnd() const { return left() == 0; }

private:
    bool settle(); // moves past finished segments; false at the end of all
    bool fail();
    void advance(qsizetype count); // within the segment it stands in

    QList<QByteArrayView> m_segments;
    int m_segment = 0;
    qsizetype m_at = 0;
    qint64 m_left = 0; // in all segments, from here
    bool m_ok = true;
};

} // namespace XlsStream
