#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// What a picture file says its numbers mean, as found in it: an ICC profile (JPEG's APP2 markers,
// PNG's iCCP, a TIFF tag, WebP's ICCP chunk, HEIF's colr box of type prof or rICC), or HEIF's nclx
// description (primaries and transfer by their H.273 codes, which is how phones tag Display P3).
// With nothing at all, the numbers are sRGB, as every program takes them.
struct ColourDescription {
    QByteArray icc;
    struct Nclx {
        int primaries = 2; // H.273 colour primaries; 1 is sRGB's (BT.709), 2 unspecified
        int transfer = 2;  // H.273 transfer characteristics; 13 is sRGB's curve
        // The primaries and white point as CIE xy, in the order red, green, blue, white.
        double xy[8] = {};
    };
    std::optional<Nclx> nclx;
    // The picture's numbers are grey (held in each of its three channels), which only a grey
    // profile describes; otherwise they are RGB, which only an RGB profile describes.
    bool grey = false;

    bool isNone() const { return icc.isEmpty() && !nclx; }
};

// Converts pictures to sRGB through lcms2 (relative colorimetric with black-point compensation)
// after they are decoded at the size they are drawn, so that only the pixels drawn are
// converted. Qt's own colour spaces read only some RGB profiles, none of the CMYK ones. A profile
// that cannot describe the picture leaves it as if it had none: a bad profile alone does not keep a
// picture from printing. One rule tells (describes() in ColourProfile.cpp): a profile describes a
// picture when it is whole, of the picture's colour space (RGB, grey or CMYK: a grey profile in an
// RGB photo would print it black and white), of a device or colour space, its primaries span
// colours, and the picture's white comes out light (an all-zero matrix makes every colour black);
// an nclx description, when lcms2 has a formula for its transfer curve. An HDR picture (nclx with
// PQ or HLG) has its code values recoded first, as its light with HDR's reference white for paper
// white (HdrTransfer.h), and that light is converted from its primaries.
//
// Transforms are kept for the profiles met last (a run's photos share a handful of profiles), and
// shared between the decoding threads.
namespace ColourProfile {

// Gives the sRGB profile our files carry (JPEG, PNG and TIFF pages, and the output intent of our
// PDFs): lcms2's sRGB, written as an ICC version 2 profile, which PDF 1.4 and every reader take.
QByteArray srgbProfile();

// Converts a 32-bit picture (RGB32, ARGB32 or ARGB32_Premultiplied) to sRGB in place; RGB, and
// grey pictures, whose three channels hold the same number. Nothing happens without a
// description, with one of sRGB itself, or with one that cannot describe the picture.
void toSrgb(QImage &image, const ColourDescription &colour);

// Gives the path of the CMYK profile that a CMYK or YCCK JPEG without one of its own is read
// through: Ghostscript's default CMYK profile, a press profile (coated offset) from Debian's
// libgs-common.
QString pressProfilePath();

// Turns rows of four inks as Adobe writes them (inverted: 255 is no ink) into RGB32 sRGB, through
// the picture's own CMYK profile, or the press profile when it has none or one that cannot be used.
class CmykRows {
public:
    explicit CmykRows(const QByteArray &embedded = QByteArray());
    ~CmykRows();
    CmykRows(const CmykRows &) = delete;
    CmykRows &operator=(const CmykRows &) = delete;

    // Tells whether a profile was found to convert through (the press profile's file may be
    // missing).
    bool isValid() const { return m_transform != nullptr; }
    // Converts `count` pixels of `cmyk` (4 bytes each) into `rgb32` (opaque pixels).
    void convert(const uchar *cmyk, uchar *rgb32, int count) const;

private:
    std::shared_ptr<void> m_transform;
};

} // namespace ColourProfile
