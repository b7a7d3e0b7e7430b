/*
 * Works out a picture's width and height from the header bits of its coded data, decoding no
 * pixels. The HEVC and AV1 entry points walk their container bytes to the first sequence header
 * and hand it to a parser that steps through its fields with Bits; the grid entry point reads
 * fixed byte positions instead. The header fields have no offsets of their own, so each one before
 * the size must be consumed in exact order and width. Failures come back as an invalid QSize.
 */
#include "pictures/HeifCodedSize.h"

#include <optional>

namespace {

// Reads bits from the most significant first; past the end every read fails and the reader
// remembers it.
struct Bits {
    QByteArray data;
    // Counted from the top bit of the first byte: bit 10 is in byte 1, shifted down by 5.
    qsizetype bit = 0;
    bool failed = false;

    // A count above 64 is good only for skipping, since the earliest bits are shifted out of the
    // value. A failed read gives 0 and leaves `failed` set, so a parser can read on and check once
    // at the end.
    quint64 read(int count)
    {
        quint64 value = 0;
        for (int i = 0; i < count; ++i) {
            if (bit >= data.size() * 8) {
                failed = true;
                return 0;
            }
            value = value << 1 | ((quint8(data[bit / 8]) >> (7 - bit % 8)) & 1);
            ++bit;
        }
        return value;
    }

    // H.265's unsigned Exp-Golomb number.
    quint64 golomb()
    {
        int zeros = 0;
        while (!failed && read(1) == 0)
            if (++zeros > 31)
                failed = true;
        // The loop has already consumed the 1 that ends the zeros, so only the suffix is left to
        // read: 00101 has two zeros and the suffix 01, giving 4 - 1 + 1 = 4.
        return failed ? 0 : (quint64(1) << zeros) - 1 + read(zeros);
    }

    // AV1's variable-length number.
    quint64 uvlc()
    {
        int zeros = 0;
        while (!failed && read(1) == 0)
            if (++zeros >= 32)
                failed = true;
        return failed ? 0 : read(zeros) + (quint64(1) << zeros) - 1;
    }
};

// An HEVC NAL unit without its emulation prevention bytes (the 3 of 00 00 03).
QByteArray unescaped(const QByteArray &nal)
{
    QByteArray out;
    out.reserve(nal.size());
    int zeros = 0;
    for (const char c : nal) {
        // The count starts again after a dropped byte, so 00 00 03 00 00 03 loses both of its 3s.
        // Left in, such a byte would shift every later field by eight bits.
        if (zeros >= 2 && c == 3) {
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        out += c;
    }
    return out;
}

// Skips an HEVC profile_tier_level with its sub-layers.
void skipProfileTierLevel(Bits &bits, int subLayers)
{
    bits.read(96); // the general profile, its flags and the general level
    // The flags of all sub-layers come before the data of any, so they are kept until the second
    // loop. The count comes from three bits, at most 7, and so fits the arrays.
    bool profile[8] = {}, level[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profile[i] = bits.read(1);
        level[i] = bits.read(1);
    }
    // Once there is a sub-layer, the flag pairs are padded to eight: two sub-layers are followed
    // by six unused pairs.
    if (subLayers > 0)
        for (int i = subLayers; i < 8; ++i)
            bits.read(2);
    for (int i = 0; i < subLayers; ++i) {
        if (profile[i])
            bits.read(88);
        if (level[i])
            bits.read(8);
    }
}

QSize spsSize(const QByteArray &nal)
{
    Bits bits{unescaped(nal)};
    bits.read(16); // the NAL unit header
    bits.read(4);  // video parameter set
    const int subLayers = int(bits.read(3));
    bits.read(1);
    skipProfileTierLevel(bits, subLayers);
    bits.golomb(); // sequence parameter set
    const quint64 chroma = bits.golomb();
    if (chroma == 3)
        bits.read(1); // separate colour planes
    const quint64 width = bits.golomb();
    const quint64 height = bits.golomb();
    quint64 left = 0, right = 0, top = 0, bottom = 0;
    if (bits.read(1)) { // a conformance window, in chroma samples
        left = bits.golomb();
        right = bits.golomb();
        top = bits.golomb();
        bottom = bits.golomb();
    }
    // Window offsets count chroma samples, which are two pixels wide in 4:2:0 and 4:2:2 and two
    // high in 4:2:0 alone. A coded height of 1088 with a bottom offset of 4 in 4:2:0 loses 8 rows
    // and gives 1080.
    const quint64 subWidth = chroma == 1 || chroma == 2 ? 2 : 1;
    const quint64 subHeight = chroma == 1 ? 2 : 1;
    const quint64 cutWidth = (left + right) * subWidth, cutHeight = (top + bottom) * subHeight;
    // The cuts are compared before subtracting because the numbers are unsigned and would wrap; a
    // width or height of 0 is refused by the same test.
    if (bits.failed || width > 65536 || height > 65536 || cutWidth >= width || cutHeight >= height)
        return QSize();
    return QSize(int(width - cutWidth), int(height - cutHeight));
}

// Reads an AV1 sequence header OBU's frame size (its maximum, which still pictures code at).
QSize sequenceHeaderSize(const QByteArray &payload)
{
    Bits bits{payload};
    bits.read(3); // profile
    bits.read(1); // still picture
    const bool reduced = bits.read(1);
    if (reduced) {
        bits.read(5);
    } else {
        bool decoderModel = false;
        int delayLength = 0;
        if (bits.read(1)) { // timing info
            bits.read(64);
            if (bits.read(1))
                bits.uvlc();
            decoderModel = bits.read(1);
            if (decoderModel) {
                // Kept because it sets the width of fields in each operating point below: two
                // delays of this many bits and one flag.
                delayLength = int(bits.read(5)) + 1;
                bits.read(32);
                bits.read(10);
            }
        }
        const bool displayDelay = bits.read(1);
        const int points = int(bits.read(5)) + 1;
        for (int i = 0; i < points && !bits.failed; ++i) {
            bits.read(12);
            if (bits.read(5) > 7)
                bits.read(1); // tier
            if (decoderModel && bits.read(1))
                bits.read(2 * delayLength + 1);
            if (displayDelay && bits.read(1))
                bits.read(4);
        }
    }
    // The header first states how many bits each dimension takes, then the dimension less one: a
    // stored 10 means 11 bits, and 1919 in them means 1920.
    const int widthBits = int(bits.read(4)) + 1;
    const int heightBits = int(bits.read(4)) + 1;
    const quint64 width = bits.read(widthBits) + 1;
    const quint64 height = bits.read(heightBits) + 1;
    if (bits.failed || width > 65536 || height > 65536)
        return QSize();
    return QSize(int(width), int(height));
}

// Reads an OBU's LEB128 length.
std::optional<quint64> leb128(const QByteArray &data, qsizetype &at)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        if (at >= data.size())
            return std::nullopt;
        const quint8 byte = quint8(data[at++]);
        // Seven bits a byte, lowest first: E5 0E is 101 + 14 * 128 = 1893. `at` ends just past the
        // last byte read.
        value |= quint64(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

} // namespace

QSize HeifCodedSize::ofHevc(const QByteArray &hvcC)
{
    // 22 bytes of configuration, then arrays of NAL units by type, each unit after its length.
    if (hvcC.size() < 23)
        return QSize();
    qsizetype at = 22;
    const int arrays = quint8(hvcC[at++]);
    for (int a = 0; a < arrays; ++a) {
        if (at + 3 > hvcC.size())
            return QSize();
        const int type = quint8(hvcC[at]) & 0x3F;
        const int count = quint8(hvcC[at + 1]) << 8 | quint8(hvcC[at + 2]);
        at += 3;
        for (int n = 0; n < count; ++n) {
            if (at + 2 > hvcC.size())
                return QSize();
            const int length = quint8(hvcC[at]) << 8 | quint8(hvcC[at + 1]);
            at += 2;
            if (at + length > hvcC.size())
                return QSize();
            // The first set found decides, even when its size turns out invalid.
            if (type == 33) // a sequence parameter set
                return spsSize(hvcC.mid(at, length));
            at += length;
        }
    }
    return QSize();
}

QSize HeifCodedSize::ofAv1(const QByteArray &obus)
{
    qsizetype at = 0;
    while (at < obus.size()) {
        const quint8 header = quint8(obus[at++]);
        const int type = (header >> 3) & 15;
        if (header & 4) // an extension byte
            ++at;
        qsizetype size = obus.size() - at;
        if (header & 2) {
            const std::optional<quint64> stated = leb128(obus, at);
            // Compared while still unsigned, so that a huge length cannot turn negative in the
            // cast or overflow the sum below.
            if (!stated || *stated > quint64(obus.size()))
                return QSize();
            size = qsizetype(*stated);
        }
        // A unit said to hold 40 bytes with 30 left is cut to 30; the parser fails only if the
        // fields it needs lie beyond them.
        if (at + size > obus.size())
            size = obus.size() - at; // the start of the data alone is read
        if (type == 1)               // a sequence header
            return sequenceHeaderSize(obus.mid(at, size));
        at += size;
    }
    return QSize();
}

QSize HeifCodedSize::ofGrid(const QByteArray &descriptor)
{
    if (descriptor.size() < 8)
        return QSize();
    const auto number = [&](int at, int size) {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(descriptor[at + i]);
        return value;
    };
    // The lowest flag bit chooses 32-bit sizes over 16-bit ones, which moves the height from byte
    // 6 to byte 8 and needs 12 bytes rather than 8.
    const bool wide = quint8(descriptor[1]) & 1;
    if (wide && descriptor.size() < 12)
        return QSize();
    const quint64 width = wide ? number(4, 4) : number(4, 2);
    const quint64 height = wide ? number(8, 4) : number(6, 2);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return QSize();
    return QSize(int(width), int(height));
}
