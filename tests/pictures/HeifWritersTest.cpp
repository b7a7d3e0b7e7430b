#include "common/HeifBoxes.h"
#include "common/HeifFiles.h"
#include "common/TestRegistry.h"
#include "pictures/ImageCodec.h"
#include "pictures/PictureInspector.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <cstdlib>

Q_DECLARE_METATYPE(PictureInspector::Verdict)

// HEIF files as other writers make them, each made from libheif's encoder with its boxes
// rewritten as that writer writes them: an iPhone of iOS 18, Nokia's reference files (mif1
// first), turns and crops listed before the stored size, a JPEG-coded item. Each must print as
// an independent decoder shows it, at the size it is drawn; and the kinds libheif 1.15 cannot
// read are told as such, not as damaged.
namespace {

using HeifBoxes::File;

// Four quadrants of four colours: a turn, a mirror or a crop shows in four pixels.
QImage quadrants(int width = 128, int height = 96)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, low = y >= height / 2;
            image.setPixel(x, y,
                           low ? (right ? qRgb(230, 210, 20) : qRgb(20, 40, 220))
                               : (right ? qRgb(30, 200, 40) : qRgb(220, 30, 30)));
        }
    return image;
}

QImage clockwise(const QImage &image)
{
    return image.transformed(QTransform().rotate(90));
}

QImage anticlockwise(const QImage &image)
{
    return image.transformed(QTransform().rotate(-90));
}

// The largest difference of a colour channel between the two pictures' pixels at the middle of
// each quarter of the picture, the same places at any size.
int quarterDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (const double fy : {0.25, 0.75})
        for (const double fx : {0.25, 0.75}) {
            const QRgb p = a.pixel(int(fx * a.width()), int(fy * a.height()));
            const QRgb q = b.pixel(int(fx * b.width()), int(fy * b.height()));
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

QByteArray encoded(const QImage &picture, bool avif = false, int orientation = 1)
{
    HeifFiles::Options options;
    options.avif = avif;
    options.lossless = true;
    options.orientation = orientation;
    options.exifOrientation = orientation;
    return HeifFiles::encode(picture, options);
}

// An iPhone photo of iOS 18 names two items at once where libheif 1.15 takes one: its HDR gain map
// is an auxiliary image of two items (auxl), and its metadata describes two (cdsc). Here the
// alpha plane's auxl and the EXIF block's cdsc are made to name two items, of a photo turned by
// its boxes (and its EXIF block) as a phone turns it.
QByteArray asIphone(const QImage &picture)
{
    // opaque: the colours show alike with the alpha plane or without it
    return HeifBoxes::namingTwoItems(encoded(picture.convertToFormat(QImage::Format_ARGB32), false, 6));
}

// Nokia's reference files and libheif's own examples name the structure's brand first.
QByteArray mif1First(const QImage &picture)
{
    File file(encoded(picture));
    file.setBrands("mif1", {"mif1", "heic"});
    return file.bytes();
}

// An AVIF sequence names its brand first; its still picture is its first frame.
QByteArray avifSequence(const QImage &picture)
{
    File file(encoded(picture, true));
    file.setBrands("avis", {"avif", "avis", "msf1", "miaf"});
    return file.bytes();
}

// A turn or crop listed before the stored size, which then is the size before them.
QByteArray withPropertyFirst(const QImage &picture, bool avif, const QByteArray &type, const QByteArray &body)
{
    File file(encoded(picture, avif));
    file.addProperty(file.primary(), type, body, true);
    return file.bytes();
}

// A crop, then a turn, listed after the stored size as the format says.
QByteArray croppedThenTurned(const QImage &picture, bool avif)
{
    File file(encoded(picture, avif));
    file.addProperty(file.primary(), "clap", HeifBoxes::clap(64, 48, 8, -4));
    file.addProperty(file.primary(), "irot", HeifBoxes::irot(1));
    return file.bytes();
}

// A camera's HEIF whose picture is JPEG-coded (item type jpeg), turned a quarter clockwise by its
// irot box (three quarters anticlockwise); its JPEG headers kept apart in a jpgC property when
// they are shared.
QByteArray jpegItem(const QImage &picture, bool sharedHeader = false)
{
    File file(encoded(picture));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 95);
    const quint32 primary = file.primary();
    file.setItemType(primary, "jpeg");
    file.removeProperty(primary, "hvcC");
    if (sharedHeader) {
        // The headers up to the scan kept in a jpgC property, the item's data the rest.
        const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
        file.addProperty(primary, "jpgC", jpeg.left(scan));
        jpeg = jpeg.mid(scan);
    }
    file.setItemData(primary, jpeg);
    file.addProperty(primary, "irot", HeifBoxes::irot(3));
    return file.bytes();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class HeifWritersTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    // Each prints right way up, cropped, in its colours, at the size it is drawn: the header's
    // size (which the check, the layout, the fits and the previews take) is the decoded picture's,
    // whole and reduced.
    void printsAsDrawn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        const QImage picture = quadrants();
        QTest::newRow("iPhone of iOS 18: auxl and cdsc naming two items")
            << asIphone(picture) << clockwise(picture);
        QTest::newRow("mif1 first, heic among the compatible brands") << mif1First(picture) << picture;
        QTest::newRow("AVIF sequence (avis first)") << avifSequence(picture) << picture;
        QTest::newRow("heic turned a quarter, irot before ispe")
            << withPropertyFirst(picture, false, "irot", HeifBoxes::irot(1)) << anticlockwise(picture);
        // libheif writes a picture this small as a grid of one tile, as phones write a grid of many
        QTest::newRow("a grid turned a quarter, irot before ispe")
            << withPropertyFirst(quadrants(64, 48), false, "irot", HeifBoxes::irot(1))
            << anticlockwise(quadrants(64, 48));
        QTest::newRow("avif turned three quarters, irot before ispe")
            << withPropertyFirst(picture, true, "irot", HeifBoxes::irot(3)) << clockwise(picture);
        QTest::newRow("heic cropped, clap before ispe")
            << withPropertyFirst(picture, false, "clap", HeifBoxes::clap(64, 48))
            << picture.copy(32, 24, 64, 48);
        QTest::newRow("avif cropped, clap before ispe")
            << withPropertyFirst(picture, true, "clap", HeifBoxes::clap(64, 48))
            << picture.copy(32, 24, 64, 48);
        // left = 8 + 63.5 - 31.5, top = -4 + 47.5 - 23.5
        QTest::newRow("avif cropped off centre, then turned")
            << croppedThenTurned(picture, true) << anticlockwise(picture.copy(40, 20, 64, 48));
        QTest::newRow("JPEG-coded item, turned") << jpegItem(picture) << clockwise(picture);
        QTest::newRow("JPEG-coded item, its headers in jpgC")
            << jpegItem(picture, true) << clockwise(picture);
        QTest::newRow("heic turned by libheif's encoder, irot before the turned ispe")
            << encoded(picture, false, 8) << anticlockwise(picture);
    }
    void printsAsDrawn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).left(20) + ".heic");
        QVERIFY(writeFile(path, bytes));

        const auto header = ImageCodec::readHeader(path);
        QVERIFY(header);
        QCOMPARE(header->type, ImageCodec::Heif);
        QCOMPARE(header->size, expected.size());
        QCOMPARE(PictureInspector::inspect(path, expected.size() / 2), PictureInspector::Verdict::Decodes);

        ImageCodec whole;
        QVERIFY(whole.decodeFile(path));
        QCOMPARE(whole.image().size(), expected.size());
        QVERIFY2(quarterDifference(whole.image(), expected) <= 12,
                 qPrintable(QString::number(quarterDifference(whole.image(), expected))));
        ImageCodec reduced;
        QVERIFY(reduced.decodeFileScaled(path, expected.size() / 4));
        QCOMPARE(reduced.image().size(), expected.size() / 4);
        QVERIFY2(quarterDifference(reduced.image(), expected) <= 12,
                 qPrintable(QString::number(quarterDifference(reduced.image(), expected))));
    }

    // The references renamed for libheif change nothing of the photo: it prints as the same file
    // without them, turned by its boxes and in the colours its description (Display P3) gives.
    void iphonePrintsAsWithoutItsGainMap()
    {
        HeifFiles::Options options;
        options.lossless = true;
        options.orientation = 6;
        options.exifOrientation = 6;
        options.nclxPrimaries = 12;
        const QImage picture = quadrants().convertToFormat(QImage::Format_ARGB32);
        const QByteArray original = HeifFiles::encode(picture, options);
        const QString plain = dir.filePath(QStringLiteral("plain.heic"));
        const QString iphone = dir.filePath(QStringLiteral("iphone.heic"));
        QVERIFY(writeFile(plain, original));
        QVERIFY(writeFile(iphone, HeifBoxes::namingTwoItems(original)));
        ImageCodec expected, decoded;
        QVERIFY(expected.decodeFile(plain));
        QVERIFY(decoded.decodeFile(iphone));
        QCOMPARE(decoded.image().size(), QSize(96, 128));
        const QImage a = decoded.image().convertToFormat(QImage::Format_RGB32);
        const QImage b = expected.image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(a, b);
        // Display P3's red is redder than sRGB's can be: converted, it is no longer the numbers stored.
        QVERIFY(quarterDifference(a, clockwise(picture)) > 10);
    }

    // A HEIF file whole in its structure but of a kind libheif 1.15 does not decode is not called
    // damaged; one cut short still is.
    void kindsNotRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureInspector::Verdict>("verdict");
        using V = PictureInspector::Verdict;
        const QByteArray heic = encoded(quadrants());
        File unci(heic);
        unci.setItemType(unci.primary(), "unci");
        QTest::newRow("uncompressed (unci)") << unci.bytes() << V::Unsupported;
        // An auxiliary image that says not what it is (no auxC): libheif 1.15 refuses the file.
        File auxiliary(encoded(quadrants().convertToFormat(QImage::Format_ARGB32)));
        for (const quint32 item : auxiliary.items())
            auxiliary.removeProperty(item, "auxC");
        QTest::newRow("an auxiliary image libheif cannot place") << auxiliary.bytes() << V::Unsupported;
        // A sequence of frames without a still picture: a track (moov) and no items (meta).
        const QByteArray sequence = QByteArray("\0\0\0\x18"
                                               "ftypavis\0\0\0\0avismsf1",
                                               24)
            + QByteArray("\0\0\0\x08moov\0\0\0\x08mdat", 16);
        QTest::newRow("an AVIF sequence without a still picture") << sequence << V::Unsupported;
        QTest::newRow("cut short") << heic.left(heic.size() * 2 / 3) << V::Damaged;
        const QByteArray jpeg = jpegItem(quadrants());
        QTest::newRow("JPEG-coded item cut short") << jpeg.left(jpeg.size() - 200) << V::Damaged;
    }
    void kindsNotRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureInspector::Verdict, verdict);
        const QString path = dir.filePath(QStringLiteral("kind.heic"));
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(PictureInspector::inspect(path, QSize(32, 24)), verdict);
        ImageCodec codec;
        QVERIFY(!codec.decodeFile(path));
    }
};

QUILLMERE_TEST(HeifWritersTest)
#include "HeifWritersTest.moc"
