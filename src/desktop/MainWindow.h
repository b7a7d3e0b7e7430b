#pragma once

#include "core/ColumnRoles.h"
#include "desktop/DesktopState.h"
#include "desktop/JobSettings.h"
#include "desktop/PrintGroupBoxes.h"
#include "jobs/PrintRequest.h"
#include "render/PreviewCache.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

struct AppState;
class ClipboardExchange;
class FolderSearch;
class FolderTree;
class FontChooser;
class JobFileActions;
class PictureListView;
class PictureTable;
class PrintProgressObserver;
class ProgressWindowController;
class Prompter;
class QCheckBox;
class QLabel;
class StatusLine;
class QPushButton;
class TabControl;
class ViewerWindow;

// The program's one top-level window: the folder and clipboard tabs, the picture list, the print
// group and the status bar. It gathers input and shows state; the work is done by the engine.
class MainWindow : public QMainWindow, private PrintRequestHost {
    Q_OBJECT
public:
    // Questions go to `prompter` and font choices to `fontChooser`; without them the window asks
    // with real dialogs.
    explicit MainWindow(AppState &state, Prompter *prompter = nullptr, FontChooser *fontChooser = nullptr,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    PictureTable *table() const { return m_table; }
    PictureListView *listView() const { return m_listView; }
    FolderTree *folderTree() const { return m_folderTree; }
    ViewerWindow *viewer() const; // null while no viewer is open

    // The one progress window of the output runs and the previews.
    ProgressWindowController &progressWindow() const { return *m_progress; }

    // What the check before printing is timed by: milliseconds that never go back, read once for
    // every picture it has looked at. A steady clock unless the tests hand in one they drive.
    using CheckClock = std::function<qint64()>;
    void setCheckClock(CheckClock clock) { m_checkClock = std::move(clock); }

    // The column roles as typed into the print group, read afresh at each call.
    ColumnRoles columnRoles() const;

    // Opens the paths of "quillmere PATH…": a folder is searched as "搜索" searches the folder chosen
    // in the tree, a list file (.txt) is imported as "导入Tessaly文本" imports it (without its
    // question: the user chose the file already), a workbook opens as "打开表格文件…" opens it, pictures
    // and several paths come in as a drop brings them. Paths that cannot be opened are named in one
    // message afterwards. OpenedPaths decides which path is which.
    void openPaths(const QStringList &paths);

    // Every status text of the program goes here and replaces the previous one.
    void setStatusText(const QString &text) override;
    QString statusText() const;

    // Carries out "准备打印": prints the whole table to the printer or to files.
    void startPrinting();

    // These carry out "保存作业…" (Ctrl+S), "打开作业…" (Ctrl+O) and a job file opened by its path, as
    // JobFileActions does them: the list, the column roles, the header and footer, the settings and
    // the card in one file.
    void saveJob();
    void openJob();
    bool openJobFile(const QString &path);

    // What only the windows keep track of.
    DesktopState &desktopState() { return m_desktop; }
    // Tells whether the settings are still those of the job opened last.
    const JobSettings &jobSettings() const { return m_jobSettings; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildFolderTab(QWidget *page);
    void buildClipboardTab(QWidget *page);
    void buildPrintGroup(QWidget *central);
    bool tableChangeRefused();
    void normaliseCaptionColumns();
    void searchChosenFolder();
    void searchFolder(QString folder); // as "搜索" does; the folder becomes the tree's search folder
    bool fileDragEvent(QEvent *event);
    void runSearch(const std::function<void(FolderSearch &)> &work);
    void openViewer();
    void prepareSettingsJob();
    std::function<void(int row)> rowChooser();

    QString headerText() override;
    QString footerText() override;
    PrintSettings openPrintSettings(const PrintJob *job) override;
    void letEventsThrough() override;
    bool printDespiteProblems(const QList<PictureProblem> &problems) override;
    void pictureWarnings(const QList<PictureProblem> &warnings) override;
    void waitFor(QFuture<void> reading) override;
    bool checkingPictures(int checked, int total) override;
    PrintRunObserver *runObserver() override;

    AppState &m_state;
    DesktopState m_desktop;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter &m_prompter;
    std::unique_ptr<FontChooser> m_ownFontChooser;
    FontChooser &m_fontChooser;
    std::unique_ptr<ProgressWindowController> m_progress;
    PictureTable *m_table;
    std::unique_ptr<ClipboardExchange> m_clipboard;
    TabControl *m_tabs = nullptr;
    PictureListView *m_listView = nullptr;
    FolderTree *m_folderTree = nullptr;
    QCheckBox *m_includeSubfolders = nullptr;
    QPointer<ViewerWindow> m_viewer;
    QPointer<QWidget> m_warnings; // the check's warnings, while they are shown
    PrintGroupBoxes m_printGroup;
    StatusLine *m_statusLabel = nullptr;
    std::unique_ptr<PrintProgressObserver> m_runObserver;
    // What the previews read, kept for the next preview while the program runs.
    std::unique_ptr<PreviewCache> m_previewCache = std::make_unique<PreviewCache>();
    CheckClock m_checkClock;
    std::optional<qint64> m_checkStarted; // the check before printing, while it runs
    qint64 m_checkTold = -1;              // when it was last shown, in its time; -1 before it was
    JobSettings m_jobSettings;
    std::unique_ptr<JobFileActions> m_jobFiles;
};
