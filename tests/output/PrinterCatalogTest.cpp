#include "output/print/PrinterCatalog.h"

#include "common/TestRegistry.h"

#include <QPageSize>
#include <QTest>

// Runs against the private test printer of ./test (one PDF queue, the default there); without
// it, the catalogue of a machine without a print service.
class PrinterCatalogTest : public QObject {
    Q_OBJECT
private:
    QString queue = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");

private slots:
    void unknownPrinter()
    {
        QVERIFY(PrinterCatalog::paperNames(QStringLiteral("没有这台打印机")).isEmpty());
        QVERIFY(!PrinterCatalog::paperForm(QStringLiteral("没有这台打印机"), QStringLiteral("A4")));
    }

    // With no printer to ask, the common sizes, printable to their edges: PDF files need them.
    void paperWithoutAPrinter()
    {
        const QStringList papers = PrinterCatalog::paperNames(QString());
        QCOMPARE(papers.size(), 8);
        QVERIFY(papers.contains(QStringLiteral("A4")));
        const auto letter = PrinterCatalog::paperForm(QString(), QStringLiteral("Letter / ANSI A"));
        QVERIFY(letter);
        QCOMPARE(*letter, (PrinterCatalog::PaperForm{215900, 279400, 0, 0, 0, 0}));
        QVERIFY(!PrinterCatalog::device(QString(), QPageSize(QPageSize::A4)));
    }

    void noPrintService()
    {
        if (!queue.isEmpty())
            QSKIP("a test printer is running");
        QVERIFY(PrinterCatalog::printerNames().isEmpty());
        QVERIFY(PrinterCatalog::defaultPrinterName().isEmpty());
    }

    void printersAndDefault()
    {
        if (queue.isEmpty())
            QSKIP("no test printer");
        QCOMPARE(PrinterCatalog::printerNames(), QStringList{queue});
        QCOMPARE(PrinterCatalog::defaultPrinterName(), queue);
        const QStringList papers = PrinterCatalog::paperNames(queue);
        QVERIFY(papers.contains(QStringLiteral("A4")));
        QVERIFY(papers.contains(QStringLiteral("US Letter")));
        QVERIFY(!PrinterCatalog::paperForm(queue, QStringLiteral("没有这种纸")));
    }

    // Sizes and printable margins in thousandths of a millimetre, held in portrait.
    void paperForms_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("A4") << QStringLiteral("A4") << 210000 << 297000;
        QTest::newRow("Letter") << QStringLiteral("US Letter") << 215900 << 279400;
        QTest::newRow("A3") << QStringLiteral("A3") << 297000 << 420000;
    }
    void paperForms()
    {
        if (queue.isEmpty())
            QSKIP("no test printer");
        QFETCH(QString, paper);
        QFETCH(int, width);
        QFETCH(int, height);
        const auto form = PrinterCatalog::paperForm(queue, paper);
        QVERIFY(form);
        QCOMPARE(form->width, width);
        QCOMPARE(form->height, height);
        // The PDF queue prints to the edges.
        QCOMPARE(QList<int>({form->marginLeft, form->marginTop, form->marginRight, form->marginBottom}),
                 QList<int>({0, 0, 0, 0}));
    }
};

QUILLMERE_TEST(PrinterCatalogTest)
#include "PrinterCatalogTest.moc"
