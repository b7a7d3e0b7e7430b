// Opens .xls files mutated from seeds over and over, reading every sheet and every picture, so
// that the .xls reader meets every kind of damage a file can carry. Built under the sanitizers
// (bench/fuzz-xls), the first read past a buffer, leak or undefined behaviour ends it; a file
// that takes long to read is named. The seeds are the test support's workbooks written record by
// record (BIFF8 with shared strings across CONTINUE, formulas, merges and drawings; BIFF5 in Mac
// Roman and in GBK) and any .xls files given.
//
//     quillmere-xls-fuzz [--seconds S] [--iterations N] [--seed N] [--keep FOLDER] [FILE.xls ...]
//
// Each round mutates one seed's workbook stream (bytes changed, record lengths and types
// changed, records cut, doubled or dropped, counts set to their extremes) and writes it into a
// compound file; one round in eight damages the compound file itself instead. --keep writes the
// slowest file read there.

#include "common/XlsFiles.h"
#include "core/GbkText.h"
#include "readers/workbook/Workbook.h"
#include "readers/workbook/WorkbookPicture.h"
#include "readers/workbook/XlsStream.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

using namespace XlsFiles;

namespace {

struct Seed {
    bool biff8;
    QByteArray stream;
};

QByteArray png()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<Seed> builtInSeeds()
{
    // A PNG, a bitmap (its header too short for its pixels) and a metafile.
    const QByteArray store = drawingGroup(
        {{0xF01E, png()},
         {0xF01F, QByteArray::fromHex("28000000020000000200000001002000") + QByteArray(40, '\x7F')},
         {0xF01A, QByteArray(50, 'x')}});
    QList<Sheet> sheets = biff8Sheets();
    sheets[0].records += drawing({{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 2, 1}});
    QList<Seed> seeds;
    seeds.append({true, stream(true, biff8Globals() + store, sheets)});
    seeds.append({false,
                  stream(false, biff5Globals(10000, true),
                         {sheet5("Liste",
                                 label5(0, 0, "Name") + label5(1, 0, "Jos\x8E")
                                     + record(0x027E, XlsFiles::at(1, 1, 1) + u32(39511 << 2 | 2)))})});
    seeds.append({false,
                  stream(false, biff5Globals(936, false),
                         {sheet5(GbkText::encode(QStringLiteral("名单")),
                                 label5(0, 0, GbkText::encode(QStringLiteral("姓名")))
                                     + label5(1, 0, GbkText::encode(QStringLiteral("王小明"))))})});
    return seeds;
}

// The offsets of the stream's records, as far as they go.
QList<qsizetype> recordsOf(const QByteArray &stream)
{
    QList<qsizetype> offsets;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        offsets << at;
        at += 4 + (uchar(stream[at + 2]) | (uchar(stream[at + 3]) << 8));
    }
    return offsets;
}

class Mutator {
public:
    explicit Mutator(quint32 seed)
        : m_random(seed)
    {}
    int below(int n) { return n <= 0 ? 0 : int(m_random() % quint32(n)); }

    QByteArray mutated(QByteArray stream)
    {
        const int rounds = 1 + below(2);
        for (int r = 0; r < rounds && !stream.isEmpty(); ++r) {
            const QList<qsizetype> records = recordsOf(stream);
            const qsizetype record = records.isEmpty() ? 0 : records.at(below(int(records.size())));
            const qsizetype length = record + 4 <= stream.size()
                ? (uchar(stream[record + 2]) | (uchar(stream[record + 3]) << 8))
                : 0;
            static const int types[] = {0x0809, 0x000A, 0x0085, 0x0042, 0x0022, 0x002F, 0x00FC, 0x003C,
                                        0x041E, 0x00E0, 0x00FD, 0x0204, 0x00D6, 0x0203, 0x027E, 0x00BD,
                                        0x0205, 0x0006, 0x0207, 0x00E5, 0x00EB, 0x00EC};
            static const quint32 extremes[] = {0,      1,      0x7F,   0x80,       0xFF,
                                               0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
            switch (below(8)) {
            case 0: // bytes changed
                for (int i = 0, n = 1 + below(8); i < n; ++i)
                    stream[below(int(stream.size()))] = char(below(256));
                break;
            case 1: // a record's length
                if (record + 4 <= stream.size())
                    stream.replace(record + 2, 2, u16(below(3) == 0 ? 0xFFFF : below(int(length) * 2 + 16)));
                break;
            case 2: // a record's type
                if (record + 4 <= stream.size())
                    stream.replace(record, 2, u16(types[below(int(std::size(types)))]));
                break;
            case 3: // cut short
                stream.truncate(below(int(stream.size())));
                break;
            case 4: // a record doubled
                stream.insert(record, stream.mid(record, 4 + length));
                break;
            case 5: // a record dropped
                stream.remove(record, 4 + length);
                break;
            case 6: { // a count or an index at its extreme
                if (length >= 4) {
                    const qsizetype at = record + 4 + below(int(length - 3));
                    const quint32 value = extremes[below(int(std::size(extremes)))];
                    stream.replace(at, below(2) ? 2 : std::min<qsizetype>(4, stream.size() - at),
                                   below(2) ? u16(int(value & 0xFFFF)) : u32(value));
                }
                break;
            }
            default: // bytes inserted
                stream.insert(below(int(stream.size())), QByteArray(1 + below(16), char(below(256))));
                break;
            }
        }
        return stream;
    }

private:
    std::mt19937 m_random;
};

// How far the files got: opened, sheets read, pictures read whole (their bytes, which the
// program's decoders read; Qt's, here, would only add their own work).
struct Reached {
    qint64 opened = 0, sheets = 0, pictures = 0;
};

// Reads the workbook as the program does: its sheets, each into its block, each picture to its end.
void readWhole(const QString &path, Reached &reached)
{
    QString fault;
    const std::optional<Workbook> book = Workbook::open(path, &fault);
    if (!book)
        return;
    ++reached.opened;
    for (int sheet = 0; sheet < book->sheetNames().size(); ++sheet) {
        const std::optional<SheetGrid::Block> block = book->read(sheet, &fault);
        reached.sheets += block ? 1 : 0;
        if (!block || block->pictureColumn < 0)
            continue;
        for (const QStringList &row : block->rows) {
            const auto location = WorkbookPicture::split(row.value(block->pictureColumn));
            if (!location)
                continue;
            WorkbookPicture::Opened opened = WorkbookPicture::open(*location);
            if (opened.device)
                reached.pictures += opened.device->readAll().size() == opened.size ? 1 : 0;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("seconds"), QStringLiteral("Stop after this long."),
                       QStringLiteral("S"), QStringLiteral("60")});
    options.addOption({QStringLiteral("iterations"), QStringLiteral("Stop after so many files."),
                       QStringLiteral("N"), QStringLiteral("0")});
    options.addOption({QStringLiteral("seed"), QStringLiteral("The random generator's seed."),
                       QStringLiteral("N"), QStringLiteral("1")});
    options.addOption({QStringLiteral("keep"), QStringLiteral("Write the slowest file read here."),
                       QStringLiteral("FOLDER")});
    options.addPositionalArgument(QStringLiteral("files"),
                                  QStringLiteral(".xls files to mutate besides the built-in ones"));
    options.addHelpOption();
    options.process(application);

    QList<Seed> seeds = builtInSeeds();
    for (const QString &file : options.positionalArguments()) {
        for (const auto &[name, biff8] :
             {std::pair{QStringLiteral("Workbook"), true}, std::pair{QStringLiteral("Book"), false}}) {
            if (const auto stream = XlsStream::readStream(file, name, qint64(64) << 20)) {
                seeds.append({biff8, *stream});
                break;
            }
        }
    }
    QTemporaryDir dir;
    Mutator mutator(options.value(QStringLiteral("seed")).toUInt());
    const qint64 seconds = options.value(QStringLiteral("seconds")).toLongLong();
    const qint64 iterations = options.value(QStringLiteral("iterations")).toLongLong();
    QElapsedTimer running;
    running.start();
    qint64 slowest = 0, done = 0;
    Reached reached;
    QByteArray slowestFile;
    for (; (iterations == 0 || done < iterations) && running.elapsed() < seconds * 1000; ++done) {
        const Seed &seed = seeds.at(mutator.below(int(seeds.size())));
        const QString path = dir.filePath(QStringLiteral("%1.xls").arg(done % 2));
        if (mutator.below(8) == 0) {
            // The compound file itself damaged: its header, its sector tables, its directory.
            const QString whole = dir.filePath(QStringLiteral("whole.xls"));
            writeCompound(whole,
                          {{seed.biff8 ? QStringLiteral("Workbook") : QStringLiteral("Book"), seed.stream}});
            QFile file(whole);
            file.open(QIODevice::ReadOnly);
            QByteArray bytes = file.readAll();
            for (int i = 0, n = 1 + mutator.below(16); i < n && !bytes.isEmpty(); ++i)
                bytes[mutator.below(int(std::min<qsizetype>(
                    bytes.size(), mutator.below(2) ? 512 : bytes.size())))] = char(mutator.below(256));
            if (mutator.below(4) == 0)
                bytes.truncate(mutator.below(int(bytes.size())));
            QFile out(path);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(bytes);
        } else {
            writeCompound(path,
                          {{seed.biff8 ? QStringLiteral("Workbook") : QStringLiteral("Book"),
                            mutator.mutated(seed.stream)}});
        }
        QElapsedTimer reading;
        reading.start();
        readWhole(path, reached);
        if (reading.elapsed() > slowest) {
            slowest = reading.elapsed();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            slowestFile = file.readAll();
        }
    }
    std::printf("%lld files read in %lld s, the slowest in %lld ms; %lld opened, %lld sheets read, %lld "
                "pictures read\n",
                done, running.elapsed() / 1000, slowest, reached.opened, reached.sheets, reached.pictures);
    if (options.isSet(QStringLiteral("keep"))) {
        QDir().mkpath(options.value(QStringLiteral("keep")));
        QFile kept(QDir(options.value(QStringLiteral("keep"))).filePath(QStringLiteral("slowest.xls")));
        kept.open(QIODevice::WriteOnly);
        kept.write(slowestFile);
    }
    return 0;
}
