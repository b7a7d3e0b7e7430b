#pragma once

#include "jobs/PictureCheck.h"

#include <QDialog>
#include <QList>

#include <functional>

class QTreeWidget;

// "打印前检查图片": the rows whose pictures will not print whole, found before any paper is used,
// and those that print with too few pixels: row number, path as written in the list and why.
// "仍然打印" (Alt+P) prints anyway, "取消" (Alt+C, Escape, Enter) leaves everything as it was;
// double-clicking a line selects its row in the main window's list.
class PictureCheckWindow : public QDialog {
    Q_OBJECT
public:
    PictureCheckWindow(const QList<PictureProblem> &problems, std::function<void(int row)> chooseRow,
                       QWidget *parent = nullptr);

    // Shows the window modally: true for "仍然打印".
    static bool printAnyway(const QList<PictureProblem> &problems, std::function<void(int row)> chooseRow,
                            QWidget *parent);

    // Warnings alone hold nothing up: the window shows them beside the print, "关闭" (Escape)
    // closes it, and it goes when closed.
    static PictureCheckWindow *showWarnings(const QList<PictureProblem> &warnings,
                                            std::function<void(int row)> chooseRow, QWidget *parent);

private:
    QTreeWidget *m_list;
    bool m_warningsOnly;
};
