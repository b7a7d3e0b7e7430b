/*
 * Checks the main window as it stands after start-up: geometry, captions, tips, accessible names,
 * focus messages and the table's context menu. init() starts the program and shows the window
 * before each test or data row, so a test may change fields, rows or state without undoing it.
 * Controls are looked up by object name, which makes those names part of what is tested. Where
 * focus is involved, the tests activate the window and wait, because focus changes arrive through
 * events.
 */
#include "common/AccessibleNames.h"
#include "common/ControlTable.h"
#include "common/MainWindowFixture.h"
#include "common/TestRegistry.h"
#include "common/WidgetText.h"
#include "core/PictureTable.h"
#include "desktop/widgets/PictureListView.h"
#include "desktop/widgets/TabControl.h"
#include "desktop/widgets/TightLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

// QObject comes first among the bases for moc's sake; the window, the program state and the lookup
// helpers come from the fixture.
class MainWindowTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void init()
    {
        startProgram();
        QVERIFY(showWindow());
    }
    // Also runs after the exit button test, where the window has already been closed.
    void cleanup() { endProgram(); }

    void windowItself()
    {
        QCOMPARE(window->objectName(), QStringLiteral("窗口"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillmere（高级版）2.0-www.dorvane.com"));
        // The program's icon: a page on a transparent ground.
        const QImage icon = window->windowIcon().pixmap(64, 64).toImage();
        // QIcon may return a smaller pixmap than the one asked for, so the size is checked before
        // single pixels are read.
        QCOMPARE(icon.size(), QSize(64, 64));
        // Alpha 0 near the corner shows the transparent ground, and lightness 255 at (30, 6) shows
        // the white page.
        QCOMPARE(qAlpha(icon.pixel(1, 1)), 0);
        QCOMPARE(QColor(icon.pixel(30, 6)).lightness(), 255);
        QCOMPARE(window->size(), QSize(687, 595));
        QVERIFY(!state->searching);
    }

    // A screen reader reads each box of the print group by its own label, not all of them by the
    // group's caption "打印"; the labels that are a box's alone are tied to it.
    void accessibleNames()
    {
        // The faults are joined into one string, so a failure prints them all and not just their
        // number.
        QCOMPARE(AccessibleNames::faults(window.get()).join(u'\n'), QString());
        QCOMPARE(AccessibleNames::nameOf(control<QWidget>(u"编辑框_页眉")), QStringLiteral("页眉"));
        // The buddy ties a label to its box for assistive tools and for the label's shortcut key.
        QCOMPARE(control<QLabel>(u"标签_图片位置")->buddy(), control<QWidget>(u"编辑框_图片位置列"));
        QCOMPARE(control<QLabel>(u"标签_图片说明列")->buddy(), control<QWidget>(u"编辑框_图片说明列"));
    }

    // Every control by its name: where it is (relative to the control that holds it, the tab
    // control for the controls of a tab) and what it says.
    void controls_data()
    {
        ControlTable::addColumns();
        // The arguments are name, x, y, width, height and text. The call adds one data row, so a
        // failure names the control at fault.
        const auto row = ControlTable::row;
        row(u"选择夹1", 4, 0, 668, 546, u"");
        row(u"超级列表框_显示", 208, 31, 456, 384, u"");
        row(u"分组框_文件夹打印", 211, 422, 365, 114, u"打印");
        row(u"按钮_结束程序", 597, 480, 60, 20, u"退出程序");
        row(u"树型框_文件夹", 8, 32, 188, 464, u"");
        row(u"选择框_包括文件夹", 9, 514, 99, 16, u"包括子文件夹");
        row(u"按钮_文件夹搜索", 104, 510, 40, 20, u"搜索");
        row(u"按钮_文件夹停止搜索", 160, 510, 40, 20, u"停止");
        // Passes nullptr where the other rows give a text; tabsAndTree() checks how this long
        // label begins and ends.
        row(u"标签_剪贴板", 12, 32, 184, 432, nullptr);
        row(u"按钮_从剪贴板导入", 10, 62, 90, 24, u"从剪贴板导入");
        row(u"按钮_打开表格文件", 104, 62, 92, 24, u"打开表格文件…");
        row(u"按钮_导出到剪贴板", 40, 137, 116, 24, u"导出到剪贴板");
        row(u"按钮_从Tessaly结果中导入", 40, 452, 116, 24, u"导入Tessaly文本");
        row(u"标签_页眉页脚", 3, 14, 38, 40, u"页眉：\n\n页脚：");
        row(u"编辑框_页眉", 40, 8, 232, 20, u"");
        row(u"编辑框_页脚", 39, 29, 232, 20, u"");
        // The run of spaces in the caption leaves room for the column box of the next row, which
        // lies over it from x 205 to 228. Changing the wording or the font moves that gap.
        row(u"选择框_按文件夹分类", 15, 52, 278, 18, u"不同文件夹照片要分别打印,以第    列分类。");
        row(u"编辑框_图片分类列", 205, 51, 24, 16, u"3");
        row(u"标签_图片位置", 16, 69, 190, 16, u"要打印的图片位置在第      列。");
        row(u"编辑框_图片位置列", 138, 68, 24, 16, u"2");
        row(u"标签_图片说明列", 8, 88, 285, 16, u"各图片的文字由以下几列组成（用逗号分隔，可空）：");
        row(u"编辑框_图片说明列", 293, 88, 64, 16, u"4");
        row(u"按钮_打印预览", 282, 12, 60, 20, u"预览与设置");
        row(u"按钮_文件夹准备打印", 281, 36, 60, 20, u"准备打印");
    }
    void controls()
    {
        auto *tabs = window->findChild<TabControl *>(QStringLiteral("选择夹1"));
        // A control on a tab has a page as its parent, but the table gives its place relative to
        // the tab control, so that is returned instead. The tab control itself is measured from
        // its own parent.
        ControlTable::compareRow(window.get(), [tabs](QWidget *widget) {
            return widget != tabs && tabs->isAncestorOf(widget) ? tabs : widget->parentWidget();
        });
    }

    void tabsAndTree()
    {
        auto *tabs = control<TabControl>(u"选择夹1");
        QCOMPARE(tabs->tabBar()->count(), 2);
        QCOMPARE(tabs->tabBar()->tabText(0), QStringLiteral("文件夹"));
        QCOMPARE(tabs->tabBar()->tabText(1), QStringLiteral("剪贴板"));
        auto *tree = control<QTreeWidget>(u"树型框_文件夹");
        // Only the first two entries are fixed; what follows them is left open.
        QVERIFY(tree->topLevelItemCount() >= 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("桌面"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("我的文档"));
        QVERIFY(tree->isVisible());

        // The clipboard tab shows its own controls in place of the folder tab's.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        // The tree is checked as visible before the click and hidden after it, so the change can
        // only come from switching the tab.
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(!tree->isVisible());
        QVERIFY(control<QWidget>(u"按钮_导出到剪贴板")->isVisible());
        QVERIFY(control<QLabel>(u"标签_剪贴板")
                    ->text()
                    .startsWith(QStringLiteral("1.你可以在其它excel表中把数据复制到剪贴板中")));
        QVERIFY(control<QLabel>(u"标签_剪贴板")
                    ->text()
                    .endsWith(QStringLiteral("也可以复制粘贴到excel中处理后再导入此处。")));
    }

    // The labels' text stands clear of the buttons and boxes placed in and beside it: the
    // clipboard notes' last lines ran into "导入Tessaly文本". A control in the label's column
    // must have no line in its rows; one beside the label must not be reached by a line. Glyphs
    // reach a little below their line step.
    void textClearOfControls()
    {
        const QList<TightLabel *> labels = window->findChildren<TightLabel *>();
        // Fixes the number of labels, so the loop cannot pass by finding none, and a further label
        // of this type is noticed here.
        QCOMPARE(labels.size(), 2);
        for (TightLabel *label : labels) {
            const QList<QRect> bands = label->lineBands();
            QVERIFY(bands.size() > 1);
            const QRect area = label->geometry();
            for (QWidget *sibling :
                 label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // Check boxes are QAbstractButtons too, so they are tested as well; other labels
                // and plain containers are passed over.
                if (!qobject_cast<QAbstractButton *>(sibling) && !qobject_cast<QLineEdit *>(sibling))
                    continue;
                const QRect control = sibling->geometry();
                // True when the control lies wholly within the label's width. A label at x 12, 184
                // wide, ends at 195: a button from 40 to 155 is in its column, one that starts at
                // 10 is not.
                const bool inColumn = area.left() <= control.left() && control.right() <= area.right();
                for (QRect band : bands) {
                    // The bands are relative to the label, while the sibling's geometry is
                    // relative to their common parent, so the band is moved there first.
                    band.translate(area.topLeft());
                    // Two pixels more for the parts of glyphs that reach below the line step.
                    band.setBottom(band.bottom() + 2);
                    // Widened to the whole label, so a short line that ends left of the control
                    // still counts as being in its rows.
                    if (inColumn)
                        band.setWidth(area.width());
                    QVERIFY2(!band.intersects(control),
                             qPrintable(QStringLiteral("%1: the line at %2 runs into %3")
                                            .arg(label->objectName())
                                            .arg(band.top())
                                            .arg(sibling->objectName())));
                }
            }
        }
    }

    void tipsAndStatusBar()
    {
        auto *bar = control<QStatusBar>(u"状态条1");
        QCOMPARE(bar->toolTip(), QStringLiteral("Dorvane出品，必属精品。"));
        QCOMPARE(window->statusText(), QStringLiteral("欢迎使用Dorvane开发的软件。www.dorvane.com"));
        window->setStatusText(QStringLiteral("新的"));
        QCOMPARE(window->statusText(), QStringLiteral("新的"));

        // A long status (a job file that cannot be opened, with its path) leaves the window as
        // wide as it is, and is shown whole in its tool tip; a short one has none.
        window->show();
        // The size is read only once the window is on screen, when its layout has settled.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QSize size = window->size();
        // Repeating the folder path four times makes the text far wider than the status bar can
        // show.
        const QString message =
            QStringLiteral(
                "无法打开作业文件“%1”：不是完整的 JSON 文本（第 1 个字节附近有误），文件可能不完整或已损坏。")
                .arg(QStringLiteral("/home/老师/文档/二〇二六届/毕业班/照片/").repeated(4));
        window->setStatusText(message);
        // A changed label asks for a new layout through a posted event; without this the size
        // would be compared before it could change.
        QApplication::processEvents();
        QCOMPARE(window->size(), size);
        // The hint must fit too: if it grew with the text, a later layout could still force the
        // window wider.
        QVERIFY(window->minimumSizeHint().width() <= size.width());
        QCOMPARE(window->statusText(), message);
        auto *line = bar->findChild<QLabel *>();
        QCOMPARE(line->toolTip(), message);
        window->setStatusText(QStringLiteral("新的"));
        QCOMPARE(line->toolTip(), QString());

        QCOMPARE(control<QWidget>(u"编辑框_图片说明列")->toolTip(),
                 QStringLiteral("可填写一列，也可填写各列（用逗号分开）。可以为空，为空时不显示文字。"));
        QCOMPARE(control<QWidget>(u"超级列表框_显示")->toolTip(),
                 QStringLiteral(
                     "尝试单击鼠标右键，可以弹出相关列。拖动文件或文件夹进来，可以专门搜索。双击预览图片。"));
        QCOMPARE(control<QWidget>(u"按钮_从剪贴板导入")->toolTip(),
                 QStringLiteral("首先在其它表格内“复制”，然后单击它，即可自动创建。"));
        QCOMPARE(control<QWidget>(u"按钮_导出到剪贴板")->toolTip(),
                 QStringLiteral("把右表的数据导出到剪贴板，然后再在其它软件中“粘贴”"));
        QCOMPARE(control<QWidget>(u"按钮_从Tessaly结果中导入")->toolTip(),
                 QStringLiteral("导入由Tessaly软件生成的列表文本文件。"));
    }

    void focusOnHeaderAndFooterTellsThePlaceholders()
    {
        // A widget gets the keyboard focus only in an active window, and activation arrives
        // through events, hence the waiting comparisons.
        window->activateWindow();
        control<QLineEdit>(u"编辑框_页眉")->setFocus();
        QTRY_COMPARE(window->statusText(),
                     QStringLiteral("显示在每个页眉上，可用&a表示总页数， &p表示当前页， &f表示分类。"
                                    "字体及对齐方式从‘打印设置’中设置。"));
        control<QLineEdit>(u"编辑框_页脚")->setFocus();
        QTRY_COMPARE(window->statusText(),
                     QStringLiteral("显示在每个页脚上，可用&a表示总页数， &p表示当前页， &f表示分类。"
                                    "字体及对齐方式从‘打印设置’中设置。"));
    }

    void captionColumnCommasNormalisedOnLeaving_data()
    {
        // "typed" goes into the box, and "kept" is what must stand there once the focus has left
        // it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("full-width commas") << "2，3，4"
                                           << "2,3,4";
        QTest::newRow("ASCII commas unchanged") << "2,3"
                                                << "2,3";
        // Only the full-width comma is replaced: 4，5,6 becomes 4,5,6, and the digits and the ASCII
        // comma stay.
        QTest::newRow("mixed") << "4，5,6"
                               << "4,5,6";
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void captionColumnCommasNormalisedOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        window->activateWindow();
        auto *captions = control<QLineEdit>(u"编辑框_图片说明列");
        captions->setFocus();
        // The box must really hold the focus first, or moving on to the header box would not count
        // as leaving it.
        QTRY_VERIFY(captions->hasFocus());
        captions->setText(typed);
        QCOMPARE(captions->text(), typed); // nothing changes while typing
        control<QLineEdit>(u"编辑框_页眉")->setFocus();
        QTRY_COMPARE(captions->text(), kept);
        // Readers of the roles get the normalised text, so they only have to split at ASCII
        // commas.
        QCOMPARE(window->columnRoles().captionColumns, kept);
    }

    void columnRolesReadFromThePrintGroup()
    {
        // The defaults of ColumnRoles must match what the boxes show at start: 2 for the location,
        // 3 for the category and 4 for the captions. Changing one side alone fails here.
        QCOMPARE(window->columnRoles(), ColumnRoles{});
        control<QLineEdit>(u"编辑框_图片位置列")->setText(QStringLiteral("1"));
        control<QLineEdit>(u"编辑框_图片分类列")->setText(QStringLiteral("5"));
        control<QCheckBox>(u"选择框_按文件夹分类")->setChecked(true);
        const ColumnRoles roles = window->columnRoles();
        QCOMPARE(roles.locationColumn, QStringLiteral("1"));
        QCOMPARE(roles.categoryColumn, QStringLiteral("5"));
        // Left untouched by this test, so it still has its starting value and shows that the boxes
        // are read independently.
        QCOMPARE(roles.captionColumns, QStringLiteral("4"));
        QVERIFY(roles.groupByCategory);
    }

    void tableMenu()
    {
        auto *view = control<PictureListView>(u"超级列表框_显示");
        PictureTable *table = window->table();
        QCOMPARE(view->model(), table);
        QCOMPARE(view->header()->sectionSize(1), 220);
        // Only column 1 is filled, so the other columns, the number column among them, stay blank
        // for the deletion further down.
        for (int i = 0; i < 3; ++i)
            table->setCellText(table->appendRow(), 1, QStringLiteral("/照片/%1.jpg").arg(i));
        table->addColumn(QStringLiteral("空列"));

        auto *menu = window->findChild<QMenu *>(QStringLiteral("菜单_高级表格操作"));
        QVERIFY(menu);
        // Separators are written as "-", so one comparison covers the order, the wording and the
        // grouping of the menu.
        QStringList items;
        for (QAction *action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items,
                 (QStringList{QStringLiteral("删除当前行"), QStringLiteral("删除空白列"), QStringLiteral("-"),
                              QStringLiteral("粘贴到表格"), QStringLiteral("复制表格"), QStringLiteral("-"),
                              QStringLiteral("保存作业…"), QStringLiteral("打开作业…"),
                              QStringLiteral("打开表格文件…")}));
        QCOMPARE(menuItem(menu, QStringLiteral("保存作业…"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(menuItem(menu, QStringLiteral("打开作业…"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));

        // With nothing selected the entry must do nothing, and not fall back to the first or last
        // row.
        menuItem(menu, QStringLiteral("删除当前行"))->trigger(); // no row selected
        QCOMPARE(table->rowCount(), 3);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(table->index(1, 1)).center());
        QCOMPARE(table->selectedRow(), 1);
        menuItem(menu, QStringLiteral("删除当前行"))->trigger();
        QCOMPARE(table->rowCount(), 2);
        // The middle row, 1.jpg, is gone and 2.jpg has moved up from row 2 to row 1.
        QCOMPARE(table->cellText(1, 1), QStringLiteral("/照片/2.jpg"));

        // Of five columns, four of them blank, only the path column stays and becomes column 0.
        // Its width of 220 has to move with it, as the check on the header shows.
        menuItem(menu, QStringLiteral("删除空白列"))->trigger();
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->columnTitle(0), QStringLiteral("图片名全称"));
        QCOMPARE(view->header()->sectionSize(0), 220);
    }

    // While a search fills the table or a run reads it, the menu's deletions are refused with a
    // word in the status bar: a blank-column deletion before a search's first rows deleted
    // every column, and every row the search added afterwards was cut to nothing.
    void tableMenuRefusedWhileBusy()
    {
        PictureTable *table = window->table();
        table->setCellText(table->appendRow(), 1, QStringLiteral("/照片/a.jpg"));
        table->setCellText(table->appendRow(), 1, QStringLiteral("/照片/b.jpg"));
        table->addColumn(QStringLiteral("空列"));
        PictureListView *view = window->listView();
        // A row is selected before the refusals, so the deletion has something to act on and only
        // the busy flag can hold it back.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(table->index(0, 1)).center());
        QCOMPARE(table->selectedRow(), 0);
        QMenu *menu = view->tableMenu();

        // Set by hand in place of a running search or output, so the refusal can be tested without
        // timing.
        state->busy = true;
        for (const QString &item : {QStringLiteral("删除当前行"), QStringLiteral("删除空白列")}) {
            // Cleared for each entry, so the message must come from this one and cannot be left
            // over from the one before.
            window->setStatusText(QString());
            menuItem(menu, item)->trigger();
            QCOMPARE(window->statusText(), QStringLiteral("正在搜索或输出，请等它完成后再修改表格。"));
        }
        QCOMPARE(table->rowCount(), 2);
        // Five columns: the four from the start and the blank one added above.
        QCOMPARE(table->columnCount(), 5);

        // The same entries work once the flag is down, and the row selected earlier is still the
        // one deleted. That leaves b.jpg, whose path keeps one column from being blank.
        state->busy = false;
        menuItem(menu, QStringLiteral("删除当前行"))->trigger();
        menuItem(menu, QStringLiteral("删除空白列"))->trigger();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->columnCount(), 1);
    }

    void endsThroughTheExitButton()
    {
        QTest::mouseClick(control<QAbstractButton>(u"按钮_结束程序"), Qt::LeftButton);
        // The button closes the window, but the object still exists for cleanup(); the quitting
        // flag is the sign that the program itself is to end.
        QVERIFY(!window->isVisible());
        QVERIFY(state->quitting);
    }
};

// Registers the class; the .moc include has to follow the class definition because Q_OBJECT is
// used inside this .cpp file.
QUILLMERE_TEST(MainWindowTest)
#include "MainWindowTest.moc"
