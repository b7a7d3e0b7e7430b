#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// A file descriptor as a Qt device, written through a buffer of its own. Every write is checked
// to its last byte (short writes are continued), and the first failure is kept with its system
// error number, so that the user can be told why in words ("磁盘已满") rather than "Unknown
// error". The descriptor stays the caller's: closing the device flushes, but never closes it.
class FdDevice : public QIODevice {
public:
    explicit FdDevice(int fd);
    ~FdDevice() override;

    // Writes out what the buffer holds. False when any write so far has failed.
    bool flushBuffer();
    // The system error number of the first failure, 0 while none has happened.
    int failure() const { return m_errno; }

    // Closes without writing what the buffer still holds: the file is being thrown away.
    void abandon();

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool writeAll(const char *data, qint64 size);

    int m_fd;
    QByteArray m_buffer;
    qint64 m_bufferAt = 0; // the file position the buffer starts at
    int m_errno = 0;
};

// Tells why a file could not be written or read, for the user, from a system error number.
QString fileErrorText(int errnum);
