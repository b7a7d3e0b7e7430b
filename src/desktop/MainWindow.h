#pragma once

#include "core/ColumnRoles.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

struct AppState;
class ClipboardExchange;
class FolderSearch;
class FolderTree;
class PictureListView;
class PictureTable;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TabControl;
class ViewerWindow;

// The program's one top-level window: the folder and clipboard tabs, the picture list, the print
// group and the status bar. It gathers input and shows state; the work is done by the engine.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Questions go to `prompter`; without one the window asks with real dialogs.
    explicit MainWindow(AppState &state, Prompter *prompter = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    PictureTable *table() const { return m_table; }
    PictureListView *listView() const { return m_listView; }
    FolderTree *folderTree() const { return m_folderTree; }
    ViewerWindow *viewer() const; // null while no viewer is open

    // The column roles as typed into the print group, read afresh at each call.
    ColumnRoles columnRoles() const;

    // Every status text of the program goes here and replaces the previous one.
    void setStatusText(const QString &text);
    QString statusText() const;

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
    bool fileDragEvent(QEvent *event);
    void runSearch(const std::function<void(FolderSearch &)> &work);
    void openViewer();

    AppState &m_state;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter &m_prompter;
    PictureTable *m_table;
    std::unique_ptr<ClipboardExchange> m_clipboard;
    TabControl *m_tabs = nullptr;
    PictureListView *m_listView = nullptr;
    FolderTree *m_folderTree = nullptr;
    QCheckBox *m_includeSubfolders = nullptr;
    QPointer<ViewerWindow> m_viewer;
    QLineEdit *m_headerEdit = nullptr;
    QLineEdit *m_footerEdit = nullptr;
    QCheckBox *m_groupByCategory = nullptr;
    QLineEdit *m_categoryColumn = nullptr;
    QLineEdit *m_locationColumn = nullptr;
    QLineEdit *m_captionColumns = nullptr;
    QLabel *m_statusLabel = nullptr;
};
