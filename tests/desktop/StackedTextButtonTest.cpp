#include "desktop/widgets/StackedTextButton.h"

#include "common/TestRegistry.h"

#include <QImage>
#include <QTest>

// "正文字体" on its narrow button: one character a line, all four lines inside the button and
// centred in it.
class StackedTextButtonTest : public QObject {
    Q_OBJECT
private slots:
    void oneCharacterALine()
    {
        StackedTextButton button(QStringLiteral("正\n文\n字\n体"));
        button.resize(32, 56);
        const QImage drawn = button.grab().toImage();
        const int text = button.palette().color(QPalette::ButtonText).lightness();
        QRect ink;
        for (int y = 2; y < drawn.height() - 2; ++y)
            for (int x = 2; x < drawn.width() - 2; ++x)
                if (qAbs(drawn.pixelColor(x, y).lightness() - text) < 60)
                    ink |= QRect(x, y, 1, 1);
        // Four lines of 12 pixels: some 45 rows of ink, one character wide.
        QVERIFY2(ink.height() >= 40 && ink.height() <= 50, qPrintable(QString::number(ink.height())));
        QVERIFY2(ink.width() <= 14, qPrintable(QString::number(ink.width())));
        QVERIFY(qAbs(ink.left() - (31 - ink.right())) <= 3);
        QVERIFY(qAbs(ink.top() - (55 - ink.bottom())) <= 3);
    }
};

QUILLMERE_TEST(StackedTextButtonTest)
#include "StackedTextButtonTest.moc"
