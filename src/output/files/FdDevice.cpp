/*
 * Buffers writes to a descriptor and puts them at explicit file positions. The buffer is one
 * unbroken run of bytes starting at m_bufferAt, so whatever breaks the run (a seek, a read, a
 * write elsewhere) flushes first. The first error stays in m_errno and makes every later flush,
 * write, read and seek fail, so it is never overwritten by a later one.
 */
#include "output/files/FdDevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Large enough that a page's many small writes (a PDF writer writes line by line) cost few calls.
constexpr qsizetype BufferBytes = 256 * 1024;

} // namespace

FdDevice::FdDevice(int fd)
    : m_fd(fd)
{
    m_buffer.reserve(BufferBytes);
}

// Closing here still reaches this class's flush, which the base destructor could not do. After
// abandon() the device is no longer open, so nothing is written.
FdDevice::~FdDevice()
{
    if (isOpen())
        close();
}

// Writes from m_bufferAt on but leaves that member alone; callers advance it. If 100 of 300 bytes
// are taken, the next round writes the other 200 at 100 bytes further on.
bool FdDevice::writeAll(const char *data, qint64 size)
{
    qint64 at = m_bufferAt;
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, data, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing without an error would loop for ever: a full disk.
            m_errno = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

bool FdDevice::flushBuffer()
{
    if (m_errno != 0)
        return false;
    if (!m_buffer.isEmpty()) {
        const bool written = writeAll(m_buffer.constData(), m_buffer.size());
        // The position advances and the buffer empties even on failure; m_errno then keeps
        // anything more from being written.
        m_bufferAt += m_buffer.size();
        m_buffer.clear();
        if (!written)
            return false;
    }
    return true;
}

qint64 FdDevice::writeData(const char *data, qint64 size)
{
    if (m_errno != 0)
        return -1;
    if (pos() != m_bufferAt + m_buffer.size()) { // after a seek
        if (!flushBuffer())
            return -1;
        m_bufferAt = pos();
    }
    if (m_buffer.size() + size > BufferBytes && !flushBuffer())
        return -1;
    // The buffer is empty here: with anything in it, a block this large would have forced the
    // flush above. Writing it directly therefore keeps the order of the bytes.
    if (size >= BufferBytes) {
        if (!writeAll(data, size))
            return -1;
        m_bufferAt += size;
        return size;
    }
    m_buffer.append(data, size);
    return size;
}

qint64 FdDevice::readData(char *data, qint64 maxSize)
{
    // Bytes still in the buffer are not in the file yet, and pread would miss them.
    if (!flushBuffer())
        return -1;
    m_bufferAt = pos();
    for (;;) {
        const ssize_t n = ::pread(m_fd, data, size_t(maxSize), off_t(pos()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_errno = errno;
            return -1;
        }
        return n;
    }
}

qint64 FdDevice::size() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return 0;
    // With 1000 bytes on disk and 24 buffered from position 1000 the size is 1024; after a seek
    // back into the file, the size on disk is the larger and counts.
    return std::max<qint64>(st.st_size, m_bufferAt + m_buffer.size());
}

bool FdDevice::seek(qint64 pos)
{
    if (!flushBuffer())
        return false;
    m_bufferAt = pos;
    return QIODevice::seek(pos);
}

void FdDevice::close()
{
    // A failed flush cannot be returned from here; failure() still tells of it after closing.
    flushBuffer();
    QIODevice::close();
}

void FdDevice::abandon()
{
    m_buffer.clear();
    QIODevice::close();
}

// Takes the number as an argument because errno itself may have changed by the time the text is
// wanted.
QString fileErrorText(int errnum)
{
    switch (errnum) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额");
    case EFBIG:
        return QStringLiteral("文件超出了允许的大小");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入这个文件夹的权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("不是文件夹");
    case EIO:
        return QStringLiteral("磁盘或网络读写出错");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case ELOOP:
        return QStringLiteral("路径中的链接太多");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case EEXIST:
        return QStringLiteral("文件已存在");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被使用");
    case EXDEV:
        return QStringLiteral("不能跨磁盘移动");
    case ENOMEM:
        return QStringLiteral("内存不足");
    default:
        // This is rare enough to need no words of its own: the system's text in the user's
        // language where it has one, and the number to look up.
        return QStringLiteral("系统错误 %1（%2）")
            .arg(errnum)
            .arg(QString::fromLocal8Bit(std::strerror(errnum)));
    }
}
