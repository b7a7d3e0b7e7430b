#pragma once

#include "readers/workbook/XlsStream.h"

#include <QString>
#include <QStringDecoder>

#include <memory>

// The strings of a .xls file. BIFF8 keeps Unicode strings (one byte a character where every high
// byte is zero, else two); BIFF5/7 keeps bytes in the workbook's code page (its CODEPAGE record:
// 936 for a Chinese Excel 95, 10000 for Mac Excel, 1252 for a western Windows one), decoded here.
class XlsText {
public:
    XlsText(bool biff8, int codePage);

    bool biff8() const { return m_biff8; }
    // Reads a string whose count of characters takes `countBytes` (1 or 2) bytes: in BIFF8 its
    // option flags follow, with the rich text runs and phonetic data they announce passed over;
    // in BIFF5 its bytes. A string cut short leaves the bytes failed (Bytes::ok()).
    QString read(XlsStream::Bytes &bytes, int countBytes) const;
    // Decodes bytes of the code page.
    QString decoded(QByteArrayView bytes) const;

private:
    bool m_biff8;
    std::unique_ptr<QStringDecoder> m_decoder;
};
