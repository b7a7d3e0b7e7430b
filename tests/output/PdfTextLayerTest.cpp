/*
 * Checks the text layer of written PDFs in two ways: how single characters are turned into
 * readable text, and how a whole document is copied with its text and output intent. For the
 * second, a minimal PDF is assembled by hand around a damaged character map, written to a
 * temporary file and passed on by its file handle together with the lines that were drawn. The
 * copy is then read back, as text and as raw bytes.
 */
#include "output/print/PdfTextLayer.h"

#include "common/PdfInfo.h"
#include "common/TestRegistry.h"
#include "pictures/ColourProfile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A one-page PDF that shows glyph 1 of a two-byte font at (10, 20) in drawing coordinates, as
// Qt writes text, the font's character map being `map`.
QByteArray onePageShowing(const QByteArray &map)
{
    // The text matrix flips y and Td moves within it, so -20 comes out as +20 and the glyph's
    // origin lands on (10, 20).
    const QByteArray content = "BT /F1 12 Tf 1 0 0 -1 0 0 Tm 10 -20 Td <0001> Tj ET";
    // An object's number is its place in this list plus one, and the references rely on it: the
    // page names font 4 and content 5, the font names map 6 and descendant 7, which names
    // descriptor 8. Insert in the middle and they all shift.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont /Quill /Encoding /Identity-H /DescendantFonts [7 0 R] "
        "/ToUnicode 6 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map + "\nendstream",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Quill /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 8 0 R >>",
        "<< /Type /FontDescriptor /FontName /Quill /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
        "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number; the first is
        // 9, the length of the header line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the ten padded digits and the space before the
    // newline.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The entries go in unchecked, with their own counts and end operators, so a caller can pass
// broken ones.
QByteArray map(const QByteArray &entries)
{
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        + entries + "\nendcmap CMapName currentdict /CMap defineresource pop end end";
}

} // namespace

class PdfTextLayerTest : public QObject {
    Q_OBJECT
private slots:
    // What a character of the writer's map stands for: radicals as their ideographs, a tab as a
    // space, ligatures and Arabic presentation forms as their letters.
    void readableCharacters_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("a radical") << "⼩"
                                   << "小";
        QTest::newRow("a tab") << "\t"
                               << " ";
        QTest::newRow("a Latin ligature") << "ﬃ"
                                          << "ffi";
        QTest::newRow("an Arabic initial form") << "ﻣ"
                                                << "م";
        QTest::newRow("an Arabic final form") << "ﺎ"
                                              << "ا";
        QTest::newRow("lam with alef") << "ﻻ"
                                       << "لا";
        QTest::newRow("a Hebrew letter") << "ש"
                                         << "ש";
        QTest::newRow("an ideograph") << "张"
                                      << "张";
    }
    void readableCharacters()
    {
        QFETCH(QString, written);
        QFETCH(QString, read);
        // One code point goes in, but several may come out: the ffi ligature gives three letters.
        const std::u32string readable = PdfTextLayer::readableText(written.toUcs4().constFirst());
        QCOMPARE(QString::fromUcs4(readable.data(), qsizetype(readable.size())), read);
    }

    // Whatever a document's maps hold, the document is written: with the glyph read as drawn where
    // the map can be read around what it cannot, as Qt wrote it where the document cannot be
    // read at all.
    void documentAlwaysWritten_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("text"); // read back; none: the copy is the document itself
        // Both long codes exceed the 16 hex digits a 64-bit number holds. Glyph 1, mapped between
        // them, has only U+0000 as its text, so 王 must come from the drawn lines.
        QTest::newRow("a code longer than any number") << onePageShowing(
            map("2 beginbfchar\n<0123456789ABCDEF0123456789> <0041>\n<0001> <0000>\n"
                "endbfchar\n1 beginbfrange\n<00010002000300040005> <0002> <0041>\nendbfrange"))
                                                       << QStringList{"王"};
        // No closing bracket follows anywhere in the map, so the last code never ends.
        QTest::newRow("a map cut off in a code")
            << onePageShowing(map("1 beginbfchar\n<0001> <0000>\nendbfchar\n1 beginbfchar\n<00"))
            << QStringList{"王"};
        QTest::newRow("not a PDF") << QByteArray("%PDF-1.4\nnothing else") << QStringList{};
    }
    void documentAlwaysWritten()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, text);
        QTemporaryDir dir;
        QFile drawn(dir.filePath(QStringLiteral("drawn.pdf")));
        QVERIFY(drawn.open(QIODevice::ReadWrite));
        // The copy reads through the file handle, past QFile's buffer, so the bytes must be
        // flushed first.
        QVERIFY(drawn.write(document) == document.size() && drawn.flush());

        QFile copy(dir.filePath(QStringLiteral("copy.pdf")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // Position and size match the Td and Tf operands in onePageShowing.
        const QList<QList<DrawnLine>> lines{{{QStringLiteral("王"), QPointF(10, 20), 12}}};
        // An empty string is expected for every row, even the one that is not a PDF.
        QCOMPARE(PdfTextLayer::copyWithTextAndIntent(drawn.handle(), lines, copy), QString());
        copy.close();
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray copied = copy.readAll();
        if (text.isEmpty()) {
            QCOMPARE(copied, document);
        } else {
            QCOMPARE(pdfTextLines(copy.fileName()), text);
            // its colours named sRGB, with the profile our image files carry
            QVERIFY(copied.contains("/OutputIntents"));
            QVERIFY(copied.contains("/S /GTS_PDFA1"));
            QVERIFY(copied.contains("/N 3"));
            // An empty array is contained in any other, so without this check the next one could
            // pass for nothing.
            QVERIFY(!ColourProfile::srgbProfile().isEmpty());
            QVERIFY(copied.contains(ColourProfile::srgbProfile()));
        }
    }
};

QUILLMERE_TEST(PdfTextLayerTest)
#include "PdfTextLayerTest.moc"
