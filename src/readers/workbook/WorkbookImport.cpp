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

// Gives a column's letters as a spreadsheet names it: A … Z, AA ….
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString cellName(const SheetGrid::Place &place)
{
    return QStringLiteral("第 %1 行 %2 列").arg(place.row + 1).arg(columnLetters(place.column));
}

// Tells the cells whose formula has no stored result: the status line names the first few, the
// table each one it holds.
void noteFormulas(const SheetGrid::Block &block, WorkbookImport &result)
{
    const QList<SheetGrid::Place> &cells = block.formulasWithoutResult;
    if (cells.isEmpty())
        return;
    constexpr qsizetype Named = 3;
    QStringList names;
    for (qsizetype i = 0; i < std::min(Named, cells.size()); ++i)
        names << cellName(cells.at(i));
    result.notes += (result.notes.isEmpty() ? QString() : QStringLiteral("；"))
        + names.join(QStringLiteral("、"))
        + (cells.size() > Named ? QStringLiteral("等 %1 个单元格").arg(cells.size()) : QString())
        + QStringLiteral("的公式没有保存结果");
    const QStringList titles = block.rows.value(0);
    for (const SheetGrid::Place &place : cells) {
        if (place.row < 1 || place.row >= block.rows.size() || place.column >= titles.size())
            continue;
        result.cellNotes.append({place.row - 1, place.column,
                                 QStringLiteral("“%1”一栏的公式没有保存结果，印出来是空的（表格文件%2）")
                                     .arg(titles.at(place.column), cellName(place))});
    }
}

// Lays out the pictures of a sheet without cells as dropped pictures come into the list: one row
// each, numbered, with the program's own columns, the sheet as their category and the picture's
// name without its suffix as its caption.
void listPictures(SheetGrid::Block &block, const QString &sheet, WorkbookImport &result)
{
    block.rows = {{QStringLiteral("序号"), QStringLiteral("图片名全称"), QStringLiteral("图片类别"),
                   QStringLiteral("图片说明")}};
    for (const QString &path : std::as_const(block.picturesAlone)) {
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
        block.rows.append(
            {QString::number(block.rows.size()), path, sheet, point < 0 ? name : name.left(point)});
    }
    block.pictures = int(block.picturesAlone.size());
    block.pictureColumn = 1;
    result.notes = QStringLiteral("这张工作表没有表格，只有图片：每张图片列为一行");
}

} // namespace

WorkbookImport WorkbookImport::read(const QString &path, const QString &wanted, Prompter *prompter,
                                    const std::function<bool()> &goingOn)
{
    WorkbookImport result;
    const auto stopped = [&] { return goingOn && !goingOn(); };
    // A reading that was stopped is no fault of the file's: whatever it met is left untold.
    const auto refuse = [&](const QString &fault) {
        result.outcome = stopped() ? Outcome::Cancelled : Outcome::Refused;
        if (result.outcome == Outcome::Refused)
            result.message = QStringLiteral("无法打开表格文件“%1”：%2。").arg(path, fault);
        return result;
    };
    QString fault;
    const std::optional<Workbook> book = Workbook::open(path, &fault, goingOn);
    if (!book || stopped())
        return refuse(fault);
    const QStringList names = book->sheetNames();
    const QList<int> withCells = book->sheetsWithCells();
    for (int i : withCells)
        result.sheetsWithCells << names.at(i);

    int sheet = -1;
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
        // No sheet holds cells: the first that holds pictures gives them as a list.
        for (int i = 0; i < names.size() && sheet < 0; ++i) {
            std::optional<SheetGrid::Block> pictures = book->read(i, &fault);
            if (!pictures || stopped())
                return refuse(fault);
            if (!pictures->picturesAlone.isEmpty())
                sheet = i;
        }
        if (sheet < 0)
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
            // Only the counts are kept: the chosen sheet is read again, so that the sheets
            // offered are never all held at once.
            const std::optional<SheetGrid::Block> read = book->read(withCells.at(i), &fault);
            if (stopped())
                return refuse(fault);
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
    std::optional<SheetGrid::Block> block = book->read(sheet, &fault);
    if (!block || stopped())
        return refuse(fault);
    if (block->rows.isEmpty() && !block->picturesAlone.isEmpty())
        listPictures(*block, names.at(sheet), result);
    if (block->rows.isEmpty())
        return refuse(QStringLiteral("工作表“%1”没有内容").arg(names.at(sheet)));
    result.outcome = Outcome::Read;
    result.rows = block->rows;
    result.pictures = block->pictures;
    result.pictureColumn = block->pictureColumn;
    result.sheet = names.at(sheet);
    noteFormulas(*block, result);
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
