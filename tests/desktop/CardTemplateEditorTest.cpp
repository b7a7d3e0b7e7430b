#include "desktop/settings/CardTemplateEditor.h"

#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "core/PrintSettings.h"
#include "render/CardPictureLoader.h"
#include "render/PreviewCache.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

void sendMouse(QWidget *target, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers)
{
    const QPointF local = target->mapFromGlobal(QPointF(global));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                     : Qt::MouseButtons(button);
    QMouseEvent event(type, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

// Presses at `from` on the widget, moves the pointer by `by` and lets go.
void drag(QWidget *widget, QPoint from, QPoint by, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint start = widget->mapToGlobal(from);
    sendMouse(widget, QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
    sendMouse(widget, QEvent::MouseMove, start + by, Qt::LeftButton, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, start + by, Qt::LeftButton, modifiers);
}

QString solidPicture(const QTemporaryDir &dir, QColor colour, QSize size = {400, 300})
{
    const QString path = dir.filePath(colour.name() + QStringLiteral(".png"));
    TestFiles::writePicture(path, size, colour);
    return path;
}

// The settings window's defaults, with paper and grid chosen for a given cell.
PrintSettings cellOf(int widthMm, int heightMm)
{
    PrintSettings s = PrintSettings::windowDefaults();
    s.paperWidth = widthMm * 10;
    s.paperHeight = heightMm * 10;
    s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 0;
    s.rows = s.columns = 1;
    return s;
}

} // namespace

class CardTemplateEditorTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> window;
    CardTemplate cardTemplate;
    CardTemplateEditor *editor = nullptr;
    QLineEdit *boxes[4] = {};
    QTemporaryDir dir;

    CardArea *photo() const { return editor->photoArea(); }
    CardArea *text() const { return editor->textArea(); }
    QStringList boxTexts() const
    {
        return {boxes[0]->text(), boxes[1]->text(), boxes[2]->text(), boxes[3]->text()};
    }
    void leave(QLineEdit *box, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(box, &out);
    }

private slots:
    void init()
    {
        cardTemplate = {};
        window = std::make_unique<QWidget>();
        window->resize(853, 427);
        editor = new CardTemplateEditor(cardTemplate, window.get());
        for (QLineEdit *&box : boxes)
            box = new QLineEdit(window.get());
        editor->setSizeBoxes(boxes[0], boxes[1], boxes[2], boxes[3]);
        editor->setLineHeightRule([](const FontSpec &) { return 41; });
        window->show();
    }
    void cleanup() { window.reset(); }

    // The worked example: the window's defaults, a one-line caption, a line height of 41.
    void defaultCardOfTheWorkedExample()
    {
        editor->layOutDefaultCard({PrintSettings::windowDefaults(), QString(), QStringLiteral("张三")});
        QCOMPARE(cardTemplate.photoArea, (CardRect{0, 0, 1, float(466.0 / 510)}));
        QCOMPARE(cardTemplate.textArea, (CardRect{0, float(466.0 / 510), 1, float(44.0 / 510)}));
        QCOMPARE(editor->size(), QSize(145, 200));
        QCOMPARE(photo()->geometry(), QRect(0, 0, 145, 182));
        QCOMPARE(text()->geometry(), QRect(0, 182, 145, 17));
        QVERIFY(editor->isVisible());
        // The boxes show the areas' sizes from before the layout.
        QCOMPARE(boxTexts(),
                 (QStringList{QStringLiteral("120"), QStringLiteral("156"), QStringLiteral("104"),
                              QStringLiteral("24")}));
        // The caption was drawn at the cell's scale and replaced the hint; no picture, so the
        // photo area keeps its hint.
        QVERIFY(text()->hint().isEmpty());
        QCOMPARE(text()->picture().size(), QSize(372, 44));
        QVERIFY(!photo()->hint().isEmpty());
    }

    // The card picture takes the cell's shape: 168 wide for a wide cell, 200 high otherwise.
    void cardPictureShape_data()
    {
        QTest::addColumn<int>("widthMm");
        QTest::addColumn<int>("heightMm");
        QTest::addColumn<QSize>("card");
        QTest::newRow("R = 2") << 60 << 30 << QSize(168, 84);
        QTest::newRow("R = 1") << 50 << 50 << QSize(200, 200);
        QTest::newRow("tall") << 30 << 60 << QSize(100, 200);
    }
    void cardPictureShape()
    {
        QFETCH(int, widthMm);
        QFETCH(int, heightMm);
        QFETCH(QSize, card);
        editor->layOutDefaultCard({cellOf(widthMm, heightMm), QString(), QString()});
        QCOMPARE(editor->size(), card);
        QCOMPARE(photo()->width(), card.width());
    }

    // The default card follows the grid of the moment: landscape exchanges the paper's sides, no
    // rows lay out the runs' 5 × 5, and the strip holds the caption's lines (41 each, plus 3).
    void defaultCardFollowsTheGrid_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<int>("strip");
        QTest::addColumn<QSize>("card");
        const QString twoLines = QStringLiteral("张三\r\n一年级一班");
        QTest::newRow("landscape, two lines")
            << 1 << 5 << 5 << twoLines << QSize(546, 336) << 85 << QSize(168, 103);
        QTest::newRow("no rows: 5 x 5")
            << 1 << 0 << 5 << twoLines << QSize(546, 336) << 85 << QSize(168, 103);
        QTest::newRow("three columns")
            << 0 << 5 << 3 << QStringLiteral("张三") << QSize(626, 510) << 44 << QSize(168, 136);
        QTest::newRow("no caption") << 0 << 5 << 5 << QString() << QSize(372, 510) << 3 << QSize(145, 200);
    }
    void defaultCardFollowsTheGrid()
    {
        QFETCH(int, orientation);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, caption);
        QFETCH(QSize, cell);
        QFETCH(int, strip);
        QFETCH(QSize, card);
        PrintSettings s = PrintSettings::windowDefaults();
        s.orientation = orientation;
        s.rows = rows;
        s.columns = columns;
        editor->layOutDefaultCard({s, QString(), caption});
        const double h = cell.height();
        QCOMPARE(cardTemplate.photoArea, (CardRect{0, 0, 1, float((h - strip) / h)}));
        QCOMPARE(cardTemplate.textArea, (CardRect{0, float((h - strip) / h), 1, float(strip / h)}));
        QCOMPARE(editor->size(), card);
    }

    // Without a rule given, the line height is measured as the image files draw it, in tenths of
    // a millimetre: two lines of 12-point type (4.2 mm each) need a strip of some 9 to 15 mm,
    // where the screen's pixels would give less than half of that.
    void lineHeightMeasuredOnThePrintedCanvas()
    {
        CardTemplate measured;
        CardTemplateEditor printed(measured, window.get());
        PrintSettings s = PrintSettings::windowDefaults();
        s.bodyFont.size = 12;
        printed.layOutDefaultCard({s, QString(), QStringLiteral("张三\r\n一年级一班")});
        const double strip = double(measured.textArea.height) * 510;
        QVERIFY2(strip >= 2 * 42 + 3 && strip <= 2 * 70 + 3, qPrintable(QString::number(strip)));
    }

    void leftDragMovesAnArea()
    {
        drag(photo(), QPoint(10, 10), QPoint(-84, 5));
        QCOMPARE(photo()->pos(), QPoint(24 - 84, 13));
        QCOMPARE(cardTemplate.photoArea.left, float(-60 / 168.0)); // half out to the left
        QCOMPARE(cardTemplate.photoArea.top, float(13 / 200.0));
        QCOMPARE(cardTemplate.textArea,
                 (CardRect{float(32 / 168.0), float(165 / 200.0), float(104 / 168.0), float(24 / 200.0)}));
        QVERIFY(boxTexts().join(QString()).isEmpty());
    }

    void ctrlDragResizesByTheCorner()
    {
        drag(text(), QPoint(5, 5), QPoint(20, 16), Qt::ControlModifier);
        QCOMPARE(text()->geometry(), QRect(32, 165, 124, 40));
        QCOMPARE(boxes[2]->text(), QStringLiteral("124"));
        QCOMPARE(boxes[3]->text(), QStringLiteral("40"));
        QCOMPARE(cardTemplate.textArea.width, float(124 / 168.0));
        QCOMPARE(text()->cursor().shape(), Qt::SizeAllCursor);
    }

    void rightClickPutsTheCornerAtThePointer()
    {
        QTest::mouseClick(photo(), Qt::RightButton, Qt::NoModifier, QPoint(50, 60));
        QCOMPARE(photo()->geometry(), QRect(24, 8, 50, 60));
        QCOMPARE(boxes[0]->text(), QStringLiteral("50"));
        QCOMPARE(boxes[1]->text(), QStringLiteral("60"));
        QCOMPARE(cardTemplate.photoArea,
                 (CardRect{float(24 / 168.0), float(8 / 200.0), float(50 / 168.0), float(60 / 200.0)}));
    }

    void draggingTheCardLeavesTheTemplate()
    {
        drag(editor, QPoint(2, 2), QPoint(-30, 12));
        QCOMPARE(editor->pos(), QPoint(584 - 30, 28));
        QCOMPARE(photo()->geometry(), QRect(24, 8, 120, 156));
        QCOMPARE(cardTemplate, CardTemplate{});
    }

    // A typed size reaches the area at once and the template only with the next mouse action;
    // "单张预览" before that puts the area back to the template.
    void typedSizeWaitsForTheMouse()
    {
        const PrintSettings s = PrintSettings::windowDefaults();
        editor->layOutDefaultCard({s, QString(), QStringLiteral("张三")});
        const CardTemplate laidOut = cardTemplate;
        boxes[0]->setText(QStringLiteral("100"));
        leave(boxes[0]);
        QCOMPARE(photo()->width(), 100);
        QCOMPARE(cardTemplate, laidOut);
        editor->showCardPreview({s, QString(), QStringLiteral("张三")});
        QCOMPARE(photo()->width(), 145);
        QCOMPARE(cardTemplate, laidOut);

        boxes[0]->setText(QStringLiteral("100"));
        leave(boxes[0]);
        drag(text(), QPoint(3, 3), QPoint(0, 1)); // any mouse action on either area
        QCOMPARE(cardTemplate.photoArea.width, float(100 / 145.0));
    }

    // Only the user leaving a size box takes its size: another window taking the focus (a message
    // box, another program) or a drop-down list leaves the area as it is.
    void sizeTakenWhenTheUserLeaves_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("width");
        QTest::newRow("Tab") << int(Qt::TabFocusReason) << 90;
        QTest::newRow("a click elsewhere") << int(Qt::MouseFocusReason) << 90;
        QTest::newRow("another window") << int(Qt::ActiveWindowFocusReason) << 120;
        QTest::newRow("a drop-down list") << int(Qt::PopupFocusReason) << 120;
    }
    void sizeTakenWhenTheUserLeaves()
    {
        QFETCH(int, reason);
        QFETCH(int, width);
        boxes[0]->setText(QStringLiteral("90"));
        leave(boxes[0], Qt::FocusReason(reason));
        QCOMPARE(photo()->width(), width);
    }

    // Without a template yet, "单张预览" is "默认单张预览"; with one, it keeps it.
    void cardPreviewFromTheTemplate()
    {
        const PrintSettings s = PrintSettings::windowDefaults();
        editor->showCardPreview({s, QString(), QStringLiteral("张三")});
        QCOMPARE(cardTemplate.photoArea, (CardRect{0, 0, 1, float(466.0 / 510)}));
        QCOMPARE(cardTemplate.textArea, (CardRect{0, float(466.0 / 510), 1, float(44.0 / 510)}));

        cardTemplate = {{0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 1, 0.25f}};
        editor->showCardPreview({s, QString(), QStringLiteral("张三")});
        QCOMPARE(cardTemplate, (CardTemplate{{0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 1, 0.25f}}));
        QCOMPARE(photo()->geometry(), QRect(72, 0, 72, 100));
        QCOMPARE(text()->geometry(), QRect(0, 100, 145, 50));
    }

    // An area of no size: both previews do nothing.
    void areaOfNoSizeStopsThePreviews()
    {
        boxes[1]->setText(QStringLiteral("0"));
        leave(boxes[1]);
        editor->layOutDefaultCard({PrintSettings::windowDefaults(), QString(), QString()});
        editor->showCardPreview({PrintSettings::windowDefaults(), QString(), QString()});
        QCOMPARE(cardTemplate, CardTemplate{});
        QCOMPARE(editor->size(), QSize(168, 200));
    }

    // The first picture by the fit mode of the moment, on solid-colour pictures.
    void pictureByFitMode_data()
    {
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("0 scaled, centred") << 0 << QSize(400, 300) << QSize(145, 108);
        QTest::newRow("0 smaller: own size") << 0 << QSize(60, 40) << QSize(60, 40);
        QTest::newRow("1 stretched") << 1 << QSize(400, 300) << QSize(145, 182);
        QTest::newRow("2 own size, cut") << 2 << QSize(400, 300) << QSize(145, 182);
        QTest::newRow("2 smaller: own size") << 2 << QSize(60, 40) << QSize(60, 40);
        QTest::newRow("3 scaled at the corner") << 3 << QSize(400, 300) << QSize(145, 108);
        QTest::newRow("3 tall") << 3 << QSize(100, 400) << QSize(45, 182);
        QTest::newRow("4 own size, cut") << 4 << QSize(400, 300) << QSize(145, 182);
    }
    void pictureByFitMode()
    {
        QFETCH(int, fitMode);
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        PrintSettings s = PrintSettings::windowDefaults();
        s.fitMode = fitMode;
        editor->layOutDefaultCard({s, solidPicture(dir, Qt::red, picture), QStringLiteral("张三")});
        QVERIFY(photo()->hint().isEmpty());
        // Read on a worker while the window goes on answering: there a moment later.
        QTRY_VERIFY(!photo()->picture().isNull());
        const QImage image = photo()->picture();
        QCOMPARE(image.size(), shown);
        // The picture's own pixels only: nothing beyond its edges is filled in.
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(255, 0, 0));

        // A first picture that cannot be loaded leaves the area cleared, also once its read has
        // ended and been told to the editor.
        editor->showCardPreview({s, dir.filePath(QStringLiteral("没有.jpg")), QString()});
        QVERIFY(CardPictureSource::decodingThreads().waitForDone(10000));
        QCoreApplication::sendPostedEvents();
        QVERIFY(photo()->picture().isNull());
    }

    // The settings window closed, and the program ending, while a large first picture is still
    // being read: the read keeps to the cache the editor was lent, which goes after the editor
    // (the sanitizer build sees a read that outlives it).
    void closedWhileThePictureIsRead()
    {
        auto cache = std::make_unique<PreviewCache>();
        editor->setPreviewCache(cache.get());
        PrintSettings s = PrintSettings::windowDefaults();
        editor->layOutDefaultCard({s, solidPicture(dir, Qt::blue, {6000, 4000}), QStringLiteral("张三")});
        window.reset();
        QCOMPARE(cache->count(), 1); // read whole before the editor went
        cache.reset();
        QVERIFY(CardPictureSource::decodingThreads().waitForDone(10000));
    }
};

QUILLMERE_TEST(CardTemplateEditorTest)
#include "CardTemplateEditorTest.moc"
