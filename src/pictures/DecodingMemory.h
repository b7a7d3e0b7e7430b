#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <QtGlobal>

// Bounds the memory that the decodes on the picture threads take at once, for every run, check and
// preview of the process together. A decode counts what it takes while it runs
// (ImageCodec::decodingBytes: a HEIC photo ten bytes a pixel, whatever it keeps afterwards) and
// gives it back when it ends, so that the bound holds for the work in flight, not for the
// pictures kept. Decodes are admitted in the order they ask, each when it fits beside those
// running; one is always admitted when none runs, however large.
class DecodingMemory {
public:
    // Gives the process's bound, sized from the machine: room for a 12-megapixel HEIC photo on
    // every core (128 MB a thread), at least 256 MB, at most a quarter of the memory (but never
    // below those 256 MB).
    static DecodingMemory &shared();
    static qint64 defaultLimit(int threads, qint64 physicalMemory);
    // A decode that takes this much gives its memory back to the system when it ends.
    static constexpr qint64 LargeDecodeBytes = qint64(16) * 1024 * 1024;

    explicit DecodingMemory(qint64 limit)
        : m_limit(limit)
    {}
    DecodingMemory(const DecodingMemory &) = delete;
    DecodingMemory &operator=(const DecodingMemory &) = delete;

    qint64 limit() const;
    void setLimit(qint64 limit);
    qint64 inUse() const;
    int running() const;
    int waiting() const; // decodes that asked and are not yet admitted

    // A decode's share, held for as long as the decode runs.
    class Admission {
    public:
        Admission() = default;
        Admission(Admission &&other) noexcept
            : m_memory(other.m_memory)
            , m_bytes(other.m_bytes)
        {
            other.m_memory = nullptr;
        }
        Admission &operator=(Admission &&other) noexcept;
        ~Admission() { release(); }
        void release();

    private:
        friend class DecodingMemory;
        Admission(DecodingMemory *memory, qint64 bytes)
            : m_memory(memory)
            , m_bytes(bytes)
        {}
        DecodingMemory *m_memory = nullptr;
        qint64 m_bytes = 0;
    };
    // Waits until `bytes` fit (or nothing runs), in turn.
    Admission admit(qint64 bytes);

private:
    void give(qint64 bytes);

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    qint64 m_limit;
    qint64 m_inUse = 0;
    int m_running = 0;
    int m_waiting = 0;
    quint64 m_nextTicket = 0; // handed to each decode as it asks
    quint64 m_serving = 0;    // the ticket whose turn it is
};
