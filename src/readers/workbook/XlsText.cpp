#include "readers/workbook/XlsText.h"

#include "readers/workbook/WorkbookLimits.h"

namespace {

// Names the code pages .xls files are written in as the converters know them; an unknown one is
// read as Windows-1252, what Excel wrote most.
QByteArray encodingOf(int codePage)
{
    switch (codePage) {
    case 936:
        return "GB18030"; // GBK's successor, which reads every GBK byte the same
    case 950:
        return "Big5";
    case 932:
        return "Shift_JIS";
    case 949:
        return "windows-949";
    case 874:
        return "windows-874";
    case 10000:
    case 32768: // Mac Roman, as older Mac Excel marked it
        return "macintosh";
    case 367:
    case 20127:
        return "US-ASCII";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return "windows-1252";
    }
}

} // namespace

XlsText::XlsText(bool biff8, int codePage)
    : m_biff8(biff8)
{
    m_decoder = std::make_unique<QStringDecoder>(encodingOf(codePage).constData(),
                                                 QStringConverter::Flag::Stateless);
    if (!m_decoder->isValid())
        m_decoder = std::make_unique<QStringDecoder>("windows-1252", QStringConverter::Flag::Stateless);
}

QString XlsText::decoded(QByteArrayView bytes) const
{
    if (!m_decoder->isValid())
        return QString::fromLatin1(bytes);
    return m_decoder->decode(bytes);
}

QString XlsText::read(XlsStream::Bytes &bytes, int countBytes) const
{
    const int count = countBytes == 1 ? bytes.u8() : bytes.u16();
    if (!m_biff8)
        return decoded(bytes.take(count));
    const quint8 flags = bytes.u8();
    const int runs = flags & 0x08 ? bytes.u16() : 0;
    const qint64 phonetic = flags & 0x04 ? bytes.u32() : 0;
    const QString text = bytes.characters(count, flags & 0x01);
    bytes.skip(qint64(runs) * 4);
    bytes.skip(phonetic);
    return text;
}
