#include "readers/workbook/ZipArchive.h"

#include "readers/workbook/WorkbookLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <zip.h>

#include <vector>

namespace {

// Archives not in use, kept for the next picture of the same workbook. A few are enough: the
// decoding threads of a run and the check each hold one at a time.
constexpr size_t KeptAtMost = 8;

// The archives kept open for the next picture, behind their lock. Never destroyed: a picture
// still read on a worker while the program ends gives its archive back here, and kept archives
// stay reachable rather than lost when the statics go.
struct Kept {
    QMutex mutex;
    std::vector<ZipArchive *> archives;
};
Kept &keptOnes()
{
    static auto *const kept = new Kept;
    return *kept;
}

struct Stamp {
    qint64 modified = -1;
    qint64 size = -1;
};

Stamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.lastModified().toMSecsSinceEpoch(), info.size()};
}

QString reasonOf(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("文件已损坏（zip 结构不完整）");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_EOF:
        return QStringLiteral("文件已损坏");
    case ZIP_ER_MEMORY:
        return QStringLiteral("内存不够");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("文件设有密码");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return QStringLiteral("文件读不出来");
    default:
        break;
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return QStringLiteral("文件已损坏（%1）").arg(text);
}

} // namespace

ZipArchive::ZipArchive(zip *archive, const QString &path, qint64 modified, qint64 fileSize)
    : m_zip(archive)
    , m_path(path)
    , m_modified(modified)
    , m_fileSize(fileSize)
{}

ZipArchive::~ZipArchive()
{
    zip_discard(m_zip);
}

std::shared_ptr<ZipArchive> ZipArchive::open(const QString &path, QString *fault)
{
    const Stamp stamp = stampOf(path);
    {
        QMutexLocker lock(&keptOnes().mutex);
        auto &archives = keptOnes().archives;
        for (auto it = archives.begin(); it != archives.end(); ++it) {
            ZipArchive *archive = *it;
            if (archive->m_path != path)
                continue;
            archives.erase(it);
            if (archive->m_modified == stamp.modified && archive->m_fileSize == stamp.size) {
                archive->m_xmlBytes = 0;
                archive->m_goingOn = {};
                return std::shared_ptr<ZipArchive>(archive, &ZipArchive::giveBack);
            }
            delete archive; // the file changed since
            break;
        }
    }
    if (stamp.size < 0) {
        *fault = QFileInfo::exists(path) ? QStringLiteral("不是普通文件") : QStringLiteral("文件不存在");
        return nullptr;
    }
    int code = 0;
    zip *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        *fault = reasonOf(code);
        return nullptr;
    }
    // The directory is read whole by libzip when it opens the file; a file that claims more
    // entries than any workbook has is let go at once.
    if (zip_get_num_entries(archive, 0) > WorkbookLimits::ZipEntries) {
        zip_discard(archive);
        *fault = QStringLiteral("其中的文件超过 %1 个").arg(WorkbookLimits::ZipEntries);
        return nullptr;
    }
    return std::shared_ptr<ZipArchive>(new ZipArchive(archive, path, stamp.modified, stamp.size),
                                       &ZipArchive::giveBack);
}

void ZipArchive::giveBack(ZipArchive *archive)
{
    archive->m_goingOn = {}; // what it asked belongs to the reading that is over
    QMutexLocker lock(&keptOnes().mutex);
    auto &archives = keptOnes().archives;
    if (archives.size() >= KeptAtMost) {
        delete archives.front();
        archives.erase(archives.begin());
    }
    archives.push_back(archive);
}

void ZipArchive::forgetKept()
{
    QMutexLocker lock(&keptOnes().mutex);
    for (ZipArchive *archive : keptOnes().archives)
        delete archive;
    keptOnes().archives.clear();
}

bool ZipArchive::chargeXml(qint64 bytes) const
{
    if (bytes > WorkbookLimits::XmlBytes - m_xmlBytes)
        return false;
    m_xmlBytes += bytes;
    return true;
}

qint64 ZipArchive::entryCount() const
{
    return zip_get_num_entries(m_zip, 0);
}

std::optional<ZipArchive::Entry> ZipArchive::entry(const QString &name) const
{
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0)
        return std::nullopt;
    Entry entry;
    entry.index = zip_uint64_t(index);
    entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : -1;
    entry.packedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : -1;
    entry.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    return entry;
}

QString ZipArchive::nameAt(quint64 index) const
{
    const char *name = zip_get_name(m_zip, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

QString ZipArchive::refusal(const Entry &entry, qint64 limit)
{
    if (entry.encrypted)
        return QStringLiteral("设有密码");
    if (entry.size < 0 || entry.size > limit)
        return QStringLiteral("解压后超过 %1 MB").arg(limit >> 20);
    if (entry.size > WorkbookLimits::RatioCheckedFrom
        && entry.size > WorkbookLimits::PackingRatio * std::max<qint64>(1, entry.packedSize))
        return QStringLiteral("压缩比超过 %1 倍，像是恶意的压缩文件").arg(WorkbookLimits::PackingRatio);
    return QString();
}
