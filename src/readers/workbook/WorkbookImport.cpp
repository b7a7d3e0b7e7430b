#include "readers/workbook/WorkbookImport.h"

#include "core/Prompter.h"
#include "readers/workbook/Workbook.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {

QString named(const QStringList &names, const QList<int> &which)
{
    QStringList shown;
    for (int i : which)
        shown << QStringLiteral("%1 %2").arg(i + 1).arg(names.at(i));
    return shown.join(QStringLiteral("、"));
}

} // namespace

WorkbookImport WorkbookImport::read(const QString &path, const QString &wanted, Prompter *prompter)
{
    WorkbookImport result;
    const auto refuse = [&](const QString &fault) {
        result.outcome = Outcome::Refused;
        result.message = QStringLiteral("无法打开表格文件“%1”：%2。").arg(path, fault);
        return result;
    };
    QString fault;
    const std::optional<Workbook> book = Workbook::open(path, &fault);
    if (!book)
        return refuse(fault);
    const QStringList names = book->sheetNames();
    const QList<int> withCells = book->sheetsWithCells();
    for (int i : withCells)
        result.sheetsWithCells << names.at(i);

    int sheet = -1;
    QHash<int, std::optional<SheetGrid::Block>> blocks; // the sheets read to be offered
    if (!wanted.isEmpty()) {
        sheet = int(names.indexOf(wanted));
        bool isNumber = false;
        const int number = wanted.toInt(&isNumber);
        if (sheet < 0 && isNumber && number >= 1 && number <= names.size())
            sheet = number - 1;
        if (sheet < 0) {
            QList<int> all;
            for (int i = 0; i < names.size(); ++i)
                all << i;
            return refuse(QStringLiteral("没有工作表“%1”（有：%2）").arg(wanted, named(names, all)));
        }
    } else if (withCells.isEmpty()) {
        return refuse(QStringLiteral("没有一张工作表有内容"));
    } else if (withCells.size() == 1) {
        sheet = withCells.first();
    } else if (!prompter) {
        result.outcome = Outcome::ChoiceNeeded;
        result.message = QStringLiteral("表格文件“%1”有 %2 张工作表有内容：%3。")
                             .arg(path)
                             .arg(withCells.size())
                             .arg(named(names, withCells));
        return result;
    } else {
        // Each sheet is offered with what it holds, and the one with the photos (or, without any,
        // the most rows) is preset: a notes sheet in front of the roster is not what Enter opens.
        QStringList offered;
        int preset = 0;
        std::pair<int, int> most{-1, -1}; // photos, then rows, of the preset sheet
        for (int i = 0; i < withCells.size(); ++i) {
            std::optional<SheetGrid::Block> read = book->read(withCells.at(i), &fault);
            const int rows = read ? int(std::max<qsizetype>(0, read->rows.size() - 1)) : 0;
            const int pictures = read ? read->pictures : 0;
            QString item = QStringLiteral("%1（%2 行").arg(result.sheetsWithCells.at(i)).arg(rows);
            if (pictures > 0)
                item += QStringLiteral("，照片 %1 张").arg(pictures);
            offered << item + QStringLiteral("）");
            if (std::pair(pictures, rows) > most) {
                most = {pictures, rows};
                preset = i;
            }
            blocks.insert(withCells.at(i), std::move(read));
        }
        const int chosen = prompter->chooseFromList(QStringLiteral("选择工作表"),
                                                    QStringLiteral(
                                                        "“%1”中有 %2 张工作表有内容，要打开哪一张？")
                                                        .arg(QFileInfo(path).fileName())
                                                        .arg(withCells.size()),
                                                    offered, preset);
        if (chosen < 0 || chosen >= withCells.size()) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
        sheet = withCells.at(chosen);
    }
    const std::optional<SheetGrid::Block> block = blocks.contains(sheet) && blocks.value(sheet)
        ? blocks.value(sheet)
        : book->read(sheet, &fault);
    if (!block)
        return refuse(fault);
    if (block->rows.isEmpty())
        return refuse(QStringLiteral("工作表“%1”没有内容").arg(names.at(sheet)));
    result.outcome = Outcome::Read;
    result.rows = block->rows;
    result.pictures = block->pictures;
    result.pictureColumn = block->pictureColumn;
    result.sheet = names.at(sheet);
    return result;
}

QString WorkbookImport::summary() const
{
    QString text =
        QStringLiteral("工作表“%1”：%2 行").arg(sheet).arg(std::max<qsizetype>(0, rows.size() - 1));
    if (pictures > 0)
        text += QStringLiteral("，照片 %1 张在第 %2 列“%3”")
                    .arg(pictures)
                    .arg(pictureColumn + 1)
                    .arg(rows.value(0).value(pictureColumn));
    return text;
}
