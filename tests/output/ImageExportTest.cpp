#include "output/files/ImageExport.h"

#include "common/TestRegistry.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "core/SettingsTable.h"
#include "layout/ExactCard.h"
#include "output/files/ImageFormats.h"
#include "output/files/OutputFile.h"
#include "pictures/ImageCodec.h"
#include "render/RunObserver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime morning(QDate(2026, 3, 5), QTime(9, 30, 5));

// The name a page of the morning's run would take now: the rule's first free candidate.
QString imageFileName(const QString &folder, int page, int imageFormat)
{
    const auto rule = outputFileRule(folder, morning, page, ImageFormats::of(imageFormat).extension());
    return rule(firstFreeCandidate(rule));
}

// Every card fills its whole cell, so a card's colour shows where its cell is.
PrintSettings fillingCells(int orientation = 0, int format = 2)
{
    PrintSettings s = PrintSettings::windowDefaults();
    s.orientation = orientation;
    s.imageFormat = format;
    s.fitMode = 1;
    s.photoArea = {0, 0, 1, 1};
    s.textArea = {0, 0.9f, 1, 0.1f};
    return s;
}

QString solidPicture(const QTemporaryDir &dir, const QString &name, QColor colour, QSize size = {300, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
        && std::abs(a.blue() - b.blue()) < 24;
}

struct Counting : RunObserver {
    QList<int> pages;
    int cards = 0;
    void runStarted(int n) override { cards = n; }
    bool pageFinished(int page) override
    {
        pages << page;
        return true;
    }
};

} // namespace

class ImageExportTest : public QObject {
    Q_OBJECT
private slots:
    void fileNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("jpeg") << "/tmp/out" << 2 << "/tmp/out/20260305_93005_3.jpg";
        QTest::newRow("one separator after a folder ending in one")
            << "/tmp/out/" << 5 << "/tmp/out/20260305_93005_3.png";
        QTest::newRow("root folder") << "/" << 1 << "/20260305_93005_3.bmp";
        QTest::newRow("gif") << "/o" << 3 << "/o/20260305_93005_3.gif";
        QTest::newRow("tiff") << "/o" << 4 << "/o/20260305_93005_3.tiff";
        QTest::newRow("unknown format is jpeg") << "/o" << 0 << "/o/20260305_93005_3.jpg";
    }
    void fileNames()
    {
        QFETCH(QString, folder);
        QFETCH(int, format);
        QFETCH(QString, name);
        QCOMPARE(imageFileName(folder, 3, format), name);
    }

    // The table of formats has one format for every number the setting may hold, in its order,
    // and each writer's format is the one its name says (as a job file or --format names it).
    void formatsSpanTheSetting()
    {
        const Setting &setting = SettingsTable::of(&PrintSettings::imageFormat);
        QImage solid(8, 8, QImage::Format_RGB32);
        solid.fill(Qt::red);
        QList<int> numbers;
        for (const ImageFormat &format : ImageFormats::all()) {
            numbers << format.number;
            QCOMPARE(ImageFormats::named(QLatin1String(format.name)), &format);
            QBuffer written;
            written.open(QIODevice::WriteOnly);
            ImageCodec codec;
            codec.setImage(solid);
            QVERIFY(codec.encodeTo(written, format.type));
            written.close();
            written.open(QIODevice::ReadOnly);
            const QByteArray found = QImageReader::imageFormat(&written);
            QVERIFY2(found == format.name || (format.alias && found == format.alias), found.constData());
        }
        QList<int> range;
        for (int n = setting.minimum; n <= setting.maximum; ++n)
            range << n;
        QCOMPARE(numbers, range);
        QCOMPARE(ImageFormats::named(QStringLiteral("jpeg"), true)->number, 2);
        QCOMPARE(ImageFormats::named(QStringLiteral("jpeg")), nullptr); // job files take the name alone
    }

    void existingFilesAreNeverOverwritten()
    {
        QTemporaryDir dir;
        const QString first = imageFileName(dir.path(), 1, 2);
        QFile(first).open(QIODevice::WriteOnly);
        const QString second = imageFileName(dir.path(), 1, 2);
        QCOMPARE(second, dir.filePath(QStringLiteral("20260305_93005_1_2.jpg")));
        QFile(second).open(QIODevice::WriteOnly);
        QCOMPARE(imageFileName(dir.path(), 1, 2), dir.filePath(QStringLiteral("20260305_93005_1_3.jpg")));
    }

    // Two pages within the same second: both written, neither over the other.
    void portraitPages()
    {
        QTemporaryDir dir;
        PrintJob job;
        for (int i = 0; i < 26; ++i)
            job.paths << solidPicture(dir, QStringLiteral("p%1.png").arg(i), i == 25 ? Qt::blue : Qt::red);
        job.paths[3] = dir.filePath(QStringLiteral("missing.jpg"));
        job.header = QStringLiteral("第&p页");
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        Counting counting;
        const ExportResult result = exportImages(dir.filePath(QStringLiteral("out")), job, fillingCells(),
                                                 &counting, [] { return morning; });
        QVERIFY(result.ok());
        QCOMPARE(result.pages, 2);
        QCOMPARE(result.missingPictures, 1);
        QCOMPARE(counting.pages, (QList<int>{1, 2}));
        QCOMPARE(result.written,
                 (QStringList{dir.filePath(QStringLiteral("out/20260305_93005_1.jpg")),
                              dir.filePath(QStringLiteral("out/20260305_93005_2.jpg"))}));
        QImageReader reader(result.written.at(1));
        const QImage page = reader.read();
        QCOMPARE(page.size(), QSize(2100, 2970));
        QCOMPARE(qRound(page.dotsPerMeterX() * 0.0254), 300);
        QCOMPARE(qRound(page.dotsPerMeterY() * 0.0254), 300);
        // The 26th card alone at the top-left cell (50, 200) of 372 × 510 on the second page.
        QVERIFY(near(page.pixelColor(50 + 186, 200 + 255), Qt::blue));
        QVERIFY(near(page.pixelColor(53, 203), Qt::blue));
        QVERIFY(near(page.pixelColor(45, 195), Qt::white));
        QVERIFY(near(page.pixelColor(50 + 372 + 10 + 186, 200 + 255), Qt::white));
        // The missing fourth card leaves its cell white on the first page.
        const QImage first(result.written.at(0));
        QVERIFY(near(first.pixelColor(50 + 3 * 382 + 186, 455), Qt::white));
        QVERIFY(near(first.pixelColor(50 + 2 * 382 + 186, 455), Qt::red));
    }

    // A landscape page is composed wide and saved turned clockwise, in the paper's shape.
    void landscapePageIsTurned()
    {
        QTemporaryDir dir;
        PrintJob job;
        job.paths << solidPicture(dir, QStringLiteral("a.png"), Qt::green);
        const ExportResult result = exportImages(dir.path(), job, fillingCells(1, 5), nullptr,
                                                 [] { return morning; });
        QCOMPARE(result.written.size(), 1);
        QVERIFY(result.written.at(0).endsWith(QStringLiteral(".png")));
        const QImage page(result.written.at(0));
        QCOMPARE(page.size(), QSize(2100, 2970));
        // Cell (0, 0) of the 2970 × 2100 page is at (50, 200), 546 × 336; its middle (323, 368)
        // turns to (2100 - 1 - 368, 323).
        QVERIFY(near(page.pixelColor(2100 - 1 - 368, 323), Qt::green));
        QVERIFY(near(page.pixelColor(323, 368), Qt::white));
    }

    // Crop to fill and turn to fit from a file, as a run reads it (decoded no larger than it is
    // drawn): a wide picture, its left edge a blue band and its top a green one, on a page that
    // is one tall cell with no margins.
    void cropAndTurnFromFiles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<QColor>>("colours");
        const QColor red(Qt::red), blue(Qt::blue), green(Qt::green), white(Qt::white);
        // 5: 800 × 400 covers 2100 × 2970 at 2970 ÷ 400: the blue left edge is cut off.
        QTest::newRow("crop to fill") << 5 << QList<QPoint>{{1050, 100}, {50, 1485}, {2050, 2900}, {5, 5}}
                                      << QList<QColor>{green, red, red, green};
        // 6: turned to 400 × 800, fitted to 1485 × 2970 from x 307: blue along the top, green
        // along the right.
        QTest::newRow("turn to fit")
            << 6 << QList<QPoint>{{1050, 100}, {307 + 1485 - 60, 1485}, {307 + 60, 1485}, {150, 1485}}
            << QList<QColor>{blue, green, red, white};
    }
    void cropAndTurnFromFiles()
    {
        QFETCH(int, mode);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<QColor>, colours);
        QTemporaryDir dir;
        QImage picture(800, 400, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QPainter bands(&picture);
        bands.fillRect(0, 0, 80, 400, Qt::blue);
        bands.fillRect(0, 0, 800, 40, Qt::green);
        bands.end();
        PrintJob job;
        job.paths << dir.filePath(QStringLiteral("banded.png"));
        QVERIFY(picture.save(job.paths.first()));
        job.captions << QString();
        PrintSettings s = fillingCells();
        s.fitMode = mode;
        s.rows = s.columns = 1;
        s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 0;
        s.textArea = {0, 1, 1, 0};
        s.imageFormat = 5;
        const ExportResult result = exportImages(dir.path(), job, s, nullptr, [] { return morning; });
        QCOMPARE(result.written.size(), 1);
        const QImage page(result.written.first());
        for (qsizetype i = 0; i < points.size(); ++i)
            QVERIFY2(near(page.pixelColor(points.at(i)), colours.at(i)),
                     qPrintable(QStringLiteral("(%1, %2) is %3")
                                    .arg(points.at(i).x())
                                    .arg(points.at(i).y())
                                    .arg(page.pixelColor(points.at(i)).name())));
    }

    void unwritablePagesAreReported()
    {
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        QFile(notAFolder).open(QIODevice::WriteOnly);
        PrintJob job;
        job.paths << solidPicture(dir, QStringLiteral("a.png"), Qt::red);
        const ExportResult result = exportImages(notAFolder, job, fillingCells(), nullptr);
        QVERIFY(!result.ok());
        QCOMPARE(result.written.size(), 0);
        QCOMPARE(result.failed.size(), 1);
        QCOMPARE(result.failed.at(0).reason,
                 QStringLiteral("无法在文件夹“%1”中创建文件：不是文件夹").arg(notAFolder));
    }

    // A sheet of 一寸 photos with cut marks, as image files show it: the last page of 7 cards on
    // 4 × 2 leaves a cell empty. Every card shows nothing but its picture (no mark over it), an
    // empty cell shows nothing at all, and the top and left margins carry one mark per straight
    // cut: neighbours without a spacing share theirs.
    void cutMarksOnThePage_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("acrossTop");   // marks crossing a line 1.5 mm above the cards
        QTest::addColumn<int>("downTheLeft"); // marks crossing a line 1.5 mm left of them
        QTest::newRow("no spacing: 5 + 3 cuts") << 0 << 5 << 3;
        QTest::newRow("1 mm spacing: 8 + 4 cuts") << 10 << 8 << 4;
    }
    void cutMarksOnThePage()
    {
        QFETCH(int, spacing);
        QFETCH(int, acrossTop);
        QFETCH(int, downTheLeft);
        QTemporaryDir dir;
        PrintSettings s = fillingCells(0, 5);
        // 130 × 100 mm with 10 mm margins: four 25 × 35 mm photos across, two down.
        s.paperWidth = 1300;
        s.paperHeight = 1000;
        s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 100;
        s.rowSpacing = s.columnSpacing = spacing;
        s.photoWidth = 250;
        s.photoHeight = 350;
        s.cutMarks = 1;
        const CardTemplate card = exactCardTemplate(350, 0); // photos without captions
        s.photoArea = card.photoArea;
        s.textArea = card.textArea;
        PrintJob job;
        for (int i = 0; i < 15; ++i) {
            job.paths << solidPicture(dir, QStringLiteral("红.png"), Qt::red);
            job.captions << QString();
        }
        const ExportResult result = exportImages(dir.path(), job, s, nullptr, [] { return morning; });
        QVERIFY(result.ok());
        QCOMPARE(result.written.size(), 2);
        const QImage page = QImage(result.written.at(1)).convertToFormat(QImage::Format_RGB32);
        const int blockLeft = 100 + (1100 - 4 * 250 - 3 * spacing) / 2;
        const int blockTop = 100 + (800 - 2 * 350 - spacing) / 2;
        const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
        for (int k = 0; k < 8; ++k) {
            const QRect cell(blockLeft + k % 4 * (250 + spacing), blockTop + k / 4 * (350 + spacing), 250,
                             350);
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (k < 7 ? page.pixel(x, y) != qRgb(255, 0, 0) : page.pixel(x, y) != qRgb(255, 255, 255))
                        QFAIL(qPrintable(QStringLiteral("cell %1 at (%2, %3)").arg(k).arg(x).arg(y)));
        }
        int across = 0;
        for (int x = 0; x < page.width(); ++x)
            across += dark(x, blockTop - 15) && !dark(x - 1, blockTop - 15) ? 1 : 0;
        int down = 0;
        for (int y = 0; y < page.height(); ++y)
            down += dark(blockLeft - 15, y) && !dark(blockLeft - 15, y - 1) ? 1 : 0;
        QCOMPARE(across, acrossTop);
        QCOMPARE(down, downTheLeft);
        // The empty cell's own edges are not marked: nothing below it beyond its printed
        // neighbour's edge, nor to its right.
        const int emptyLeft = blockLeft + 3 * (250 + spacing);
        const int blockBottom = blockTop + 2 * 350 + spacing;
        for (int y = blockTop + 350 + 2; y < page.height(); ++y)
            for (int x = emptyLeft + 2; x < page.width(); ++x)
                if ((y >= blockBottom || x >= emptyLeft + 250 + 2) && dark(x, y))
                    QFAIL(qPrintable(QStringLiteral("a mark of the empty cell at (%1, %2)").arg(x).arg(y)));
    }
};

QUILLMERE_TEST(ImageExportTest)
#include "ImageExportTest.moc"
