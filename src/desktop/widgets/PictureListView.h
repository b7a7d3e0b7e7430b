#pragma once

#include <QTreeView>

class PictureTable;
class QAction;
class QMenu;

// The picture table shown in report style: one line per row, titled columns with the table's
// widths and alignments, whole-row selection shared with the table, and the table menu on a
// right click. The menu's items are requests: the window decides whether the table may change
// now (not while a search fills it or a run reads it).
class PictureListView : public QTreeView {
    Q_OBJECT
public:
    explicit PictureListView(PictureTable *table, QWidget *parent = nullptr);

    PictureTable *table() const { return m_table; }
    QMenu *tableMenu() const { return m_menu; }
    // The menu's items with a shortcut (Ctrl+S, Ctrl+O, Ctrl+Shift+O): the window that holds the
    // list takes them too, so that they work while the menu is closed.
    QList<QAction *> shortcutActions() const { return {m_saveJob, m_openJob, m_openWorkbook}; }

signals:
    void deleteRowRequested();          // "删除当前行"
    void deleteBlankColumnsRequested(); // "删除空白列"
    void pasteRequested();              // "粘贴到表格"
    void copyRequested();               // "复制表格"
    void saveJobRequested();            // "保存作业…"
    void openJobRequested();            // "打开作业…"
    void openWorkbookRequested();       // "打开表格文件…"

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void applyColumnWidths(int first, int last);

    PictureTable *m_table;
    QMenu *m_menu;
    QAction *m_saveJob = nullptr;
    QAction *m_openJob = nullptr;
    QAction *m_openWorkbook = nullptr;
};
