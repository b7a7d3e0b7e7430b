#include "pictures/ColourProfile.h"

#include "pictures/HdrTransfer.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace {

// Four bytes a pixel in the order of QImage::Format_RGB32 and Format_ARGB32 on this machine; the
// fourth (alpha) is never written by a transform, so converting in place keeps it.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr cmsUInt32Number Rgb32 = TYPE_BGRA_8;
// A grey picture decoded into RGB32 holds its grey in each of B, G and R: the first byte serves.
constexpr cmsUInt32Number Grey32 = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);
#else
constexpr cmsUInt32Number Rgb32 = TYPE_ARGB_8;
constexpr cmsUInt32Number Grey32 = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3)
    | SWAPFIRST_SH(1);
#endif

// A profile larger than this is no profile a picture carries (they are kilobytes, a few hundred
// for the largest press profiles): it is not read.
constexpr qsizetype LargestProfile = 16 * 1024 * 1024;

struct TransformDeleter {
    void operator()(void *transform) const
    {
        if (transform)
            cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform));
    }
};

// lcms2 keeps its complaints to itself unless given a handler; it is told so once, here.
void quietLcms()
{
    static const bool once = [] {
        cmsSetLogErrorHandler(nullptr);
        return true;
    }();
    Q_UNUSED(once);
}

// Opens an ICC profile; none when it is damaged. A profile cut short (its header gives its length)
// or without the signature every profile has is damaged: lcms2 reads what it can of one, which
// converts with whatever tags happen to be there.
cmsHPROFILE openIcc(const QByteArray &icc)
{
    if (icc.size() < 132 || icc.size() > LargestProfile || icc.mid(36, 4) != QByteArrayLiteral("acsp"))
        return nullptr;
    const quint32 length = quint32(quint8(icc[0])) << 24 | quint32(quint8(icc[1])) << 16
        | quint32(quint8(icc[2])) << 8 | quint32(quint8(icc[3]));
    if (length > quint32(icc.size()))
        return nullptr;
    return cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(length));
}

// Makes a transfer curve from its H.273 code, as lcms2's parametric curve of type 4:
// Y = (aX + b)^g for X >= d, Y = cX below. None for curves it has no formula for; PQ and HLG are
// recoded with sRGB's curve first (HdrTransfer).
cmsToneCurve *transferCurve(int transfer)
{
    switch (transfer) {
    case 0:
    case 2:    // unspecified: sRGB's, as for every untagged picture
    case 13: { // sRGB
        const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
    case 1:
    case 6:
    case 14:
    case 15: { // BT.709 and the curves equal to it
        const cmsFloat64Number p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
    case 4:
        return cmsBuildGamma(nullptr, 2.2);
    case 5:
        return cmsBuildGamma(nullptr, 2.8);
    case 8:
        return cmsBuildGamma(nullptr, 1.0);
    default:
        return nullptr;
    }
}

// Gives the primaries and white point of the H.273 codes phones and cameras write, for a
// description that names them without the numbers.
bool knownPrimaries(int code, double xy[8])
{
    static const struct {
        int code;
        double xy[8];
    } table[] = {
        {1, {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290}},  // BT.709, sRGB
        {9, {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290}},  // BT.2020
        {11, {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.314, 0.351}},   // DCI-P3
        {12, {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}}, // Display P3
    };
    for (const auto &entry : table) {
        if (entry.code == code) {
            std::copy(std::begin(entry.xy), std::end(entry.xy), xy);
            return true;
        }
    }
    return false;
}

bool isSrgb(const ColourDescription::Nclx &nclx)
{
    return (nclx.primaries == 1 || nclx.primaries == 2) && (nclx.transfer == 13 || nclx.transfer == 2);
}

cmsHPROFILE nclxProfile(const ColourDescription::Nclx &nclx)
{
    double xy[8];
    std::copy(std::begin(nclx.xy), std::end(nclx.xy), xy);
    if ((xy[0] <= 0 || xy[1] <= 0 || xy[6] <= 0 || xy[7] <= 0) && !knownPrimaries(nclx.primaries, xy))
        return nullptr;
    // An HDR picture's code values are recoded before they are converted: its light coded with
    // sRGB's curve (HdrTransfer).
    cmsToneCurve *curve = transferCurve(HdrTransfer::isHdr(nclx.transfer) ? 13 : nclx.transfer);
    if (!curve)
        return nullptr;
    const cmsCIExyY white{xy[6], xy[7], 1.0};
    const cmsCIExyYTRIPLE primaries{{xy[0], xy[1], 1.0}, {xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}};
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

// What a picture's numbers are, and so the colour space a profile must have to describe them.
enum class Samples {
    Rgb,
    Grey,
    Cmyk
};

// Gives the input format a profile's colour space reads the picture's numbers in: four bytes a
// pixel (RGB32, or four inverted inks); 0 when the profile is of another colour space than the
// numbers.
cmsUInt32Number inputFormat(cmsHPROFILE profile, Samples samples)
{
    switch (cmsGetColorSpace(profile)) {
    case cmsSigRgbData:
        return samples == Samples::Rgb ? Rgb32 : 0;
    case cmsSigGrayData:
        return samples == Samples::Grey ? Grey32 : 0;
    case cmsSigCmykData:
        return samples == Samples::Cmyk ? TYPE_CMYK_8_REV : 0;
    default:
        return 0;
    }
}

// Tells whether the three primaries of a profile made of a matrix and curves span colours: with
// the matrix all zero, or primaries that lie on one line, every colour comes out black or grey.
bool primariesSpan(cmsHPROFILE profile)
{
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile)
        || cmsIsCLUT(profile, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT))
        return true; // a table decides, tried by the white below
    const auto *r = static_cast<const cmsCIEXYZ *>(cmsReadTag(profile, cmsSigRedColorantTag));
    const auto *g = static_cast<const cmsCIEXYZ *>(cmsReadTag(profile, cmsSigGreenColorantTag));
    const auto *b = static_cast<const cmsCIEXYZ *>(cmsReadTag(profile, cmsSigBlueColorantTag));
    if (!r || !g || !b)
        return false;
    const double determinant = r->X * (g->Y * b->Z - b->Y * g->Z) - g->X * (r->Y * b->Z - b->Y * r->Z)
        + b->X * (r->Y * g->Z - g->Y * r->Z);
    return std::abs(determinant) > 1e-6; // sRGB's, for a measure, is about 0.2
}

// The one rule for whether a profile describes a picture's numbers: of their colour space, a
// profile of a device or of a colour space (not a link between two, nor an abstract one), its
// primaries spanning colours, and the picture's white (all numbers 255, or no ink) coming out at
// least mid-grey. Gives the transform to sRGB when it does, none when the profile is passed over.
cmsHTRANSFORM describes(cmsHPROFILE source, Samples samples)
{
    if (!source)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    const cmsProfileClassSignature kind = cmsGetDeviceClass(source);
    const bool ofDevice = kind == cmsSigInputClass || kind == cmsSigDisplayClass || kind == cmsSigOutputClass
        || kind == cmsSigColorSpaceClass;
    const cmsUInt32Number format = inputFormat(source, samples);
    if (format && ofDevice && primariesSpan(source)) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // The transform keeps no one-pixel cache, so that it serves several threads at once. Four
        // inks are converted through the profile itself, not through a table lcms2 makes of it:
        // between the table's points a dark cyan came out grey, and near a press's darkest inks a
        // dark grey came out darker and reddish even with a table of 45 points a side. It costs
        // about 0.2 µs a pixel, on pixels few pictures have.
        const cmsUInt32Number precision = samples == Samples::Cmyk ? cmsFLAGS_NOOPTIMIZE : 0;
        transform = cmsCreateTransform(source, format, srgb, Rgb32, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE | precision);
        cmsCloseProfile(srgb);
    }
    if (transform) {
        const uchar white[4] = {255, 255, 255, 255};
        uchar out[4] = {0, 0, 0, 0};
        cmsDoTransform(transform, white, out, 1);
        if (std::max({out[0], out[1], out[2]}) < 128) {
            cmsDeleteTransform(transform);
            transform = nullptr;
        }
    }
    cmsCloseProfile(source);
    return transform;
}

// Keeps the transforms of the profiles met last, by the profile's bytes (or the nclx numbers) and
// whether CMYK is read. A profile that gives no transform is kept as none, so it is not parsed
// again for every photo.
class TransformCache {
public:
    using Made = std::shared_ptr<void>;

    template <typename Make>
    Made find(const QByteArray &key, Make make)
    {
        {
            QMutexLocker lock(&m_mutex);
            for (qsizetype i = 0; i < m_entries.size(); ++i) {
                if (m_entries.at(i).first == key) {
                    m_entries.move(i, 0);
                    return m_entries.constFirst().second;
                }
            }
        }
        quietLcms();
        void *transform = make();
        Made made = transform ? Made(transform, TransformDeleter()) : Made();
        QMutexLocker lock(&m_mutex);
        m_entries.prepend({key, made});
        if (m_entries.size() > Kept)
            m_entries.removeLast();
        return made;
    }

private:
    static constexpr qsizetype Kept = 16;
    QMutex m_mutex;
    QList<QPair<QByteArray, Made>> m_entries;
};

TransformCache &transforms()
{
    static TransformCache cache;
    return cache;
}

QByteArray nclxKey(const ColourDescription::Nclx &nclx)
{
    QByteArray key = QByteArrayLiteral("nclx ") + QByteArray::number(nclx.transfer);
    for (const double value : nclx.xy)
        key += ' ' + QByteArray::number(value, 'g', 6);
    return key;
}

// Tells whether the picture's code values are HDR's, recoded before they are converted: those of an
// nclx description with PQ or HLG, when no ICC profile comes first.
bool recoded(const ColourDescription &colour)
{
    return colour.icc.isEmpty() && colour.nclx && HdrTransfer::isHdr(colour.nclx->transfer);
}

std::shared_ptr<void> rgbTransform(const ColourDescription &colour)
{
    // An ICC profile comes first: a HEIF file may carry both, and the profile says more. Our own
    // sRGB (a page we wrote, read again) needs nothing.
    if (colour.icc == ColourProfile::srgbProfile())
        return nullptr;
    const Samples samples = colour.grey ? Samples::Grey : Samples::Rgb;
    if (!colour.icc.isEmpty())
        return transforms().find(QByteArray(colour.grey ? "icc grey " : "icc ") + colour.icc,
                                 [&] { return describes(openIcc(colour.icc), samples); });
    // nclx describes RGB numbers; grey ones are RGB ones alike in the three channels
    if (colour.nclx && !isSrgb(*colour.nclx))
        return transforms().find(nclxKey(*colour.nclx),
                                 [&] { return describes(nclxProfile(*colour.nclx), Samples::Rgb); });
    return nullptr;
}

QByteArray pressProfile()
{
    static const QByteArray bytes = [] {
        QFile file(ColourProfile::pressProfilePath());
        if (!file.open(QIODevice::ReadOnly) || file.size() > LargestProfile)
            return QByteArray();
        return file.readAll();
    }();
    return bytes;
}

} // namespace

namespace ColourProfile {

QByteArray srgbProfile()
{
    static const QByteArray bytes = [] {
        quietLcms();
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsSetProfileVersion(srgb, 2.1);
        cmsUInt32Number size = 0;
        QByteArray written;
        if (cmsSaveProfileToMem(srgb, nullptr, &size) && size > 0) {
            written.resize(qsizetype(size));
            if (!cmsSaveProfileToMem(srgb, written.data(), &size))
                written.clear();
        }
        cmsCloseProfile(srgb);
        // lcms2 dates the profile with the moment it is made, so two runs wrote pages that
        // differed in those bytes alone. It is dated once and for all (the header's creation
        // date, bytes 24 to 35; a version 2 profile carries no checksum of itself).
        if (written.size() >= 128) {
            const unsigned char dated[12] = {0x07, 0xea, 0, 12, 0, 16, 0, 0, 0, 0, 0, 0}; // 2026-12-16
            std::copy(std::begin(dated), std::end(dated), written.begin() + 24);
        }
        return written;
    }();
    return bytes;
}

QString pressProfilePath()
{
    return QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc");
}

void toSrgb(QImage &image, const ColourDescription &colour)
{
    if (image.isNull() || colour.isNone() || image.depth() != 32)
        return;
    const std::shared_ptr<void> transform = rgbTransform(colour);
    if (!transform)
        return;
    const QImage::Format format = image.format();
    // Premultiplied numbers are no colours: the picture is unpremultiplied, converted and
    // premultiplied again.
    if (format == QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32);
    else if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_RGB32);
    const auto handle = static_cast<cmsHTRANSFORM>(transform.get());
    const bool hdr = recoded(colour);
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        if (hdr)
            HdrTransfer::recode(row, image.width(), colour.nclx->transfer);
        cmsDoTransform(handle, row, row, cmsUInt32Number(image.width()));
    }
    if (image.format() != format && format == QImage::Format_ARGB32_Premultiplied)
        image.convertTo(format);
}

CmykRows::CmykRows(const QByteArray &embedded)
{
    const auto make = [](const QByteArray &icc) {
        return transforms().find(QByteArrayLiteral("cmyk ") + icc,
                                 [&] { return describes(openIcc(icc), Samples::Cmyk); });
    };
    if (!embedded.isEmpty())
        m_transform = make(embedded);
    if (!m_transform) {
        const QByteArray press = pressProfile();
        if (!press.isEmpty())
            m_transform = make(press);
    }
}

CmykRows::~CmykRows() = default;

void CmykRows::convert(const uchar *cmyk, uchar *rgb32, int count) const
{
    auto *out = reinterpret_cast<QRgb *>(rgb32);
    if (!m_transform) {
        // Without a profile to be had (the press profile's package missing), the plain formula
        // serves: inverted inks scaled by the inverted black.
        for (int x = 0; x < count; ++x, cmyk += 4) {
            const int k = cmyk[3];
            out[x] = qRgb(k * cmyk[0] / 255, k * cmyk[1] / 255, k * cmyk[2] / 255);
        }
        return;
    }
    std::fill(out, out + count, qRgb(0, 0, 0)); // opaque: the transform leaves alpha alone
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform.get()), cmyk, rgb32, cmsUInt32Number(count));
}

} // namespace ColourProfile
