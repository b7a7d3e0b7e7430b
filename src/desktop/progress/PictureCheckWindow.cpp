/*
 * Builds a dialog that lists problems found in pictures, one line each, under a notice that counts
 * them by kind. The constructor picks one of two forms from the problems themselves: warnings
 * alone get a modeless window with a close button, while a single graver problem makes it modal,
 * with a choice between printing and cancelling. printAnyway waits for that choice and returns it;
 * showWarnings returns at once and leaves the window open. In both, a double-click hands the
 * line's row number to the caller's chooseRow.
 */
#include "desktop/progress/PictureCheckWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// An empty list counts as warnings only, because all_of is true when there is nothing to test.
PictureCheckWindow::PictureCheckWindow(const QList<PictureProblem> &problems,
                                       std::function<void(int row)> chooseRow, QWidget *parent)
    : QDialog(parent)
    , m_list(new QTreeWidget(this))
    , m_warningsOnly(std::all_of(problems.begin(), problems.end(),
                                 [](const PictureProblem &problem) { return problem.warning; }))
{
    setObjectName(QStringLiteral("打印前检查图片窗口"));
    setWindowTitle(QStringLiteral("打印前检查图片"));
    setModal(!m_warningsOnly);

    // The sums below rely on each note being a warning too and on no count being one, or cards
    // would lose it twice. Of 10 problems with 4 warnings, 1 of them a note, and 2 counts, the
    // notice tells of 4 cards, 2 counts, 3 blurred pictures and 1 note.
    const auto warnings = std::count_if(problems.begin(), problems.end(),
                                        [](const PictureProblem &problem) { return problem.warning; });
    const auto notes = std::count_if(problems.begin(), problems.end(),
                                     [](const PictureProblem &problem) { return problem.note; });
    const auto counts = std::count_if(problems.begin(), problems.end(),
                                      [](const PictureProblem &problem) { return problem.count; });
    // Each kind of line is told by its own heading: a count that is no count prints whole cards,
    // and a cell the table's reading noted is a warning too.
    const auto cards = problems.size() - warnings - counts;
    QString told = cards > 0
        ? QStringLiteral("下面 %1 处不能完整打印：这些卡片只印出说明文字，或说明文字里有字会印成方框。")
              .arg(cards)
        : QString();
    if (counts > 0)
        told += QStringLiteral("%1 行的“份数”不是张数，这些行按“每张打印份数”打印。").arg(counts);
    if (warnings > notes)
        told += QStringLiteral("%1 张图片的像素太少，照常打印，但印出来会模糊。").arg(warnings - notes);
    if (notes > 0)
        told += QStringLiteral("%1 个单元格在表格文件里就是空的（原因一栏说明），照常打印。").arg(notes);
    auto *notice = new QLabel(told + QStringLiteral("双击一行可以在清单中选中它。"), this);
    notice->setObjectName(QStringLiteral("标签_检查说明"));
    notice->setWordWrap(true);

    m_list->setObjectName(QStringLiteral("列表框_检查结果"));
    m_list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("图片"), QStringLiteral("原因")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    QList<QTreeWidgetItem *> items;
    for (const PictureProblem &problem : problems) {
        auto *item = new QTreeWidgetItem({QString::number(problem.row), problem.path, problem.reason});
        // The double-click handler reads the row from here, so it does not depend on the text
        // shown.
        item->setData(0, Qt::UserRole, problem.row);
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(1, problem.path);
        items << item;
    }
    m_list->addTopLevelItems(items);
    m_list->header()->setStretchLastSection(true);
    m_list->resizeColumnToContents(0);
    m_list->setColumnWidth(1, 360);
    // The handler keeps its own copy of chooseRow, so whatever that refers to must last as long as
    // the window.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [chooseRow](QTreeWidgetItem *item) {
        if (chooseRow)
            chooseRow(item->data(0, Qt::UserRole).toInt());
    });

    auto *buttons = new QDialogButtonBox(this);
    if (m_warningsOnly) {
        QPushButton *close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("按钮_关闭"));
    } else {
        QPushButton *print = buttons->addButton(QStringLiteral("仍然打印(&P)"), QDialogButtonBox::AcceptRole);
        print->setObjectName(QStringLiteral("按钮_仍然打印"));
        QPushButton *cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("按钮_取消"));
        cancel->setDefault(true); // Enter does not print by accident
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    // A short list in a small window; a long one scrolls within a window of sensible height.
    const int rowHeight = m_list->fontMetrics().height() + 6;
    // With rows of 22 pixels, 1 problem gives 172, raised to 200; 5 give 260; 20 give 590, cut to
    // 520.
    resize(680, std::clamp(int(problems.size()) * rowHeight + 150, 200, 520));
}

// Needs at least one problem that is no warning: otherwise the window has no accepting button and
// the answer is false.
bool PictureCheckWindow::printAnyway(const QList<PictureProblem> &problems,
                                     std::function<void(int row)> chooseRow, QWidget *parent)
{
    PictureCheckWindow window(problems, std::move(chooseRow), parent);
    return window.exec() == QDialog::Accepted;
}

// The window deletes itself when closed, so the returned pointer must not be used after that.
PictureCheckWindow *PictureCheckWindow::showWarnings(const QList<PictureProblem> &warnings,
                                                     std::function<void(int row)> chooseRow, QWidget *parent)
{
    auto *window = new PictureCheckWindow(warnings, std::move(chooseRow), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
