#include "common/TestRegistry.h"

#include "core/PrintSettings.h"
#include "pictures/CardPictureLoader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using CardPictureLoader::shrunkSize;

namespace {

constexpr qint64 KiB50 = 51200;

// A photo-like picture that stays large when saved as JPEG: noise does not compress.
QString noisyJpeg(const QTemporaryDir &dir, const QString &name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    const QString path = dir.filePath(name);
    image.save(path, "JPEG", 95);
    return path;
}

} // namespace

class CardPictureLoaderTest : public QObject {
    Q_OBJECT
private slots:
    // The size rules on a 372 × 510 cell: files from 1.1 × level × 50 KiB on, not BMP, shrink
    // when the picture covers its cell more than 2 times (3 from level 4), to 2 times the cover
    // size (3 at level 5).
    void rules_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<bool>("bmp");
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("size");
        const QSize photo(3000, 2000);
        // r = min(3000 / 372, 2000 / 510) = 3.92: 2 × 3000 / r by 2 × 2000 / r, about 1530 × 1020;
        // r in single precision is a hair above 2000 / 510, so both are cut to one less.
        QTest::newRow("level 1, 2 MB photo") << photo << qint64(2000000) << false << 1 << QSize(1529, 1019);
        QTest::newRow("level 0 never treats") << photo << qint64(2000000) << false << 0 << photo;
        QTest::newRow("level 2, 100000 bytes is small") << photo << qint64(100000) << false << 2 << photo;
        QTest::newRow("level 2, just over 1.1 x 2 x 50K") << photo << qint64(1.1 * 2 * KiB50 + 1) << false << 2 << QSize(1529, 1019);
        QTest::newRow("level 2, just under 1.1 x 2 x 50K") << photo << qint64(1.1 * 2 * KiB50 - 1) << false << 2 << photo;
        QTest::newRow("BMP never") << photo << qint64(20000000) << true << 3 << photo;
        // Cover ratio 2.5: 930 × 1275 on the 372 × 510 cell.
        QTest::newRow("level 4, ratio 2.5 stays") << QSize(930, 1275) << qint64(2000000) << false << 4 << QSize(930, 1275);
        QTest::newRow("level 3, ratio 2.5 shrinks") << QSize(930, 1275) << qint64(2000000) << false << 3 << QSize(744, 1020);
        QTest::newRow("level 5, ratio 10 to 3 times") << QSize(3720, 5100) << qint64(2000000) << false << 5 << QSize(1116, 1530);
        QTest::newRow("smaller than the cell is never enlarged") << QSize(200, 100) << qint64(2000000) << false << 1 << QSize(200, 100);
        QTest::newRow("level above 5 is not treated") << photo << qint64(2000000) << false << 6 << photo;
    }
    void rules()
    {
        QFETCH(QSize, picture);
        QFETCH(qint64, fileSize);
        QFETCH(bool, bmp);
        QFETCH(int, level);
        QFETCH(QSize, size);
        QCOMPARE(shrunkSize(picture, fileSize, bmp, level, 372, 510), size);
    }

    void cellOfNoSizeShrinksNothing()
    {
        QCOMPARE(shrunkSize(QSize(3000, 2000), 2000000, false, 1, 0, 510), QSize(3000, 2000));
    }

    // Real files: the extension decides BMP only; a ".jpeg" or ".JPG" photo is treated by its
    // content; a file that is no picture, or no file, gives no picture.
    void files()
    {
        QTemporaryDir dir;
        const QString upper = noisyJpeg(dir, QStringLiteral("photo.JPG"), QSize(1200, 800));
        QVERIFY(QFileInfo(upper).size() > 1.1 * 3 * KiB50);
        QFile::copy(upper, dir.filePath(QStringLiteral("photo.jpeg")));
        QFile::copy(upper, dir.filePath(QStringLiteral("jpeg-with-bmp-extension.bmp")));
        // r = min(1200 / 100, 800 / 100) = 8: two times the cover size is 300 × 200.
        for (const char *name : {"photo.JPG", "photo.jpeg"}) {
            const CardPicture picture = loadCardPicture(dir.filePath(QLatin1String(name)), 3, 100, 100);
            QCOMPARE(picture.size, QSize(300, 200));
            QCOMPARE(picture.image.size(), QSize(300, 200));
        }
        QCOMPARE(loadCardPicture(dir.filePath(QStringLiteral("jpeg-with-bmp-extension.bmp")), 3, 100, 100).size,
                 QSize(1200, 800));

        QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
        junk.open(QIODevice::WriteOnly);
        junk.write(QByteArray(300000, 'x'));
        junk.close();
        QVERIFY(loadCardPicture(junk.fileName(), 3, 100, 100).isNull());
        QVERIFY(loadCardPicture(dir.filePath(QStringLiteral("none.jpg")), 3, 100, 100).isNull());
    }

    // The run's source decodes no larger than the card draws, keeps the size the rules see, and
    // tells missing files from unreadable ones, card after card in order.
    void sourceDecodesToTheDrawnSize()
    {
        QTemporaryDir dir;
        const QString photo = noisyJpeg(dir, QStringLiteral("a.jpg"), QSize(1200, 800));
        QFile junk(dir.filePath(QStringLiteral("b.jpg")));
        junk.open(QIODevice::WriteOnly);
        junk.write("no picture");
        junk.close();

        PrintSettings settings;
        settings.photoArea = {0, 0, 1, 0.5f};
        settings.fitMode = 0;
        CardPictureSource::Geometry geometry;
        geometry.level = 0;
        geometry.cellWidth = 372;
        geometry.cellHeight = 510;
        CardPictureSource source({photo, junk.fileName(), dir.filePath(QStringLiteral("c.jpg")), photo},
                                 settings, geometry);
        const CardPicture first = source.picture(0);
        QCOMPARE(first.size, QSize(1200, 800)); // level 0: the picture's own size for the rules
        // Fitted into 372 × 255: 372 wide, 248 high.
        QCOMPARE(first.image.size(), QSize(372, 248));
        QVERIFY(source.picture(1).isNull());
        QVERIFY(source.picture(2).isNull());
        QCOMPARE(source.picture(3).image.size(), QSize(372, 248));
        QCOMPARE(source.unreadableCount(), 1);
        QCOMPARE(source.missingCount(), 1);

        // Drawn at its own size: decoded whole.
        settings.fitMode = 4;
        CardPictureSource actual({photo}, settings, geometry);
        QCOMPARE(actual.picture(0).image.size(), QSize(1200, 800));
    }
};

QUILLMERE_TEST(CardPictureLoaderTest)
#include "CardPictureLoaderTest.moc"
