#include "pictures/HdrTransfer.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The light of each of the 256 code values: relative to the reference white (PQ, clipped there), or
// of the scene (HLG).
using Light = std::array<float, 256>;

Light lightOf(double (*curve)(double), double scale, double most)
{
    Light table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = float(std::min(curve(i / 255.0) * scale, most));
    return table;
}

// Light from 0 to 1 coded with sRGB's curve, at steps of a fifth of an 8-bit step near black.
constexpr int Steps = 16384;
using Coded = std::array<uchar, Steps + 1>;

const Coded &srgbCoded()
{
    static const Coded table = [] {
        Coded coded;
        for (int i = 0; i <= Steps; ++i) {
            const double light = double(i) / Steps;
            const double v = light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
            coded[size_t(i)] = uchar(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        }
        return coded;
    }();
    return table;
}

uchar coded(float light)
{
    return srgbCoded()[size_t(std::lround(std::clamp(light, 0.0f, 1.0f) * Steps))];
}

} // namespace

namespace HdrTransfer {

double pqLight(double code)
{
    // SMPTE ST 2084's EOTF
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double e = std::pow(std::clamp(code, 0.0, 1.0), 1 / m2);
    return 10000 * std::pow(std::max(e - c1, 0.0) / (c2 - c3 * e), 1 / m1);
}

double hlgScene(double code)
{
    // BT.2100's inverse of the HLG OETF
    constexpr double a = 0.17883277, b = 1 - 4 * a;
    const double c = 0.5 - a * std::log(4 * a);
    code = std::clamp(code, 0.0, 1.0);
    return code <= 0.5 ? code * code / 3 : (std::exp((code - c) / a) + b) / 12;
}

void recode(uchar *rgb32, int count, int transfer)
{
    auto *pixels = reinterpret_cast<QRgb *>(rgb32);
    if (transfer == Pq) {
        // one channel at a time: a table from code value to code value
        static const std::array<uchar, 256> table = [] {
            const Light light = lightOf(pqLight, 1 / ReferenceWhite, 1);
            std::array<uchar, 256> recoded;
            for (size_t i = 0; i < 256; ++i)
                recoded[i] = coded(light[i]);
            return recoded;
        }();
        for (int x = 0; x < count; ++x) {
            const QRgb p = pixels[x];
            pixels[x] = qRgba(table[size_t(qRed(p))], table[size_t(qGreen(p))], table[size_t(qBlue(p))],
                              qAlpha(p));
        }
        return;
    }
    // BT.2100's OOTF for HLG: the display's light is its peak times the scene's light, scaled by the
    // scene's luminance to the power of the system gamma less one.
    static const Light scene = lightOf(hlgScene, 1, 1);
    constexpr float scale = float(HlgPeak / ReferenceWhite);
    for (int x = 0; x < count; ++x) {
        const QRgb p = pixels[x];
        const float r = scene[size_t(qRed(p))], g = scene[size_t(qGreen(p))], b = scene[size_t(qBlue(p))];
        const float luminance = 0.2627f * r + 0.6780f * g + 0.0593f * b;
        const float gain = luminance > 0 ? scale * std::pow(luminance, 0.2f) : 0;
        pixels[x] = qRgba(coded(r * gain), coded(g * gain), coded(b * gain), qAlpha(p));
    }
}

} // namespace HdrTransfer
