#include "render/CardPictureLoader.h"

#include "common/HeifFiles.h"
#include "common/PictureFiles.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "core/PrintSettings.h"
#include "pictures/DecodingMemory.h"
#include "pictures/ImageCodec.h"
#include "render/CanvasSurface.h"
#include "render/CardDrawing.h"
#include "render/PreviewCache.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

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

// The picture of one card at the size the rules give, as the runs loaded it before they decoded
// to the drawn size: the rules' own test.
CardPicture loadCardPicture(const QString &path, int level, int cellWidth, int cellHeight)
{
    CardPicture picture;
    const auto size = CardPictureLoader::ruleSize(path, level, cellWidth, cellHeight);
    ImageCodec codec;
    if (!size || !codec.decodeFileScaled(path, *size))
        return picture;
    picture.image = codec.image();
    picture.size = picture.image.size();
    return picture;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The picture threads at a size a test depends on, for as long as it lives.
class PoolSize {
public:
    explicit PoolSize(int threads)
        : m_before(CardPictureSource::decodingThreads().maxThreadCount())
    {
        CardPictureSource::decodingThreads().setMaxThreadCount(threads);
    }
    ~PoolSize()
    {
        CardPictureSource::decodingThreads().waitForDone();
        CardPictureSource::decodingThreads().setMaxThreadCount(m_before);
    }
    PoolSize(const PoolSize &) = delete;
    PoolSize &operator=(const PoolSize &) = delete;

private:
    int m_before;
};

// Cards of 40 × 30 units whose photo area is the whole card, one unit a pixel.
struct SmallCards {
    PrintSettings settings;
    CardPictureSource::Geometry geometry;
    explicit SmallCards(int fitMode = 0)
    {
        settings.photoArea = {0, 0, 1, 1};
        settings.fitMode = fitMode;
        geometry.cellWidth = 40;
        geometry.cellHeight = 30;
    }
};

QString smallPng(const QTemporaryDir &dir, int i)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(i * 5, 0, 0));
    const QString path = dir.filePath(QStringLiteral("%1.png").arg(i));
    image.save(path);
    return path;
}

// Fixtures of 64 × 64 pixels: the left half one colour, the right half another.
bool leftHalf(int x)
{
    return x < 32;
}

// A palette picture in PNG of the given bit depth, using entries 1 (left) and 2 (right) of a
// palette whose other entries are black.
QByteArray palettePng(int bitDepth, QRgb left, QRgb right)
{
    QList<QRgb> palette(1 << bitDepth, qRgb(0, 0, 0));
    palette[1] = left;
    palette[bitDepth == 1 ? 0 : 2] = right;
    const int rightIndex = bitDepth == 1 ? 0 : 2;
    return PictureFiles::png(
        QSize(64, 64), bitDepth, 3, [=](int x, int) { return QList<int>{leftHalf(x) ? 1 : rightIndex}; },
        palette);
}

QByteArray greyPng(int bitDepth, int left, int right, int alphaRight = -1)
{
    return PictureFiles::png(QSize(64, 64), bitDepth, alphaRight < 0 ? 0 : 4, [=](int x, int) {
        QList<int> samples{leftHalf(x) ? left : right};
        if (alphaRight >= 0)
            samples << (leftHalf(x) ? (1 << bitDepth) - 1 : alphaRight);
        return samples;
    });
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
        QTest::newRow("level 2, just over 1.1 x 2 x 50K")
            << photo << qint64(1.1 * 2 * KiB50 + 1) << false << 2 << QSize(1529, 1019);
        QTest::newRow("level 2, just under 1.1 x 2 x 50K")
            << photo << qint64(1.1 * 2 * KiB50 - 1) << false << 2 << photo;
        QTest::newRow("BMP never") << photo << qint64(20000000) << true << 3 << photo;
        // Cover ratio 2.5: 930 × 1275 on the 372 × 510 cell.
        QTest::newRow("level 4, ratio 2.5 stays")
            << QSize(930, 1275) << qint64(2000000) << false << 4 << QSize(930, 1275);
        QTest::newRow("level 3, ratio 2.5 shrinks")
            << QSize(930, 1275) << qint64(2000000) << false << 3 << QSize(744, 1020);
        QTest::newRow("level 5, ratio 10 to 3 times")
            << QSize(3720, 5100) << qint64(2000000) << false << 5 << QSize(1116, 1530);
        QTest::newRow("smaller than the cell is never enlarged")
            << QSize(200, 100) << qint64(2000000) << false << 1 << QSize(200, 100);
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
        QCOMPARE(loadCardPicture(dir.filePath(QStringLiteral("jpeg-with-bmp-extension.bmp")), 3, 100, 100)
                     .size,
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

    // Every pixel format the decoders give comes out in its own colours on a card, whether the
    // card draws the picture smaller than it is, at its size or larger. Qt's smooth scaling of a
    // one-bit picture gives black and white whatever the two colours are: a red logo on white
    // came out as a black block once shrunk.
    void pixelFormatsKeepTheirColours_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        const QRgb red = qRgb(220, 20, 30), white = qRgb(255, 255, 255);
        const QRgb green = qRgb(40, 180, 60), blue = qRgb(30, 60, 200);
        const QList<QRgb> twoColours{white, red};
        const auto index = [](int x, int) { return leftHalf(x) ? 1 : 0; };
        QTest::newRow("png palette 1 bit") << palettePng(1, red, white) << QColor(red) << QColor(white);
        QTest::newRow("png palette 2 bit") << palettePng(2, green, blue) << QColor(green) << QColor(blue);
        QTest::newRow("png palette 4 bit") << palettePng(4, red, blue) << QColor(red) << QColor(blue);
        QTest::newRow("png palette 8 bit") << palettePng(8, green, red) << QColor(green) << QColor(red);
        QTest::newRow("png grey 1 bit") << greyPng(1, 0, 1) << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("png grey 8 bit") << greyPng(8, 60, 200) << QColor(60, 60, 60) << QColor(200, 200, 200);
        QTest::newRow("png grey 16 bit")
            << greyPng(16, 0x3C00, 0xC800) << QColor(60, 60, 60) << QColor(200, 200, 200);
        QTest::newRow("png grey and alpha") // the transparent half shows the white paper
            << greyPng(8, 60, 0, 0) << QColor(60, 60, 60) << QColor(Qt::white);
        QTest::newRow("png rgb 16 bit") << PictureFiles::png(QSize(64, 64), 16, 2, [](int x, int) {
            return leftHalf(x) ? QList<int>{0xDC00, 0x1400, 0x1E00} : QList<int>{0x1E00, 0x3C00, 0xC800};
        }) << QColor(red) << QColor(blue);
        QTest::newRow("bmp 1 bit") << PictureFiles::bmp(QSize(64, 64), 1, false, twoColours, index)
                                   << QColor(red) << QColor(white);
        QTest::newRow("bmp 4 bit") << PictureFiles::bmp(QSize(64, 64), 4, false, {blue, green}, index)
                                   << QColor(green) << QColor(blue);
        QTest::newRow("bmp 24 bit top-down")
            << PictureFiles::bmp(QSize(64, 64), 24, true, {}, {},
                                 [=](int x, int) { return leftHalf(x) ? red : blue; })
            << QColor(red) << QColor(blue);
        // C, M, Y, K from 0 to 255: full magenta and yellow is a press's red; cyan and magenta,
        // its blue (through the press profile, as ImageMagick converts them too)
        const auto inks = [](int x, int) {
            return leftHalf(x) ? QList<int>{0, 255, 255, 0} : QList<int>{255, 255, 0, 0};
        };
        const QColor pressRed(0xED, 0x1C, 0x24), pressBlue(0x2E, 0x30, 0x92);
        QTest::newRow("jpeg cmyk") << PictureFiles::cmykJpeg(QSize(64, 64), false, inks) << pressRed
                                   << pressBlue;
        QTest::newRow("jpeg ycck") << PictureFiles::cmykJpeg(QSize(64, 64), true, inks) << pressRed
                                   << pressBlue;
        QImage grey(64, 64, QImage::Format_Grayscale8);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                grey.setPixel(x, y, leftHalf(x) ? qRgb(60, 60, 60) : qRgb(200, 200, 200));
        QTest::newRow("jpeg grey") << PictureFiles::progressiveJpeg(grey) << QColor(60, 60, 60)
                                   << QColor(200, 200, 200);
        QImage twoIndexed(64, 64, QImage::Format_Indexed8);
        twoIndexed.setColorTable({red, green});
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                twoIndexed.setPixel(x, y, leftHalf(x) ? 0 : 1);
        QTest::newRow("gif") << ProblemPictures::gifBytes(twoIndexed) << QColor(red) << QColor(green);
    }
    void pixelFormatsKeepTheirColours()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture"));
        QVERIFY(writeFile(path, bytes));

        PrintSettings settings;
        settings.photoArea = {0, 0, 1, 1};
        settings.fitMode = 1; // the whole cell
        for (const int side : {16, 64, 160}) {
            CardPictureSource::Context context;
            context.geometry.cellWidth = float(side);
            context.geometry.cellHeight = float(side);
            context.photoArea = settings.photoArea;
            context.fitMode = settings.fitMode;
            const CardPictureSource::Loaded loaded = CardPictureSource::load(path, context);
            QVERIFY(!loaded.unreadable);
            QCOMPARE(loaded.picture.size, QSize(64, 64));

            CanvasSurface canvas(200, 200, LayoutUnit::TenthMillimetre);
            drawCard(canvas, loaded.picture, CellRect{0, 0, float(side), float(side)}, QString(), settings);
            const QColor drawnLeft = canvas.image().pixelColor(side / 4, side / 2);
            const QColor drawnRight = canvas.image().pixelColor(side * 3 / 4, side / 2);
            QVERIFY2(TestFiles::near(drawnLeft, left, 24) && TestFiles::near(drawnRight, right, 24),
                     qPrintable(QStringLiteral("drawn %1 wide: %2 and %3")
                                    .arg(side)
                                    .arg(drawnLeft.name(), drawnRight.name())));
        }
    }

    // What a card's picture takes while it is decoded, which the read-ahead counts: a JPEG only
    // the eighth its decoder reduces it to, a HEIC photo (which libheif decodes whole, into copies
    // of its own beside ours) and a PNG their whole size, however small the card draws them.
    // 400 × 300 drawn 40 × 30.
    void decodingBytesAreCounted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("counted");
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QTest::newRow("jpeg, at an eighth")
            << ProblemPictures::encoded(picture, "jpeg") << qint64(50 * 38 * 4);
        QTest::newRow("heic, whole") << HeifFiles::encode(picture) << qint64(400 * 300 * 10);
        QTest::newRow("png, whole") << ProblemPictures::encoded(picture, "png") << qint64(400 * 300 * 4);
    }
    void decodingBytesAreCounted()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, counted);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo"));
        QVERIFY(writeFile(path, bytes));
        CardPictureSource::Context context;
        context.geometry.cellWidth = 40;
        context.geometry.cellHeight = 30;
        context.photoArea = {0, 0, 1, 1};
        context.fitMode = 1; // the whole cell
        const CardPictureSource::Plan plan = CardPictureSource::plan(path, context);
        QCOMPARE(plan.pixels, QSize(40, 30));
        QCOMPARE(plan.bytes(), counted);
        const CardPictureSource::Loaded loaded = CardPictureSource::decode(path, plan);
        QVERIFY(!loaded.unreadable);
        QCOMPARE(loaded.picture.image.size(), QSize(40, 30));
    }

    // The pictures decoded ahead are bounded by their bytes, not by a count of cards: at the
    // fit modes that draw pictures at their own size, a count times large photos took hundreds
    // of megabytes. Each of these decodes to 400 × 300 × 4 bytes, 480 000; a budget of a million
    // holds two ahead, and a budget smaller than one picture still reads one ahead.
    void readAheadIsBoundedByBytes_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("mostAhead");
        QTest::newRow("two pictures") << qint64(1000000) << 2;
        QTest::newRow("less than one picture") << qint64(1000) << 1;
    }
    void readAheadIsBoundedByBytes()
    {
        QFETCH(qint64, budget);
        QFETCH(int, mostAhead);
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            paths << dir.filePath(QStringLiteral("%1.png").arg(i));
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(QColor(i * 20, 0, 0));
            QVERIFY(image.save(paths.last()));
        }
        paths.insert(3, dir.filePath(QStringLiteral("missing.png")));

        PrintSettings settings;
        settings.fitMode = 2; // at its own size
        CardPictureSource::Geometry geometry;
        geometry.cellWidth = 1000;
        geometry.cellHeight = 1000;
        CardPictureSource source(paths, settings, geometry, budget);
        int ahead = 0;
        for (int card = 0; card < paths.size(); ++card) {
            const CardPicture picture = source.picture(card);
            ahead = std::max(ahead, source.cardsAhead());
            QVERIFY2(source.bytesAhead() <= std::max<qint64>(budget, 480000),
                     qPrintable(QString::number(source.bytesAhead())));
            if (card == 3) {
                QVERIFY(picture.isNull());
                continue;
            }
            QCOMPARE(picture.image.size(), QSize(400, 300));
            QCOMPARE(picture.image.pixelColor(0, 0).red(), (card - (card > 3)) * 20);
        }
        // the missing card takes no bytes, so it may be read ahead beside the others
        QVERIFY(ahead >= 1 && ahead <= mostAhead + 1);
        QCOMPARE(source.missingCount(), 1);
        QCOMPARE(source.cardsAhead(), 0);
        QCOMPARE(source.bytesAhead(), 0);
    }

    // A row printed several times is several cards of one picture in a row: one decode serves
    // them all (the very same pixels), counted once against the budget; the picture met again
    // after another is decoded again.
    void cardsOfOneRowDecodeOnce()
    {
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("photo.png"));
        const QString other = dir.filePath(QStringLiteral("other.png"));
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(photo));
        QVERIFY(image.save(other));
        PrintSettings settings;
        settings.fitMode = 2; // at its own size: 480 000 bytes a picture
        CardPictureSource::Geometry geometry;
        geometry.cellWidth = geometry.cellHeight = 1000;
        CardPictureSource source({photo, photo, photo, other, photo}, settings, geometry, 500000);
        QList<CardPicture> cards;
        for (int card = 0; card < 5; ++card) {
            cards << source.picture(card);
            QVERIFY(source.bytesAhead() <= 480000);
            QCOMPARE(cards.last().image.size(), QSize(400, 300));
        }
        QCOMPARE(cards.at(1).image.constBits(), cards.at(0).image.constBits());
        QCOMPARE(cards.at(2).image.constBits(), cards.at(0).image.constBits());
        QVERIFY(cards.at(4).image.constBits() != cards.at(0).image.constBits());
    }

    // A run that ends after its first card (cancelled, hidden) reads no more pictures than the
    // workers had begun: those read ahead and not yet begun are dropped. Two workers, whose
    // decodes are held until the source goes, and a list longer than the look-ahead: the first
    // card and one picture on each worker begin, no other.
    void picturesNotBegunAreDroppedWhenTheRunEnds()
    {
        const PoolSize two(2);
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 40; ++i)
            paths << smallPng(dir, i);
        const auto [settings, geometry] = SmallCards();
        std::atomic<int> begun = 0;
        QSemaphore held;
        {
            CardPictureSource source(paths, settings, geometry);
            source.setDecoder([&](const QString &path, const CardPictureSource::Plan &plan) {
                ++begun;
                if (path != paths.first())
                    held.acquire();
                return CardPictureSource::decode(path, plan);
            });
            QVERIFY(!source.picture(0).isNull());
            QVERIFY(source.cardsAhead() > 3);
            QVERIFY(QTest::qWaitFor([&] { return begun == 3; }, 30000)); // both workers held
            // The source waits for the pictures being read as it goes: they are let go then.
            source.setWaiting([&](const QFuture<void> &) { held.release(paths.size()); });
        }
        QCOMPARE(begun.load(), 3);
    }

    // What the read-ahead holds is what the pictures keep, not what decoding them takes: a HEIC
    // photo is decoded whole (ten bytes a pixel, 1.2 MB here) but keeps the 40 × 30 pixels of its
    // card. A budget of 1 MB still reads the whole look-ahead.
    void readAheadCountsWhatPicturesKeep()
    {
        const PoolSize two(2); // a look-ahead of 2 × 2 + 2 cards
        QTemporaryDir dir;
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString photo = dir.filePath(QStringLiteral("photo.heic"));
        QVERIFY(writeFile(photo, HeifFiles::encode(picture)));
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            paths << dir.filePath(QStringLiteral("%1.heic").arg(i));
            QVERIFY(QFile::link(photo, paths.last()));
        }
        const auto [settings, geometry] = SmallCards(1);
        CardPictureSource source(paths, settings, geometry, 1000000);
        QCOMPARE(source.picture(0).image.size(), QSize(40, 30));
        QCOMPARE(source.cardsAhead(), 6);
        QCOMPARE(source.bytesAhead(), 6 * 40 * 30 * 4);
    }

    // The decodes in flight share the process's decoding memory: with room for one HEIC photo
    // (1.2 MB while it is decoded), a second waits until the first has ended, whatever the
    // number of workers.
    void decodesInFlightAreBoundedByWhatTheyTake()
    {
        const PoolSize three(3);
        DecodingMemory &memory = DecodingMemory::shared();
        const qint64 limit = memory.limit();
        const auto restore = qScopeGuard([&] { memory.setLimit(limit); });
        memory.setLimit(400 * 300 * 10);
        QTemporaryDir dir;
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << dir.filePath(QStringLiteral("%1.heic").arg(i));
            QVERIFY(writeFile(paths.last(), HeifFiles::encode(picture)));
        }
        const auto [settings, geometry] = SmallCards(1);
        std::atomic<int> inFlight = 0;
        std::atomic<int> most = 0;
        QSemaphore firstHeld;
        CardPictureSource source(paths, settings, geometry);
        source.setDecoder([&](const QString &path, const CardPictureSource::Plan &plan) {
            most = std::max(most.load(), ++inFlight);
            if (path == paths.first())
                firstHeld.acquire();
            CardPictureSource::Loaded loaded = CardPictureSource::decode(path, plan);
            --inFlight;
            return loaded;
        });
        QThreadPool::globalInstance()->start([&] {
            // The first is held until another asks for room and waits for it.
            const QDeadlineTimer deadline(30000);
            while (memory.waiting() < 1 && !deadline.hasExpired())
                QThread::msleep(1);
            firstHeld.release();
        });
        for (int card = 0; card < 3; ++card)
            QCOMPARE(source.picture(card).image.size(), QSize(40, 30));
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(most.load(), 1);
    }

    // The jobs of a run take their cards from one source, so that the next job's pictures are
    // read ahead while a job is written; each job counts its own cards. A job whose paths or
    // geometry are not the source's (the settings changed on the way) reads its own.
    void jobsShareOneReadAhead()
    {
        const PoolSize threads(2); // a look-ahead of 6 cards
        QTemporaryDir dir;
        const QStringList first{smallPng(dir, 1), dir.filePath(QStringLiteral("missing.png"))};
        const QStringList second{smallPng(dir, 2), smallPng(dir, 3), smallPng(dir, 4)};
        const auto [settings, geometry] = SmallCards();
        CardPictureSource run(first + second, settings, geometry);

        JobCards one({&run, 0}, first, settings, geometry);
        QVERIFY(!one.picture(0).isNull());
        QCOMPARE(run.cardsAhead(), 4); // the second job's cards too
        QVERIFY(one.picture(1).isNull());
        QCOMPARE(one.missingCount(), 1);

        JobCards next({&run, 2}, second, settings, geometry);
        for (int card = 0; card < 3; ++card)
            QVERIFY(!next.picture(card).isNull());
        QCOMPARE(next.missingCount(), 0);
        QCOMPARE(run.cardsAhead(), 0);

        CardPictureSource::Geometry larger = geometry;
        larger.cellWidth = 80;
        larger.cellHeight = 60;
        JobCards own({&run, 2}, second, settings, larger);
        QCOMPARE(own.picture(0).image.size(), QSize(80, 60));
        JobCards elsewhere({&run, 1}, second, settings, geometry);
        QCOMPARE(elsewhere.picture(0).image.size(), QSize(40, 30));
        QCOMPARE(elsewhere.missingCount(), 0);
    }

    // A JPEG whose scans would hold the run for seconds is a card without picture, counted as
    // unreadable, and the cards after it come as usual.
    void pictureOverTheScanLimitIsUnreadable()
    {
        QTemporaryDir dir;
        const QString trap = dir.filePath(QStringLiteral("repeated-scans.jpg"));
        QVERIFY(writeFile(trap, PictureFiles::repeatedScanJpeg(QSize(1000, 1000), 2000)));
        const QString photo = noisyJpeg(dir, QStringLiteral("photo.jpg"), QSize(300, 200));
        PrintSettings settings;
        settings.photoArea = {0, 0, 1, 0.8f};
        CardPictureSource::Geometry geometry;
        geometry.cellWidth = 372;
        geometry.cellHeight = 510;
        CardPictureSource source({trap, photo}, settings, geometry);
        QVERIFY(source.picture(0).isNull());
        QVERIFY(!source.picture(1).image.isNull());
        QCOMPARE(source.unreadableCount(), 1);
        QCOMPARE(source.missingCount(), 0);
    }
};

QUILLMERE_TEST(CardPictureLoaderTest)
#include "CardPictureLoaderTest.moc"
