#pragma once

#include "readers/workbook/ZipArchive.h"

#include <QIODevice>

#include <memory>

struct zip_file;

// One member of a zip container as a device, unpacked as it is read: never held whole. Its size
// is the one the directory states, checked against a limit before it is opened, and nothing past
// it is ever unpacked, whatever the packed data would give; read to its end, its checksum is
// checked, and a mismatch fails the read. Its first 64 KiB are kept as they are
// read: the picture readers look at a picture's start again and again, each format's reader in
// turn. A seek forward beyond them unpacks up to the place, a seek back starts the member again.
class ZipMember : public QIODevice {
public:
    // Opens the member for reading; none with the reason (the member is missing, beyond `limit`, …).
    static std::unique_ptr<ZipMember> open(std::shared_ptr<ZipArchive> archive, const QString &name,
                                           qint64 limit, QString *fault);
    ~ZipMember() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;
    bool atEnd() const override { return pos() >= m_size; }
    // Tells whether a read met damage: packed data that does not unpack, or a checksum that does
    // not match what was unpacked (checked when the member is read to its end).
    bool isDamaged() const { return m_damaged; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ZipMember(std::shared_ptr<ZipArchive> archive, quint64 index, qint64 size);
    bool restart();
    bool skipTo(qint64 position);
    qint64 pull(char *data, qint64 count); // from the packed data, at m_position

    std::shared_ptr<ZipArchive> m_archive;
    quint64 m_index;
    qint64 m_size;
    zip_file *m_file = nullptr;
    qint64 m_position = 0; // where m_file stands
    qint64 m_at = 0;       // where the reader stands
    QByteArray m_head;     // the member's first bytes, as far as they have been unpacked
    bool m_damaged = false;
};
