#include "desktop/MainWindow.h"

#include "core/AppInfo.h"
#include "core/AppState.h"
#include "core/PictureTable.h"
#include "desktop/JobFileActions.h"
#include "desktop/OpenedPaths.h"
#include "desktop/ViewerWindow.h"
#include "desktop/adapters/ClipboardExchange.h"
#include "desktop/adapters/DialogPrompter.h"
#include "desktop/adapters/EventsThrough.h"
#include "desktop/adapters/FontDialogChooser.h"
#include "desktop/progress/PictureCheckWindow.h"
#include "desktop/progress/ProgressWindow.h"
#include "desktop/settings/PrintSettingsWindow.h"
#include "desktop/widgets/ControlPlacing.h"
#include "desktop/widgets/FolderTree.h"
#include "desktop/widgets/GroupFrame.h"
#include "desktop/widgets/PictureListView.h"
#include "desktop/widgets/StatusLine.h"
#include "desktop/widgets/TabControl.h"
#include "desktop/widgets/TightLabel.h"
#include "readers/folders/FolderSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include <chrono>

using namespace ControlPlacing;

namespace {

const char16_t clipboardInstructions[] =
    u"1.你可以在其它excel表中把数据复制到剪贴板中，然后“导入”。\r\n\r\n\r\n\r\n"
    u"2.你可以把右表中的数据导出到剪贴板，然后再在excel中粘贴处理，处理后再“导入”。"
    u"\r\n\r\n\r\n\r\n\r\n友情提醒：\r\n"
    u"1.你不可从导出到剪贴板后不经处理直接导入。正确的操作方法是导出后，在电子表格内“粘贴”，"
    u"再处理（或不处理）后“复制”，然后再在此程序中“导入”。\r\n\r\n"
    u"2.导入数据时，会把第一行数据作为标题的。\r\n\r\n"
    u"3.你可以调整列宽。系统默认第2列为照片位置，第3列为分类，第4列为图片说明。\r\n\r\n"
    u"4.默认第2列是照片的位置（含路径），第3列是文件的分类（每个类别单独打印），要事先排序好。"
    u"第4列是各照片的说明文字。\r\n\r\n"
    u"5.《Tessaly软件》导出的文本文件可以打开后全选复制，在此再“从剪贴板导入”。"
    u"也可以复制粘贴到excel中处理后再导入此处。";

const char16_t headerFocusText[] = u"显示在每个页眉上，可用&a表示总页数， &p表示当前页， &f表示分类。"
                                   u"字体及对齐方式从‘打印设置’中设置。";
const char16_t footerFocusText[] = u"显示在每个页脚上，可用&a表示总页数， &p表示当前页， &f表示分类。"
                                   u"字体及对齐方式从‘打印设置’中设置。";

} // namespace

MainWindow::MainWindow(AppState &state, Prompter *prompter, FontChooser *fontChooser, QWidget *parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_ownPrompter(prompter ? nullptr : new DialogPrompter)
    , m_prompter(prompter ? *prompter : *m_ownPrompter)
    , m_ownFontChooser(fontChooser ? nullptr : new FontDialogChooser)
    , m_fontChooser(fontChooser ? *fontChooser : *m_ownFontChooser)
    , m_progress(new ProgressWindowController(m_desktop))
    , m_table(new PictureTable(this))
    , m_clipboard(new ClipboardExchange(state, *m_table, m_prompter,
                                        [this](const QString &text) { setStatusText(text); }))
    , m_runObserver(new PrintProgressObserver(state, *m_progress))
    , m_checkClock([] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    })
    , m_jobFiles(new JobFileActions(state, m_desktop, *m_table, m_printGroup, m_jobSettings, m_prompter,
                                    [this](const QString &text) { setStatusText(text); }))
{
    if (m_ownPrompter)
        static_cast<DialogPrompter &>(*m_ownPrompter).setKeptClear([this] {
            QList<QRect> shown;
            if (m_warnings && m_warnings->isVisible())
                shown << m_warnings->frameGeometry();
            return shown;
        });
    m_clipboard->setRolesHook([this](int location, int caption) {
        m_printGroup.locationColumn->setText(QString::number(location));
        m_printGroup.captionColumns->setText(caption > 0 ? QString::number(caption) : QString());
    });
    setObjectName(QStringLiteral("窗口"));
    setWindowTitle(AppInfo::mainWindowCaption());
    setAttribute(Qt::WA_QuitOnClose);

    auto *central = new QWidget(this);
    setCentralWidget(central);

    // The tabs are made first, so that the list and the print group lie over their right-hand part.
    m_tabs = place(new TabControl(central), u"选择夹1", 4, 0, 668, 546);
    buildFolderTab(m_tabs->addPage(QStringLiteral("文件夹")));
    buildClipboardTab(m_tabs->addPage(QStringLiteral("剪贴板")));

    m_table->resetStandardColumns();
    m_listView = place(new PictureListView(m_table, central), u"超级列表框_显示", 208, 31, 456, 384);
    m_listView->setToolTip(QStringLiteral("尝试单击鼠标右键，可以弹出相关列。拖动文件或文件夹进来，"
                                          "可以专门搜索。双击预览图片。"));
    connect(m_listView, &QAbstractItemView::doubleClicked, this, &MainWindow::openViewer);
    connect(m_listView, &PictureListView::deleteRowRequested, this, [this] {
        if (!tableChangeRefused())
            m_table->deleteRow(m_table->selectedRow());
    });
    connect(m_listView, &PictureListView::deleteBlankColumnsRequested, this, [this] {
        if (!tableChangeRefused())
            m_table->deleteBlankColumns();
    });
    connect(m_listView, &PictureListView::pasteRequested, this,
            [this] { m_clipboard->importFromClipboard(); });
    connect(m_listView, &PictureListView::copyRequested, this, [this] { m_clipboard->exportToClipboard(); });
    connect(m_listView, &PictureListView::saveJobRequested, this, &MainWindow::saveJob);
    connect(m_listView, &PictureListView::openJobRequested, this, &MainWindow::openJob);
    connect(m_listView, &PictureListView::openWorkbookRequested, this,
            [this] { m_clipboard->importWorkbook(); });
    addActions(m_listView->shortcutActions());

    buildPrintGroup(central);
    button(central, u"按钮_结束程序", u"退出程序", 597, 480, 60, 20);
    connect(findChild<QPushButton *>(QStringLiteral("按钮_结束程序")), &QPushButton::clicked, this,
            &QWidget::close);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("状态条1"));
    bar->setSizeGripEnabled(false);
    bar->setToolTip(QStringLiteral("Dorvane出品，必属精品。"));
    m_statusLabel = new StatusLine(bar);
    bar->addWidget(m_statusLabel, 1);
    setStatusBar(bar);
    setStatusText(AppInfo::welcomeText());

    // The window's own size is the client area the controls were laid out in, plus the bar.
    resize(687, 595);
    move(50, 50);

    m_folderTree->fill(FolderTree::Places::fromSystem());

    // Files and folders dropped anywhere on the window are searched, also over the list and the
    // boxes that would otherwise take the dropped paths as text.
    setAcceptDrops(true);
    m_listView->viewport()->setAcceptDrops(true);
    for (QWidget *child : findChildren<QWidget *>())
        if (child->acceptDrops())
            child->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildFolderTab(QWidget *page)
{
    m_folderTree = place(new FolderTree(page), u"树型框_文件夹", 8, 32, 188, 464);

    m_includeSubfolders = place(new QCheckBox(QStringLiteral("包括子文件夹"), page), u"选择框_包括文件夹", 9,
                                514, 99, 16);
    connect(button(page, u"按钮_文件夹搜索", u"搜索", 104, 510, 40, 20), &QPushButton::clicked, this,
            &MainWindow::searchChosenFolder);
    connect(button(page, u"按钮_文件夹停止搜索", u"停止", 160, 510, 40, 20), &QPushButton::clicked, this,
            [this] { m_state.stopRequested = true; });
}

void MainWindow::buildClipboardTab(QWidget *page)
{
    // The notes between the second button and the last one would run under the last with whole
    // blank lines between them; half lines leave the text clear of it.
    auto *notes = place(new TightLabel(shown(QString::fromUtf16(clipboardInstructions)), page),
                        u"标签_剪贴板", 12, 32, 184, 432);
    notes->setParagraphGap(6);

    // A workbook opened whole is the other way to a table: its button stands beside the paste.
    QPushButton *paste = button(page, u"按钮_从剪贴板导入", u"从剪贴板导入", 10, 62, 90, 24);
    paste->setToolTip(QStringLiteral("首先在其它表格内“复制”，然后单击它，即可自动创建。"));
    connect(paste, &QPushButton::clicked, this, [this] { m_clipboard->importFromClipboard(); });
    QPushButton *workbook = button(page, u"按钮_打开表格文件", u"打开表格文件…", 104, 62, 92, 24);
    workbook->setToolTip(
        QStringLiteral("打开 xlsx、ods、xls、csv 表格文件，连同单元格里的照片（Ctrl+Shift+O）。"));
    connect(workbook, &QPushButton::clicked, this, [this] { m_clipboard->importWorkbook(); });
    QPushButton *copy = button(page, u"按钮_导出到剪贴板", u"导出到剪贴板", 40, 137, 116, 24);
    copy->setToolTip(QStringLiteral("把右表的数据导出到剪贴板，然后再在其它软件中“粘贴”"));
    connect(copy, &QPushButton::clicked, this, [this] { m_clipboard->exportToClipboard(); });
    QPushButton *list = button(page, u"按钮_从Tessaly结果中导入", u"导入Tessaly文本", 40, 452, 116, 24);
    list->setToolTip(QStringLiteral("导入由Tessaly软件生成的列表文本文件。"));
    connect(list, &QPushButton::clicked, this, [this] { m_clipboard->importListFile(); });
}

void MainWindow::buildPrintGroup(QWidget *central)
{
    auto *group = place(new GroupFrame(QStringLiteral("打印"), central), u"分组框_文件夹打印", 211, 422, 365,
                        114);

    place(new TightLabel(shown(QStringLiteral("页眉：\r\n\r\n页脚：")), group), u"标签_页眉页脚", 3, 14, 38,
          40);
    m_printGroup.header = edit(group, u"编辑框_页眉", u"", 40, 8, 232, 20);
    m_printGroup.footer = edit(group, u"编辑框_页脚", u"", 39, 29, 232, 20);
    m_printGroup.header->installEventFilter(this);
    m_printGroup.footer->installEventFilter(this);

    // The small number boxes sit in the gaps left in the texts around them, so they are
    // created after those texts.
    m_printGroup.groupByCategory = place(new QCheckBox(QStringLiteral(
                                                           "不同文件夹照片要分别打印,以第    列分类。"),
                                                       group),
                                         u"选择框_按文件夹分类", 15, 52, 278, 18);
    m_printGroup.categoryColumn = edit(group, u"编辑框_图片分类列", u"3", 205, 51, 24, 16);
    auto *location = place(new QLabel(QStringLiteral("要打印的图片位置在第      列。"), group),
                           u"标签_图片位置", 16, 69, 190, 16);
    m_printGroup.locationColumn = edit(group, u"编辑框_图片位置列", u"2", 138, 68, 24, 16);
    auto *captions = place(new QLabel(QStringLiteral("各图片的文字由以下几列组成（用逗号分隔，可空）："),
                                      group),
                           u"标签_图片说明列", 8, 88, 285, 16);
    m_printGroup.captionColumns = edit(group, u"编辑框_图片说明列", u"4", 293, 88, 64, 16);
    // Each box is read by its own label, not by the group's caption "打印".
    namedAfter(m_printGroup.header, QStringLiteral("页眉"));
    namedAfter(m_printGroup.footer, QStringLiteral("页脚"));
    namedAfter(m_printGroup.categoryColumn, QStringLiteral("分类所在的列"));
    namedAfter(m_printGroup.locationColumn, QStringLiteral("要打印的图片位置所在的列"), location);
    namedAfter(m_printGroup.captionColumns, QStringLiteral("图片文字所在的列（用逗号分隔，可空）"), captions);
    m_printGroup.captionColumns->setToolTip(
        QStringLiteral("可填写一列，也可填写各列（用逗号分开）。可以为空，为空时不显示文字。"));
    m_printGroup.captionColumns->installEventFilter(this);

    connect(button(group, u"按钮_打印预览", u"预览与设置", 282, 12, 60, 20), &QPushButton::clicked, this,
            &MainWindow::prepareSettingsJob);
    connect(button(group, u"按钮_文件夹准备打印", u"准备打印", 281, 36, 60, 20), &QPushButton::clicked, this,
            &MainWindow::startPrinting);
}

// The roles are read once, so typing in the column boxes during the run does not change the
// columns it uses. Header and footer are different: they are read from their boxes at the moment
// headerText or footerText is called.
void MainWindow::startPrinting()
{
    const ColumnRoles roles = columnRoles();
    PrintRequest(m_state, *m_table, roles, m_prompter, *this).startPrinting();
}

QString MainWindow::headerText()
{
    return m_printGroup.header->text();
}

QString MainWindow::footerText()
{
    return m_printGroup.footer->text();
}

PrintSettings MainWindow::openPrintSettings(const PrintJob *job)
{
    std::optional<PrintJob> handed;
    if (job)
        handed = *job;
    return PrintSettingsWindow::openPrintSettings(m_state, m_desktop, m_prompter, m_fontChooser, *m_progress,
                                                  handed, this, m_previewCache.get(), &m_jobSettings);
}

// The leading colons call the free function of the same name; without them the method would call
// itself without end.
void MainWindow::letEventsThrough()
{
    ::letEventsThrough();
}

bool MainWindow::printDespiteProblems(const QList<PictureProblem> &problems)
{
    return PictureCheckWindow::printAnyway(problems, rowChooser(), this);
}

// The warnings stay beside the print; the timed boxes that follow open clear of them
// (DialogPrompter::setKeptClear), where a click meant for "关闭" cannot answer them.
void MainWindow::pictureWarnings(const QList<PictureProblem> &warnings)
{
    m_warnings = PictureCheckWindow::showWarnings(warnings, rowChooser(), this);
}

void MainWindow::waitFor(QFuture<void> reading)
{
    waitWithEventsThrough(reading);
}

// Gives what double-clicking a line of the check does: it selects that row in the list.
std::function<void(int row)> MainWindow::rowChooser()
{
    // The check window keeps the returned function and may call it after this window has gone, so
    // it captures a guarded pointer instead of this.
    QPointer<MainWindow> self(this);
    return [self](int row) {
        if (!self)
            return;
        // Problems count rows from one and the table from zero: a problem in row 5 selects index
        // 4.
        self->m_table->selectRow(row - 1);
        self->m_listView->scrollTo(self->m_table->index(row - 1, 0));
    };
}

// The check of a long list takes a while (every picture's data is read): once it has taken a
// moment, the progress window counts the pictures, and the windows answer about ten times a
// second meanwhile. A short check shows nothing.
bool MainWindow::checkingPictures(int checked, int total)
{
    if (checked >= total) {
        if (m_checkTold >= 0)
            m_progress->close();
        m_checkStarted.reset();
        m_checkTold = -1;
        return true;
    }
    const qint64 clock = m_checkClock();
    if (!m_checkStarted)
        m_checkStarted = clock;
    const qint64 now = clock - *m_checkStarted;
    if (now >= 300 && now - m_checkTold >= 100) {
        if (m_checkTold < 0)
            m_progress->runStarted(total);
        m_progress->cardDrawn(checked);
        m_checkTold = now;
        ::letEventsThrough();
    }
    return !m_state.quitting;
}

// The window keeps ownership; the caller must not delete the observer or use it after the window
// has gone.
PrintRunObserver *MainWindow::runObserver()
{
    return m_runObserver.get();
}

ColumnRoles MainWindow::columnRoles() const
{
    return m_printGroup.roles();
}

void MainWindow::setStatusText(const QString &text)
{
    m_statusLabel->setStatus(text);
}

QString MainWindow::statusText() const
{
    return m_statusLabel->text();
}

// Puts the reason in the status line itself, so a caller only has to drop its change when this
// returns true.
bool MainWindow::tableChangeRefused()
{
    // A search appends rows between its folders and a run reads the table as it goes: a column
    // deleted before the first rows arrive would cut every row the search adds to nothing.
    if (!m_state.busy)
        return false;
    setStatusText(QStringLiteral("正在搜索或输出，请等它完成后再修改表格。"));
    return true;
}

void MainWindow::normaliseCaptionColumns()
{
    QString text = m_printGroup.captionColumns->text();
    if (text.contains(QChar(u'，')))
        m_printGroup.captionColumns->setText(text.replace(QChar(u'，'), QLatin1Char(',')));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (fileDragEvent(event))
        return true;
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_printGroup.header)
            setStatusText(QString::fromUtf16(headerFocusText));
        else if (watched == m_printGroup.footer)
            setStatusText(QString::fromUtf16(footerFocusText));
    } else if (event->type() == QEvent::FocusOut && watched == m_printGroup.captionColumns) {
        normaliseCaptionColumns();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Ends the program at once, also while a search or an output run lets events through:
    // those loops see the flags and return, and every event loop is told to leave.
    m_state.quitting = true;
    m_state.stopRequested = true;
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::runSearch(const std::function<void(FolderSearch &)> &work)
{
    // The search lets events through once per folder; meanwhile the window may close (then the
    // search ends at once) and its buttons and drops are refused by the search itself.
    QPointer<MainWindow> self(this);
    FolderSearch search(
        m_state, *m_table,
        [self] {
            ::letEventsThrough();
            return !self.isNull();
        },
        [self](const QString &text) {
            if (self)
                self->setStatusText(text);
        });
    // The override cursor belongs to the application and is kept on a stack, so each set needs its
    // restore. A search asked for while another runs puts its own cursor on top and takes it off
    // again. Restoring uses no member, so it may run even if the window went away during the work.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    work(search);
    QGuiApplication::restoreOverrideCursor();
}

void MainWindow::searchChosenFolder()
{
    searchFolder(m_folderTree->searchFolder());
}

void MainWindow::searchFolder(QString folder)
{
    QPointer<MainWindow> self(this);
    const bool includeSubfolders = m_includeSubfolders->isChecked();
    bool searched = false;
    runSearch(
        [&](FolderSearch &search) { searched = search.runFolderSearch(folder, includeSubfolders, true); });
    if (self && searched)
        m_folderTree->setSearchFolder(folder);
}

// Drags of local files are the window's wherever they are over it; anything else goes on to the
// control below.
bool MainWindow::fileDragEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drag = static_cast<QDropEvent *>(event);
    const QStringList paths = OpenedPaths::dropped(drag->mimeData());
    if (paths.isEmpty() || !(drag->possibleActions() & Qt::CopyAction))
        return false;
    // Copy, never move: a file manager told that its files moved here would remove them.
    drag->setDropAction(Qt::CopyAction);
    if (type != QEvent::Drop) {
        drag->accept();
        return true;
    }
    const QString refused = FolderSearch::refusal(m_state);
    if (!refused.isEmpty()) {
        setStatusText(refused);
        drag->ignore();
        return true;
    }
    drag->accept();
    const bool asGiven = OpenedPaths::dropOpensAsGiven(paths);
    // The search runs after the drop has ended: the file manager waits for the drop to finish.
    QMetaObject::invokeMethod(
        this,
        [this, paths, asGiven] {
            if (asGiven) {
                openPaths(paths);
                return;
            }
            const bool includeSubfolders = m_includeSubfolders->isChecked();
            runSearch([&](FolderSearch &search) { search.addDroppedItems(paths, includeSubfolders); });
        },
        Qt::QueuedConnection);
    return true;
}

// The event filter sits only on child widgets. Over parts that accept no drops, Qt gives the drag
// to the window itself, and this handler and the two below send it through the same fileDragEvent.
void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!fileDragEvent(event))
        QMainWindow::dragEnterEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!fileDragEvent(event))
        QMainWindow::dragMoveEvent(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    if (!fileDragEvent(event))
        QMainWindow::dropEvent(event);
}

ViewerWindow *MainWindow::viewer() const
{
    return m_viewer;
}

void MainWindow::openViewer()
{
    int column = -1;
    for (int c = 0; c < m_table->columnCount() && column < 0; ++c)
        if (m_table->columnTitle(c).contains(QStringLiteral("图片名全称")))
            column = c;
    if (column < 0)
        return;
    if (!m_viewer) {
        m_viewer = new ViewerWindow(
            m_listView, [this] { return columnRoles(); }, this);
        m_viewer->setAttribute(Qt::WA_DeleteOnClose);
        m_viewer->show();
    }
    m_viewer->raise();
    m_viewer->activateWindow();
    m_viewer->showSelectedPicture(column);
}

void MainWindow::openPaths(const QStringList &paths)
{
    const QString refused = FolderSearch::refusal(m_state);
    if (!refused.isEmpty()) {
        setStatusText(refused);
        return;
    }
    const OpenedPaths::Triage triage = OpenedPaths::triage(paths);
    QPointer<MainWindow> self(this);
    switch (triage.opening) {
    case OpenedPaths::Opening::Job:
        openJobFile(triage.opened.constFirst());
        break;
    case OpenedPaths::Opening::Workbook:
        m_clipboard->openWorkbook(triage.opened.constFirst());
        break;
    case OpenedPaths::Opening::ListFile:
        m_clipboard->openListFile(triage.opened.constFirst());
        break;
    case OpenedPaths::Opening::SearchFolder:
        searchFolder(triage.opened.constFirst());
        break;
    case OpenedPaths::Opening::AddItems: {
        const bool includeSubfolders = m_includeSubfolders->isChecked();
        runSearch([&](FolderSearch &search) { search.addDroppedItems(triage.opened, includeSubfolders); });
        break;
    }
    case OpenedPaths::Opening::Nothing:
        break;
    }
    if (!self || m_state.quitting || triage.skipped.isEmpty())
        return;
    m_prompter.showTimedBox(QStringLiteral("有些路径没有打开"), OpenedPaths::skippedMessage(triage.skipped),
                            0, BoxStyle::OkOnly | BoxStyle::IconWarning);
}

// Carries out "预览与设置": the settings window opens with the first 100 rows as the job it
// previews from. Nothing prints.
void MainWindow::prepareSettingsJob()
{
    const ColumnRoles roles = columnRoles();
    PrintRequest(m_state, *m_table, roles, m_prompter, *this).prepareSettingsJob();
}

void MainWindow::saveJob()
{
    m_jobFiles->save();
}

void MainWindow::openJob()
{
    m_jobFiles->open();
}

bool MainWindow::openJobFile(const QString &path)
{
    return m_jobFiles->openFile(path);
}
