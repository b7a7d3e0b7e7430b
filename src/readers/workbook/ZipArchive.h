#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct zip;

// A zip container (.xlsx, .ods) read through libzip: its directory and the members in it, each
// member bounded before anything of it is read. One archive is used by one thread at a time; the
// archives opened for the pictures of a workbook are kept a while (up to a few, while the file is
// unchanged), since the check before printing opens the same workbook for every picture in it.
class ZipArchive {
public:
    struct Entry {
        quint64 index = 0;
        qint64 size = 0; // unpacked
        qint64 packedSize = 0;
        bool encrypted = false;
    };

    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Opens the archive of a file, or gives none with the reason in Chinese ("文件设有密码", …).
    // The archive goes back to the keep when the last holder lets it go.
    static std::shared_ptr<ZipArchive> open(const QString &path, QString *fault);

    QString path() const { return m_path; }
    qint64 entryCount() const;
    std::optional<Entry> entry(const QString &name) const;
    QString nameAt(quint64 index) const;

    // Tells why a member may not be read with `limit` bytes at most, or "" when it may: beyond the
    // limit, protected by a password, or packed like a zip bomb.
    static QString refusal(const Entry &entry, qint64 limit);

    zip *handle() const { return m_zip; }

    // Sets what tells whether the reading of the workbook is to go on (a stop signal, the user
    // cancelling); each opening of the archive starts without one. XmlPart asks it as it parses.
    void setGoingOn(std::function<bool()> goingOn) { m_goingOn = std::move(goingOn); }
    bool goesOn() const { return !m_goingOn || m_goingOn(); }

    // Counts `bytes` of XML about to be parsed against WorkbookLimits::XmlBytes, which each
    // opening of the archive starts afresh; false once they would go beyond it.
    bool chargeXml(qint64 bytes) const;

    // Lets the archives kept for reuse go (the tests' files change under the same names).
    static void forgetKept();

private:
    ZipArchive(zip *archive, const QString &path, qint64 modified, qint64 fileSize);
    static void giveBack(ZipArchive *archive);

    zip *m_zip;
    QString m_path;
    qint64 m_modified; // the file's stamp when it was opened: a changed file is opened again
    qint64 m_fileSize;
    mutable qint64 m_xmlBytes = 0; // parsed since the archive was opened
    std::function<bool()> m_goingOn;
};
