#include "readers/workbook/ZipMember.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

ZipMember::ZipMember(std::shared_ptr<ZipArchive> archive, quint64 index, qint64 size)
    : m_archive(std::move(archive))
    , m_index(index)
    , m_size(size)
{}

ZipMember::~ZipMember()
{
    if (m_file)
        zip_fclose(m_file);
}

std::unique_ptr<ZipMember> ZipMember::open(std::shared_ptr<ZipArchive> archive, const QString &name,
                                           qint64 limit, QString *fault)
{
    const std::optional<ZipArchive::Entry> entry = archive->entry(name);
    if (!entry) {
        *fault = QStringLiteral("其中没有 %1").arg(name);
        return nullptr;
    }
    if (const QString refused = ZipArchive::refusal(*entry, limit); !refused.isEmpty()) {
        *fault = QStringLiteral("其中的 %1 %2").arg(name, refused);
        return nullptr;
    }
    std::unique_ptr<ZipMember> member(new ZipMember(std::move(archive), entry->index, entry->size));
    if (!member->restart()) {
        *fault = QStringLiteral("其中的 %1 读不出来（文件已损坏）").arg(name);
        return nullptr;
    }
    member->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return member;
}

bool ZipMember::restart()
{
    if (m_file)
        zip_fclose(m_file);
    m_file = zip_fopen_index(m_archive->handle(), m_index, 0);
    m_position = 0;
    return m_file != nullptr;
}

namespace {
constexpr qint64 HeadBytes = 64 * 1024;
}

qint64 ZipMember::pull(char *data, qint64 count)
{
    // Nothing is read past the stated size: a member that would unpack to more is cut there.
    count = std::min(count, m_size - m_position);
    if (count <= 0)
        return 0;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(count));
    if (got <= 0) {
        m_damaged = m_damaged || got < 0;
        return got < 0 ? -1 : 0;
    }
    if (m_position + got == m_size) {
        // At its stated end the member is read once more, so that libzip compares the checksum of
        // what was unpacked with the one the archive keeps: a member changed after packing, or one
        // that unpacks to more than its size, is damage, and none of its last bytes are given.
        char beyond = 0;
        if (zip_fread(m_file, &beyond, 1) != 0) {
            m_damaged = true;
            return -1;
        }
    }
    if (m_position == m_head.size() && m_head.size() < HeadBytes)
        m_head.append(data, qsizetype(std::min<qint64>(got, HeadBytes - m_head.size())));
    m_position += got;
    return got;
}

bool ZipMember::skipTo(qint64 position)
{
    if (position < m_position && !restart())
        return false;
    char scratch[16384];
    while (m_position < position) {
        if (pull(scratch, std::min<qint64>(sizeof scratch, position - m_position)) <= 0)
            return false;
    }
    return true;
}

bool ZipMember::seek(qint64 pos)
{
    if (pos < 0 || pos > m_size || !QIODevice::seek(pos))
        return false;
    m_at = pos; // the packed data moves when it is read from
    return true;
}

qint64 ZipMember::readData(char *data, qint64 maxSize)
{
    if (!m_file)
        return -1;
    qint64 done = 0;
    if (m_at < m_head.size()) {
        done = std::min<qint64>(maxSize, m_head.size() - m_at);
        std::memcpy(data, m_head.constData() + m_at, size_t(done));
        m_at += done;
        if (done == maxSize)
            return done;
    }
    if (m_position != m_at && !skipTo(m_at))
        return done > 0 ? done : -1;
    const qint64 got = pull(data + done, maxSize - done);
    if (got < 0)
        return done > 0 ? done : -1;
    m_at += got;
    return done + got;
}
