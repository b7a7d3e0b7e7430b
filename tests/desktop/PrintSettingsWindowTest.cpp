#include "desktop/settings/PrintSettingsWindow.h"

#include "common/AccessibleNames.h"
#include "common/ControlTable.h"
#include "common/ScriptedFontChooser.h"
#include "common/ScriptedPrompter.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "common/WidgetText.h"
#include "core/AppState.h"
#include "core/PictureTable.h"
#include "desktop/DesktopState.h"
#include "desktop/MainWindow.h"
#include "desktop/adapters/FontDialogChooser.h"
#include "desktop/progress/ProgressWindow.h"
#include "desktop/settings/CardTemplateEditor.h"
#include "desktop/widgets/TightLabel.h"
#include "layout/DefaultCard.h"
#include "layout/ExactCard.h"
#include "layout/PageLayout.h"
#include "render/CaptionMeasure.h"
#include "render/PreviewCache.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

void leave(QWidget *box, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(box, &out);
}

// The printer of ./test, or none: then the window sees no print service at all.
QString testPrinter()
{
    return qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
}

} // namespace

class PrintSettingsWindowTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AppState> state;
    std::unique_ptr<DesktopState> desktop;
    ScriptedPrompter prompter;
    ScriptedFontChooser fonts;
    std::unique_ptr<ProgressWindowController> progress;
    std::unique_ptr<PrintSettingsWindow> window;
    QTemporaryDir dir;

    void open()
    {
        window = std::make_unique<PrintSettingsWindow>(*state, *desktop, prompter, fonts, *progress);
        window->show();
    }

    template <typename W>
    W *control(const char16_t *name)
    {
        return namedControl<W>(window.get(), name);
    }
    QLineEdit *box(const char16_t *name) { return control<QLineEdit>(name); }
    void click(const char16_t *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    QString solidPicture(const QString &name, QColor colour)
    {
        const QString path = dir.filePath(name);
        TestFiles::writePicture(path, QSize(120, 90), colour);
        return path;
    }

private slots:
    void init()
    {
        state = std::make_unique<AppState>();
        desktop = std::make_unique<DesktopState>();
        prompter = ScriptedPrompter();
        fonts = ScriptedFontChooser();
        progress = std::make_unique<ProgressWindowController>(*desktop);
    }
    void cleanup()
    {
        window.reset();
        progress.reset();
        desktop.reset();
        state.reset();
    }

    void windowItself()
    {
        open();
        QCOMPARE(window->size(), QSize(853, 427));
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("打印机设置窗口。Dorvane出品，必属精品！www.dorvane.com"));
        QVERIFY(window->isModal());
    }

    // A screen reader reads each box by its own label, not by its group's caption ("页面设置" for
    // all six margins): the labels that are a box's alone are tied to it, and the previews are
    // named.
    void accessibleNames()
    {
        open();
        QCOMPARE(AccessibleNames::faults(window.get()).join(u'\n'), QString());
        QCOMPARE(AccessibleNames::nameOf(box(u"编辑框_上边距")), QStringLiteral("上边距（毫米）"));
        QCOMPARE(AccessibleNames::nameOf(box(u"编辑框_图片宽")), QStringLiteral("图片宽"));
        QCOMPARE(control<QLabel>(u"标签_每张打印份数")->buddy(), box(u"编辑框_每张打印份数"));
        QCOMPARE(control<QLabel>(u"标签_打印份数")->buddy(), box(u"编辑框_打印份数"));
        QCOMPARE(AccessibleNames::nameOf(control<QWidget>(u"画板_预览")), QStringLiteral("第一页预览"));
        QCOMPARE(AccessibleNames::nameOf(control<QWidget>(u"画板_名片")), QStringLiteral("单张卡片"));
    }

    // Every control by its name: where it is in its group (or the window) and what it shows when
    // the window opens for the first time.
    void controls_data()
    {
        ControlTable::addColumns();
        const auto row = ControlTable::row;
        row(u"分组框_纸张", 8, 6, 136, 210, u"纸张设置");
        row(u"列表框_纸张", 8, 11, 120, 135, nullptr);
        row(u"选择框_自定义纸张", 8, 146, 112, 24, u"自定义纸张类型");
        row(u"编辑框_宽度", 26, 163, 35, 20, u"210");
        row(u"编辑框_高度", 26, 185, 36, 20, u"297");
        row(u"标签_宽高", 8, 166, 88, 41, u"宽:      毫米\n\n高:      毫米");
        row(u"分组框_页面设置", 152, 3, 168, 213, u"页面设置");
        row(u"编辑框_上边距", 64, 9, 56, 20, u"20");
        row(u"编辑框_下边距", 64, 32, 56, 20, u"18");
        row(u"编辑框_左边距", 64, 56, 56, 20, u"5");
        row(u"编辑框_右边距", 64, 80, 56, 20, u"15");
        row(u"编辑框_页眉距顶端", 88, 107, 24, 16, u"11");
        row(u"编辑框_页脚距底端", 88, 126, 24, 16, u"14");
        row(u"标签_边距", 16, 16, 136, 145,
            u"上边距：          毫米\n\n下边距：          毫米\n\n左边距：          毫米\n\n"
            u"右边距：          毫米\n\n页眉距顶端：      毫米\n页脚距底端：      毫米");
        row(u"按钮_页眉字体", 7, 144, 65, 24, u"页眉字体");
        row(u"组合框_页眉对齐", 75, 146, 48, 20, u"左对齐|*居中|右对齐");
        row(u"按钮_页脚字体", 7, 174, 65, 24, u"页脚字体");
        row(u"组合框_页脚对齐", 75, 174, 48, 20, u"左对齐|*居中|右对齐");
        row(u"按钮_字体", 128, 141, 32, 56, u"正\n文\n字\n体");
        row(u"分组框_照片打印方式", 4, 220, 316, 168, u"照片打印方式");
        row(u"组合框_照片打印方式", 8, 15, 244, 20,
            u"*0：按比例缩放且居中（照片区）|1：布满打印区域|2：按原始值打印且居中（照片区）|"
            u"3：按比例缩放且不居中|4：按原始值打印且不居中|5：按比例裁剪布满照片区|6：自动旋转后按比例缩放且居中");
        row(u"编辑框_行数", 49, 39, 31, 20, u"5");
        row(u"滑块条_行", 98, 39, 178, 15, nullptr);
        row(u"编辑框_列数", 48, 63, 31, 20, u"5");
        row(u"滑块条_列", 98, 65, 178, 15, nullptr);
        row(u"编辑框_行间距", 77, 88, 31, 20, u"10");
        row(u"编辑框_列间距", 77, 112, 31, 20, u"10");
        row(u"组合框_正文对齐方式", 111, 136, 91, 20, u"*0：居中对齐|1：左对齐|2：右对齐");
        row(u"标签_每页多少行", 2, 44, 206, 112,
            u"每页有：      行\n\n每页有：      列\n\n图片行间距：      单位（0.1毫米）\n\n"
            u"图片列间距：      单位（0.1毫米）\n\n说明文本对齐方式：");
        row(u"按钮_预览打印", 208, 96, 60, 20, u"整页预览");
        row(u"画板_预览", 331, 24, 240, 340, nullptr);
        row(u"画板_名片", 584, 16, 168, 200, nullptr);
        row(u"分组框1", 757, 16, 83, 184, u"");
        row(u"编辑框_图片宽", 8, 29, 66, 20, u"");
        row(u"编辑框_文字区高", 8, 155, 66, 20, u"");
        row(u"分组框_打印设置", 582, 216, 258, 176, u"");
        row(u"单选框_纵向打印", 5, 17, 88, 16, u"纵向打印↑");
        row(u"单选框_横向打印", 85, 16, 80, 16, u"横向打印→");
        row(u"选择框_打印到图片文件", 7, 41, 83, 16, u"打印成图片");
        row(u"组合框_图片格式", 93, 38, 72, 20, u"bmp格式|*jpg格式|gif格式|tiff格式|png格式");
        row(u"组合框_图片优化比率", 167, 36, 80, 20,
            u"图片不优化|优化到50K|优化到100K|*优化到150K|优化到200K|优化到250K");
        row(u"按钮_默认单个预览", 31, 67, 86, 20, u"默认单张预览");
        row(u"按钮_单个预览", 149, 67, 58, 20, u"单张预览");
        row(u"组合框_打印机列表", 8, 110, 150, 20, nullptr);
        row(u"编辑框_打印份数", 198, 113, 24, 16, u"1");
        row(u"标签_打印份数", 174, 114, 80, 16, u"打印     份");
        row(u"按钮_打印预览", 13, 142, 60, 24, u"整页预览");
        row(u"按钮_确定", 87, 142, 60, 24, u"准备打印");
        row(u"按钮_取消", 162, 142, 60, 24, u"取消打印");
        row(u"分组框_照片尺寸", 325, 366, 253, 58, u"照片尺寸");
        row(u"组合框_照片尺寸", 6, 13, 104, 20,
            u"*按行列排版|一寸 25×35|大一寸 33×48|小二寸 35×45|二寸 35×49|三寸 55×84|五寸 89×127|自定义");
        row(u"编辑框_照片宽", 114, 13, 40, 20, u"");
        row(u"编辑框_照片高", 168, 13, 40, 20, u"");
        row(u"选择框_裁切线", 6, 37, 64, 16, u"裁切线");
        row(u"标签_每张打印份数", 84, 37, 90, 16, u"每张打印份数：");
        row(u"编辑框_每张打印份数", 172, 35, 30, 18, u"1");
    }
    void controls()
    {
        open();
        ControlTable::compareRow(window.get());
    }

    void slidersAndChecksAtCreation()
    {
        open();
        for (const char16_t *name : {u"滑块条_行", u"滑块条_列"}) {
            auto *bar = control<QSlider>(name);
            QCOMPARE(QList<int>(
                         {bar->minimum(), bar->maximum(), bar->value(), bar->singleStep(), bar->pageStep()}),
                     QList<int>({1, 61, 20, 1, 1}));
        }
        QVERIFY(control<QRadioButton>(u"单选框_纵向打印")->isChecked());
        QVERIFY(!control<QCheckBox>(u"选择框_自定义纸张")->isChecked());
        QVERIFY(!control<QCheckBox>(u"选择框_打印到图片文件")->isChecked());
        auto *photo = window->findChild<CardArea *>(QStringLiteral("画板_名片中照片区域"));
        auto *text = window->findChild<CardArea *>(QStringLiteral("画板_名片中文字区域"));
        QCOMPARE(photo->geometry(), QRect(24, 8, 120, 156));
        QCOMPARE(text->geometry(), QRect(32, 165, 104, 24));
        QVERIFY(photo->hint().startsWith(QStringLiteral("鼠标可直接拖动照片\r\n的位置")));
        QCOMPARE(text->hint(), QStringLiteral("文字区域,操作同上"));
        QCOMPARE(photo->cursor().shape(), Qt::SizeAllCursor);
    }

    // Enter in a box presses no button: no push button is the window's default, so Enter neither
    // opens a font dialog nor confirms or cancels the window.
    void enterPressesNoButton_data()
    {
        QTest::addColumn<QString>("name");
        for (const char16_t *name :
             {u"编辑框_页眉距顶端", u"编辑框_宽度", u"编辑框_行数", u"编辑框_打印份数", u"编辑框_图片宽"})
            QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name);
    }
    void enterPressesNoButton()
    {
        QFETCH(QString, name);
        open();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *edit = window->findChild<QLineEdit *>(name);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        QVERIFY(fonts.calls.isEmpty());
        QVERIFY(window->isVisible());
        QVERIFY(!desktop->templateApplied);
        QCOMPARE(state->settings.confirmed, 0);
        for (QPushButton *button : window->findChildren<QPushButton *>())
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
    }

    // The header and footer distance labels stand level with their own boxes, 19 pixels apart,
    // not on two touching 12-pixel lines; the four margin lines above keep their places.
    void distanceLabelsLevelWithTheirBoxes()
    {
        open();
        auto *label = control<TightLabel>(u"标签_边距");
        const QList<QRect> bands = label->lineBands();
        QCOMPARE(bands.size(), 6);
        for (int line = 0; line < 4; ++line)
            QCOMPARE(bands.at(line).top(), line * 24);
        const QRect header = bands.at(4).translated(label->pos());
        const QRect footer = bands.at(5).translated(label->pos());
        QVERIFY2(qAbs(header.center().y() - box(u"编辑框_页眉距顶端")->geometry().center().y()) <= 1,
                 qPrintable(QString::number(header.center().y())));
        QVERIFY2(qAbs(footer.center().y() - box(u"编辑框_页脚距底端")->geometry().center().y()) <= 1,
                 qPrintable(QString::number(footer.center().y())));
        QVERIFY(header.bottom() < footer.top());
    }

    // The printers and the default printer's papers from the print service: with the test
    // printer its one queue and A4; with no printer at all, our own "PDF 文件" alone, selected,
    // and the common paper sizes. Either way "PDF 文件" comes last.
    void printersAndPaper()
    {
        state->settings.confirmed = 1;
        state->settings.headerFont.size = 3; // repaired on creation
        open();
        auto *printers = control<QComboBox>(u"组合框_打印机列表");
        auto *papers = control<QListWidget>(u"列表框_纸张");
        QCOMPARE(state->settings.confirmed, 0);
        QCOMPARE(state->settings.headerFont.name, QStringLiteral("楷体"));
        QCOMPARE(state->settings.headerFont.size, 12);
        QCOMPARE(state->settings.systemDefaultPrinter, testPrinter());
        QCOMPARE(printers->itemText(printers->count() - 1), QStringLiteral("PDF 文件"));
        if (testPrinter().isEmpty()) {
            QCOMPARE(printers->count(), 1);
            QCOMPARE(printers->currentIndex(), 0);
            QCOMPARE(papers->count(), 8);
        } else {
            QCOMPARE(printers->count(), 2);
            QCOMPARE(printers->currentText(), testPrinter());
            QVERIFY(papers->count() > 10);
        }
        QCOMPARE(papers->currentItem()->text(), QStringLiteral("A4"));
        // Selecting the paper at creation leaves the size boxes alone.
        QCOMPARE(box(u"编辑框_宽度")->text(), QStringLiteral("210"));
        QCOMPARE(box(u"编辑框_高度")->text(), QStringLiteral("297"));
        QVERIFY(!control<QCheckBox>(u"选择框_自定义纸张")->isChecked());
        window->readSettingsFromWindow();
        QCOMPARE(state->settings.printerName,
                 testPrinter().isEmpty() ? QStringLiteral("PDF 文件") : testPrinter());
    }

    // A paper chosen from the list: its size into the boxes and the record, its printable area
    // into the record's margins; the custom-paper box unticked until a size is typed.
    void paperChosenFromTheList()
    {
        if (testPrinter().isEmpty())
            QSKIP("no test printer");
        open();
        auto *papers = control<QListWidget>(u"列表框_纸张");
        papers->setCurrentItem(papers->findItems(QStringLiteral("US Letter"), Qt::MatchExactly).value(0));
        QCOMPARE(box(u"编辑框_宽度")->text(), QStringLiteral("215.9"));
        QCOMPARE(box(u"编辑框_高度")->text(), QStringLiteral("279.4"));
        QCOMPARE(state->settings.paperWidth, 2159);
        QCOMPARE(state->settings.paperHeight, 2794);
        QCOMPARE(state->settings.marginTop, 0); // the PDF queue prints to the edges
        QVERIFY(!control<QCheckBox>(u"选择框_自定义纸张")->isChecked());
        box(u"编辑框_宽度")->setText(QStringLiteral("200"));
        QVERIFY(control<QCheckBox>(u"选择框_自定义纸张")->isChecked());
        // The margin boxes were not changed: the next read-back takes them again.
        window->readSettingsFromWindow();
        QCOMPARE(state->settings.marginTop, 200);
        QCOMPARE(state->settings.paperWidth, 2000);
    }

    // Reading back: millimetres times ten, cut; counts and spacings as typed; lists by index.
    void readBack()
    {
        open();
        box(u"编辑框_宽度")->setText(QStringLiteral("215.9"));
        box(u"编辑框_高度")->setText(QStringLiteral("279.45"));
        box(u"编辑框_上边距")->setText(QStringLiteral("20.55"));
        box(u"编辑框_下边距")->setText(QStringLiteral("12mm"));
        box(u"编辑框_左边距")->setText(QStringLiteral("abc"));
        box(u"编辑框_右边距")->setText(QStringLiteral("　３"));
        box(u"编辑框_页眉距顶端")->setText(QStringLiteral("9"));
        box(u"编辑框_页脚距底端")->setText(QStringLiteral("8.5"));
        box(u"编辑框_行数")->setText(QStringLiteral("7"));
        box(u"编辑框_列数")->setText(QStringLiteral("4.9"));
        box(u"编辑框_行间距")->setText(QStringLiteral("15"));
        box(u"编辑框_列间距")->setText(QStringLiteral("10"));
        box(u"编辑框_打印份数")->setText(QStringLiteral("3份"));
        control<QComboBox>(u"组合框_页眉对齐")->setCurrentIndex(2);
        control<QComboBox>(u"组合框_页脚对齐")->setCurrentIndex(0);
        control<QRadioButton>(u"单选框_横向打印")->setChecked(true);
        control<QComboBox>(u"组合框_照片打印方式")->setCurrentIndex(3);
        control<QCheckBox>(u"选择框_打印到图片文件")->setChecked(true);
        control<QComboBox>(u"组合框_图片优化比率")->setCurrentIndex(0);
        control<QComboBox>(u"组合框_图片格式")->setCurrentIndex(4);
        control<QComboBox>(u"组合框_正文对齐方式")->setCurrentIndex(1);
        state->cardTemplate = {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f}};
        window->readSettingsFromWindow();

        const PrintSettings &s = state->settings;
        QCOMPARE(QList<int>({s.paperWidth, s.paperHeight, s.marginTop, s.marginBottom, s.marginLeft,
                             s.marginRight, s.headerOffset, s.footerOffset}),
                 QList<int>({2159, 2794, 205, 120, 0, 30, 90, 85}));
        QCOMPARE(QList<int>({s.rows, s.columns, s.rowSpacing, s.columnSpacing, s.copies}),
                 QList<int>({7, 4, 15, 10, 3}));
        QCOMPARE(QList<int>({s.headerAlign, s.footerAlign, s.orientation, s.fitMode, s.toImageFiles,
                             s.optimisation, s.imageFormat, s.captionAlign, s.confirmed}),
                 QList<int>({2, 0, 1, 3, 1, 0, 5, 1, 1}));
        QCOMPARE(s.photoArea, state->cardTemplate.photoArea);
        QCOMPARE(s.textArea, state->cardTemplate.textArea);
        QVERIFY(prompter.calls.isEmpty());

        // The untouched window stores the window's defaults.
        window.reset();
        state->cardTemplate = {};
        state->settings = PrintSettings();
        open();
        window->readSettingsFromWindow();
        PrintSettings expected = PrintSettings::windowDefaults();
        expected.systemDefaultPrinter = testPrinter();
        expected.printerName = testPrinter().isEmpty() ? QStringLiteral("PDF 文件") : testPrinter();
        QCOMPARE(state->settings, expected);
    }

    void paperMessageForAnEmptyBox()
    {
        open();
        box(u"编辑框_宽度")->clear();
        box(u"编辑框_高度")->clear();
        window->readSettingsFromWindow();
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("信息："));
        QCOMPARE(prompter.calls.at(0).message, QStringLiteral("请重新设置一下纸张！"));
        QCOMPARE(prompter.calls.at(0).style, BoxStyle::OkOnly);
        QCOMPARE(state->settings.paperWidth, 0);
        QCOMPARE(state->settings.paperHeight, 0);
        QCOMPARE(state->settings.confirmed, 1);
    }

    // Opening again after "准备打印": the record's values, but the sliders, the copies box and
    // the image format as at creation; the custom-paper box ticked.
    void reopenedAfterConfirming()
    {
        open();
        box(u"编辑框_行数")->setText(QStringLiteral("7"));
        box(u"编辑框_宽度")->setText(QStringLiteral("215.9"));
        box(u"编辑框_打印份数")->setText(QStringLiteral("3"));
        control<QRadioButton>(u"单选框_横向打印")->setChecked(true);
        control<QComboBox>(u"组合框_图片格式")->setCurrentIndex(4);
        control<QComboBox>(u"组合框_照片打印方式")->setCurrentIndex(2);
        control<QCheckBox>(u"选择框_打印到图片文件")->setChecked(true);
        click(u"按钮_确定");
        QVERIFY(desktop->templateApplied);
        const CardTemplate laidOut = state->cardTemplate;
        QVERIFY(laidOut.photoArea.width > 0);
        state->cardTemplate = {};

        open();
        QCOMPARE(box(u"编辑框_行数")->text(), QStringLiteral("7"));
        QCOMPARE(control<QSlider>(u"滑块条_行")->value(), 20);
        QCOMPARE(box(u"编辑框_宽度")->text(), QStringLiteral("215.9"));
        QCOMPARE(box(u"编辑框_打印份数")->text(), QStringLiteral("1"));
        QCOMPARE(state->settings.copies, 3);
        QCOMPARE(control<QComboBox>(u"组合框_图片格式")->currentIndex(), 1);
        QVERIFY(control<QRadioButton>(u"单选框_横向打印")->isChecked());
        QCOMPARE(control<QComboBox>(u"组合框_照片打印方式")->currentIndex(), 2);
        QVERIFY(control<QCheckBox>(u"选择框_打印到图片文件")->isChecked());
        QVERIFY(control<QCheckBox>(u"选择框_自定义纸张")->isChecked());
        QCOMPARE(state->cardTemplate, laidOut);
    }

    // Four slider steps make one row or column; leaving a count box moves its slider.
    void slidersAndCounts()
    {
        open();
        auto *rows = control<QSlider>(u"滑块条_行");
        auto *columns = control<QSlider>(u"滑块条_列");
        rows->setValue(3);
        QCOMPARE(box(u"编辑框_行数")->text(), QStringLiteral("0"));
        rows->setValue(61);
        QCOMPARE(box(u"编辑框_行数")->text(), QStringLiteral("15"));
        QTest::keyClick(columns, Qt::Key_Right);
        QCOMPARE(columns->value(), 21);
        QCOMPARE(box(u"编辑框_列数")->text(), QStringLiteral("5"));

        box(u"编辑框_列数")->setText(QStringLiteral("8"));
        leave(box(u"编辑框_列数"));
        QCOMPARE(columns->value(), 32);
        box(u"编辑框_列数")->setText(QStringLiteral("20"));
        leave(box(u"编辑框_列数"));
        QCOMPARE(columns->value(), 61);
        QCOMPARE(box(u"编辑框_列数")->text(), QStringLiteral("20")); // what was typed stays
        box(u"编辑框_行数")->setText(QStringLiteral("2"));
        leave(box(u"编辑框_行数"));
        QCOMPARE(rows->value(), 8);
    }

    void marginWarnings()
    {
        open();
        box(u"编辑框_上边距")->setText(QStringLiteral("0"));
        leave(box(u"编辑框_上边距"));
        leave(box(u"编辑框_左边距"), Qt::MouseFocusReason);
        leave(box(u"编辑框_下边距"));
        leave(box(u"编辑框_右边距"));
        QCOMPARE(prompter.calls.size(), 2);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("修正上边距"));
        QCOMPARE(prompter.calls.at(0).message,
                 QStringLiteral("部分打印机偏离上端约3毫米左右，因此要减小一下上边距"));
        QCOMPARE(prompter.calls.at(0).style, BoxStyle::OkOnly | BoxStyle::IconWarning);
        QCOMPARE(prompter.calls.at(1).caption, QStringLiteral("修正左边距"));
        QCOMPARE(prompter.calls.at(1).message,
                 QStringLiteral("部分打印机偏离左端约9毫米左右，因此要减小一下左边距"));
        // Another window taking the focus (the warning box itself, another program) is no leaving.
        leave(box(u"编辑框_上边距"), Qt::ActiveWindowFocusReason);
        QCOMPARE(prompter.calls.size(), 2);
        QCOMPARE(state->settings.marginTop, 0); // nothing changes
    }

    void fontButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("which"); // 0 body, 1 header, 2 footer
        QTest::newRow("body") << QStringLiteral("按钮_字体") << 0;
        QTest::newRow("header") << QStringLiteral("按钮_页眉字体") << 1;
        QTest::newRow("footer") << QStringLiteral("按钮_页脚字体") << 2;
    }
    void fontButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, which);
        FontSpec PrintSettings::*const fields[] = {&PrintSettings::bodyFont, &PrintSettings::headerFont,
                                                   &PrintSettings::footerFont};
        FontSpec &font = state->settings.*fields[which];
        font = {7, 0, 0, 0, 0, 10, QStringLiteral("仿宋")};
        open();
        fonts.answers = {FontSpec{0, 1, 1, 1, 1, 14, QStringLiteral("黑体")}, std::nullopt};
        QTest::mouseClick(window->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(fonts.calls.size(), 1);
        QCOMPARE(fonts.calls.at(0).name, QStringLiteral("仿宋"));
        QCOMPARE(fonts.calls.at(0).size, 10);
        const FontSpec chosen{7, 1, 1, 1, 1, 14, QStringLiteral("黑体")}; // the angle stays
        QCOMPARE(state->settings.*fields[which], chosen);
        // Cancel changes nothing; the other fonts were never touched.
        QTest::mouseClick(window->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(state->settings.*fields[which], chosen);
        for (int other = 0; other < 3; ++other)
            if (other != which)
                QCOMPARE((state->settings.*fields[other]).name, QStringLiteral("宋体"));
        QCOMPARE(state->settings.confirmed, 0);
    }

    // Choosing in an alignment list as a user does, in the opened list or with the arrow keys,
    // writes the record at once.
    void alignmentListsWriteAtOnce()
    {
        open();
        auto *header = control<QComboBox>(u"组合框_页眉对齐");
        auto *footer = control<QComboBox>(u"组合框_页脚对齐");
        header->showPopup();
        QAbstractItemView *items = header->view();
        QVERIFY(items->isVisible());
        // The middle of the item's visible part: its row is wider than the narrow list.
        const QPoint right(items->viewport()->width() / 2,
                           items->visualRect(items->model()->index(2, 0)).center().y());
        QTest::mousePress(items->viewport(), Qt::LeftButton, {}, right);
        QTest::mouseRelease(items->viewport(), Qt::LeftButton, {}, right);
        QVERIFY(!items->isVisible());
        QCOMPARE(header->currentText(), QStringLiteral("右对齐"));
        QCOMPARE(state->settings.headerAlign, 2);
        QCOMPARE(state->settings.footerAlign, 0);

        footer->setFocus();
        QTest::keyClick(footer, Qt::Key_Down);
        QCOMPARE(footer->currentText(), QStringLiteral("右对齐"));
        QCOMPARE(state->settings.footerAlign, 2);
        QTest::keyClick(footer, Qt::Key_Up);
        QTest::keyClick(footer, Qt::Key_Up);
        QCOMPARE(state->settings.footerAlign, 0);
        QCOMPARE(state->settings.headerAlign, 2);
        QCOMPARE(state->settings.confirmed, 0);
    }

    // With the real font dialog: each font button opens it on the face that prints ("宋体" and
    // "楷体" are substitutions, not families the dialog lists), and OK without a change leaves the
    // font as it was.
    void fontDialogOpensOnThePrintedFace_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("which"); // 0 body, 1 header, 2 footer
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("printed");
        QTest::newRow("body 宋体") << QStringLiteral("按钮_字体") << 0 << QStringLiteral("宋体")
                                   << QStringLiteral("Noto Serif CJK SC");
        QTest::newRow("header 楷体") << QStringLiteral("按钮_页眉字体") << 1 << QStringLiteral("楷体")
                                     << QStringLiteral("AR PL UKai CN");
        QTest::newRow("footer 黑体") << QStringLiteral("按钮_页脚字体") << 2 << QStringLiteral("黑体")
                                     << QStringLiteral("Noto Sans CJK SC");
    }
    void fontDialogOpensOnThePrintedFace()
    {
        QFETCH(QString, button);
        QFETCH(int, which);
        QFETCH(QString, face);
        QFETCH(QString, printed);
        FontSpec PrintSettings::*const fields[] = {&PrintSettings::bodyFont, &PrintSettings::headerFont,
                                                   &PrintSettings::footerFont};
        (state->settings.*fields[which]) = {0, 0, 0, 0, 0, 12, face};
        FontDialogChooser realDialog;
        window = std::make_unique<PrintSettingsWindow>(*state, *desktop, prompter, realDialog, *progress);
        window->show();
        const PrintSettings before = state->settings;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->currentFont().family();
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        QTest::mouseClick(window->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(shown, printed);
        QCOMPARE(state->settings, before);
    }

    // "准备打印" reads the window back and closes it, and the progress window with it.
    void confirmClosesWithTheSettings()
    {
        progress->show();
        open();
        box(u"编辑框_行数")->setText(QStringLiteral("3"));
        click(u"按钮_确定");
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QVERIFY(desktop->templateApplied);
        QCOMPARE(state->settings.confirmed, 1);
        QCOMPARE(state->settings.rows, 3);
        QVERIFY(!progress->window());
        // The default card for the window's values, exactly as the batch command lays it out.
        PrintSettings s = PrintSettings::windowDefaults();
        s.rows = 3;
        QCOMPARE(state->cardTemplate, layOutDefaultCard(s, QString()).card);
    }

    // "取消打印": nothing read back, templateApplied cleared; the fonts chosen meanwhile stay.
    void cancelClosesWithoutReadingBack()
    {
        desktop->templateApplied = true;
        state->settings = PrintSettings::windowDefaults();
        progress->show();
        open();
        fonts.answers = {FontSpec{0, 1, 0, 0, 0, 11, QStringLiteral("黑体")}};
        click(u"按钮_字体");
        box(u"编辑框_行数")->setText(QStringLiteral("7"));
        click(u"按钮_取消");
        QVERIFY(!window->isVisible());
        QVERIFY(!desktop->templateApplied);
        QCOMPARE(state->settings.rows, 5);
        QCOMPARE(state->settings.confirmed, 0);
        QCOMPARE(state->settings.bodyFont.name, QStringLiteral("黑体"));
        QVERIFY(!progress->window());
    }

    // The title-bar button clears the confirmation; the progress window stays.
    void titleBarCloseClearsTheConfirmation()
    {
        progress->show();
        open();
        window->readSettingsFromWindow();
        QCOMPARE(state->settings.confirmed, 1);
        QVERIFY(window->close());
        QCOMPARE(state->settings.confirmed, 0);
        QVERIFY(!desktop->templateApplied);
        QVERIFY(progress->window());
    }

    // While a full-page preview draws, "准备打印" only lays the card out, "取消打印" does nothing
    // and the window does not close.
    void refusedWhilePreviewRuns()
    {
        open();
        desktop->previewRunning = true;
        click(u"按钮_确定");
        QVERIFY(window->isVisible());
        QVERIFY(!desktop->templateApplied);
        QCOMPARE(state->settings.confirmed, 0);
        QVERIFY(state->cardTemplate.photoArea.width > 0); // the card was laid out
        click(u"按钮_取消");
        QVERIFY(window->isVisible());
        // A font chosen now would be lost when the preview puts the record back: not asked.
        fonts.answers = {FontSpec{0, 1, 0, 0, 0, 11, QStringLiteral("黑体")}};
        click(u"按钮_字体");
        QVERIFY(fonts.calls.isEmpty());
        QVERIFY(!window->close());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        desktop->previewRunning = false;
        QVERIFY(window->close());
    }

    // Opened modally with a job: the job becomes the current job, and the settings come back
    // as they stand when the window has closed.
    void openPrintSettingsStoresTheJob()
    {
        PrintJob job;
        job.paths = {QStringLiteral("/照片/1.jpg")};
        job.captions = {QStringLiteral("张三")};
        QTimer::singleShot(0, [] {
            auto *window = qobject_cast<PrintSettingsWindow *>(QApplication::activeModalWidget());
            QVERIFY(window);
            window->findChild<QLineEdit *>(QStringLiteral("编辑框_列数"))->setText(QStringLiteral("4"));
            window->confirm();
        });
        const PrintSettings returned = PrintSettingsWindow::openPrintSettings(*state, *desktop, prompter,
                                                                              fonts, *progress, job);
        QCOMPARE(state->currentJob, job);
        QCOMPARE(returned, state->settings);
        QCOMPARE(returned.columns, 4);
        QCOMPARE(returned.confirmed, 1);

        // Without a job the current job stays; closed by the title bar, nothing confirmed.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        const PrintSettings closed = PrintSettingsWindow::openPrintSettings(*state, *desktop, prompter, fonts,
                                                                            *progress, std::nullopt);
        QCOMPARE(state->currentJob, job);
        QCOMPARE(closed.confirmed, 0);
    }

    // The full-page preview: the first page of the current job with the window's values, and
    // afterwards the record exactly as before.
    void previewLeavesTheRecordAsItWas()
    {
        state->currentJob.paths = {solidPicture(QStringLiteral("红.png"), Qt::red),
                                   solidPicture(QStringLiteral("绿.png"), Qt::green)};
        state->currentJob.captions = {QStringLiteral("张三"), QStringLiteral("李四")};
        state->settings = PrintSettings::windowDefaults();
        state->settings.confirmed = 1;
        state->settings.rows = 9;
        open();
        const PrintSettings before = state->settings; // as creation left it: confirmed 0
        control<QComboBox>(u"组合框_照片打印方式")->setCurrentIndex(1);
        box(u"编辑框_列数")->setText(QStringLiteral("2"));
        click(u"按钮_打印预览");

        QCOMPARE(state->settings, before);
        QVERIFY(desktop->templateApplied);
        QVERIFY(!desktop->previewRunning);
        const QImage page = window->previewPage();
        QCOMPARE(page.size(), QSize(210, 297));
        // Two columns: the cells are 94 mm wide; the first card red, the second green.
        QCOMPARE(page.pixel(5 + 40, 20 + 20), qRgb(255, 0, 0));
        QCOMPARE(page.pixel(5 + 95 + 40, 20 + 20), qRgb(0, 255, 0));
        // The progress window ran to the 10 cells of a 5 × 2 page and was hidden, not closed.
        QVERIFY(progress->window());
        QVERIFY(!progress->window()->isVisible());
        auto *label = window->findChild<QLabel *>(QStringLiteral("画板_预览"));
        QCOMPARE(label->pixmap().size(), QSize(210, 297));

        // Closing by the title bar afterwards leaves nothing confirmed.
        QVERIFY(window->close());
        QCOMPARE(state->settings.confirmed, 0);
    }

    // Whatever is typed into whatever box, "整页预览" and "准备打印" end in a page, a clear
    // message naming the box, or nothing: never a crash, a hang or a page that cannot be held.
    void anyTextInAnyBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("told"); // the window says the box is out of bounds
        const struct {
            const char *name;
            bool negativeTold;
        } boxes[] = {
            {"编辑框_宽度", true},        {"编辑框_高度", true},          {"编辑框_上边距", false},
            {"编辑框_下边距", false},     {"编辑框_左边距", false},       {"编辑框_右边距", false},
            {"编辑框_页眉距顶端", false}, {"编辑框_页脚距底端", false},   {"编辑框_行数", false},
            {"编辑框_列数", false},       {"编辑框_行间距", false},       {"编辑框_列间距", false},
            {"编辑框_打印份数", false},   {"编辑框_每张打印份数", false}, {"编辑框_图片宽", false},
            {"编辑框_图片高", false},     {"编辑框_文字区宽", false},     {"编辑框_文字区高", false},
        };
        for (const auto &b : boxes) {
            const QString name = QString::fromUtf8(b.name);
            const bool cardBox = name.contains(QStringLiteral("图片"))
                || name.contains(QStringLiteral("文字区"));
            const bool count = name.contains(QStringLiteral("行数")) || name.contains(QStringLiteral("列数"))
                || name.contains(QStringLiteral("份数"));
            const auto row = [&](const char *text, bool told) {
                QTest::addRow("%s %s", b.name, text) << name << QString::fromUtf8(text) << (told && !cardBox);
            };
            row("0", false);
            row("-5", b.negativeTold);
            row("65536", !name.contains(QStringLiteral("间距"))); // spacings go to 10 m
            row("999999999", true);
            row("99999999999999999999", true);
            row("abc", false);
            row("", false);
            if (count)
                row("1000", name.contains(QStringLiteral("份数")));
        }
    }
    void anyTextInAnyBox()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, told);
        state->currentJob.paths = {solidPicture(QStringLiteral("红.png"), Qt::red)};
        state->currentJob.captions = {QStringLiteral("张三")};
        open();
        QLineEdit *typed = window->findChild<QLineEdit *>(name);
        QVERIFY(typed);
        typed->setText(text);
        leave(typed);
        prompter.calls.clear(); // the margin reminders of leaving a box

        click(u"按钮_打印预览");
        const auto toldAbout = [&] {
            for (const ScriptedPrompter::Call &call : prompter.calls)
                if (call.message.endsWith(QStringLiteral("请改一下。")))
                    return call.message;
            return QString();
        };
        QCOMPARE(!toldAbout().isEmpty(), told);
        QCOMPARE(window->previewPage().isNull(), told);
        QVERIFY(!desktop->previewRunning);

        prompter.calls.clear();
        click(u"按钮_确定");
        QCOMPARE(!toldAbout().isEmpty(), told);
        QCOMPARE(state->settings.confirmed, told ? 0 : 1);
        if (told) {
            QCOMPARE(window->focusWidget(), typed);
            QVERIFY2(toldAbout().startsWith(QStringLiteral("“")), qPrintable(toldAbout()));
        } else {
            const QSize grid = effectiveGrid(state->settings.rows, state->settings.columns);
            QVERIFY(grid.width() * grid.height() <= 1000 * 1000);
            QVERIFY(state->settings.copies >= 0 && state->settings.copies <= 999);
        }
    }

    // "取消打印" after a preview: the preview set templateApplied, the cancel clears it, so the
    // next opening shows the initial texts again and nothing is confirmed.
    void cancelAfterPreview()
    {
        open();
        box(u"编辑框_行数")->setText(QStringLiteral("7"));
        click(u"按钮_预览打印");
        QVERIFY(desktop->templateApplied);
        click(u"按钮_取消");
        QVERIFY(!desktop->templateApplied);
        QCOMPARE(state->settings.confirmed, 0);
        open();
        QCOMPARE(box(u"编辑框_行数")->text(), QStringLiteral("5"));
        QVERIFY(!control<QCheckBox>(u"选择框_自定义纸张")->isChecked());
    }

    // "隐藏" during the preview stops it after the current card: the part drawn so far.
    void hideStopsThePreview()
    {
        state->currentJob.paths = {solidPicture(QStringLiteral("红.png"), Qt::red),
                                   solidPicture(QStringLiteral("绿.png"), Qt::green),
                                   solidPicture(QStringLiteral("蓝.png"), Qt::blue)};
        open();
        control<QComboBox>(u"组合框_照片打印方式")->setCurrentIndex(1);
        desktop->previewStopRequested = true; // left over from a run: cleared when a preview starts
        QImage shownMeanwhile;
        QTimer hider;
        connect(&hider, &QTimer::timeout, this, [&] {
            // The page is shown as it grows: hidden once the first card is there.
            const QImage shown = window->findChild<QLabel *>(QStringLiteral("画板_预览"))->pixmap().toImage();
            if (shown.isNull() || shown.pixel(5 + 18, 20 + 20) != qRgb(255, 0, 0))
                return;
            hider.stop();
            shownMeanwhile = shown;
            QTest::mouseClick(progress->window()->findChild<QPushButton *>(QStringLiteral("按钮_隐藏")),
                              Qt::LeftButton);
        });
        hider.start(0);
        click(u"按钮_打印预览");
        QCOMPARE(shownMeanwhile.size(), QSize(210, 297));
        QCOMPARE(shownMeanwhile.pixel(5 + 18, 20 + 20), qRgb(255, 0, 0));
        const QImage page = window->previewPage();
        QCOMPARE(page.pixel(5 + 18, 20 + 20), qRgb(255, 0, 0));
        QCOMPARE(page.pixel(5 + 38 + 18, 20 + 20), qRgb(255, 255, 255));
        QVERIFY(!desktop->previewStopRequested);
        QCOMPARE(progress->window()->bar()->value(), 0);
        QVERIFY(!progress->window()->isVisible());
    }

    // The previews keep what they read for the next preview, but a photo replaced on disk in
    // between shows as it is now.
    void replacedPhotoShowsAnew()
    {
        const QString path = solidPicture(QStringLiteral("照片.png"), Qt::red);
        state->currentJob.paths = {path};
        PreviewCache cache;
        open();
        window->setPreviewCache(&cache);
        control<QComboBox>(u"组合框_照片打印方式")->setCurrentIndex(1);
        click(u"按钮_打印预览");
        QCOMPARE(window->previewPage().pixel(5 + 18, 20 + 20), qRgb(255, 0, 0));
        QVERIFY(cache.count() >= 1);

        TestFiles::writePicture(path, QSize(120, 90), Qt::green);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
        file.close();
        box(u"编辑框_左边距")->setText(QStringLiteral("6"));
        click(u"按钮_打印预览");
        QCOMPARE(window->previewPage().pixel(6 + 18, 20 + 20), qRgb(0, 255, 0));
    }

    // A double-click on the preview shows the same page large; before any preview, nothing.
    void largePreview()
    {
        state->currentJob.paths = {solidPicture(QStringLiteral("红.png"), Qt::red)};
        open();
        auto *canvas = window->findChild<QLabel *>(QStringLiteral("画板_预览"));
        QTest::mouseDClick(canvas, Qt::LeftButton);
        QVERIFY(!window->findChild<QDialog *>(QStringLiteral("窗口_整页预览")));
        control<QComboBox>(u"组合框_照片打印方式")->setCurrentIndex(1);
        click(u"按钮_预览打印");
        QTest::mouseDClick(canvas, Qt::LeftButton);
        auto *large = window->findChild<QDialog *>(QStringLiteral("窗口_整页预览"));
        QVERIFY(large);
        const QPixmap pixmap = large->findChild<QLabel *>(QStringLiteral("画板_整页预览"))->pixmap();
        QVERIFY(pixmap.height() > 297 * 2);
        QCOMPARE(pixmap.width() * 297 / pixmap.height(), 210);
        const QImage image = pixmap.toImage();
        const double scale = image.width() / 210.0;
        QCOMPARE(image.pixel(int((5 + 18) * scale), int((20 + 20) * scale)), qRgb(255, 0, 0));
        QVERIFY(!desktop->previewRunning);
    }

    // "预览与设置" in the main window: the column roles confirmed, then the settings window with
    // a job of the first 100 rows.
    void prepareSettingsJobFromTheMainWindow()
    {
        MainWindow main(*state, &prompter, &fonts);
        main.table()->importBlock({{QStringLiteral("序号"), QStringLiteral("图片名全称"),
                                    QStringLiteral("图片类别"), QStringLiteral("图片说明")},
                                   {QStringLiteral("1"), QStringLiteral("/a/1.jpg"), QStringLiteral("一班"),
                                    QStringLiteral("张三")},
                                   {QStringLiteral("2"), QStringLiteral("/a/2.jpg"), QStringLiteral("一班"),
                                    QStringLiteral("李四")},
                                   {QStringLiteral("3"), QStringLiteral("/a/3.jpg"), QStringLiteral("二班"),
                                    QStringLiteral("王五")}});
        auto *button = main.findChild<QPushButton *>(QStringLiteral("按钮_打印预览"));
        bool opened = false;
        prompter.answers = {TimedBoxResult::Ok};
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<PrintSettingsWindow *>(QApplication::activeModalWidget());
            opened = window != nullptr;
            if (window)
                window->cancel();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(prompter.calls.at(0).caption, QStringLiteral("你确定你刚才的输入吗？"));
        QCOMPARE(prompter.calls.at(0).style, BoxStyle::OkCancel | BoxStyle::IconQuestion);
        QVERIFY(prompter.calls.at(0).message.startsWith(QStringLiteral("所有图片不分类打印。")));
        QCOMPARE(state->currentJob.paths.size(), 100);
        QCOMPARE(state->currentJob.paths.mid(0, 4),
                 (QStringList{QStringLiteral("/a/1.jpg"), QStringLiteral("/a/2.jpg"),
                              QStringLiteral("/a/3.jpg"), QString()}));
        QCOMPARE(state->currentJob.captions.at(2), QStringLiteral("王五"));

        // Cancel in the question: the status text is cleared, no window, the job stays.
        main.setStatusText(QStringLiteral("x"));
        state->currentJob = PrintJob();
        prompter.answers = {TimedBoxResult::Cancel};
        opened = false;
        QTimer::singleShot(0, [&] {
            if (auto *window = qobject_cast<PrintSettingsWindow *>(QApplication::activeModalWidget())) {
                opened = true;
                window->cancel();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QCOMPARE(main.statusText(), QString());
        QVERIFY(state->currentJob.isEmpty());
    }

    // A photo size chosen: its sides in the boxes, and the rows and columns boxes showing the
    // most cards that fit (A4 inside the initial margins, 1 mm apart), locked while the size
    // stands; "按行列排版" gives the grid back as it was typed.
    void photoSizeTakesTheGrid_data()
    {
        QTest::addColumn<int>("size"); // item of the list
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("caption");   // of the first card, one line of 4.1 mm
        QTest::addColumn<QStringList>("shown"); // width, height, rows, columns
        // 1900 × 2590 inside: 7 × 250 + 60 ≤ 1900, 7 × 350 + 60 ≤ 2590.
        QTest::newRow("一寸") << 1 << false << QString() << QStringList{"25", "35", "7", "7"};
        // With its caption strip (4.4 mm) a card is 39.4 mm high: 6 × 394 + 50 ≤ 2590.
        QTest::newRow("一寸 with a caption")
            << 1 << false << QStringLiteral("张三") << QStringList{"25", "35", "6", "7"};
        // 2770 × 1720: 10 × 250 + 90 ≤ 2770, 4 × 350 + 30 ≤ 1720.
        QTest::newRow("一寸 landscape") << 1 << true << QString() << QStringList{"25", "35", "4", "10"};
        // 3 × 550 + 20 ≤ 1900, 3 × 840 + 20 ≤ 2590.
        QTest::newRow("三寸") << 5 << false << QString() << QStringList{"55", "84", "3", "3"};
        // 2 × 890 + 10 ≤ 1900, 2 × 1270 + 10 ≤ 2590.
        QTest::newRow("五寸") << 6 << false << QString() << QStringList{"89", "127", "2", "2"};
    }
    void photoSizeTakesTheGrid()
    {
        QFETCH(int, size);
        QFETCH(bool, landscape);
        QFETCH(QString, caption);
        QFETCH(QStringList, shown);
        state->currentJob.paths = {QString(), QString()};
        state->currentJob.captions = {caption, caption};
        open();
        window->cardEditor()->setLineHeightRule([](const FontSpec &) { return 41; });
        control<QRadioButton>(landscape ? u"单选框_横向打印" : u"单选框_纵向打印")->setChecked(true);
        box(u"编辑框_行数")->setText(QStringLiteral("3"));
        auto *sizes = control<QComboBox>(u"组合框_照片尺寸");
        sizes->setCurrentIndex(size);
        emit sizes->activated(size);
        QCOMPARE((QStringList{box(u"编辑框_照片宽")->text(), box(u"编辑框_照片高")->text(),
                              box(u"编辑框_行数")->text(), box(u"编辑框_列数")->text()}),
                 shown);
        for (const char16_t *locked :
             {u"编辑框_行数", u"编辑框_列数", u"滑块条_行", u"滑块条_列", u"编辑框_照片宽"})
            QVERIFY(!control<QWidget>(locked)->isEnabled());
        QVERIFY(prompter.calls.isEmpty());

        sizes->setCurrentIndex(0);
        emit sizes->activated(0);
        QCOMPARE((QStringList{box(u"编辑框_照片宽")->text(), box(u"编辑框_行数")->text(),
                              box(u"编辑框_列数")->text()}),
                 (QStringList{"", "3", "5"}));
        QVERIFY(box(u"编辑框_行数")->isEnabled());
        click(u"按钮_确定");
        QCOMPARE(QList<int>({state->settings.photoWidth, state->settings.photoHeight, state->settings.rows}),
                 QList<int>({0, 0, 3}));
    }

    // A size of which not even one card fits is told, and the size before it stands again, in
    // the list and in a typed size; a typed size that fits is taken, and "准备打印" keeps it
    // with its grid, the cut marks and the cards of each row, and lays the card out for it, over
    // any arrangement made by hand.
    void photoSizeThatDoesNotFit()
    {
        open();
        box(u"编辑框_宽度")->setText(QStringLiteral("100"));
        box(u"编辑框_高度")->setText(QStringLiteral("148"));
        auto *sizes = control<QComboBox>(u"组合框_照片尺寸");
        const auto choose = [&](int index) {
            sizes->setCurrentIndex(index);
            emit sizes->activated(index);
        };
        choose(6); // 五寸: 89 mm across, 80 mm inside the margins
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(
            prompter.calls.at(0).message,
            QStringLiteral(
                "照片尺寸 89 × 127 毫米的卡片在纸张的边距以内一张也放不下：请换大一点的纸，或减小边距和间距。"));
        QCOMPARE(sizes->currentIndex(), 0);
        QVERIFY(box(u"编辑框_照片宽")->text().isEmpty());
        QVERIFY(box(u"编辑框_行数")->isEnabled());

        choose(1); // 一寸: 3 × 3 on 80 × 110 mm
        choose(6);
        QCOMPARE(prompter.calls.size(), 2);
        QCOMPARE(sizes->currentIndex(), 1);
        QCOMPARE((QStringList{box(u"编辑框_照片宽")->text(), box(u"编辑框_行数")->text(),
                              box(u"编辑框_列数")->text()}),
                 (QStringList{"25", "3", "3"}));

        choose(7); // 自定义, from the size chosen
        QVERIFY(box(u"编辑框_照片宽")->isEnabled());
        QCOMPARE(box(u"编辑框_照片宽")->text(), QStringLiteral("25"));
        box(u"编辑框_照片宽")->setText(QStringLiteral("81"));
        leave(box(u"编辑框_照片宽"));
        QCOMPARE(prompter.calls.size(), 3);
        QCOMPARE(box(u"编辑框_照片宽")->text(), QStringLiteral("25"));
        QCOMPARE(sizes->currentIndex(), 7);
        box(u"编辑框_照片宽")->setText(QStringLiteral("40.5"));
        leave(box(u"编辑框_照片宽"));
        box(u"编辑框_照片高")->setText(QStringLiteral("50.3"));
        leave(box(u"编辑框_照片高"));
        QCOMPARE(prompter.calls.size(), 3);
        QCOMPARE((QStringList{box(u"编辑框_行数")->text(), box(u"编辑框_列数")->text()}),
                 (QStringList{"2", "1"}));

        control<QCheckBox>(u"选择框_裁切线")->setChecked(true);
        box(u"编辑框_每张打印份数")->setText(QStringLiteral("8"));
        // An arrangement made by hand is for rows and columns: a size lays its own card out.
        desktop->templateApplied = true;
        state->cardTemplate = {{0.1f, 0.1f, 0.5f, 0.5f}, {0.1f, 0.7f, 0.5f, 0.2f}};
        click(u"按钮_确定");
        const PrintSettings &s = state->settings;
        QCOMPARE(QList<int>(
                     {s.confirmed, s.photoWidth, s.photoHeight, s.rows, s.columns, s.cutMarks, s.copiesEach}),
                 QList<int>({1, 405, 503, 2, 1, 1, 8}));
        QCOMPARE(state->cardTemplate, exactCardTemplate(503, 0));

        // Opened again: the size typed, the marks and the count as they were kept.
        open();
        sizes = control<QComboBox>(u"组合框_照片尺寸");
        QCOMPARE(sizes->currentIndex(), 7);
        QCOMPARE((QStringList{box(u"编辑框_照片宽")->text(), box(u"编辑框_照片高")->text(),
                              box(u"编辑框_每张打印份数")->text()}),
                 (QStringList{"40.5", "50.3", "8"}));
        QVERIFY(control<QCheckBox>(u"选择框_裁切线")->isChecked());
    }

    // The full-page preview lays a photo size out as the printer does, each row's cards as many
    // as "每张打印份数" says: three 一寸 photos of the one row, 25 mm wide, 1 mm apart, from the
    // centred block's corner.
    void previewOfAPhotoSize()
    {
        state->currentJob.paths = {solidPicture(QStringLiteral("红.png"), Qt::red)};
        state->currentJob.captions = {QString()};
        state->currentJob.copies = {-1};
        open();
        control<QComboBox>(u"组合框_照片打印方式")->setCurrentIndex(5);
        auto *sizes = control<QComboBox>(u"组合框_照片尺寸");
        sizes->setCurrentIndex(1);
        emit sizes->activated(1);
        box(u"编辑框_每张打印份数")->setText(QStringLiteral("3"));
        click(u"按钮_打印预览");
        const QImage page = window->previewPage();
        QCOMPARE(page.size(), QSize(210, 297));
        const QPoint corner(5 + 4, 20 + 4); // 4.5 and 4 mm into the room inside the margins
        for (int card = 0; card < 4; ++card) {
            const QPoint middle = corner + QPoint(card * 26 + 12, 17);
            QCOMPARE(page.pixel(middle), card < 3 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
        }
        QCOMPARE(page.pixel(corner + QPoint(2, 33)), qRgb(255, 0, 0));
        QCOMPARE(page.pixel(corner + QPoint(2, 37)), qRgb(255, 255, 255));
    }
};

QUILLMERE_TEST(PrintSettingsWindowTest)
#include "PrintSettingsWindowTest.moc"
