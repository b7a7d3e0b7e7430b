/*
 * Shows a PictureTable as a flat list and turns menu choices into signals. The view shares the
 * table's selection model and takes its column widths from the table, again whenever columns are
 * inserted or the model is reset. Nothing here changes the table: each menu entry only emits a
 * request for the receiver to carry out.
 */
#include "desktop/widgets/PictureListView.h"

#include "core/PictureTable.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QToolTip>

PictureListView::PictureListView(PictureTable *table, QWidget *parent)
    : QTreeView(parent)
    , m_table(table)
    , m_menu(new QMenu(this))
{
    setModel(table);
    // Must follow setModel, which installs a new selection model of its own; in the other order
    // the view would no longer share the table's selection.
    setSelectionModel(table->selectionModel());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Connected after setModel, so the header has handled the new columns before their sections
    // are resized.
    connect(table, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex &, int first, int last) { applyColumnWidths(first, last); });
    connect(table, &QAbstractItemModel::modelReset, this,
            [this] { applyColumnWidths(0, m_table->columnCount() - 1); });
    // The connections only serve later changes; columns the table already has get their widths
    // here.
    applyColumnWidths(0, m_table->columnCount() - 1);

    m_menu->setObjectName(QStringLiteral("菜单_高级表格操作"));
    m_menu->addAction(QStringLiteral("删除当前行"), this, &PictureListView::deleteRowRequested);
    m_menu->addAction(QStringLiteral("删除空白列"), this, &PictureListView::deleteBlankColumnsRequested);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("粘贴到表格"), this, &PictureListView::pasteRequested);
    m_menu->addAction(QStringLiteral("复制表格"), this, &PictureListView::copyRequested);
    m_menu->addSeparator();
    m_saveJob = m_menu->addAction(QStringLiteral("保存作业…"), this, &PictureListView::saveJobRequested);
    m_saveJob->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_openJob = m_menu->addAction(QStringLiteral("打开作业…"), this, &PictureListView::openJobRequested);
    m_openJob->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Ctrl+O opens jobs; a workbook is the same key with Shift.
    m_openWorkbook = m_menu->addAction(QStringLiteral("打开表格文件…"), this,
                                       &PictureListView::openWorkbookRequested);
    m_openWorkbook->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
}

// Both ends are included. A table without columns gives first 0 and last -1, and the loop does not
// run.
void PictureListView::applyColumnWidths(int first, int last)
{
    for (int column = first; column <= last; ++column)
        header()->resizeSection(column, m_table->columnWidth(column));
}

void PictureListView::contextMenuEvent(QContextMenuEvent *event)
{
    // popup returns at once instead of waiting for a choice; the choice arrives later through the
    // signals connected in the constructor.
    m_menu->popup(event->globalPos());
    event->accept();
}

bool PictureListView::viewportEvent(QEvent *event)
{
    // The list's tip is about the whole list, wherever the mouse rests on it.
    if (event->type() == QEvent::ToolTip) {
        // The base class would ask the item under the mouse for its own tip; returning true ends
        // the handling before that.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), toolTip(), viewport());
        return true;
    }
    return QTreeView::viewportEvent(event);
}
