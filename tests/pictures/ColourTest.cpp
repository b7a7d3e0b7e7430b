#include "common/HeifFiles.h"
#include "common/PictureFiles.h"
#include "common/TestRegistry.h"
#include "pictures/ColourProfile.h"
#include "pictures/ImageCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <lcms2.h>

#include <cmath>

namespace {

// Eight patches of 16 × 16 in two rows of four, no two alike: every turn and mirror of the
// picture shows, and a colour conversion shows in every patch.
constexpr int Patch = 16;
const QRgb patchColours[8] = {qRgb(220, 40, 40),   qRgb(60, 190, 70),   qRgb(40, 70, 210),
                              qRgb(128, 128, 128), qRgb(200, 150, 120), qRgb(40, 190, 200),
                              qRgb(230, 210, 60),  qRgb(30, 30, 30)};
// The same patches in inks (cyan, magenta, yellow, black, 0 to 255).
const int patchInks[8][4] = {{0, 200, 200, 0},  {200, 0, 200, 0}, {200, 200, 0, 0}, {0, 0, 0, 128},
                             {30, 80, 110, 10}, {180, 20, 0, 0},  {0, 30, 200, 0},  {60, 50, 50, 200}};

int patchAt(int x, int y)
{
    return (y / Patch) * 4 + x / Patch;
}

QImage patches()
{
    QImage image(4 * Patch, 2 * Patch, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, patchColours[patchAt(x, y)]);
    return image;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A tool the tests name, as a user would run it; its complaint when it fails.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromUtf8(process.readAllStandardError());
    return QString();
}

const QString srgbProfile = QStringLiteral("/usr/share/color/icc/colord/sRGB.icc");

// ImageMagick's conversion to sRGB, through lcms2 as ours is, but by another program from the
// file as written: the reference each picture is held to. `assigned` is the profile a picture
// without one is taken to have.
QString imageMagickToSrgb(const QString &in, const QString &out, const QString &assigned = QString())
{
    QStringList arguments{in};
    if (!assigned.isEmpty())
        arguments << QStringLiteral("-profile") << assigned;
    arguments << QStringLiteral("-intent") << QStringLiteral("Relative")
              << QStringLiteral("-black-point-compensation") << QStringLiteral("-profile") << srgbProfile
              << out;
    return run(QStringLiteral("convert"), arguments);
}

// Display P3 (P3 primaries, D65, sRGB's curve), which no Debian package ships: made with lcms2.
QByteArray displayP3()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve *curve = cmsBuildParametricToneCurve(nullptr, 4, p);
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// CIEDE2000 between two sRGB colours, through lcms2's Lab.
double deltaE2000(QRgb a, QRgb b)
{
    static cmsHTRANSFORM toLab = [] {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
        cmsCloseProfile(lab);
        return t;
    }();
    const quint8 rgb[6] = {quint8(qRed(a)), quint8(qGreen(a)), quint8(qBlue(a)),
                           quint8(qRed(b)), quint8(qGreen(b)), quint8(qBlue(b))};
    cmsCIELab lab[2];
    cmsDoTransform(toLab, rgb, lab, 2);
    return cmsCIE2000DeltaE(&lab[0], &lab[1], 1, 1, 1);
}

// The largest CIEDE2000 between the middles of matching patches; the pictures must be of one
// size (so turned alike). -1 when they are not.
double worstPatch(const QImage &actual, const QImage &reference, QString *where)
{
    if (actual.size() != reference.size())
        return -1;
    double worst = 0;
    for (int y = Patch / 2; y < reference.height(); y += Patch) {
        for (int x = Patch / 2; x < reference.width(); x += Patch) {
            const double e = deltaE2000(actual.pixel(x, y), reference.pixel(x, y));
            if (e > worst) {
                worst = e;
                *where = QStringLiteral("(%1, %2): %3 for %4")
                             .arg(x)
                             .arg(y)
                             .arg(QColor(actual.pixel(x, y)).name(), QColor(reference.pixel(x, y)).name());
            }
        }
    }
    return worst;
}

// The profile with its three primaries (its rXYZ, gXYZ and bXYZ tags) all zero, as some programs
// write a profile they could not fill in.
QByteArray withZeroMatrix(QByteArray icc)
{
    const auto at = [&](qsizetype i) {
        return quint32(quint8(icc[i])) << 24 | quint32(quint8(icc[i + 1])) << 16
            | quint32(quint8(icc[i + 2])) << 8 | quint32(quint8(icc[i + 3]));
    };
    const quint32 tags = at(128);
    int zeroed = 0;
    for (quint32 i = 0; i < tags; ++i) {
        const qsizetype entry = 132 + 12 * qsizetype(i);
        const QByteArray signature = icc.mid(entry, 4);
        if (signature != "rXYZ" && signature != "gXYZ" && signature != "bXYZ")
            continue;
        icc.replace(qsizetype(at(entry + 4)) + 8, 12, QByteArray(12, '\0')); // after type and reserved
        ++zeroed;
    }
    return zeroed == 3 ? icc : QByteArray();
}

// HDR code values made from light by the standards' own formulas, in the direction a camera
// writes them (the decoder has to find the light again): sRGB's curve, BT.2087's matrix from
// BT.709's primaries to BT.2020's, the inverse of PQ's EOTF (SMPTE ST 2084), and HLG's inverse OOTF
// and OETF (ITU-R BT.2100) for its 1000 cd/m² reference display.
double srgbToLinear(int value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int linearToSrgb(double light)
{
    const double v = light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return qBound(0, int(std::lround(v * 255)), 255);
}

double pqCode(double nits)
{
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    const double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double y = std::pow(nits / 10000, m1);
    return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

double hlgCode(double scene)
{
    const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
    return scene <= 1.0 / 12 ? std::sqrt(3 * scene) : a * std::log(12 * scene - b) + c;
}

// The code values of a pixel whose light is `nits` (red, green, blue, in BT.2020's primaries).
QRgba64 hdrPixel(const double nits[3], int transfer)
{
    double code[3];
    if (transfer == 16) {
        for (int c = 0; c < 3; ++c)
            code[c] = pqCode(nits[c]);
    } else {
        const double shown = 0.2627 * nits[0] + 0.6780 * nits[1] + 0.0593 * nits[2];
        const double scene = std::pow(shown / 1000, 1 / 1.2);
        for (int c = 0; c < 3; ++c)
            code[c] = hlgCode(shown > 0 ? nits[c] / (1000 * std::pow(scene, 0.2)) : 0);
    }
    const auto sample = [](double v) { return quint16(std::lround(qBound(0.0, v, 1.0) * 65535)); };
    return qRgba64(sample(code[0]), sample(code[1]), sample(code[2]), 65535);
}

// The patches below a row of greys of 203 cd/m² (HDR's reference white), 1000, 100 and 20.
const double hdrGreys[4] = {203, 1000, 100, 20};

QImage hdrPatches(int transfer)
{
    static const double bt2087[3][3] = {{0.6274, 0.3293, 0.0433},
                                        {0.0691, 0.9195, 0.0114},
                                        {0.0164, 0.0880, 0.8956}};
    QImage image(4 * Patch, 3 * Patch, QImage::Format_RGBX64);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            double nits[3];
            if (y >= 2 * Patch) {
                nits[0] = nits[1] = nits[2] = hdrGreys[x / Patch];
            } else {
                const QRgb colour = patchColours[patchAt(x, y)];
                const double light[3] = {srgbToLinear(qRed(colour)), srgbToLinear(qGreen(colour)),
                                         srgbToLinear(qBlue(colour))};
                for (int c = 0; c < 3; ++c)
                    nits[c] = 203
                        * (bt2087[c][0] * light[0] + bt2087[c][1] * light[1] + bt2087[c][2] * light[2]);
            }
            row[x] = hdrPixel(nits, transfer);
        }
    }
    return image;
}

// What the HDR patches print as: the patches, and the greys as paper shows them, white at 203
// cd/m² and above.
QImage hdrExpected()
{
    QImage image(4 * Patch, 3 * Patch, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = linearToSrgb(std::min(1.0, hdrGreys[x / Patch] / 203));
            image.setPixel(x, y, y >= 2 * Patch ? qRgb(grey, grey, grey) : patchColours[patchAt(x, y)]);
        }
    }
    return image;
}

// The patches in inks as a TIFF of four planes (each ink a plane of its own, uncompressed),
// written by hand: ImageMagick writes TIFFs of inks with a pixel's inks together only.
QByteArray cmykTiffInPlanes()
{
    const quint32 width = 4 * Patch, height = 2 * Patch, entries = 10;
    const quint32 bitsAt = 8 + 2 + 12 * entries + 4, offsetsAt = bitsAt + 8, countsAt = offsetsAt + 16;
    const quint32 pixelsAt = countsAt + 16;
    QByteArray bytes("II\x2A\0", 4);
    bytes.resize(qsizetype(pixelsAt + 4 * width * height), '\0');
    const auto put = [&](quint32 at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[qsizetype(at) + i] = char(value >> (8 * i) & 0xFF);
    };
    put(4, 8, 4);
    put(8, entries, 2);
    const struct {
        quint16 tag, type;
        quint32 count, value;
    } entry[entries] = {
        {256, 3, 1, width},    {257, 3, 1, height},    {258, 3, 4, bitsAt}, {259, 3, 1, 1},
        {262, 3, 1, 5},        {273, 4, 4, offsetsAt}, {277, 3, 1, 4},      {278, 3, 1, height},
        {279, 4, 4, countsAt}, {284, 3, 1, 2}, // separate planes
    };
    for (quint32 i = 0; i < entries; ++i) {
        const quint32 at = 10 + 12 * i;
        put(at, entry[i].tag, 2);
        put(at + 2, entry[i].type, 2);
        put(at + 4, entry[i].count, 4);
        put(at + 8, entry[i].value, entry[i].type == 3 && entry[i].count == 1 ? 2 : 4);
    }
    for (quint32 c = 0; c < 4; ++c) {
        put(bitsAt + 2 * c, 8, 2);
        put(offsetsAt + 4 * c, pixelsAt + c * width * height, 4);
        put(countsAt + 4 * c, width * height, 4);
        for (quint32 y = 0; y < height; ++y)
            for (quint32 x = 0; x < width; ++x)
                bytes[qsizetype(pixelsAt + c * width * height + y * width + x)] = char(
                    patchInks[patchAt(int(x), int(y))][c]);
    }
    return bytes;
}

QString colordProfile(const char *name)
{
    return QStringLiteral("/usr/share/color/icc/colord/") + QLatin1String(name);
}

QString ghostscriptProfile(const char *name)
{
    return QStringLiteral("/usr/share/color/icc/ghostscript/") + QLatin1String(name);
}

} // namespace

// Every phone photo prints as the phone shows it: tagged pictures are converted to sRGB, each
// held to ImageMagick's conversion of the same file (or, for formats it does not read here, of
// the same patches tagged alike), within a CIEDE2000 of 2 in every patch; turned pictures come
// the right way up, as Qt's reader turns a JPEG with the same EXIF orientation.
class ColourTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(patches().save(dir.filePath(QStringLiteral("patches.png"))));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("p3.icc")), displayP3()));
        const QByteArray zero = withZeroMatrix(readFile(colordProfile("AdobeRGB1998.icc")));
        QVERIFY(!zero.isEmpty());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("zero-matrix.icc")), zero));
    }

    void toSrgb_data()
    {
        QTest::addColumn<QString>("kind");    // how the file is made
        QTest::addColumn<QString>("profile"); // the profile it carries, "" for none
        QTest::addColumn<QString>("assumed"); // the profile the reference takes it to have; "none":
                                              // the numbers as they are
        const QString p3 = dir.filePath(QStringLiteral("p3.icc"));
        const QString grey = QStringLiteral("/usr/share/color/icc/Gray.icc");
        const QString zeroMatrix = dir.filePath(QStringLiteral("zero-matrix.icc"));
        const QString adobe = colordProfile("AdobeRGB1998.icc");
        QTest::newRow("jpeg without a profile: as it is") << "jpeg"
                                                          << ""
                                                          << "";
        QTest::newRow("jpeg, Display P3") << "jpeg" << p3 << "";
        QTest::newRow("jpeg, Adobe RGB") << "jpeg" << adobe << "";
        QTest::newRow("jpeg, ProPhoto") << "jpeg" << colordProfile("ProPhotoRGB.icc") << "";
        QTest::newRow("jpeg, damaged profile: as without") << "damaged" << adobe << "";
        QTest::newRow("grey jpeg, grey profile")
            << "grey" << QStringLiteral("/usr/share/color/icc/Gray.icc") << "";
        QTest::newRow("cmyk jpeg, its own profile") << "cmyk" << ghostscriptProfile("ps_cmyk.icc") << "";
        QTest::newRow("cmyk tiff, its own profile") << "cmyk-tiff" << ghostscriptProfile("ps_cmyk.icc") << "";
        QTest::newRow("cmyk tiff of 16 bits in tiles, its own profile")
            << "cmyk-tiff-tiled" << ghostscriptProfile("ps_cmyk.icc") << "";
        QTest::newRow("cmyk tiff without: the press profile") << "cmyk-tiff"
                                                              << "" << ColourProfile::pressProfilePath();
        QTest::newRow("cmyk tiff in planes, without: the press profile")
            << "cmyk-tiff-planes"
            << "" << ColourProfile::pressProfilePath();
        QTest::newRow("cmyk jpeg without: the press profile") << "cmyk"
                                                              << "" << ColourProfile::pressProfilePath();
        QTest::newRow("ycck jpeg without: the press profile") << "ycck"
                                                              << "" << ColourProfile::pressProfilePath();
        QTest::newRow("png, Adobe RGB (iCCP)") << "png" << adobe << "";
        QTest::newRow("tiff, Adobe RGB") << "tiff" << adobe << "";
        QTest::newRow("webp, Adobe RGB (ICCP)") << "webp" << adobe << "";
        QTest::newRow("heic, Adobe RGB (prof)") << "heic" << adobe << "";
        QTest::newRow("heic, Display P3 (nclx)") << "heic-nclx"
                                                 << "" << p3;
        QTest::newRow("avif, Display P3 (nclx)") << "avif-nclx"
                                                 << "" << p3;
        // A profile that cannot describe the picture is passed over: a grey one would print an RGB
        // photo black and white, one whose primaries are all zero would print it black.
        for (const char *kind : {"jpeg", "tiff", "webp", "heic"})
            QTest::addRow("%s, grey profile: as without", kind) << kind << grey << "none";
        for (const char *kind : {"jpeg", "heic"})
            QTest::addRow("%s, all-zero matrix: as without", kind) << kind << zeroMatrix << "none";
    }
    void toSrgb()
    {
        QFETCH(QString, kind);
        QFETCH(QString, profile);
        QFETCH(QString, assumed);
        const QString source = dir.filePath(QStringLiteral("patches.png"));
        const QString file = dir.filePath(
            QStringLiteral("picture-%1").arg(qHash(QString::fromUtf8(QTest::currentDataTag()))));
        const QString tagged = dir.filePath(QStringLiteral("tagged.png"));
        const QString reference = dir.filePath(QStringLiteral("reference.png"));
        const QByteArray icc = profile.isEmpty() ? QByteArray() : readFile(profile);
        QVERIFY(profile.isEmpty() || !icc.isEmpty());
        QString referenceFrom = file; // what ImageMagick converts: the file itself
        QString complaint;
        if (kind == QLatin1String("jpeg") || kind == QLatin1String("grey")) {
            const QImage picture = kind == QLatin1String("grey")
                ? patches().convertToFormat(QImage::Format_Grayscale8)
                : patches();
            QVERIFY(writeFile(file, PictureFiles::jpegWithProfile(picture, icc)));
        } else if (kind == QLatin1String("damaged")) {
            // the profile cut in the middle of its tags: no program can use it
            QVERIFY(writeFile(file, PictureFiles::jpegWithProfile(patches(), icc.left(icc.size() / 2))));
        } else if (kind == QLatin1String("cmyk") || kind == QLatin1String("ycck")) {
            QVERIFY(writeFile(file,
                              PictureFiles::cmykJpeg(
                                  QSize(4 * Patch, 2 * Patch), kind == QLatin1String("ycck"),
                                  [](int x, int y) {
                                      const int *ink = patchInks[patchAt(x, y)];
                                      return QList<int>{ink[0], ink[1], ink[2], ink[3]};
                                  },
                                  icc)));
        } else if (kind == QLatin1String("cmyk-tiff-planes")) {
            QVERIFY(writeFile(file, cmykTiffInPlanes()));
        } else if (kind.startsWith(QLatin1String("cmyk-tiff"))) {
            // inks by ImageMagick through a CMYK profile, kept in the file or taken out again
            QStringList arguments{source, QStringLiteral("-profile"), srgbProfile, QStringLiteral("-profile"),
                                  ghostscriptProfile("ps_cmyk.icc")};
            if (profile.isEmpty())
                arguments << QStringLiteral("+profile") << QStringLiteral("icc");
            if (kind.endsWith(QLatin1String("tiled")))
                arguments << QStringLiteral("-depth") << QStringLiteral("16") << QStringLiteral("-define")
                          << QStringLiteral("tiff:tile-geometry=16x16");
            complaint = run(QStringLiteral("convert"), arguments << QStringLiteral("tiff:") + file);
        } else if (kind == QLatin1String("png") || kind == QLatin1String("tiff")) {
            // a TIFF of RGB, not of a palette: a profile describes the numbers of the file
            complaint = run(QStringLiteral("convert"),
                            {source, QStringLiteral("-type"), QStringLiteral("TrueColor"),
                             QStringLiteral("-profile"), profile, kind + QLatin1Char(':') + file});
        } else if (kind == QLatin1String("webp")) {
            // cwebp takes the profile from a TIFF, which keeps a grey one beside RGB numbers
            const QString taggedTiff = dir.filePath(QStringLiteral("tagged.tif"));
            complaint = run(QStringLiteral("convert"),
                            {source, QStringLiteral("-type"), QStringLiteral("TrueColor"),
                             QStringLiteral("-profile"), profile, taggedTiff});
            if (complaint.isEmpty())
                complaint = run(QStringLiteral("cwebp"),
                                {QStringLiteral("-quiet"), QStringLiteral("-lossless"),
                                 QStringLiteral("-metadata"), QStringLiteral("icc"), taggedTiff,
                                 QStringLiteral("-o"), file});
            referenceFrom = taggedTiff;
        } else { // heic, heic-nclx, avif-nclx: made with libheif, lossless
            HeifFiles::Options options;
            options.lossless = true;
            options.avif = kind.startsWith(QLatin1String("avif"));
            options.icc = icc;
            if (kind.endsWith(QLatin1String("nclx")))
                options.nclxPrimaries = 12; // P3, as phones tag it
            const QByteArray bytes = HeifFiles::encode(patches(), options);
            QVERIFY(!bytes.isEmpty());
            QVERIFY(writeFile(file, bytes));
            referenceFrom = profile.isEmpty() ? source : tagged;
            if (!profile.isEmpty())
                complaint = run(QStringLiteral("convert"),
                                {source, QStringLiteral("-profile"), profile, tagged});
        }
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
        // Untagged, or tagged with what no program can use: the numbers as they are.
        const bool asTheyAre = kind == QLatin1String("damaged") || assumed == QLatin1String("none")
            || (kind == QLatin1String("jpeg") && profile.isEmpty());
        if (!asTheyAre) {
            complaint = imageMagickToSrgb(referenceFrom, reference, assumed);
            QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
        }
        const QImage expected = asTheyAre ? patches()
                                          : QImage(reference).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!expected.isNull());

        ImageCodec codec;
        QVERIFY(codec.decodeFile(file));
        QString where;
        const double worst = worstPatch(codec.image(), expected, &where);
        QVERIFY2(worst >= 0 && worst <= 2,
                 qPrintable(QStringLiteral("ΔE2000 %1 at %2").arg(worst).arg(where)));
        // and at the size a card draws it: converted after it is reduced
        QVERIFY(codec.decodeFileScaled(file, QSize(2 * Patch, Patch)));
        const QImage small = expected.scaled(2 * Patch, Patch, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
        QVERIFY2(deltaE2000(codec.image().pixel(Patch / 4, Patch / 4), small.pixel(Patch / 4, Patch / 4))
                     <= 2,
                 qPrintable(QColor(codec.image().pixel(Patch / 4, Patch / 4)).name()));
    }

    // An HDR photo (nclx with PQ or HLG, in BT.2020's primaries) prints as its light: the patches
    // in their colours, HDR's reference white as paper white, what is brighter clipped to it.
    // HEIC of 10 bits as HDR photos are; AVIF of 8, since Debian's AV1 encoder stops on 10 bits
    // of RGB.
    void hdr_data()
    {
        QTest::addColumn<bool>("avif");
        QTest::addColumn<int>("transfer");
        QTest::newRow("heic, PQ, 10 bits") << false << 16;
        QTest::newRow("heic, HLG, 10 bits") << false << 18;
        QTest::newRow("avif, PQ, 8 bits") << true << 16;
        QTest::newRow("avif, HLG, 8 bits") << true << 18;
    }
    void hdr()
    {
        QFETCH(bool, avif);
        QFETCH(int, transfer);
        HeifFiles::Options options;
        options.lossless = true;
        options.avif = avif;
        options.bitDepth = avif ? 8 : 10;
        options.nclxPrimaries = 9;
        options.nclxTransfer = transfer;
        const QByteArray bytes = HeifFiles::encode(hdrPatches(transfer), options);
        QVERIFY(!bytes.isEmpty());
        const QString file = dir.filePath(QStringLiteral("hdr"));
        QVERIFY(writeFile(file, bytes));
        const QImage expected = hdrExpected();

        ImageCodec codec;
        QVERIFY(codec.decodeFile(file));
        QString where;
        const double worst = worstPatch(codec.image(), expected, &where);
        QVERIFY2(worst >= 0 && worst <= 2,
                 qPrintable(QStringLiteral("ΔE2000 %1 at %2").arg(worst).arg(where)));
        // and averaged down for a card first
        QVERIFY(codec.decodeFileScaled(file, QSize(2 * Patch, 3 * Patch / 2)));
        const QImage small = expected.scaled(2 * Patch, 3 * Patch / 2, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
        for (const QPoint at : {QPoint(Patch / 4, Patch / 4), QPoint(Patch / 4, Patch * 5 / 4)})
            QVERIFY2(deltaE2000(codec.image().pixel(at), small.pixel(at)) <= 2,
                     qPrintable(QColor(codec.image().pixel(at)).name() + QStringLiteral(" for ")
                                + QColor(small.pixel(at)).name()));
    }

    // A TIFF of inks is read by our own decoder, so it is held to the same verdicts: with its
    // compressed pixels broken, it is damaged, for the check as for the print; whole, it prints
    // turned as its orientation tag says.
    void cmykTiffVerdicts()
    {
        const QString whole = dir.filePath(QStringLiteral("inks.tif"));
        const QString turned = dir.filePath(QStringLiteral("inks-turned.tif"));
        const QString broken = dir.filePath(QStringLiteral("inks-broken.tif"));
        QString complaint = run(QStringLiteral("convert"),
                                {QStringLiteral("-size"), QStringLiteral("200x120"),
                                 QStringLiteral("plasma:"), QStringLiteral("-profile"), srgbProfile,
                                 QStringLiteral("-profile"), ghostscriptProfile("ps_cmyk.icc"),
                                 QStringLiteral("-compress"), QStringLiteral("Zip"),
                                 QStringLiteral("tiff:") + whole});
        if (complaint.isEmpty())
            complaint = run(QStringLiteral("convert"),
                            {whole, QStringLiteral("-orient"), QStringLiteral("RightTop"),
                             QStringLiteral("tiff:") + turned});
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
        QByteArray bytes = readFile(whole);
        // ImageMagick writes the pixels first, then the directory (its offset at byte 4)
        const quint32 directory = quint32(quint8(bytes[4])) | quint32(quint8(bytes[5])) << 8
            | quint32(quint8(bytes[6])) << 16 | quint32(quint8(bytes[7])) << 24;
        QVERIFY(directory > 1000 && directory < quint32(bytes.size()));
        for (qsizetype i = directory / 3; i < directory * 2 / 3; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
        QVERIFY(writeFile(broken, bytes));

        for (const QString &path : {whole, turned, broken}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(ImageCodec::verify(file, QSize(100, 60)),
                     path == broken ? ImageCodec::Outcome::Damaged : ImageCodec::Outcome::Decoded);
        }
        ImageCodec codec;
        QVERIFY(!codec.decodeFile(broken));
        QVERIFY(codec.decodeFile(whole));
        const QImage upright = codec.image();
        QCOMPARE(ImageCodec::readHeader(turned)->size, QSize(120, 200));
        QVERIFY(codec.decodeFile(turned));
        QCOMPARE(codec.image(), upright.transformed(QTransform().rotate(90)));
    }

    // A phone stores the photo as taken and names the turn: HEIF in its irot and imir boxes
    // (and again in an EXIF block, which must not turn it a second time), WebP in its EXIF
    // chunk. The reference is Qt's reader turning a JPEG of the same patches with that EXIF
    // orientation.
    void rightWayUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("heic, orientation %d, EXIF saying it again", orientation) << "heic" << orientation;
        QTest::newRow("avif, turned a quarter") << "avif" << 6;
        QTest::newRow("webp, EXIF orientation 6") << "webp" << 6;
        QTest::newRow("webp, EXIF orientation 7") << "webp" << 7;
        QTest::newRow("heic named .jpg, by heif-enc") << "heif-enc" << 1;
    }
    void rightWayUp()
    {
        QFETCH(QString, kind);
        QFETCH(int, orientation);
        const QByteArray jpeg = PictureFiles::jpegWithProfile(patches(), QByteArray());
        const QByteArray turnedJpeg = PictureFiles::withExifOrientation(jpeg, quint16(orientation));
        QBuffer buffer;
        buffer.setData(turnedJpeg);
        QImageReader qt(&buffer);
        qt.setAutoTransform(true);
        const QImage expected = qt.read().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!expected.isNull());

        const QString file = dir.filePath(kind == QLatin1String("heif-enc") ? QStringLiteral("IMG_0001.jpg")
                                                                            : QStringLiteral("turned"));
        QString complaint;
        if (kind == QLatin1String("heic") || kind == QLatin1String("avif")) {
            HeifFiles::Options options;
            options.lossless = true;
            options.avif = kind == QLatin1String("avif");
            options.orientation = orientation;
            // Phones repeat the turn in EXIF; a file without a turn says one that is not meant.
            options.exifOrientation = orientation == 1 ? 6 : orientation;
            QVERIFY(writeFile(file, HeifFiles::encode(patches(), options)));
        } else if (kind == QLatin1String("webp")) {
            const QString source = dir.filePath(QStringLiteral("turned-source.jpg"));
            QVERIFY(writeFile(source, turnedJpeg));
            complaint = run(QStringLiteral("cwebp"),
                            {QStringLiteral("-quiet"), QStringLiteral("-lossless"),
                             QStringLiteral("-metadata"), QStringLiteral("exif"), source,
                             QStringLiteral("-o"), file});
        } else {
            complaint = run(QStringLiteral("heif-enc"),
                            {QStringLiteral("-L"), QStringLiteral("-p"), QStringLiteral("chroma=444"),
                             QStringLiteral("--matrix_coefficients=0"),
                             dir.filePath(QStringLiteral("patches.png")), QStringLiteral("-o"), file});
        }
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));

        const auto header = ImageCodec::readHeader(file);
        QVERIFY(header);
        QCOMPARE(header->size, expected.size());
        ImageCodec codec;
        QVERIFY(codec.decodeFile(file));
        QString where;
        const double worst = worstPatch(codec.image(), expected, &where);
        QVERIFY2(worst >= 0 && worst <= 2,
                 qPrintable(QStringLiteral("ΔE2000 %1 at %2 (size %3 x %4)")
                                .arg(worst)
                                .arg(where)
                                .arg(codec.width())
                                .arg(codec.height())));
    }
};

QUILLMERE_TEST(ColourTest)
#include "ColourTest.moc"
