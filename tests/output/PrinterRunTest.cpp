#include "output/print/PrinterRun.h"

#include "common/PdfInfo.h"
#include "common/TestFiles.h"
#include "common/TestPrinter.h"
#include "common/TestRegistry.h"
#include "core/PhotoSizes.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "core/TextLines.h"
#include "layout/DefaultCard.h"
#include "layout/PageLayout.h"
#include "output/RunGeometry.h"
#include "output/files/ImageExport.h"
#include "render/CaptionMeasure.h"
#include "render/CardPicture.h"
#include "render/PrinterSurface.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cups/cups.h>

namespace {

const QDateTime morning(QDate(2026, 3, 5), QTime(9, 30, 5));

PrintSettings cardsFillingCells(int orientation = 0)
{
    PrintSettings s = PrintSettings::windowDefaults();
    s.orientation = orientation;
    s.fitMode = 1;
    s.photoArea = {0, 0, 1, 0.8f};
    s.textArea = {0, 0.8f, 1, 0.2f};
    return s;
}

PrintJob solidJob(const QTemporaryDir &dir, int cards)
{
    const QList<QColor> colours{Qt::red, Qt::blue, Qt::green, Qt::yellow};
    PrintJob job;
    for (int i = 0; i < cards; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i % 4));
        if (!QFileInfo::exists(path))
            TestFiles::writePicture(path, {300, 200}, colours.at(i % 4));
        job.paths << path;
        job.captions << QStringLiteral("第%1张").arg(i + 1);
    }
    job.header = QStringLiteral("第&p页 共&a页");
    return job;
}

struct Cancelling : PrintRunObserver {
    int cancelAfterPage = 0;
    int lastCard = 0;
    QString name;
    void documentStarted(const QString &n) override { name = n; }
    void cardDrawn(int drawn) override { lastCard = drawn; }
    bool pageFinished(int page) override
    {
        pagesSeen = page;
        return true;
    }
    bool cancelRequested() override { return cancelAfterPage > 0 && pagesSeen >= cancelAfterPage; }
    int pagesSeen = 0;
};

} // namespace

class PrinterRunTest : public QObject {
    Q_OBJECT
private slots:
    void documentNames_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        QTest::newRow("A4 portrait") << 0 << QTime(9, 30, 5) << "93005_宽高：2100×2970，方向：0-1234";
        QTest::newRow("landscape keeps the paper's own sides")
            << 1 << QTime(23, 59, 59) << "235959_宽高：2100×2970，方向：1-1234";
        QTest::newRow("just after midnight") << 0 << QTime(0, 0, 7) << "7_宽高：2100×2970，方向：0-1234";
    }
    void documentNames()
    {
        QFETCH(int, orientation);
        QFETCH(QTime, time);
        QFETCH(QString, name);
        PrintSettings s = PrintSettings::windowDefaults();
        s.orientation = orientation;
        QCOMPARE(documentName(s, time, 1234), name);
    }

    // One document per job: rows × columns cards fill one sheet, one more card starts a second;
    // a landscape job keeps A4 paper, turned.
    void pdfFiles_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QSize>("pageSize");
        QTest::newRow("one full page") << 25 << 0 << 1 << QSize(595, 842);
        QTest::newRow("one card more") << 26 << 0 << 2 << QSize(595, 842);
        QTest::newRow("landscape") << 3 << 1 << 1 << QSize(842, 595);
    }
    void pdfFiles()
    {
        QFETCH(int, cards);
        QFETCH(int, orientation);
        QFETCH(int, pages);
        QFETCH(QSize, pageSize);
        QTemporaryDir dir;
        Cancelling observer;
        const PrintOutcome outcome = exportPdf(dir.path(), solidJob(dir, cards),
                                               cardsFillingCells(orientation), &observer,
                                               [] { return morning; });
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(outcome.file, dir.filePath(QStringLiteral("20260305_93005_1.pdf")));
        QCOMPARE(outcome.pages, pages);
        QCOMPARE(outcome.sheets, pages);
        QCOMPARE(observer.lastCard, cards);
        const PdfInfo info = PdfInfo::of(outcome.file);
        QVERIFY(info.ok);
        QCOMPARE(info.pages, pages);
        QCOMPARE(info.pageSize, pageSize);
        QCOMPARE(info.title, QStringLiteral("20260305_93005_1"));
    }

    // The text of a PDF is read by people, who search it and copy from it: read back, it is the
    // text drawn, character for character (radicals, digits, spaces), line by line.
    void pdfTextReadsBackAsDrawn_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("footer");
        QTest::newRow("common name characters")
            << "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
            << "王小明\r\n一人小生日月方文立长高黄食龙"
            << "第&p页 共&a页";
        QTest::newRow("digits without Chinese") << "1/2-K25"
                                                << "A-0123456789"
                                                << "&p/&a";
        QTest::newRow("spaces between names") << "一班 二班"
                                              << "李 张 王\r\n小 明"
                                              << "黄 龙";
        QTest::newRow("a radical drawn as a radical") << "部首⼩"
                                                      << "⼩"
                                                      << "⻩";
        QTest::newRow("latin words") << "Office fine Waffle"
                                     << "office\r\nfinal flow"
                                     << "Quillmere";
        QTest::newRow("beyond the basic plane") << "𠮷野家"
                                                << "𡈽"
                                                << "𠀋";
        QTest::newRow("rare name characters, each itself") << "张𰀁 李𰀂 刘𪛖"
                                                           << "张𰀁\r\n李𰀂\r\n刘𪛖"
                                                           << "𰀁𪛖𰀂";
        QTest::newRow("emoji") << "笑😀"
                               << "王小明👍\r\n😀李"
                               << "第&p页🙂";
        QTest::newRow("a line feed breaks the caption") << "一班"
                                                        << "王小明\n一年级二班"
                                                        << "&p";
        QTest::newRow("long lines with a line feed stay on the page")
            << "一班" << QString(45, QChar(u'王')) + "\n" + QString(45, QChar(u'李')) << "&p";
    }
    void pdfTextReadsBackAsDrawn()
    {
        QFETCH(QString, header);
        QFETCH(QString, caption);
        QFETCH(QString, footer);
        QTemporaryDir dir;
        PrintJob job = solidJob(dir, 2);
        job.captions = {caption, caption};
        job.header = header;
        job.footer = footer;
        PrintSettings s = cardsFillingCells();
        s.rows = 1;
        s.columns = 1;
        const PrintOutcome outcome = exportPdf(dir.path(), job, s, nullptr, [] { return morning; });
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));

        QStringList drawn;
        for (const QString &page : {QStringLiteral("1"), QStringLiteral("2")}) {
            drawn << QString(header)
                         .replace(QStringLiteral("&p"), page)
                         .replace(QStringLiteral("&a"), QStringLiteral("2"));
            drawn << textLines(caption);
            drawn << QString(footer)
                         .replace(QStringLiteral("&p"), page)
                         .replace(QStringLiteral("&a"), QStringLiteral("2"));
        }
        QCOMPARE(pdfTextLines(outcome.file), drawn);
    }

    // Right-to-left lines on a page with Chinese read back as drawn, every line of the page, and
    // Arabic as its letters; a reader shows each line left to right, as the page does.
    void pdfTextRightToLeft_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("read"); // the page's caption lines, as a reader shows them
        QTest::newRow("Arabic after Chinese") << "王小明 محمد" << QStringList{"王小明 محمد"};
        QTest::newRow("Hebrew first") << "שלום 李四" << QStringList{"李四 שלום"};
        QTest::newRow("Arabic and Hebrew lines among Chinese")
            << "一班\r\nعلي حسن\r\n王小明\r\nדוד לוי" << QStringList{"一班", "علي حسن", "王小明", "דוד לוי"};
        QTest::newRow("a right-to-left line on its own") << "عبد الله 张" << QStringList{"عبد الله 张"};
    }
    void pdfTextRightToLeft()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, read);
        QTemporaryDir dir;
        PrintJob job = solidJob(dir, 2);
        job.captions = {caption, caption};
        job.header = QStringLiteral("第&p页");
        PrintSettings s = cardsFillingCells();
        s.rows = 1;
        s.columns = 1;
        const PrintOutcome outcome = exportPdf(dir.path(), job, s, nullptr, [] { return morning; });
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        // "علي" falls back to DejaVu Sans, and poppler's reader breaks the word between its
        // letters of such different widths ("عل ي"); the text layer maps each glyph to its letter
        // and in order. (Pages drew it in the window font's monospaced fallback in the desktop
        // program, where it read back whole, until the pages stopped taking the window font.)
        QEXPECT_FAIL("Arabic and Hebrew lines among Chinese",
                     "poppler reads this Arabic word back broken between letters", Continue);
        QCOMPARE(pdfTextLines(outcome.file, PdfTextOrder::LaidOut),
                 QStringList{"第1页"} + read + QStringList{"第2页"} + read);
    }

    // The PDF's first page, rasterised, is the image file's page of the same job.
    void pdfPageIsTheImagePage()
    {
        QTemporaryDir dir;
        const PrintJob job = solidJob(dir, 7);
        PrintSettings s = cardsFillingCells();
        s.imageFormat = 5; // PNG: no compression noise in the comparison
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const ExportResult images = exportImages(out, job, s, nullptr, [] { return morning; });
        const PrintOutcome pdf = exportPdf(out, job, s, nullptr, [] { return morning; });
        QVERIFY(images.ok() && pdf.ok());
        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), pdf.file, dir.filePath(QStringLiteral("raster"))});
        QVERIFY(raster.waitForFinished(60000) && raster.exitCode() == 0);
        const QImage fromPdf = QImage(dir.filePath(QStringLiteral("raster.png")))
                                   .convertToFormat(QImage::Format_RGB32);
        const QImage fromImage = QImage(images.written.at(0)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(fromPdf.width(), fromImage.width());
        QVERIFY(std::abs(fromPdf.height() - fromImage.height()) <= 1);
        // Compared on a coarse grid, where a shift of a dot or a different text rasteriser does
        // not count but a misplaced card, header or caption does.
        const QSize grid(105, 148);
        const QImage a = fromPdf.scaled(grid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage b = fromImage.copy(0, 0, fromPdf.width(), fromPdf.height())
                             .scaled(grid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double difference = 0;
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                difference += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green())
                    + std::abs(p.blue() - q.blue());
            }
        difference /= 3.0 * grid.width() * grid.height();
        QVERIFY2(difference < 4, qPrintable(QString::number(difference)));
        // The first card is red where the image file has it, at 0.1 mm a dot.
        QVERIFY(TestFiles::near(fromPdf.pixelColor(50 + 186, 200 + 200), Qt::red));
    }

    // Sheets start when something is drawn on them; a page with nothing drawn is still a sheet.
    void blankPagesAreSheets()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("sheets.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        {
            QPdfWriter writer(&file);
            writer.setResolution(254);
            PrinterSurface surface(writer, 50, 200);
            QVERIFY(surface.isActive());
            surface.writeText(0, 0, QStringLiteral("一"));
            surface.endPage();
            surface.endPage(); // nothing drawn: a blank sheet
            surface.writeText(0, 0, QStringLiteral("三"));
            surface.endPage(); // the last: no sheet follows it
            QCOMPARE(surface.sheets(), 3);
            QVERIFY(surface.finish());
        }
        file.close();
        QCOMPARE(PdfInfo::of(file.fileName()).pages, 3);
    }

    void printerSurfaceUnits()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("units.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QPdfWriter writer(&file);
        writer.setResolution(600);
        PrinterSurface surface(writer, 0, 0);
        CardPicture picture;
        picture.size = QSize(600, 1200); // one inch by two at one pixel a dot
        QCOMPARE(surface.pictureSize(picture), QSizeF(254, 508));
        QCOMPARE(surface.devicePixelsPerUnit() * 254, 300.0); // pictures sent at 300 dpi at most
        FontSpec font;
        font.size = 72; // one inch
        surface.setFont(font);
        // A square character is one em wide: an inch, at the font's physical size.
        QVERIFY2(std::abs(surface.textWidth(QStringLiteral("大")) - 254) <= 3,
                 qPrintable(QString::number(surface.textWidth(QStringLiteral("大")))));
    }

    // Cancelled after the first page: the run still goes through every card, and no file is
    // left behind.
    void cancelledDocumentLeavesNothing()
    {
        QTemporaryDir dir;
        Cancelling observer;
        observer.cancelAfterPage = 1;
        const PrintOutcome outcome = exportPdf(dir.path(), solidJob(dir, 60), cardsFillingCells(), &observer,
                                               [] { return morning; });
        QVERIFY(outcome.cancelled);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.pages, 3);
        QCOMPARE(observer.lastCard, 60);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("20260305_93005_1.pdf"))));
    }

    // The PDF's name is chosen before its pages are composed and given when it is complete: a
    // link standing at the name is never written through, and a name another run took meanwhile
    // moves this file on to the next name, replacing nothing.
    void pdfFilesReplaceNothing_data()
    {
        QTest::addColumn<QString>("intruder");
        QTest::newRow("dangling link at the name") << "dangling link";
        QTest::newRow("link to a file at the name") << "link";
        QTest::newRow("name taken during the run") << "file written meanwhile";
    }
    void pdfFilesReplaceNothing()
    {
        QFETCH(QString, intruder);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(folder);
        const QString first = folder + QStringLiteral("/20260305_93005_1.pdf");
        const QString outside = elsewhere.filePath(QStringLiteral("outside.pdf"));
        if (intruder == QLatin1String("link")) {
            QFile target(outside);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write("not ours");
        }
        if (intruder.contains(QLatin1String("link")))
            QVERIFY(QFile::link(outside, first));

        struct TakingTheName : Cancelling {
            QString name;
            bool pageFinished(int page) override
            {
                if (!name.isEmpty() && page == 1) {
                    QFile other(name);
                    other.open(QIODevice::WriteOnly);
                    other.write("another run's file");
                }
                return Cancelling::pageFinished(page);
            }
        } observer;
        if (intruder == QLatin1String("file written meanwhile"))
            observer.name = first;
        const PrintOutcome outcome = exportPdf(folder, solidJob(dir, 30), cardsFillingCells(), &observer,
                                               [] { return morning; });
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(outcome.file, folder + QStringLiteral("/20260305_93005_1_2.pdf"));
        QCOMPARE(PdfInfo::of(outcome.file).pages, 2);
        if (intruder == QLatin1String("dangling link"))
            QVERIFY(!QFileInfo::exists(outside));
        if (intruder == QLatin1String("link")) {
            QFile target(outside);
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), QByteArray("not ours"));
        }
        if (!observer.name.isEmpty()) {
            QFile other(first);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("another run's file"));
        }
        QCOMPARE(QDir(folder)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                     .size(),
                 2);
    }

    // The folder taken away during the run: the failure names the file and says why.
    void folderGoneDuringTheRun()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(folder);
        struct Removing : Cancelling {
            QString folder;
            bool pageFinished(int page) override
            {
                QDir(folder).removeRecursively();
                return Cancelling::pageFinished(page);
            }
        } observer;
        observer.folder = folder;
        const PrintOutcome outcome = exportPdf(folder, solidJob(dir, 3), cardsFillingCells(), &observer,
                                               [] { return morning; });
        QCOMPARE(outcome.file, folder + QStringLiteral("/20260305_93005_1.pdf"));
        QCOMPARE(outcome.error,
                 QStringLiteral("未能写入 PDF 文件“%1”：无法把文件放进文件夹“%2”：文件夹不存在")
                     .arg(outcome.file, folder));
        QVERIFY(outcome.folderFailed);
    }

    void unknownPrinterIsTold()
    {
        QTemporaryDir dir;
        PrintSettings s = cardsFillingCells();
        s.printerName = QStringLiteral("没有这台打印机");
        const PrintOutcome outcome = printJob(solidJob(dir, 2), s, nullptr);
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.error.contains(QStringLiteral("“没有这台打印机”")), qPrintable(outcome.error));
        QCOMPARE(outcome.printerJob, 0);
    }

    // A printer that cannot print to the paper's edges (20 pt left, 30 bottom, 40 right, 50 top
    // on portrait A4): the page's corner with no margins set is the corner of what the printer
    // can print, in portrait and in landscape, where the margins turn with the page (CUPS turns a
    // landscape page a quarter anticlockwise onto the sheet, so its top-left corner lands at the
    // sheet's bottom-left).
    void printableMarginsTurnWithThePage_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("corner"); // the red's corner on the sheet, in points from the top-left
        QTest::addColumn<bool>("bottomCorner");
        QTest::newRow("portrait") << 0 << QPoint(20, 50) << false;
        QTest::newRow("landscape") << 1 << QPoint(20, 842 - 30) << true;
    }
    void printableMarginsTurnWithThePage()
    {
        if (TestPrinter::name().isEmpty())
            QSKIP("no test printer (./test starts one)");
        QFETCH(int, orientation);
        QFETCH(QPoint, corner);
        QFETCH(bool, bottomCorner);
        QTemporaryDir dir;
        QFile original(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray ppd = original.readAll();
        QVERIFY(ppd.contains("*ImageableArea A4/A4: \"0 0 595 842\""));
        ppd.replace("*ImageableArea A4/A4: \"0 0 595 842\"", "*ImageableArea A4/A4: \"20 30 555 792\"");
        QFile margins(dir.filePath(QStringLiteral("margins.ppd")));
        QVERIFY(margins.open(QIODevice::WriteOnly));
        margins.write(ppd);
        margins.close();
        const QString queue = QStringLiteral("PDF_margins");
        QCOMPARE(QProcess::execute(QStringLiteral("/usr/sbin/lpadmin"),
                                   {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                    QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), margins.fileName()}),
                 0);
        const auto remove = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-x"), queue});
        });

        PrintJob job;
        job.paths << dir.filePath(QStringLiteral("red.png"));
        TestFiles::writePicture(job.paths.first(), {100, 100}, Qt::red);
        job.captions << QString();
        PrintSettings s = cardsFillingCells(orientation);
        s.printerName = queue;
        s.rows = s.columns = 1;
        s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 0;
        s.photoArea = {0, 0, 1, 1};
        const QDateTime sent = QDateTime::currentDateTime().addSecs(-1);
        const PrintOutcome outcome = printJob(job, s, nullptr);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        const TestPrinter::Printed printed = TestPrinter::waitForJob(outcome.printerJob, outcome.documentName,
                                                                     sent);
        QVERIFY2(!printed.pdf.isEmpty(), "the test printer wrote no PDF");

        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), printed.pdf, dir.filePath(QStringLiteral("sheet"))});
        QVERIFY(raster.waitForFinished(30000));
        const QImage sheet(dir.filePath(QStringLiteral("sheet.png")));
        QCOMPARE(sheet.size(), QSize(595, 842));
        QRect red;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (TestFiles::near(sheet.pixelColor(x, y), Qt::red))
                    red |= QRect(x, y, 1, 1);
        const QPoint found = bottomCorner ? red.bottomLeft() + QPoint(0, 1) : red.topLeft();
        QVERIFY2((found - corner).manhattanLength() <= 3,
                 qPrintable(QStringLiteral("red from (%1, %2) to (%3, %4)")
                                .arg(red.left())
                                .arg(red.top())
                                .arg(red.right())
                                .arg(red.bottom())));
    }

    // Tiny and thin pictures are drawn alike on every surface: the image files' page, the PDF
    // file's page and the printer's document (at its own 1200 dpi) show each picture at the same
    // size, and none vanishes. Each page is read back at one pixel per 0.1 mm and the red
    // picture's bounds compared, within two pixels of blur.
    void everySurfaceDrawsThePicture_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("fitMode");
        for (const QSize pixels : {QSize(1, 1), QSize(2, 2), QSize(3, 4), QSize(4, 4)})
            for (const int mode : {0, 2, 5})
                QTest::addRow("%dx%d, fit %d", pixels.width(), pixels.height(), mode) << pixels << mode;
        for (const QSize pixels : {QSize(1, 10000), QSize(10000, 1)})
            for (const int mode : {0, 5})
                QTest::addRow("%dx%d, fit %d", pixels.width(), pixels.height(), mode) << pixels << mode;
    }
    void everySurfaceDrawsThePicture()
    {
        QFETCH(QSize, pixels);
        QFETCH(int, fitMode);
        QTemporaryDir dir;
        PrintJob job;
        job.paths << dir.filePath(QStringLiteral("红.png"));
        job.captions << QString();
        QVERIFY(TestFiles::writePicture(job.paths.constFirst(), pixels, Qt::red));
        PrintSettings s = cardsFillingCells();
        s.rows = 4;
        s.columns = 4;
        s.fitMode = fitMode;
        s.optimisation = 0;
        s.imageFormat = 5;
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const ExportResult images = exportImages(out, job, s, nullptr, [] { return morning; });
        const PrintOutcome pdf = exportPdf(out, job, s, nullptr, [] { return morning; });
        QVERIFY(images.ok() && pdf.ok());
        const auto redIn = [](const QImage &read) {
            const QImage page = read.convertToFormat(QImage::Format_RGB32);
            int left = page.width(), top = page.height(), right = -1, bottom = -1;
            for (int y = 0; y < page.height(); ++y) {
                const auto *row = reinterpret_cast<const QRgb *>(page.constScanLine(y));
                for (int x = 0; x < page.width(); ++x) {
                    if (qRed(row[x]) > 200 && qGreen(row[x]) < 150 && qBlue(row[x]) < 150) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
        };
        const auto rasterised = [&](const QString &file, const QString &name) {
            QProcess raster;
            raster.start(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                          QStringLiteral("-singlefile"), file, dir.filePath(name)});
            return raster.waitForFinished(30000) ? QImage(dir.filePath(name + QStringLiteral(".png")))
                                                 : QImage();
        };
        const QRect onFile = redIn(QImage(images.written.constFirst()));
        const QRect onPdf = redIn(rasterised(pdf.file, QStringLiteral("pdf")));
        const auto near = [](const QRect &a, const QRect &b) {
            return std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2
                && std::abs(a.right() - b.right()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2;
        };
        const auto shown = [](const QRect &r) {
            return QStringLiteral("(%1, %2) %3 × %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(!onFile.isEmpty(), "the image file shows no picture");
        QVERIFY2(near(onFile, onPdf),
                 qPrintable(shown(onFile) + QStringLiteral(" in the image file, ") + shown(onPdf)
                            + QStringLiteral(" in the PDF file")));

        const QString printer = TestPrinter::name();
        if (printer.isEmpty())
            return; // the test printer's document is compared where ./test starts one
        s.printerName = printer;
        const QDateTime sent = QDateTime::currentDateTime().addSecs(-1);
        const PrintOutcome printed = printJob(job, s, nullptr);
        QVERIFY2(printed.ok(), qPrintable(printed.error));
        const TestPrinter::Printed result = TestPrinter::waitForJob(printed.printerJob, printed.documentName,
                                                                    sent);
        QVERIFY2(!result.pdf.isEmpty(), "the test printer wrote no PDF");
        // The printer's page begins at its printable area: only the size is compared.
        const QRect onPaper = redIn(rasterised(result.pdf, QStringLiteral("printer")));
        QVERIFY2(near(QRect(QPoint(0, 0), onFile.size()), QRect(QPoint(0, 0), onPaper.size())),
                 qPrintable(shown(onFile) + QStringLiteral(" in the image file, ") + shown(onPaper)
                            + QStringLiteral(" on the printer")));
    }

    // Through the private CUPS server: the document reaches the queue with its name, its pages,
    // its paper and its copies.
    void printsOnTheTestPrinter_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        QTest::newRow("two pages, three copies") << 30 << 0 << 3 << 2;
        QTest::newRow("landscape A4") << 3 << 1 << 1 << 1;
    }
    void printsOnTheTestPrinter()
    {
        const QString printer = TestPrinter::name();
        if (printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        QFETCH(int, cards);
        QFETCH(int, orientation);
        QFETCH(int, copies);
        QFETCH(int, pages);
        QTemporaryDir dir;
        PrintSettings s = cardsFillingCells(orientation);
        s.printerName = printer;
        s.copies = copies;
        Cancelling observer;
        // File times have whole seconds on some file systems.
        const QDateTime sent = QDateTime::currentDateTime().addSecs(-1);
        const PrintOutcome outcome = printJob(solidJob(dir, cards), s, &observer);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QVERIFY(outcome.printerJob > 0);
        QCOMPARE(observer.name, outcome.documentName);
        QCOMPARE(outcome.pages, pages); // every page drawn once, whatever the copies
        const TestPrinter::Printed result = TestPrinter::waitForJob(outcome.printerJob, outcome.documentName,
                                                                    sent);
        QVERIFY2(!result.pdf.isEmpty(), "the test printer wrote no PDF");
        const PdfInfo info = PdfInfo::of(result.pdf);
        QCOMPARE(info.pages, pages);
        QCOMPARE(info.pageSize, QSize(595, 842)); // A4 paper, landscape or not
        QVERIFY2(result.logLine.contains(QStringLiteral(" total %1 - localhost %2 A4 ")
                                             .arg(pages * copies)
                                             .arg(outcome.documentName)),
                 qPrintable(result.logLine));
    }

    // Photos at their exact size, in a PDF file of A4 or Letter, portrait or landscape, each with
    // a caption strip below it: read back at 1200 dpi across and down its middle, the first
    // card's photo is its size to 0.05 mm.
    void photosAtTheirSize_data()
    {
        QTest::addColumn<QSize>("photo"); // tenths of a millimetre
        QTest::addColumn<QSize>("paper");
        QTest::addColumn<int>("orientation");
        QList<std::pair<QString, QSize>> sizes;
        for (const PhotoSize &size : PhotoSizes::presets())
            sizes.append({size.displayName(), QSize(size.width, size.height)});
        sizes.append({QStringLiteral("自定义"), QSize(405, 503)});
        for (const auto &[name, photo] : sizes)
            for (const auto &[paperName, paper] :
                 {std::pair{"A4", QSize(2100, 2970)}, std::pair{"Letter", QSize(2159, 2794)}})
                for (const int orientation : {0, 1})
                    QTest::addRow("%s %dx%d on %s%s", qPrintable(name), photo.width(), photo.height(),
                                  paperName, orientation ? " landscape" : "")
                        << photo << paper << orientation;
    }
    void photosAtTheirSize()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, paper);
        QFETCH(int, orientation);
        QTemporaryDir dir;
        PrintSettings s = PrintSettings::windowDefaults();
        s.paperWidth = paper.width();
        s.paperHeight = paper.height();
        s.orientation = orientation;
        s.photoWidth = photo.width();
        s.photoHeight = photo.height();
        s.fitMode = 1;
        PrintJob job;
        job.paths << dir.filePath(QStringLiteral("红.png"));
        job.captions << QStringLiteral("张三\r\n一班");
        QVERIFY(TestFiles::writePicture(job.paths.constFirst(), {300, 400}, Qt::red));
        const CardTemplate card = layOutDefaultCard(s, job.captions.constFirst()).card;
        s.photoArea = card.photoArea;
        s.textArea = card.textArea;
        const PrintOutcome pdf = exportPdf(dir.path(), job, s, nullptr, [] { return morning; });
        QVERIFY2(pdf.ok(), qPrintable(pdf.error));

        // Where the first photo is on the page, in tenths of a millimetre from its corner.
        const PageLayout layout = RunGeometry::document(s, PdfFileDotsPerInch, 1).layout;
        const CellRect cell = cellRect(layout, 0, 0);
        const QRectF expected(s.marginLeft + cell.left, s.marginTop + cell.top, photo.width(),
                              photo.height());
        const double dots = 1200 / 254.0; // a tenth of a millimetre, read back
        // The red run along one line of a strip of the page: its length in dots, to within half
        // a dot at each end (a dot half red or more counts).
        const auto redRun = [&](QRectF strip, bool across) {
            const QRect area = QRectF(strip.x() * dots, strip.y() * dots, strip.width() * dots,
                                      strip.height() * dots)
                                   .toAlignedRect();
            QProcess raster;
            raster.start(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-r"), QStringLiteral("1200"), QStringLiteral("-x"),
                          QString::number(area.x()), QStringLiteral("-y"), QString::number(area.y()),
                          QStringLiteral("-W"), QString::number(area.width()), QStringLiteral("-H"),
                          QString::number(area.height()), QStringLiteral("-png"),
                          QStringLiteral("-singlefile"), pdf.file, dir.filePath(QStringLiteral("strip"))});
            if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
                return -1;
            const QImage read = QImage(dir.filePath(QStringLiteral("strip.png")))
                                    .convertToFormat(QImage::Format_RGB32);
            int run = 0;
            const int middle = across ? read.height() / 2 : read.width() / 2;
            for (int i = 0; i < (across ? read.width() : read.height()); ++i) {
                const QRgb p = across ? read.pixel(i, middle) : read.pixel(middle, i);
                run += qRed(p) > 200 && qGreen(p) < 128 ? 1 : 0;
            }
            return run;
        };
        const double margin = 20; // 2 mm of paper around the photo
        const int across = redRun(QRectF(expected.left() - margin, expected.center().y() - 5,
                                         expected.width() + 2 * margin, 10),
                                  true);
        const int down = redRun(QRectF(expected.center().x() - 5, expected.top() - margin, 10,
                                       expected.height() + 2 * margin),
                                false);
        const QSizeF measured(across * 25.4 / 1200, down * 25.4 / 1200);
        QVERIFY2(std::abs(measured.width() - photo.width() / 10.0) <= 0.05
                     && std::abs(measured.height() - photo.height() / 10.0) <= 0.05,
                 qPrintable(QStringLiteral("%1 × %2 mm").arg(measured.width()).arg(measured.height())));
    }

    // A printer document of photos at their exact size asks CUPS not to scale it (whatever the
    // queue or its instance would do); one of rows and columns leaves the printer's choice alone.
    void exactSizeIsNotScaled_data()
    {
        QTest::addColumn<int>("photoWidth");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("scaling");
        QTest::newRow("一寸") << 250 << ""
                              << "none";
        QTest::newRow("一寸 on an instance that fits to the page") << 250 << "/fit"
                                                                   << "none";
        QTest::newRow("rows and columns") << 0 << ""
                                          << "";
    }
    void exactSizeIsNotScaled()
    {
        const QString printer = TestPrinter::name();
        if (printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        QFETCH(int, photoWidth);
        QFETCH(QString, instance);
        QFETCH(QString, scaling);
        QTemporaryDir dir;
        // The instance, as `lpoptions -p PDF/fit -o fit-to-page=true -o print-scaling=fit` makes
        // it, in the tests' own home.
        QFile options(QDir::homePath() + QStringLiteral("/.cups/lpoptions"));
        const QByteArray before = options.open(QIODevice::ReadOnly) ? options.readAll() : QByteArray();
        options.close();
        const auto restore = qScopeGuard([&] {
            if (options.open(QIODevice::WriteOnly | QIODevice::Truncate))
                options.write(before);
        });
        QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/.cups")));
        QVERIFY(options.open(QIODevice::WriteOnly | QIODevice::Truncate));
        options.write(
            before
            + QStringLiteral("Dest %1/fit fit-to-page=true print-scaling=fit\n").arg(printer).toUtf8());
        options.close();
        PrintSettings s = cardsFillingCells();
        s.printerName = printer + instance;
        s.photoWidth = photoWidth;
        s.photoHeight = 350;
        const PrintOutcome outcome = printJob(solidJob(dir, 2), s, nullptr);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                         "/jobs/%d", outcome.printerJob);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        QVERIFY2(response, cupsLastErrorString());
        const auto release = qScopeGuard([&] { ippDelete(response); });
        ipp_attribute_t *asked = ippFindAttribute(response, "print-scaling", IPP_TAG_ZERO);
        QCOMPARE(asked ? QString::fromUtf8(ippGetString(asked, 0, nullptr)) : QString(), scaling);
        ipp_attribute_t *fit = ippFindAttribute(response, "fit-to-page", IPP_TAG_ZERO);
        QCOMPARE(fit != nullptr, !scaling.isEmpty());
        if (fit)
            QVERIFY(!ippGetBoolean(fit, 0));
    }
};

QUILLMERE_TEST(PrinterRunTest)
#include "PrinterRunTest.moc"
