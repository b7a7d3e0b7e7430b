#include "output/files/PageTurn.h"

#include "common/TestRegistry.h"

#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>
#include <QTransform>

class PageTurnTest : public QObject {
    Q_OBJECT
private slots:
    // The page turn of landscape pages is Qt's quarter turn, pixel for pixel, on sizes that are
    // no multiple of its tiles and in every pixel format; a target of the turned size is reused,
    // one of another size or shared with another image is not written over.
    void pageTurnIsQtsTurn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        for (const QSize size :
             {QSize(1, 1), QSize(1, 7), QSize(7, 1), QSize(63, 65), QSize(65, 63), QSize(130, 67)})
            for (const QImage::Format format :
                 {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_Grayscale8})
                QTest::addRow("%dx%d, format %d", size.width(), size.height(), int(format))
                    << size << int(format);
    }
    void pageTurnIsQtsTurn()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QImage page(size, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(size.width() * 1000 + size.height());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                page.setPixel(x, y, qPremultiply(random.generate()));
        page = page.convertToFormat(QImage::Format(format));
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(5906);
        const QImage expected = page.transformed(QTransform().rotate(90));

        QImage target;
        PageTurn::rotateRightInto(page, target);
        QCOMPARE(target, expected);
        QCOMPARE(target.dotsPerMeterX(), 5906);
        QCOMPARE(target.dotsPerMeterY(), 11811);
        // Turned again into the same target: the same memory, the same pixels.
        const uchar *bits = target.constBits();
        PageTurn::rotateRightInto(page, target);
        QCOMPARE(target, expected);
        if (page.depth() == 32)
            QCOMPARE(target.constBits(), bits);
        // A target shared with another image keeps that image as it was.
        QImage shared(size.transposed(), page.format());
        shared.fill(Qt::black);
        const QImage other = shared;
        PageTurn::rotateRightInto(page, shared);
        QCOMPARE(shared, expected);
        QCOMPARE(other.pixelColor(0, 0), QColor(Qt::black));
    }
};

QUILLMERE_TEST(PageTurnTest)
#include "PageTurnTest.moc"
