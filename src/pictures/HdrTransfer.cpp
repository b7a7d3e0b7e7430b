#include "pictures/HdrTransfer.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A table of the 256 code values, each as light relative to the reference white (PQ) or as the
// light of the scene (HLG).
using Table = std::array<float, 256>;

Table tableOf(double (*curve)(double), double scale)
{
    Table table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = float(curve(i / 255.0) * scale);
    return table;
}

const Table &pqTable()
{
    static const Table table = tableOf(HdrTransfer::pqLight, 1 / HdrTransfer::ReferenceWhite);
    return table;
}

const Table &hlgTable()
{
    static const Table table = tableOf(HdrTransfer::hlgScene, 1);
    return table;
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

void toLight(const uchar *rgb32, float *light, int count, int transfer)
{
    const auto *pixels = reinterpret_cast<const QRgb *>(rgb32);
    if (transfer == Pq) {
        const Table &table = pqTable();
        for (int x = 0; x < count; ++x, light += 3) {
            light[0] = std::min(table[size_t(qRed(pixels[x]))], 1.0f);
            light[1] = std::min(table[size_t(qGreen(pixels[x]))], 1.0f);
            light[2] = std::min(table[size_t(qBlue(pixels[x]))], 1.0f);
        }
        return;
    }
    // BT.2100's OOTF for HLG: the display's light is its peak times the scene's light, scaled by the
    // scene's luminance to the power of the system gamma less one.
    const Table &table = hlgTable();
    constexpr float scale = float(HlgPeak / ReferenceWhite);
    for (int x = 0; x < count; ++x, light += 3) {
        const float r = table[size_t(qRed(pixels[x]))], g = table[size_t(qGreen(pixels[x]))],
                    b = table[size_t(qBlue(pixels[x]))];
        const float luminance = 0.2627f * r + 0.6780f * g + 0.0593f * b;
        const float gain = luminance > 0 ? scale * std::pow(luminance, 0.2f) : 0;
        light[0] = std::min(r * gain, 1.0f);
        light[1] = std::min(g * gain, 1.0f);
        light[2] = std::min(b * gain, 1.0f);
    }
}

} // namespace HdrTransfer
