#include "core/ColumnRoles.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool titledAsNames(const QString &title)
{
    const QString t = title.trimmed();
    // "图片说明" is the caption column of the lists this program writes and reads.
    return t.contains(QStringLiteral("姓名")) || t.contains(QStringLiteral("名字"))
        || t == QStringLiteral("名称") || t == QStringLiteral("图片说明")
        || t.compare(QStringLiteral("name"), Qt::CaseInsensitive) == 0
        || t.endsWith(QStringLiteral(" name"), Qt::CaseInsensitive);
}

// Tells whether a cell holds words: not a number, a date, a time or a path.
bool holdsWords(const QString &cell)
{
    static const QRegularExpression figures(QStringLiteral("^[-+0-9０-９.．,:：/／年月日 ]*$"));
    const QString text = cell.trimmed();
    return !text.isEmpty() && !figures.match(text).hasMatch() && !text.contains(QLatin1Char('/'))
        && !text.contains(QLatin1Char('\\'));
}

} // namespace

int ColumnRoles::namesColumn(const QList<QStringList> &block, int pictureColumn)
{
    const QStringList titles = block.value(0);
    for (int column = 0; column < titles.size(); ++column)
        if (column != pictureColumn && titledAsNames(titles.at(column)))
            return column;
    // Without such a title, the first column of words among the first rows whose words are
    // mostly their own: a class or a category repeats its few words down the rows, names do not.
    constexpr int RowsLookedAt = 50;
    for (int column = 0; column < titles.size(); ++column) {
        if (column == pictureColumn)
            continue;
        QSet<QString> distinct;
        int words = 0;
        for (int row = 1; row < block.size() && row <= RowsLookedAt; ++row) {
            const QString cell = block.at(row).value(column).trimmed();
            if (holdsWords(cell)) {
                ++words;
                distinct.insert(cell);
            }
        }
        if (words > 0 && 2 * distinct.size() > words)
            return column;
    }
    return -1;
}
