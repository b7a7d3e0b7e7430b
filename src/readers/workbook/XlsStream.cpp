/*
 * Copies the workbook stream out of its compound file and gives two cursors to decode it. read and
 * readStream open the container through libgsf, find a stream by name and copy it whole once its
 * size is within a limit. Records then walks such a copy and hands out views into it, so the bytes
 * must outlive the records; Bytes decodes values from one record, or from several segments as if
 * they were joined. Both cursors remember failure and move to their end, so callers can read on
 * and ask damaged() or ok() afterwards.
 */
#include "readers/workbook/XlsStream.h"

#include "readers/workbook/WorkbookLimits.h"

#include <QFile>
#include <QFileInfo>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// libgsf tells of every damage it meets on standard error, through GLib's log: a damaged file is
// our message to give, once, so its words are dropped while this thread reads a compound file.
// Other messages of the process go on as before.
thread_local bool readingCompound = false;

// GLib calls this on the thread that logs, and the flag belongs to that thread, so a message from
// another thread still reaches the default handler.
void dropWhileReading(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    if (!readingCompound)
        g_log_default_handler(domain, level, message, nullptr);
}

// Silences libgsf on this thread for as long as it lives. The flag is no count: a second Quiet
// inside the first would let messages through again as soon as it ended.
struct Quiet {
    Quiet()
    {
        static std::once_flag installed;
        // Handlers are set for the whole process and stay, so they are installed once, even when
        // several threads open files together.
        std::call_once(installed, [] {
            const auto levels = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
            // The null domain catches messages logged without one. Its cast gives the list a
            // single element type, without which the loop would not compile.
            for (const char *domain : {"libgsf:msole", "libgsf", static_cast<const char *>(nullptr)})
                g_log_set_handler(domain, levels, dropWhileReading, nullptr);
        });
        readingCompound = true;
    }
    ~Quiet() { readingCompound = false; }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;
};

// GsfInput and GsfInfile are GObjects, so their owners give back a reference instead of deleting.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Input = std::unique_ptr<GsfInput, Unref>;
using Infile = std::unique_ptr<GsfInfile, Unref>;

// Opens the compound file; none (and the GLib error dropped) when it is not one.
Infile openCompound(const QString &path)
{
    GError *error = nullptr;
    Input file(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (error)
        g_error_free(error);
    if (!file)
        return nullptr;
    // GLib expects a null error pointer on entry, and after a failure above this one would still
    // point to freed memory.
    error = nullptr;
    // The compound file holds on to the input it needs, so `file` may drop its own reference on
    // return.
    Infile compound(gsf_infile_msole_new(file.get(), &error));
    if (error)
        g_error_free(error);
    return compound;
}

// Finds a stream of the compound file's root by its name, letter case aside (some writers spell
// "WORKBOOK").
Input childNamed(GsfInfile *compound, const QString &name)
{
    // For something that cannot have children libgsf gives -1, and the loop does not run.
    const int children = gsf_infile_num_children(compound);
    for (int i = 0; i < children; ++i) {
        const char *child = gsf_infile_name_by_index(compound, i);
        if (child && QString::fromUtf8(child).compare(name, Qt::CaseInsensitive) == 0)
            return Input(gsf_infile_child_by_index(compound, i));
    }
    return nullptr;
}

std::optional<QByteArray> readWhole(GsfInput *input, qint64 limit)
{
    const gsf_off_t size = gsf_input_size(input);
    // Checked before the allocation, so a size stated by a damaged file cannot ask for more memory
    // than the limit.
    if (size < 0 || size > limit)
        return std::nullopt;
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qsizetype at = 0; at < bytes.size();) {
        // Reads at most 1 MiB at a time: 2.5 MiB takes three calls, the last for half a MiB. A
        // failed call drops what was read before it, and an empty stream gives an empty array, not
        // none.
        const qsizetype chunk = std::min<qsizetype>(bytes.size() - at, 1 << 20);
        if (!gsf_input_read(input, size_t(chunk), reinterpret_cast<guint8 *>(bytes.data() + at)))
            return std::nullopt;
        at += chunk;
    }
    return bytes;
}

} // namespace

namespace XlsStream {

std::optional<QByteArray> readStream(const QString &path, const QString &name, qint64 limit)
{
    // Declared before the libgsf objects so that it is destroyed after them, and messages given
    // while they are released are dropped too.
    const Quiet quiet;
    const Infile compound = openCompound(path);
    if (!compound)
        return std::nullopt;
    const Input stream = childNamed(compound.get(), name);
    return stream ? readWhole(stream.get(), limit) : std::nullopt;
}

std::optional<QByteArray> read(const QString &path, QString *fault)
{
    // A missing file has size 0 here and is refused when it is opened.
    if (QFileInfo(path).size() > WorkbookLimits::XlsFileBytes) {
        *fault = QStringLiteral("文件超过 %1 MB").arg(WorkbookLimits::XlsFileBytes >> 20);
        return std::nullopt;
    }
    const Quiet quiet;
    const Infile compound = openCompound(path);
    if (!compound) {
        *fault = QStringLiteral("文件已损坏或不是表格文件");
        return std::nullopt;
    }
    // Tried first, so a file that holds both streams is read from "Workbook".
    Input stream = childNamed(compound.get(), QStringLiteral("Workbook"));
    if (!stream)
        stream = childNamed(compound.get(), QStringLiteral("Book"));
    if (!stream) {
        // An Office Open XML workbook saved with a password is a compound file holding the
        // encrypted package, where a .xls file holds its workbook stream.
        *fault = childNamed(compound.get(), QStringLiteral("EncryptedPackage"))
            ? QStringLiteral("文件设有密码")
            : QStringLiteral("文件已损坏或不是表格文件（其中没有工作簿）");
        return std::nullopt;
    }
    // The stream's size is stated inside the container, so it is held to the bound apart from the
    // size of the file.
    std::optional<QByteArray> bytes = readWhole(stream.get(), WorkbookLimits::XlsFileBytes);
    if (!bytes)
        *fault = QStringLiteral("文件已损坏（工作簿读不完整）");
    return bytes;
}

Records::Records(QByteArrayView stream, qsizetype from)
    : m_stream(stream)
    , m_at(from)
{
    // An offset equal to the size is no damage: the walk simply has nothing to give.
    if (from < 0 || from > stream.size()) {
        m_at = stream.size();
        m_damaged = true;
    }
}

// Looks at the record without moving, and leaves `record` as it was on failure. The bytes 03 02 0E
// 00 are type 0x0203 with 14 bytes of data, so the next header stands 18 bytes on.
bool Records::peek(Record *record) const
{
    if (m_stream.size() - m_at < 4)
        return false;
    const auto *header = reinterpret_cast<const uchar *>(m_stream.data() + m_at);
    const qsizetype length = header[2] | (header[3] << 8);
    if (m_stream.size() - m_at - 4 < length)
        return false;
    record->type = quint16(header[0] | (header[1] << 8));
    record->data = m_stream.sliced(m_at + 4, length);
    record->offset = m_at;
    return true;
}

bool Records::next(Record *record)
{
    if (!peek(record)) {
        // A few bytes of padding may end a stream; a header whose record runs past it is damage.
        m_damaged = m_damaged || m_stream.size() - m_at >= 4;
        // Standing at the end makes later calls give false as well.
        m_at = m_stream.size();
        return false;
    }
    m_at += 4 + record->data.size();
    return true;
}

QList<QByteArrayView> Records::continued()
{
    QList<QByteArrayView> segments;
    Record record;
    constexpr qsizetype most = WorkbookLimits::XlsFileBytes / 8224 + 1;
    // A CONTINUE that runs past the stream also ends the loop. It is left in place, and the
    // following next() reports it as damage.
    while (segments.size() < most && peek(&record) && record.type == Continue) {
        segments.append(record.data);
        m_at += 4 + record.data.size();
    }
    return segments;
}

Bytes::Bytes(QByteArrayView data)
    : Bytes(QList<QByteArrayView>{data})
{}

// Adds up the segments beforehand, so take() and skip() can refuse a count before moving. The
// segments are views and are not copied.
Bytes::Bytes(QList<QByteArrayView> segments)
    : m_segments(std::move(segments))
{
    for (const QByteArrayView &segment : std::as_const(m_segments))
        m_left += segment.size();
}

// Keeps the place and the count of bytes left in step; the caller holds `count` to the current
// segment.
void Bytes::advance(qsizetype count)
{
    m_at += count;
    m_left -= count;
}

// Puts the cursor at the end, so loops that watch left() or atEnd() stop.
bool Bytes::fail()
{
    m_ok = false;
    m_left = 0;
    m_segment = int(m_segments.size());
    m_at = 0;
    return false;
}

bool Bytes::settle()
{
    // Empty segments are passed too. m_left stays as it is, since the bytes of a finished segment
    // were already taken off.
    while (m_segment < m_segments.size() && m_at >= m_segments.at(m_segment).size()) {
        ++m_segment;
        m_at = 0;
    }
    return m_segment < m_segments.size();
}

qint64 Bytes::left() const
{
    return m_ok ? m_left : 0;
}

QByteArray Bytes::take(qint64 count)
{
    // All or nothing: a count that is too large gives no bytes and fails the cursor, even if some
    // were left.
    if (count < 0 || count > left()) {
        fail();
        return {};
    }
    QByteArray out;
    out.reserve(qsizetype(count));
    while (count > 0 && settle()) {
        const QByteArrayView segment = m_segments.at(m_segment);
        // Four bytes wanted with three left in this segment come as a chunk of 3 and then 1 from
        // the next.
        const qsizetype chunk = std::min<qint64>(count, segment.size() - m_at);
        out.append(segment.sliced(m_at, chunk));
        advance(chunk);
        count -= chunk;
    }
    return out;
}

void Bytes::skip(qint64 count)
{
    if (count < 0 || count > left()) {
        fail();
        return;
    }
    while (count > 0 && settle()) {
        const qsizetype chunk = std::min<qint64>(count, m_segments.at(m_segment).size() - m_at);
        advance(chunk);
        count -= chunk;
    }
}

quint8 Bytes::u8()
{
    if (!m_ok || !settle()) {
        fail();
        return 0;
    }
    const quint8 value = quint8(m_segments.at(m_segment).at(m_at));
    advance(1);
    return value;
}

quint16 Bytes::u16()
{
    // Goes through take() so that a value may lie across two segments.
    const QByteArray b = take(2);
    return b.size() == 2 ? quint16(uchar(b[0]) | (uchar(b[1]) << 8)) : 0;
}

quint32 Bytes::u32()
{
    const QByteArray b = take(4);
    // Each byte is widened first: as a plain int, a top byte of 0x80 or more would not fit once
    // shifted by 24.
    return b.size() == 4 ? quint32(uchar(b[0])) | (quint32(uchar(b[1])) << 8) | (quint32(uchar(b[2])) << 16)
            | (quint32(uchar(b[3])) << 24)
                         : 0;
}

double Bytes::f64()
{
    const QByteArray b = take(8);
    double value = 0;
    if (b.size() == 8)
        std::memcpy(&value, b.constData(), 8); // little-endian, as the machines we run on
    return value;
}

// `count` is in characters, not bytes. On failure the characters read so far are returned, so
// callers must ask ok().
QString Bytes::characters(int count, bool wide)
{
    QString text;
    if (count < 0 || !m_ok)
        return text;
    text.reserve(count);
    while (text.size() < count) {
        if (!settle()) {
            fail();
            return text;
        }
        const QByteArrayView segment = m_segments.at(m_segment);
        if (m_at == 0 && m_segment > 0 && !text.isEmpty()) {
            // A CONTINUE in the middle of the characters: its first byte says their width.
            wide = segment.at(0) & 1;
            advance(1);
            // Back to settle(), because the segment may have held nothing but that byte.
            continue;
        }
        const qsizetype width = wide ? 2 : 1;
        // Ten wide characters with 12 bytes left here give 6; if the next segment starts with a
        // flag of 0, the other 4 take one byte each.
        const qsizetype here = std::min<qsizetype>(count - text.size(), (segment.size() - m_at) / width);
        if (here == 0) {
            fail(); // half a character before the segment's end
            return text;
        }
        const auto *bytes = reinterpret_cast<const uchar *>(segment.data() + m_at);
        for (qsizetype i = 0; i < here; ++i)
            text.append(QChar(wide ? char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)) : char16_t(bytes[i])));
        advance(here * width);
    }
    return text;
}

} // namespace XlsStream
