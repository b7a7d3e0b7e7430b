#include "render/FontCoverage.h"

#include "common/TestRegistry.h"
#include "core/FontSpec.h"

#include <QTest>

namespace {

// An ideograph of CJK Extension G that no font of Debian 12 has.
const QString noFont = QString::fromUcs4(U"\U00030041", 1);

} // namespace

class FontCoverageTest : public QObject {
    Q_OBJECT
private slots:
    // Rare name characters beyond the common blocks (Extension B and G), emoji and right-to-left
    // letters are drawn in every Chinese face by the fonts behind it; only what no font has is
    // named, once each, in the order of the text.
    void charactersWithoutFont_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("missing");
        const QString rare = QStringLiteral("张𰀁\r\n李𰀂\r\n刘𪛖");
        QTest::newRow("rare names in 宋体") << "宋体" << rare << "";
        QTest::newRow("rare names in 楷体") << "楷体" << rare << "";
        QTest::newRow("rare names in 黑体") << "黑体" << rare << "";
        QTest::newRow("rare names in a Latin face") << "DejaVu Sans" << rare << "";
        QTest::newRow("emoji") << "宋体"
                               << "笑😀 👍🏽 ❤️"
                               << "";
        QTest::newRow("Arabic and Hebrew") << "宋体"
                                           << "王 محمد שלום"
                                           << "";
        QTest::newRow("one no font has") << "宋体" << QStringLiteral("张%1").arg(noFont) << noFont;
        QTest::newRow("named once, line breaks and spaces never")
            << "楷体" << QStringLiteral("%1 一\t班\n%1\r\n𰀁 ").arg(noFont) << noFont;
    }
    void charactersWithoutFont()
    {
        QFETCH(QString, face);
        QFETCH(QString, text);
        QFETCH(QString, missing);
        FontSpec font;
        font.name = face;
        QCOMPARE(::charactersWithoutFont(text, font), missing);
    }
};

QUILLMERE_TEST(FontCoverageTest)
#include "FontCoverageTest.moc"
