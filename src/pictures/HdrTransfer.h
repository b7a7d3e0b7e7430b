#pragma once

#include <QtGlobal>

// The transfers of HDR pictures, by their H.273 codes: PQ (SMPTE ST 2084, code 16), which codes
// light itself up to 10000 cd/m², and HLG (ARIB STD-B67, ITU-R BT.2100, code 18), which codes the
// light of the scene for a display to show. Paper has one white: the reference white of HDR
// (203 cd/m², ITU-R BT.2408) prints as paper white, as sRGB white, and what is brighter (a
// highlight, the sun) is clipped to it. Taken as sRGB numbers, either prints grey and washed out.
namespace HdrTransfer {

constexpr int Pq = 16;
constexpr int Hlg = 18;
// The light of HDR's reference white, in cd/m², and the peak of HLG's reference display, on which
// an HLG signal of 75 % shows that white.
constexpr double ReferenceWhite = 203;
constexpr double HlgPeak = 1000;

inline bool isHdr(int transfer)
{
    return transfer == Pq || transfer == Hlg;
}

// Gives the light, in cd/m², that a PQ code value (0 to 1) stands for.
double pqLight(double code);

// Gives the light of the scene (0 to 1) that an HLG code value (0 to 1) stands for: its OETF
// undone.
double hlgScene(double code);

// Recodes `count` 32-bit pixels (QRgb) of 8-bit HDR code values in place: their light, 1 for the
// reference white and clipped there, coded again with sRGB's curve, in the picture's own
// primaries. lcms2 converts such numbers as fast as any photo's (a profile of those primaries and
// sRGB's curve), where converting light in floats took 40 times as long; coded with sRGB's curve,
// 8 bits lose no more than the 8 bits printed. HLG is shown as its reference display shows it:
// BT.2100's system gamma of 1.2 on the light's luminance, in BT.2020's weights (HLG's own
// primaries). Alpha stays as it is.
void recode(uchar *rgb32, int count, int transfer);

} // namespace HdrTransfer
