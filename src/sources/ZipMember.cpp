/*
 * Reads one member of a zip archive as a seekable QIODevice. Opening looks the entry up, checks it
 * against the size limit and starts unpacking; reads then continue from m_position, the count of
 * bytes unpacked so far. Seeking moves that same position, by unpacking and discarding.
 */
#include "ZipMember.h"

#include <zip.h>

#include <algorithm>

ZipMember::ZipMember(std::shared_ptr<ZipArchive> archive, quint64 index, qint64 size)
    : m_archive(std::move(archive)), m_index(index), m_size(size)
{
}

ZipMember::~ZipMember()
{
    // Runs before m_archive is released, so the archive is still held while its member is closed.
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
    // Unbuffered, so QIODevice does not read ahead and m_position stays in step with the device's
    // own position.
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

bool ZipMember::skipTo(qint64 position)
{
    // Unpacking only goes forward: from 5000, seeking to 2000 starts over and discards 2000 bytes,
    // while seeking to 40000 discards 35000 in at least three reads.
    if (position < m_position && !restart())
        return false;
    char scratch[16384];
    while (m_position < position) {
        const zip_int64_t got = zip_fread(m_file, scratch, zip_uint64_t(std::min<qint64>(sizeof scratch, position - m_position)));
        // Zero also fails: the data ended before the wanted position.
        if (got <= 0)
            return false;
        m_position += got;
    }
    return true;
}

bool ZipMember::seek(qint64 pos)
{
    if (pos < 0 || pos > m_size || !QIODevice::seek(pos))
        return false;
    return skipTo(pos);
}

qint64 ZipMember::readData(char *data, qint64 maxSize)
{
    if (!m_file)
        return -1;
    // Never past the stated size: a member that would unpack to more is cut there.
    const qint64 wanted = std::min(maxSize, m_size - m_position);
    if (wanted <= 0)
        return 0;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(wanted));
    if (got < 0)
        return -1;
    m_position += got;
    return got;
}
