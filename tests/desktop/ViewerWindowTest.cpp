/*
 * Drives the picture viewer through the main window: rows go into the table, a double-click on the
 * list opens the viewer, and keys sent to it move the list's selection or make it read the file
 * again. The tests judge the result by the viewer's picture, by a grab of what it draws and by the
 * selected row. The picture files are written once, before the first test, while the program is
 * started and ended around each test. Two helpers build by hand the files that need it: a JPEG
 * with an orientation mark and a GIF.
 */
#include "desktop/ViewerWindow.h"

#include "common/MainWindowFixture.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "core/AppState.h"
#include "core/PictureTable.h"
#include "desktop/MainWindow.h"
#include "desktop/widgets/PictureListView.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

// A JPEG whose EXIF block says "turn 90° clockwise to show" (orientation 6), written by hand:
// APP1 "Exif", a big-endian TIFF header and one IFD entry, right after the start marker.
QByteArray jpegTurnedClockwise(const QImage &stored)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    // The explicit length keeps the two zero bytes that end the "Exif" mark; without it the array
    // would stop at the first of them.
    const QByteArray exif = QByteArray("Exif\0\0", 6)
        + QByteArray::fromHex("4d4d002a00000008"         // TIFF header, IFD at 8
                              "0001"                     // one entry
                              "011200030000000100060000" // Orientation = 6
                              "00000000");               // no next IFD
    QByteArray app1 = QByteArray::fromHex("ffe1");
    // The segment's length counts its own two bytes but not the ffe1 marker: 6 + 26 bytes of EXIF
    // make 32, so 34 is written, high byte first.
    const int length = int(exif.size()) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(exif);
    // Position 2 is just behind the two-byte start marker, ahead of the segments that Qt wrote.
    return jpeg.insert(2, app1);
}

// Qt reads GIF but cannot write it: a one-colour GIF by hand. Each pair of pixels follows a clear
// code, so every LZW code stays three bits wide.
QByteArray solidGif(QSize size, QColor colour)
{
    QByteArray gif("GIF89a");
    // GIF stores its 16-bit numbers low byte first: 40 becomes 28 00 in hex.
    const auto word = [&gif](int value) { gif.append(char(value & 0xff)).append(char(value >> 8)); };
    word(size.width());
    word(size.height());
    gif.append(char(0x80)).append(char(0)).append(char(0)); // two-entry colour table
    // Entry 0 of the table is the colour and entry 1 is black. The pixels below all use code 0, so
    // black is not seen.
    gif.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue()));
    gif.append(3, char(0));
    gif.append(char(0x2c));
    word(0);
    word(0);
    word(size.width());
    word(size.height());
    gif.append(char(0)).append(char(2)); // no local table; LZW minimum code size 2

    QList<int> codes;
    // Two pixels a round, each round starting with a clear code (4). With an odd number of pixels
    // the last round has left == 1 and writes a single pixel code, so the count still matches the
    // size in the header.
    for (int left = size.width() * size.height(); left > 0; left -= 2) {
        codes << 4 << 0; // clear, first pixel
        if (left > 1)
            codes << 0;
    }
    codes << 5; // end of information
    QByteArray lzw;
    int bits = 0;
    int filled = 0;
    for (int code : codes) {
        // Codes are packed from the lowest bit up, and full bytes leave as soon as they are there.
        // The first round, 4 0 0, fills 9 bits: byte 04 goes out and one bit stays for the next
        // code.
        bits |= code << filled;
        filled += 3;
        while (filled >= 8) {
            lzw.append(char(bits & 0xff));
            bits >>= 8;
            filled -= 8;
        }
    }
    // The bits left over need a byte of their own, or the end code could be cut off. 40 x 30
    // pixels give 1801 codes, 5403 bits: 675 full bytes and 3 bits more.
    if (filled > 0)
        lzw.append(char(bits & 0xff));
    // The data goes out in blocks that start with their length in one byte, so 255 is the most a
    // block can hold; 676 bytes become blocks of 255, 255 and 166. The zero written after the loop
    // is the empty block that ends them.
    for (qsizetype at = 0; at < lzw.size(); at += 255) {
        const QByteArray block = lzw.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append(char(0)).append(char(0x3b));
    return gif;
}

// True only if the file opened and took all the bytes, so a short write fails the caller's
// QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QColor centreOf(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// The files written in initTestCase are shared by all tests. A test that writes a picture of its
// own gives it another name, so the standard five stay as they were for the tests after it.
class ViewerWindowTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private:
    // One picture per row, each its own colour and format.
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    // Matched with `colours` by index: row i shows files[i], filled with colours[i]. Both lists
    // must keep the same length and order.
    const QStringList files{QStringLiteral("r.png"), QStringLiteral("g.bmp"), QStringLiteral("b.gif"),
                            QStringLiteral("y.tif"), QStringLiteral("m.jpg")};

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    PictureTable *table() const { return window->table(); }

    void fillStandardRows()
    {
        QList<QStringList> rows;
        // The path goes into the second cell, where both the double-click and the keys find it in
        // a table whose columns were not replaced.
        for (int i = 0; i < files.size(); ++i)
            rows.append({QString::number(i + 1), path(files.at(i)), QStringLiteral("p"), files.at(i)});
        table()->appendRows(rows);
    }

    void doubleClickRow(int row)
    {
        PictureListView *list = window->listView();
        const QRect cell = list->visualRect(table()->index(row, 0));
        // The events go to the viewport, because that is the widget of an item view that receives
        // the mouse. The row must be scrolled into sight for its rectangle to be hit.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Null when the double-click opened no window, which pictureColumnByTitle expects for titles
    // without the picture column.
    ViewerWindow *openAt(int row)
    {
        doubleClickRow(row);
        return window->viewer();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (int i = 0; i < files.size(); ++i) {
            if (files.at(i).endsWith(QLatin1String(".gif")))
                QVERIFY(writeFile(path(files.at(i)), solidGif(QSize(40, 30), colours.at(i))));
            else
                QVERIFY(TestFiles::writePicture(path(files.at(i)), QSize(40, 30), colours.at(i)));
        }
        // These names all end in .jpg, so the ending alone cannot tell them from pictures;
        // noPicture points its rows at them.
        QVERIFY(TestFiles::make(dir.path(), {QStringLiteral("folder.jpg/"), QStringLiteral("text.jpg")}));
        // Opening a FIFO to read normally waits until someone opens it to write. Nobody does here,
        // so a viewer that simply opened the path would hang the test.
        QVERIFY(mkfifo(path(QStringLiteral("fifo.jpg")).toLocal8Bit().constData(), 0600) == 0);
    }

    // Runs before each test function and each data row, so the table, the selection and an open
    // viewer do not carry over.
    void init()
    {
        startProgram();
        QVERIFY(showWindow());
    }
    // Runs after a failed test as well, so the next one still starts afresh.
    void cleanup() { endProgram(); }

    void opensOnDoubleClickAndClosesOnEscape()
    {
        fillStandardRows();
        QVERIFY(!window->viewer());
        ViewerWindow *viewer = openAt(3);
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("可用上下左右箭头、空格等来连续显示。"));
        // noPicture and fittedIntoTheWindow count their pixels from this size; if it changes,
        // their numbers must change too.
        QCOMPARE(viewer->size(), QSize(486, 371));
        QCOMPARE(viewer->pos(), QPoint(50, 50));
        QVERIFY(!viewer->isModal());
        QVERIFY(TestFiles::near(centreOf(viewer->picture()), Qt::yellow)); // TIFF

        // A second double-click keeps the one window and shows the row clicked.
        doubleClickRow(1);
        QCOMPARE(window->viewer(), viewer);
        QCOMPARE(window->findChildren<ViewerWindow *>().size(), 1);
        QVERIFY(TestFiles::near(centreOf(viewer->picture()), Qt::green));

        // The pointer turns null only when the window is deleted, so the wait below asks for more
        // than a hidden window. It has to be a wait, as the deletion may come later from the event
        // loop.
        QPointer<ViewerWindow> closing(viewer);
        QTest::keyClick(viewer, Qt::Key_Escape);
        QTRY_VERIFY(closing.isNull());
        QCOMPARE(table()->selectedRow(), 1);
        QVERIFY(openAt(0));
        QVERIFY(TestFiles::near(centreOf(window->viewer()->picture()), Qt::red));
    }

    // Keys move the list's selection one row, without wrapping, and the picture follows.
    void keysMoveTheList_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("endRow");
        QTest::newRow("Up at the first row") << 0 << int(Qt::Key_Up) << 1 << 0;
        QTest::newRow("Down five times at the last row") << 4 << int(Qt::Key_Down) << 5 << 4;
        QTest::newRow("Up") << 2 << int(Qt::Key_Up) << 1 << 1;
        QTest::newRow("Left") << 2 << int(Qt::Key_Left) << 1 << 1;
        QTest::newRow("Page Up moves one row") << 2 << int(Qt::Key_PageUp) << 1 << 1;
        QTest::newRow("Down") << 2 << int(Qt::Key_Down) << 1 << 3;
        QTest::newRow("Right") << 2 << int(Qt::Key_Right) << 1 << 3;
        QTest::newRow("Page Down moves one row") << 2 << int(Qt::Key_PageDown) << 1 << 3;
        QTest::newRow("Space") << 2 << int(Qt::Key_Space) << 1 << 3;
        // From row 2 three presses go 3, 4 and 4 again: the last row holds.
        QTest::newRow("Down twice then stuck") << 2 << int(Qt::Key_Down) << 3 << 4;
        QTest::newRow("Enter stays") << 2 << int(Qt::Key_Return) << 1 << 2;
    }
    void keysMoveTheList()
    {
        QFETCH(int, startRow);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(int, endRow);
        fillStandardRows();
        ViewerWindow *viewer = openAt(startRow);
        QVERIFY(viewer);
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(viewer, Qt::Key(key));
        QCOMPARE(table()->selectedRow(), endRow);
        // The colour belongs to the row, so this fails if the selection moved but the picture did
        // not follow.
        QVERIFY(TestFiles::near(centreOf(viewer->picture()), colours.at(endRow)));
    }

    // Any key reads the file again, from the column the print group names as the location;
    // the double-click reads it from the column titled "图片名全称".
    void keysReadTheLocationColumnAfresh()
    {
        const QString shown = path(QStringLiteral("changing.png"));
        const QString elsewhere = path(QStringLiteral("elsewhere.png"));
        QVERIFY(TestFiles::writePicture(shown, QSize(20, 20), Qt::red));
        // The last pixel of the 40 x 30 GIF: solidGif's data is decoded right to its end, and in
        // the exact colour.
        QCOMPARE(QImage(path(QStringLiteral("b.gif"))).pixelColor(39, 29), QColor(Qt::blue));
        QVERIFY(TestFiles::writePicture(elsewhere, QSize(20, 20), Qt::blue));
        // Each column names a different file, so the colour tells which was read: blue for the
        // first, red and later green for the second.
        table()->setTable({{QStringLiteral("位置"), 80, Qt::AlignLeft},
                           {QStringLiteral("图片名全称"), 80, Qt::AlignLeft}},
                          {{elsewhere, shown}});
        auto *location = window->findChild<QLineEdit *>(QStringLiteral("编辑框_图片位置列"));
        // A full-width digit counts as the number 2, and the "1列" set further down as 1.
        location->setText(QStringLiteral("２"));
        ViewerWindow *viewer = openAt(0);
        QVERIFY(TestFiles::near(centreOf(viewer->picture()), Qt::red));

        QVERIFY(TestFiles::writePicture(shown, QSize(20, 20), Qt::green));
        QTest::keyClick(viewer, Qt::Key_Return);
        QVERIFY(TestFiles::near(centreOf(viewer->picture()), Qt::green));

        location->setText(QStringLiteral("1列"));
        // A is not one of the moving keys, yet it reads the file too: the picture turns blue from
        // column 1 while the selection stays on row 0.
        QTest::keyClick(viewer, Qt::Key_A);
        QVERIFY(TestFiles::near(centreOf(viewer->picture()), Qt::blue));
        QCOMPARE(table()->selectedRow(), 0);
    }

    // Only containment of "图片名全称" in a title counts; the first such column is used.
    void pictureColumnByTitle_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QColor>("shown"); // invalid: no window opens
        QTest::newRow("exact") << QStringList{QStringLiteral("序号"), QStringLiteral("图片名全称")}
                               << QColor(Qt::green);
        QTest::newRow("more around it")
            << QStringList{QStringLiteral("序号"), QStringLiteral("【图片名全称】2")} << QColor(Qt::green);
        QTest::newRow("first of two")
            << QStringList{QStringLiteral("图片名全称甲"), QStringLiteral("图片名全称乙")} << QColor(Qt::red);
        // The three titles hold pieces of the wanted text, but none holds it whole.
        QTest::newRow("titles from a spreadsheet without it")
            << QStringList{QStringLiteral("照片"), QStringLiteral("图片名"), QStringLiteral("全称")}
            << QColor();
    }
    void pictureColumnByTitle()
    {
        QFETCH(QStringList, titles);
        QFETCH(QColor, shown);
        QList<PictureTable::Column> columns;
        for (const QString &title : titles)
            columns.append({title, 80, Qt::AlignLeft});
        // Red, green and blue stand in columns 1, 2 and 3, so the colour shown names the column
        // used. "First of two" expects red for that reason.
        table()->setTable(columns,
                          {{path(QStringLiteral("r.png")), path(QStringLiteral("g.bmp")),
                            path(QStringLiteral("b.gif"))}});
        ViewerWindow *viewer = openAt(0);
        // Checked before the viewer, so that a missing window cannot be explained by a click that
        // missed the row.
        QCOMPARE(table()->selectedRow(), 0);
        if (!shown.isValid()) {
            QVERIFY(!viewer);
            QVERIFY(window->findChildren<ViewerWindow *>().isEmpty());
            return;
        }
        QVERIFY(viewer);
        QVERIFY(TestFiles::near(centreOf(viewer->picture()), shown));
    }

    // Cells naming no readable picture leave the window empty, without a message and without
    // waiting on something that is not a file.
    void noPicture_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::newRow("empty cell") << QString();
        QTest::newRow("missing file") << QStringLiteral("gone.jpg");
        QTest::newRow("folder") << QStringLiteral("folder.jpg");
        QTest::newRow("FIFO") << QStringLiteral("fifo.jpg");
        QTest::newRow("not a picture") << QStringLiteral("text.jpg");
    }
    void noPicture()
    {
        QFETCH(QString, cell);
        // The empty cell is passed on as it is: path() would turn it into the folder's own path
        // with a slash, which is another case.
        table()->appendRows({{QStringLiteral("1"), path(QStringLiteral("r.png"))},
                             {QStringLiteral("2"), cell.isEmpty() ? cell : path(cell)}});
        ViewerWindow *viewer = openAt(0);
        // Row 0 must show a picture first; only then does the empty one below prove that the old
        // picture was removed.
        QVERIFY(!viewer->picture().isNull());
        QTest::keyClick(viewer, Qt::Key_Down);
        QCOMPARE(table()->selectedRow(), 1);
        QVERIFY(viewer->picture().isNull());
        const QImage drawn = viewer->grab().toImage();
        // (243, 185) is the middle of the 486 x 371 window, where a centred picture would be; (2,
        // 2) is bare background.
        QCOMPARE(drawn.pixelColor(243, 185), drawn.pixelColor(2, 2));
        int shownWindows = 0; // the main window and the viewer, no message
        for (const QWidget *topLevel : QApplication::topLevelWidgets())
            shownWindows += topLevel->isVisible() ? 1 : 0;
        QCOMPARE(shownWindows, 2);
    }

    // The picture is scaled down to fit keeping its proportions, never up, and centred.
    void fittedIntoTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("shownAt");
        // 972 x 200 is halved to the window's width, 486 x 100, and (371 - 100) / 2 gives the top
        // at 135. The tall one is halved to 50 x 371 with its left at (486 - 50) / 2 = 218. The
        // small one keeps its size and sits at 223, 175; halves are dropped.
        QTest::newRow("wide, scaled down") << QSize(972, 200) << QRect(0, 135, 486, 100);
        QTest::newRow("tall, scaled down") << QSize(100, 742) << QRect(218, 0, 50, 371);
        QTest::newRow("small, as it is") << QSize(40, 20) << QRect(223, 175, 40, 20);
    }
    void fittedIntoTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, shownAt);
        const QString file = path(QStringLiteral("fit.png"));
        QVERIFY(TestFiles::writePicture(file, size, Qt::blue));
        table()->appendRows({{QStringLiteral("1"), file}});
        ViewerWindow *viewer = openAt(0);
        const QImage drawn = viewer->grab().toImage();
        const QColor background = viewer->palette().window().color();
        QCOMPARE(drawn.size(), QSize(486, 371));
        // The two opposite corners are the picture's outermost pixels: QRect's bottomRight still
        // lies inside it. The file is a PNG of one colour, so the match can be exact.
        QCOMPARE(drawn.pixelColor(shownAt.topLeft()), QColor(Qt::blue));
        QCOMPARE(drawn.pixelColor(shownAt.bottomRight()), QColor(Qt::blue));
        // The pixel just outside each side must be background. A side that touches the window's
        // edge has no such pixel and is skipped: the wide picture is checked at rows 134 and 235
        // only.
        if (shownAt.top() > 0)
            QCOMPARE(drawn.pixelColor(shownAt.left(), shownAt.top() - 1), background);
        if (shownAt.bottom() < 370)
            QCOMPARE(drawn.pixelColor(shownAt.left(), shownAt.bottom() + 1), background);
        if (shownAt.left() > 0)
            QCOMPARE(drawn.pixelColor(shownAt.left() - 1, shownAt.top()), background);
        if (shownAt.right() < 485)
            QCOMPARE(drawn.pixelColor(shownAt.right() + 1, shownAt.top()), background);
    }

    void cameraOrientationIsApplied()
    {
        QImage stored(40, 20, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                stored.setPixelColor(x, y, Qt::red); // left half red
        const QString file = path(QStringLiteral("camera.jpg"));
        QVERIFY(writeFile(file, jpegTurnedClockwise(stored)));
        table()->appendRows({{QStringLiteral("1"), file}});
        ViewerWindow *viewer = openAt(0);
        const QImage picture = viewer->picture();
        QCOMPARE(picture.size(), QSize(20, 40));                      // standing
        // Both points lie 15 pixels from the border between the colours at row 20, away from the
        // blur that JPEG leaves there; its colours are not exact either, hence near().
        QVERIFY(TestFiles::near(picture.pixelColor(10, 5), Qt::red)); // the left side now on top
        QVERIFY(TestFiles::near(picture.pixelColor(10, 35), Qt::blue));
    }
};

QUILLMERE_TEST(ViewerWindowTest)
#include "ViewerWindowTest.moc"
