#include "output/files/OutputFile.h"

#include "output/files/FdDevice.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Tells whether the file is kept from change by its attributes (chattr +i, or +a: only appended
// to), which neither its permissions nor its folder's show; nobody may then replace it.
bool protectedFromChange(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// However many runs write into one folder, a free name comes long before this.
constexpr int MaxCandidates = 100000;

// Reads the permissions a file made by open() would get; umask() itself cannot be read without
// changing it, which would race with other threads. It is read once: a program does not change it.
mode_t readUsualFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
        }
    }
    return 0644;
}

mode_t usualFileMode()
{
    static const mode_t mode = readUsualFileMode();
    return mode;
}

QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(path);
}

bool noUnnamedFilesHere(int errnum)
{
    return errnum == EOPNOTSUPP || errnum == EISDIR || errnum == EINVAL;
}

// Makes a hidden file in the folder; its descriptor, or -1 with errno set.
int makeHidden(const QByteArray &dir, QString *name)
{
    QByteArray path = dir + "/.quillmere-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        *name = QFile::decodeName(path);
    return fd;
}

} // namespace

OutputFile::Naming OutputFile::systemNaming()
{
    static const Naming naming = ::access("/proc/self/fd", X_OK) == 0 ? Naming::Unnamed : Naming::HiddenName;
    return naming;
}

OutputFile::OutputFile(const QString &folder, Naming naming)
    : m_folder(folder.isEmpty() ? QStringLiteral(".") : folder)
{
    const QByteArray dir = pathBytes(m_folder);
    if (naming == Naming::Unnamed) {
        m_fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (m_fd < 0 && !noUnnamedFilesHere(errno)) {
            fail(QStringLiteral("无法在文件夹“%1”中创建文件").arg(m_folder), errno);
            return;
        }
    }
    if (m_fd < 0) {
        m_fd = makeHidden(dir, &m_temporaryName);
        if (m_fd < 0) {
            fail(QStringLiteral("无法在文件夹“%1”中创建文件").arg(m_folder), errno);
            return;
        }
        ::fchmod(m_fd, usualFileMode()); // the finished file is not private
    }
    m_device = std::make_unique<FdDevice>(m_fd);
    m_device->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

// A scratch file is never linked in, so it needs no /proc to be made without a name.
OutputFile::OutputFile(Scratch)
    : m_folder(QDir::tempPath())
    , m_scratch(true)
{
    const QByteArray dir = pathBytes(m_folder);
    m_fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        QByteArray name = dir + "/quillmere-spool-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0) {
            fail(QStringLiteral("无法在临时文件夹“%1”中创建文件").arg(m_folder), errno);
            return;
        }
        ::unlink(name.constData()); // from now on nothing outlives the process
    }
    m_device = std::make_unique<FdDevice>(m_fd);
    m_device->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

std::unique_ptr<OutputFile> OutputFile::scratch()
{
    return std::unique_ptr<OutputFile>(new OutputFile(Scratch{}));
}

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::isOpen() const
{
    return m_fd >= 0;
}

QIODevice &OutputFile::device()
{
    return *m_device;
}

bool OutputFile::fail(const QString &what, int errnum)
{
    if (m_error.isEmpty())
        m_error = errnum == 0 ? what : QStringLiteral("%1：%2").arg(what, fileErrorText(errnum));
    return false;
}

bool OutputFile::flush()
{
    if (!isOpen())
        return false;
    if (!m_device->flushBuffer()) {
        // A spool fills the temporary folder's disk, not the one the user chose.
        return fail(m_scratch ? QStringLiteral("写入临时文件夹“%1”失败").arg(m_folder)
                              : QStringLiteral("写入失败"),
                    m_device->failure());
    }
    return true;
}

// Puts the file on the disk before it gets its name: after a power cut the name stands for the
// whole file or for nothing.
bool OutputFile::syncChecked()
{
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(QStringLiteral("写入失败"), errno);
    return true;
}

bool OutputFile::closeChecked()
{
    m_device->close();
    const int fd = m_fd;
    m_fd = -1;
    // Network file systems report some write errors only here.
    if (::close(fd) != 0 && errno != EINTR)
        return fail(QStringLiteral("写入失败"), errno);
    return true;
}

int OutputFile::linkInPlace(const QString &target)
{
    const QByteArray to = pathBytes(target);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    int errnum = errno;
    if (errnum == ENOENT && ::access("/proc/self/fd", F_OK) != 0) { // no /proc mounted
        if (::linkat(m_fd, "", AT_FDCWD, to.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        errnum = errno;
    }
    return errnum;
}

std::optional<QString> OutputFile::place(const NameRule &name, int first)
{
    if (!isOpen() || !flush() || !syncChecked()) {
        discard();
        return std::nullopt;
    }
    const QString failed = QStringLiteral("无法把文件放进文件夹“%1”").arg(m_folder);
    if (m_temporaryName.isEmpty()) {
        for (int n = std::max(1, first); n < MaxCandidates; ++n) {
            const QString target = name(n);
            const int errnum = linkInPlace(target);
            if (errnum == EEXIST)
                continue; // taken, also by a link: the next name
            if (errnum != 0) {
                fail(failed, errnum);
                discard();
                return std::nullopt;
            }
            if (!closeChecked()) {
                ::unlink(pathBytes(target).constData());
                return std::nullopt;
            }
            return target;
        }
        fail(failed, EEXIST);
        discard();
        return std::nullopt;
    }

    // A file under a hidden temporary name is completed and closed first, then renamed without
    // replacing.
    const QByteArray from = pathBytes(m_temporaryName);
    if (!closeChecked()) {
        discard();
        return std::nullopt;
    }
    for (int n = std::max(1, first); n < MaxCandidates; ++n) {
        const QString target = name(n);
        const QByteArray to = pathBytes(target);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            m_temporaryName.clear();
            return target;
        }
        int errnum = errno;
        if (errnum == EINVAL || errnum == ENOSYS || errnum == EOPNOTSUPP) {
            // No such rename here; a hard link never replaces either.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                m_temporaryName.clear();
                return target;
            }
            errnum = errno;
            if (errnum == EPERM || errnum == EOPNOTSUPP || errnum == EMLINK || errnum == ENOSYS) {
                // No hard links either (FAT): the name is taken for us first, then our file
                // replaces only that empty placeholder of our own.
                const int held = ::open(to.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                                        0666);
                if (held < 0) {
                    errnum = errno;
                } else {
                    ::close(held);
                    if (::rename(from.constData(), to.constData()) == 0) {
                        m_temporaryName.clear();
                        return target;
                    }
                    errnum = errno;
                    ::unlink(to.constData());
                }
            }
        }
        if (errnum == EEXIST)
            continue;
        fail(failed, errnum);
        discard();
        return std::nullopt;
    }
    fail(failed, EEXIST);
    discard();
    return std::nullopt;
}

// Gives an unnamed file a hidden name in its folder, so that it can be renamed in one step.
bool OutputFile::nameHidden()
{
    if (!m_temporaryName.isEmpty())
        return true;
    const QByteArray dir = pathBytes(m_folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name;
        const int probe = makeHidden(dir, &name); // a fresh name, which the link then takes over
        if (probe < 0)
            return fail(QStringLiteral("无法把文件放进文件夹“%1”").arg(m_folder), errno);
        ::close(probe);
        ::unlink(pathBytes(name).constData());
        const int errnum = linkInPlace(name);
        if (errnum == 0) {
            m_temporaryName = name;
            return true;
        }
        if (errnum != EEXIST)
            return fail(QStringLiteral("无法把文件放进文件夹“%1”").arg(m_folder), errnum);
    }
    return fail(QStringLiteral("无法把文件放进文件夹“%1”").arg(m_folder), EEXIST);
}

bool OutputFile::replace(const QString &path)
{
    const auto failed = [this](const QString &why, int errnum) {
        fail(why, errnum);
        discard();
        return false;
    };
    if (!isOpen() || !flush() || !syncChecked()) {
        discard();
        return false;
    }
    const QByteArray to = pathBytes(path);
    struct stat old;
    if (::lstat(to.constData(), &old) == 0) {
        if (S_ISLNK(old.st_mode))
            return failed(QStringLiteral("“%1”是一个链接，不往链接指向的文件里写").arg(path), 0);
        if (S_ISDIR(old.st_mode))
            return failed(QStringLiteral("“%1”是一个文件夹").arg(path), 0);
        ::fchmod(m_fd, old.st_mode & 07777); // the file replaced keeps who may read it
    }
    if (!nameHidden()) {
        discard();
        return false;
    }
    if (!closeChecked()) {
        discard();
        return false;
    }
    const QByteArray from = pathBytes(m_temporaryName);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int errnum = errno;
        if (errnum == EPERM && protectedFromChange(to))
            return failed(QStringLiteral("这个文件受到保护（设有不可更改的属性），不能修改或替换"), 0);
        return failed(QStringLiteral("无法把文件放进文件夹“%1”").arg(m_folder), errnum);
    }
    m_temporaryName.clear();
    return true;
}

void OutputFile::discard()
{
    if (m_device && m_device->isOpen())
        m_device->abandon();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryName.isEmpty()) {
        ::unlink(pathBytes(m_temporaryName).constData());
        m_temporaryName.clear();
    }
}

int firstFreeCandidate(const OutputFile::NameRule &name)
{
    for (int n = 1; n < MaxCandidates; ++n) {
        struct stat st;
        if (::lstat(pathBytes(name(n)).constData(), &st) != 0 && errno == ENOENT)
            return n;
    }
    return MaxCandidates;
}
