#include "pictures/ImageCodec.h"

#include "CodecInMemory.h"
#include "common/HeifFiles.h"
#include "common/PictureFiles.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "pictures/ColourProfile.h"
#include "pictures/JpegDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

using CodecInMemory::decodeBytes;
using CodecInMemory::encodeBytes;
using PictureFiles::pngChunk;
using PictureFiles::withExifOrientation;

// Red rises to the right, green downwards: 64 × 48 distinct colours, more than a GIF palette
// holds, so GIF output has to dither; no two places alike, so a turned or mirrored picture shows.
QImage gradient(int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 96));
    return image;
}

// Left half red, right half blue: which way a picture was turned is plain from two pixels.
QImage redLeftBlueRight(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// The largest difference of one colour channel between the averages of matching 4 × 4 blocks:
// lossy and dithered formats keep local averages even where single pixels differ.
int blockDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int top = 0; top + 4 <= x.height(); top += 4) {
        for (int left = 0; left + 4 <= x.width(); left += 4) {
            int sums[2][3] = {};
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) {
                    const QRgb p = x.pixel(left + dx, top + dy);
                    const QRgb q = y.pixel(left + dx, top + dy);
                    sums[0][0] += qRed(p), sums[0][1] += qGreen(p), sums[0][2] += qBlue(p);
                    sums[1][0] += qRed(q), sums[1][1] += qGreen(q), sums[1][2] += qBlue(q);
                }
            }
            for (int c = 0; c < 3; ++c)
                worst = qMax(worst, qAbs(sums[0][c] - sums[1][c]) / 16);
        }
    }
    return worst;
}

bool near(QRgb actual, QRgb expected, int tolerance = 40)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance
        && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
        && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Whether the file was written whole; callers check it, since a QVERIFY here would only leave
// this function and let the test go on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A BMP header that claims a picture of width × height, followed by a few bytes of pixels.
QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54 + 64) << quint16(0) << quint16(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes + QByteArray(64, '\x7f');
}

// A small JPEG whose frame header is patched to claim width × height: the decoder meets the
// end of the data early and, as libjpeg does with a cut-off photo, fills the rest with grey.
// A progressive one (frame header C2) holds every coefficient of the claimed size until its last
// scan: 30000 × 30000 grey would take 1.8 GB of libjpeg's memory even for a small picture.
QByteArray jpegClaiming(quint16 width, quint16 height, bool progressive = false)
{
    QByteArray jpeg = progressive
        ? PictureFiles::progressiveJpeg(gradient(16, 16).convertToFormat(QImage::Format_Grayscale8))
        : encoded(gradient(16, 16), "jpeg");
    const qsizetype frame = jpeg.indexOf(progressive ? QByteArray("\xFF\xC2", 2) : QByteArray("\xFF\xC0", 2));
    Q_ASSERT(frame > 0);
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

// A PNG whose valid header claims width × height RGB pixels; its image data is a few bytes.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << width << height << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9C\x63\x60", 4)) + pngChunk("IEND", {});
}

} // namespace

class ImageCodecTest : public QObject {
    Q_OBJECT
private slots:
    void pictureTypeOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ImageCodec::PictureType>("type");
        QTest::newRow("capitals") << "/p/a.JPG" << ImageCodec::Jpeg;
        QTest::newRow("jpg") << "a.jpg" << ImageCodec::Jpeg;
        QTest::newRow("jpeg is not among the four") << "a.jpeg" << ImageCodec::Other;
        QTest::newRow("tif") << "a.tif" << ImageCodec::Other;
        QTest::newRow("tiff") << "a.tiff" << ImageCodec::Other;
        QTest::newRow("bmp mixed case") << "a.Bmp" << ImageCodec::Bmp;
        QTest::newRow("gif") << "a.gif" << ImageCodec::Gif;
        QTest::newRow("last dot counts") << "a.b.png" << ImageCodec::Png;
        QTest::newRow("no extension") << "noext" << ImageCodec::Other;
        QTest::newRow("name that is an extension") << "png" << ImageCodec::Other;
        QTest::newRow("dot in a folder") << "dir.x/file" << ImageCodec::Other;
        QTest::newRow("picture extension on a folder") << "dir.png/file" << ImageCodec::Other;
        QTest::newRow("ends in a dot") << "a." << ImageCodec::Other;
        QTest::newRow("hidden file") << ".png" << ImageCodec::Png;
    }
    void pictureTypeOf()
    {
        QFETCH(QString, path);
        QFETCH(ImageCodec::PictureType, type);
        QCOMPARE(ImageCodec::pictureTypeOf(path), type);
    }

    // Each format written and read back, with the 300 dpi of the image-file run kept by every
    // format that stores a resolution, and the sRGB profile in every format that stores one, so
    // the next program reads our numbers as we meant them.
    void roundTrip_data()
    {
        QTest::addColumn<ImageCodec::PictureType>("type");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("keepsResolution");
        QTest::addColumn<bool>("saysSrgb");
        QTest::newRow("bmp") << ImageCodec::Bmp << 0 << true << false;
        QTest::newRow("gif") << ImageCodec::Gif << 12 << false << false; // dithered to a palette
        QTest::newRow("jpeg") << ImageCodec::Jpeg << 6 << true << true;
        QTest::newRow("png") << ImageCodec::Png << 0 << true << true;
        QTest::newRow("tiff") << ImageCodec::Tiff << 0 << true << true;
    }
    void roundTrip()
    {
        QFETCH(ImageCodec::PictureType, type);
        QFETCH(int, tolerance);
        QFETCH(bool, keepsResolution);
        QFETCH(bool, saysSrgb);

        QImage original = gradient();
        original.setDotsPerMeterX(qRound(300 / 0.0254));
        original.setDotsPerMeterY(qRound(300 / 0.0254));
        ImageCodec writer;
        writer.setImage(original);

        ImageCodec reader;
        const QByteArray bytes = encodeBytes(writer, type);
        QVERIFY(!bytes.isEmpty());
        if (type == ImageCodec::Gif)
            QVERIFY(bytes.startsWith("GIF89a"));
        QVERIFY(decodeBytes(reader, bytes));
        QCOMPARE(reader.decodedType(), type);
        QCOMPARE(reader.image().size(), original.size());
        QCOMPARE(reader.width(), 64);
        QCOMPARE(reader.height(), 48);
        QVERIFY2(blockDifference(reader.image(), original) <= tolerance,
                 qPrintable(QString::number(blockDifference(reader.image(), original))));
        if (keepsResolution) {
            QCOMPARE(qRound(reader.image().dotsPerMeterX() * 0.0254), 300);
            QCOMPARE(qRound(reader.image().dotsPerMeterY() * 0.0254), 300);
        }
        const QByteArray profile = QImage::fromData(bytes).colorSpace().iccProfile();
        QVERIFY(!ColourProfile::srgbProfile().isEmpty());
        QCOMPARE(profile == ColourProfile::srgbProfile(), saysSrgb);
    }

    // The sRGB profile our files carry is dated once and for all, not with the moment of the
    // run: two runs that write the same page write the same bytes.
    void srgbProfileIsDatedOnceAndForAll()
    {
        const QByteArray profile = ColourProfile::srgbProfile();
        cmsHPROFILE opened = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
        QVERIFY(opened);
        struct tm when = {};
        QVERIFY(cmsGetHeaderCreationDateTime(opened, &when));
        cmsCloseProfile(opened);
        QCOMPARE(QDate(when.tm_year + 1900, when.tm_mon + 1, when.tm_mday), QDate(2026, 12, 16));
    }

    // A page of many colours as GIF: the photo is dithered, but the white paper beside a line
    // of anti-aliased text stays white, without specks along the text's rows.
    void gifPaperStaysWhite()
    {
        QImage page(600, 200, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            QFont font;
            font.setPixelSize(30);
            painter.setFont(font);
            painter.drawText(QPoint(250, 40), QStringLiteral("Page 1 / 2"));
            for (int y = 100; y < 200; ++y)
                for (int x = 0; x < 600; ++x)
                    page.setPixel(x, y, qRgb(x * 255 / 600, y, (x + y) % 256));
        }
        ImageCodec codec;
        codec.setImage(page);
        ImageCodec back;
        QVERIFY(decodeBytes(back, encodeBytes(codec, ImageCodec::Gif)));
        int specks = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 600; ++x)
                if (page.pixel(x, y) == qRgb(255, 255, 255)
                    && back.image().pixel(x, y) != qRgb(255, 255, 255))
                    ++specks;
        QCOMPARE(specks, 0);
    }

    // A GIF read earlier keeps its palette and transparent entry; a picture with an alpha
    // channel is laid on white, since GIF knows no partial transparency.
    void gifTransparency()
    {
        QImage palette(2, 1, QImage::Format_Indexed8);
        palette.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 0, 0)});
        palette.setPixel(0, 0, 0);
        palette.setPixel(1, 0, 1);
        ImageCodec codec;
        codec.setImage(palette);
        QVERIFY(decodeBytes(codec, encodeBytes(codec, ImageCodec::Gif)));
        QCOMPARE(qAlpha(codec.image().pixel(0, 0)), 0);
        QCOMPARE(codec.image().pixel(1, 0), qRgb(255, 0, 0));

        QImage alpha(2, 1, QImage::Format_ARGB32);
        alpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
        alpha.setPixel(1, 0, qRgb(0, 0, 255));
        codec.setImage(alpha);
        QVERIFY(decodeBytes(codec, encodeBytes(codec, ImageCodec::Gif)));
        QCOMPARE(codec.image().pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(codec.image().pixel(1, 0), qRgb(0, 0, 255));
    }

    void rotateRight()
    {
        // a b c        d a
        // d e f   ->   e b
        //              f c
        const QRgb a = qRgb(255, 0, 0), b = qRgb(0, 255, 0), c = qRgb(0, 0, 255);
        const QRgb d = qRgb(255, 255, 0), e = qRgb(0, 255, 255), f = qRgb(255, 0, 255);
        QImage image(3, 2, QImage::Format_RGB32);
        const QRgb cells[2][3] = {{a, b, c}, {d, e, f}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, cells[y][x]);

        ImageCodec codec;
        QVERIFY(!codec.rotateRight());
        image.setDotsPerMeterX(qRound(300 / 0.0254));
        image.setDotsPerMeterY(qRound(150 / 0.0254));
        codec.setImage(image);
        QVERIFY(codec.rotateRight());
        QCOMPARE(codec.width(), 2);
        QCOMPARE(codec.height(), 3);
        const QRgb turned[3][2] = {{d, a}, {e, b}, {f, c}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                QCOMPARE(codec.image().pixel(x, y), turned[y][x]);
        // the page's horizontal resolution is now its vertical one
        QCOMPARE(qRound(codec.image().dotsPerMeterX() * 0.0254), 150);
        QCOMPARE(qRound(codec.image().dotsPerMeterY() * 0.0254), 300);
    }

    // Encoding says when it fails: nothing to encode, no format, more than the format holds.
    void failedEncode_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<ImageCodec::PictureType>("type");
        QTest::newRow("empty codec") << QImage() << ImageCodec::Png;
        QTest::newRow("type other") << gradient() << ImageCodec::Other;
        QImage wide(70000, 1, QImage::Format_RGB32);
        wide.fill(Qt::white);
        QTest::newRow("gif wider than 65535") << wide << ImageCodec::Gif;
        QTest::newRow("jpeg wider than 65500") << wide << ImageCodec::Jpeg;
    }
    void failedEncode()
    {
        QFETCH(QImage, image);
        QFETCH(ImageCodec::PictureType, type);
        ImageCodec codec;
        codec.setImage(image);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(!codec.encodeTo(buffer, type));
    }

    // A file that cannot be decoded leaves the codec empty, never holding the picture before.
    void failedDecodeEmptiesCodec_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << "garbage-named.jpg" << QByteArray("not a picture at all");
        QTest::newRow("empty") << "empty.png" << QByteArray();
        QTest::newRow("cut after signature")
            << "png-cut-after-signature.png" << encoded(gradient(), "png").left(16);
        QTest::newRow("missing") << "missing.jpg" << QByteArray();
    }
    void failedDecodeEmptiesCodec()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.png"));
        QVERIFY(writeFile(good, encoded(gradient(), "png")));
        const QString bad = dir.filePath(name);
        if (!name.startsWith(QLatin1String("missing")))
            QVERIFY(writeFile(bad, bytes));

        ImageCodec codec;
        const auto emptied = [&codec] {
            return codec.width() == 0 && codec.height() == 0 && codec.isNull()
                && codec.decodedType() == ImageCodec::Other && encodeBytes(codec, ImageCodec::Png).isEmpty();
        };
        QVERIFY(codec.decodeFile(good));
        QVERIFY(!codec.decodeFile(bad));
        QVERIFY(emptied());
        QVERIFY(!ImageCodec::readHeader(bad));

        QVERIFY(codec.decodeFile(good));
        QVERIFY(!decodeBytes(codec, bytes));
        QVERIFY(emptied());
    }

    // The data decides, not the extension; the format found is kept so the picture can be
    // written back in it.
    void decodesByContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ImageCodec::PictureType>("found");
        QTest::newRow("png named jpg")
            << "png-with-jpeg-extension.jpg" << encoded(gradient(), "png") << ImageCodec::Png;
        QTest::newRow("jpeg named jpeg")
            << "jpeg-with-jpeg-extension.jpeg" << encoded(gradient(), "jpeg") << ImageCodec::Jpeg;
        QTest::newRow("bmp named gif")
            << "bmp-with-gif-extension.gif" << encoded(gradient(), "bmp") << ImageCodec::Bmp;
        QTest::newRow("tiff named tif")
            << "tiff-with-tif-extension.tif" << encoded(gradient(), "tiff") << ImageCodec::Tiff;
        HeifFiles::Options exact;
        exact.lossless = true;
        QTest::newRow("heic named jpg, as chat programs name it")
            << "heic-with-jpeg-extension.jpg" << HeifFiles::encode(gradient(), exact) << ImageCodec::Heif;
        exact.avif = true;
        QTest::newRow("avif named heic")
            << "avif-with-heic-extension.heic" << HeifFiles::encode(gradient(), exact) << ImageCodec::Heif;
        QTest::newRow("webp named png")
            << "webp-with-png-extension.png" << ProblemPictures::encoded(gradient(), "webp", 100)
            << ImageCodec::Webp;
    }
    void decodesByContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(ImageCodec::PictureType, found);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(writeFile(path, bytes));

        const auto header = ImageCodec::readHeader(path);
        QVERIFY(header);
        QCOMPARE(header->size, QSize(64, 48));
        QCOMPARE(header->type, found);

        ImageCodec codec;
        QVERIFY(codec.decodeFile(path));
        QCOMPARE(codec.decodedType(), found);
        QCOMPARE(codec.image().size(), QSize(64, 48));
        QVERIFY(blockDifference(codec.image(), gradient()) <= 6);
        // written back in its format, where the codec writes it (HEIF and WebP are only read)
        const bool written = found != ImageCodec::Heif && found != ImageCodec::Webp;
        QCOMPARE(!encodeBytes(codec, codec.decodedType()).isEmpty(), written);

        QVERIFY(decodeBytes(codec, bytes));
        QCOMPARE(codec.decodedType(), found);
    }

    // The header is read, the pixels are not: a claim beyond Qt's allocation limit is refused
    // before any pixel memory is taken. A JPEG decoded at a reduced size needs only that much
    // memory, unless it is progressive; the other formats decode whole first, so a small size
    // does not save them.
    void hugeHeaderIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("claimed");
        QTest::addColumn<bool>("readsScaled");
        // Qt's BMP reader itself refuses more than 16384 × 16384 pixels
        QTest::newRow("bmp") << "bmp-claiming-16000x16000.bmp" << bmpClaiming(16000, 16000)
                             << QSize(16000, 16000) << false;
        QTest::newRow("png") << "png-claiming-100000x100000.png" << pngClaiming(100000, 100000)
                             << QSize(100000, 100000) << false;
        // the largest sides PNG allows: four bytes a pixel are beyond 64 bits
        QTest::newRow("png, largest sides")
            << "png-claiming-2147483647x2147483647.png" << pngClaiming(0x7FFFFFFF, 0x7FFFFFFF)
            << QSize(0x7FFFFFFF, 0x7FFFFFFF) << false;
        QTest::newRow("jpeg") << "jpeg-claiming-12000x12000.jpg" << jpegClaiming(12000, 12000)
                              << QSize(12000, 12000) << true;
        QTest::newRow("progressive jpeg") << "progressive-jpeg-claiming-30000x30000.jpg"
                                          << jpegClaiming(30000, 30000, true) << QSize(30000, 30000) << false;
    }
    void hugeHeaderIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, claimed);
        QFETCH(bool, readsScaled);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(writeFile(path, bytes));

        const auto header = ImageCodec::readHeader(path);
        QVERIFY(header);
        QCOMPARE(header->size, claimed);

        ImageCodec codec;
        codec.setImage(gradient());
        QVERIFY(!codec.decodeFile(path));
        QVERIFY(codec.isNull());
        QVERIFY(!decodeBytes(codec, bytes));
        QVERIFY(codec.isNull());
        QCOMPARE(codec.decodeFileScaled(path, QSize(100, 100)), readsScaled);
        QCOMPARE(codec.image().size(), readsScaled ? QSize(100, 100) : QSize(0, 0));
        // and the check says why: too large, not damaged
        if (!readsScaled) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(ImageCodec::verify(file, QSize(100, 100)), ImageCodec::Outcome::TooLarge);
        }
    }

    // Only regular files are read. The FIFO holds a picture and a writer, so a codec that
    // opened it would read a picture (and block until the guard below closes the writer).
    void onlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reads");
        QTest::newRow("fifo") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("device") << "device" << false;
        QTest::newRow("link to a picture") << "link" << true;
    }
    void onlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, reads);
        QTemporaryDir dir;
        const QByteArray png = encoded(gradient(), "png");
        const QString picture = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(writeFile(picture, png));

        QString path = dir.filePath(QStringLiteral("picture-behind-a-fifo.png"));
        int writer = -1;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            QVERIFY(writer >= 0);
            QCOMPARE(::write(writer, png.constData(), size_t(png.size())), ssize_t(png.size()));
        } else if (kind == QLatin1String("folder")) {
            path = dir.filePath(QStringLiteral("folder.png"));
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/null");
        } else {
            path = dir.filePath(QStringLiteral("link-to-picture.png"));
            QVERIFY(QFile::link(picture, path));
        }

        // Should the codec open the FIFO and wait on it, end each of its reads and opens with an
        // end of file, so that the test fails instead of hanging.
        QSemaphore done;
        std::thread guard([&done, writer, fifo = QFile::encodeName(path)] {
            if (writer < 0)
                return;
            const bool quick = done.tryAcquire(1, 2000);
            ::close(writer);
            while (!quick && !done.tryAcquire(1, 20)) {
                const int unblock = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (unblock >= 0)
                    ::close(unblock);
            }
        });
        ImageCodec codec;
        const bool header = ImageCodec::readHeader(path).has_value();
        const bool decoded = codec.decodeFile(path);
        done.release();
        guard.join();

        QCOMPARE(header, reads);
        QCOMPARE(decoded, reads);
        QCOMPARE(codec.width(), reads ? 64 : 0);
    }

    // Cameras store photos as taken and name the turn in EXIF; the codec reports and decodes
    // the turned picture, also when it decodes at a reduced size.
    void exifOrientation()
    {
        const QByteArray jpeg = withExifOrientation(encoded(redLeftBlueRight(40, 20), "jpeg"), 6);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("exif-orientation-6.jpg"));
        QVERIFY(writeFile(path, jpeg));

        const auto header = ImageCodec::readHeader(path);
        QVERIFY(header);
        QCOMPARE(header->size, QSize(20, 40));
        QCOMPARE(header->type, ImageCodec::Jpeg);

        // turned clockwise: the left half is now on top
        const auto turned = [](const QImage &image, QSize size) {
            return image.size() == size
                && near(image.pixel(size.width() / 2, size.height() / 4), qRgb(255, 0, 0))
                && near(image.pixel(size.width() / 2, size.height() * 3 / 4), qRgb(0, 0, 255));
        };
        ImageCodec codec;
        QVERIFY(codec.decodeFile(path));
        QVERIFY(turned(codec.image(), QSize(20, 40)));
        QVERIFY(decodeBytes(codec, jpeg));
        QVERIFY(turned(codec.image(), QSize(20, 40)));
        QVERIFY(codec.decodeFileScaled(path, QSize(10, 20)));
        QVERIFY(turned(codec.image(), QSize(10, 20)));
    }

    // A camera's thumbnail (a JPEG's in its EXIF block, a HEIF file's as a picture of its own)
    // serves the screen when it is large enough and of the photo's proportions; output always
    // gets the photo itself.
    void exifThumbnail_data()
    {
        QTest::addColumn<bool>("heif");
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<bool>("forTheScreen");
        QTest::addColumn<bool>("fromTheThumbnail");
        QTest::newRow("small on the screen") << false << QSize(160, 120) << QSize(40, 30) << true << true;
        QTest::newRow("as large as the thumbnail")
            << false << QSize(160, 120) << QSize(160, 120) << true << true;
        QTest::newRow("for output") << false << QSize(160, 120) << QSize(40, 30) << false << false;
        QTest::newRow("larger than the thumbnail")
            << false << QSize(160, 120) << QSize(400, 300) << true << false;
        QTest::newRow("padded to other proportions")
            << false << QSize(160, 160) << QSize(40, 30) << true << false;
        QTest::newRow("heic, small on the screen")
            << true << QSize(160, 120) << QSize(40, 30) << true << true;
        QTest::newRow("heic, for output") << true << QSize(160, 120) << QSize(40, 30) << false << false;
        QTest::newRow("heic, larger than the thumbnail")
            << true << QSize(160, 120) << QSize(400, 300) << true << false;
    }
    void exifThumbnail()
    {
        QFETCH(bool, heif);
        QFETCH(QSize, thumbnail);
        QFETCH(QSize, asked);
        QFETCH(bool, forTheScreen);
        QFETCH(bool, fromTheThumbnail);
        QImage photo(1200, 900, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QImage small(thumbnail, QImage::Format_RGB32);
        small.fill(Qt::green);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("camera.jpg"));
        if (heif) {
            HeifFiles::Options options;
            options.thumbnail = small.scaled(thumbnail * 2); // stored at half that size
            QVERIFY(writeFile(path, HeifFiles::encode(photo, options)));
        } else {
            QVERIFY(writeFile(path,
                              TestFiles::withExifThumbnail(encoded(photo, "jpeg"), encoded(small, "jpeg"))));
        }

        QCOMPARE(ImageCodec::readHeader(path)->size, QSize(1200, 900));
        ImageCodec codec;
        QVERIFY(codec.decodeFileScaled(path, asked, forTheScreen));
        QCOMPARE(codec.image().size(), asked);
        const QRgb middle = codec.image().pixel(asked.width() / 2, asked.height() / 2);
        QVERIFY2(near(middle, fromTheThumbnail ? qRgb(0, 255, 0) : qRgb(255, 0, 0)),
                 qPrintable(QColor(middle).name()));
    }

    // A BMP may be stored top-down, saying so with a negative height: its header gives the size
    // as it is shown, and the picture comes the right way up.
    void bmpEitherWayUp_data()
    {
        QTest::addColumn<bool>("topDown");
        QTest::newRow("bottom-up") << false;
        QTest::newRow("top-down") << true;
    }
    void bmpEitherWayUp()
    {
        QFETCH(bool, topDown);
        const QByteArray bytes = PictureFiles::bmp(QSize(6, 4), 24, topDown, {}, {}, [](int, int y) {
            return y < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.bmp"));
        QVERIFY(writeFile(path, bytes));

        const auto header = ImageCodec::readHeader(path);
        QVERIFY(header);
        QCOMPARE(header->size, QSize(6, 4));
        QCOMPARE(header->type, ImageCodec::Bmp);
        ImageCodec codec;
        for (const QSize size : {QSize(), QSize(12, 8)}) {
            QVERIFY(codec.decodeFileScaled(path, size));
            const QImage &image = codec.image();
            QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
            QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(0, 0, 255));
        }
    }

    // JPEG is decoded by libjpeg-turbo directly; what comes out is what Qt's reader gives for
    // the same file, whole and reduced: colour, grey, progressive, turned by EXIF. (CMYK and YCCK
    // go through a CMYK profile, which Qt's reader does not: see ColourTest.) (A JPEG cut off in the middle, which Qt's
    // reader gives with grey below, is refused: see the trap table.)
    void jpegAsQtReadsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("quarterTurn"); // Qt's reader is asked for the size as stored
        const QImage picture = gradient(64, 48);
        QTest::newRow("colour") << encoded(picture, "jpeg") << false;
        QTest::newRow("grey") << encoded(picture.convertToFormat(QImage::Format_Grayscale8), "jpeg") << false;
        QTest::newRow("progressive") << PictureFiles::progressiveJpeg(picture) << false;
        QTest::newRow("exif turn") << withExifOrientation(encoded(picture, "jpeg"), 6) << true;
        QTest::newRow("exif mirror") << withExifOrientation(encoded(picture, "jpeg"), 2) << false;
    }
    void jpegAsQtReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, quarterTurn);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(writeFile(path, bytes));
        for (const QSize size : {QSize(), QSize(16, 12), QSize(13, 29)}) {
            QBuffer buffer(&bytes);
            QImageReader qt(&buffer);
            qt.setAutoTransform(true);
            if (size.isValid())
                qt.setScaledSize(quarterTurn ? size.transposed() : size);
            const QImage expected = qt.read().convertToFormat(QImage::Format_RGB32);
            QVERIFY(!expected.isNull());

            ImageCodec codec;
            QVERIFY(codec.decodeFileScaled(path, size));
            QCOMPARE(codec.decodedType(), ImageCodec::Jpeg);
            const QImage actual = codec.image().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(actual.size(), expected.size());
            int worst = 0;
            for (int y = 0; y < actual.height(); ++y) {
                for (int x = 0; x < actual.width(); ++x) {
                    const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
                    worst = std::max({worst, qAbs(qRed(a) - qRed(e)), qAbs(qGreen(a) - qGreen(e)),
                                      qAbs(qBlue(a) - qBlue(e))});
                }
            }
            QVERIFY2(worst <= 2,
                     qPrintable(
                         QStringLiteral("%1 at %2 x %3").arg(worst).arg(size.width()).arg(size.height())));
        }
    }

    // A progressive JPEG of one grey, its last scan repeated 2000 times: under 100 KB, yet Qt's
    // reader spends seconds on it (each repetition is a pass over the whole picture) and a
    // larger one held a run for twenty. Past the limit of scans it is refused, as unreadable;
    // the same picture without the repetitions reads.
    void repeatedScansAreRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("repeated-scans.jpg"));
        const QByteArray bytes = PictureFiles::repeatedScanJpeg(QSize(1000, 1000), 2000);
        QVERIFY(bytes.size() < 100 * 1024);
        QVERIFY(writeFile(path, bytes));

        const auto header = ImageCodec::readHeader(path);
        QVERIFY(header);
        QCOMPARE(header->size, QSize(1000, 1000));
        ImageCodec codec;
        QVERIFY(!codec.decodeFileScaled(path, QSize(125, 125)));
        QVERIFY(codec.isNull());
        QVERIFY(!codec.decodeFile(path));
        QVERIFY(!decodeBytes(codec, bytes));

        QVERIFY(decodeBytes(codec, PictureFiles::repeatedScanJpeg(QSize(1000, 1000), 0)));
        QCOMPARE(codec.image().pixel(500, 500), qRgb(128, 128, 128));
    }

    // Each limit of the JPEG decoder, just met and just passed, on a 64 × 64 grey progressive
    // JPEG of 64 blocks a scan.
    void jpegLimits_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("overBy"); // 0: the picture needs exactly the limit
        for (const char *limit : {"scans", "blocks", "output"}) {
            QTest::addRow("%s met", limit) << QString::fromLatin1(limit) << 0;
            QTest::addRow("%s passed", limit) << QString::fromLatin1(limit) << 1;
        }
        QTest::newRow("working memory enough") << "working" << 0;
        QTest::newRow("working memory short") << "working" << 1;
    }
    void jpegLimits()
    {
        QFETCH(QString, limit);
        QFETCH(int, overBy);
        const QByteArray bytes = PictureFiles::withLastScanRepeated(
            PictureFiles::progressiveJpeg(gradient(64, 64).convertToFormat(QImage::Format_Grayscale8)), 3);
        const int scans = int(bytes.count(QByteArray("\xFF\xDA", 2))); // entropy data stuffs its FF bytes
        QVERIFY(scans > 4);

        Decoding::Limits limits; // only the scans limited, unless a row says otherwise
        if (limit == QLatin1String("scans"))
            limits.maxScans = scans - overBy;
        else if (limit == QLatin1String("blocks"))
            limits.maxScannedBlocks = scans * 64 - overBy;
        else if (limit == QLatin1String("output"))
            limits.pictureBytes = 64 * 64 * 4 - overBy;
        else // the coefficients of 4096 samples, two bytes each, and some
            limits.workingBytes = overBy ? 4096 : 64 * 1024;
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Decoding::Request request;
        request.limits = limits;
        const Decoding::Reading reading = JpegDecoder::read(buffer, request);
        const QImage &image = reading.image;
        QCOMPARE(image.isNull(), overBy != 0);
        QCOMPARE(reading.outcome, overBy ? Decoding::Outcome::TooLarge : Decoding::Outcome::Decoded);
        if (!image.isNull()) {
            QCOMPARE(image.size(), QSize(64, 64));
            QCOMPARE(image.format(), QImage::Format_RGB32);
        }
    }

    void decodeScaled_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("asked");
        QTest::newRow("jpeg") << encoded(gradient(64, 48), "jpeg") << QSize(16, 12);
        QTest::newRow("jpeg, odd size") << encoded(gradient(64, 48), "jpeg") << QSize(13, 29);
        QTest::newRow("png") << encoded(gradient(64, 48), "png") << QSize(16, 12);
        QTest::newRow("gif") << ProblemPictures::gifBytes(gradient(64, 48)) << QSize(32, 24);
        // averaged down from libheif's samples, blocks of 4 × 4 and of 2 or 3 for an odd size
        HeifFiles::Options exact;
        exact.lossless = true;
        QTest::newRow("heic") << HeifFiles::encode(gradient(64, 48), exact) << QSize(16, 12);
        QTest::newRow("heic, odd size") << HeifFiles::encode(gradient(64, 48), exact) << QSize(13, 19);
    }
    void decodeScaled()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, asked);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo"));
        QVERIFY(writeFile(path, bytes));
        ImageCodec codec;
        QVERIFY(codec.decodeFileScaled(path, asked));
        QCOMPARE(codec.image().size(), asked);
        QVERIFY(
            blockDifference(codec.image(),
                            gradient(64, 48).scaled(asked, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            <= 12);
        QVERIFY(codec.decodeFileScaled(path, QSize()));
        QCOMPARE(codec.image().size(), QSize(64, 48));
    }

    // A HEIC photo drawn small is averaged down from libheif's planes to the size it is drawn;
    // it comes out as libheif's whole picture shrunk by Qt, also at an odd size.
    void reducedHeicAgreesWithLibheif_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("asked");
        const QImage picture = gradient(64, 48);
        QTest::newRow("a quarter") << HeifFiles::encode(picture) << QSize(16, 12);
        QTest::newRow("odd size") << HeifFiles::encode(picture) << QSize(13, 19);
    }
    void reducedHeicAgreesWithLibheif()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, asked);
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.heic"));
        QVERIFY(writeFile(path, bytes));
        ImageCodec whole;
        QVERIFY(whole.decodeFileScaled(path, QSize()));
        const QImage theirs = whole.image().scaled(asked, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ImageCodec small;
        QVERIFY(small.decodeFileScaled(path, asked));
        QCOMPARE(small.image().size(), asked);
        const int difference = blockDifference(small.image(), theirs);
        QVERIFY2(difference <= 3, qPrintable(QString::number(difference)));
        QVERIFY(
            blockDifference(small.image(),
                            gradient(64, 48).scaled(asked, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            <= 12);
    }
};

QUILLMERE_TEST(ImageCodecTest)
#include "ImageCodecTest.moc"
