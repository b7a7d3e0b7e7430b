#include "pictures/DecodingMemory.h"

#include <QThread>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr qint64 MiB = 1024 * 1024;

qint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

} // namespace

qint64 DecodingMemory::defaultLimit(int threads, qint64 memory)
{
    const qint64 floor = 256 * MiB;
    const qint64 ceiling = memory > 0 ? std::max(floor, memory / 4) : floor;
    return std::clamp(qint64(std::max(1, threads)) * 128 * MiB, floor, ceiling);
}

DecodingMemory &DecodingMemory::shared()
{
    // It is sized once, for the cores this process may run on (its CPU affinity).
    static DecodingMemory memory(defaultLimit(QThread::idealThreadCount(), physicalMemory()));
    return memory;
}

qint64 DecodingMemory::limit() const
{
    QMutexLocker lock(&m_mutex);
    return m_limit;
}

void DecodingMemory::setLimit(qint64 limit)
{
    QMutexLocker lock(&m_mutex);
    m_limit = limit;
    m_changed.wakeAll();
}

qint64 DecodingMemory::inUse() const
{
    QMutexLocker lock(&m_mutex);
    return m_inUse;
}

int DecodingMemory::running() const
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

int DecodingMemory::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return m_waiting;
}

DecodingMemory::Admission DecodingMemory::admit(qint64 bytes)
{
    bytes = std::max<qint64>(0, bytes);
    QMutexLocker lock(&m_mutex);
    const quint64 ticket = m_nextTicket++;
    ++m_waiting;
    while (ticket != m_serving || (m_running > 0 && m_inUse + bytes > m_limit))
        m_changed.wait(&m_mutex);
    --m_waiting;
    ++m_serving;
    ++m_running;
    m_inUse += bytes;
    m_changed.wakeAll(); // the next in turn may fit too
    return Admission(this, bytes);
}

void DecodingMemory::give(qint64 bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        --m_running;
        m_inUse -= bytes;
        m_changed.wakeAll();
    }
    // glibc keeps a large block freed on a worker thread in that thread's own arena, where no
    // other thread reuses it: after a HEIC photo on each of eight workers, eight sets of its
    // planes stayed in memory. The memory is given back to the system when a large decode ends.
    if (bytes >= LargeDecodeBytes)
        ::malloc_trim(0);
}

DecodingMemory::Admission &DecodingMemory::Admission::operator=(Admission &&other) noexcept
{
    if (this != &other) {
        release();
        m_memory = other.m_memory;
        m_bytes = other.m_bytes;
        other.m_memory = nullptr;
    }
    return *this;
}

void DecodingMemory::Admission::release()
{
    if (m_memory)
        m_memory->give(m_bytes);
    m_memory = nullptr;
}
