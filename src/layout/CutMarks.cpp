#include "layout/CutMarks.h"

#include "layout/PageLayout.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

QList<QLineF> cutMarks(const PageLayout &layout, int cardsOnPage)
{
    const double length = CutMarkLength * layout.unitsPerMillimetre();
    const double bx = layout.bleedX;
    const double by = layout.bleedY;
    // Every cell of the grid is kept clear, a card printed or an empty cell alike; a mark runs
    // from where its card (with its bleed) ends to the next cell's, or its length into a margin.
    const auto rect = [&](int row, int column) {
        const CellRect c = cellRect(layout, row, column);
        return QRectF(double(c.left) - bx, double(c.top) - by, double(c.width) + 2 * bx,
                      double(c.height) + 2 * by);
    };

    QList<QLineF> marks;
    std::set<std::tuple<qint64, qint64, qint64, qint64>> drawn;
    const auto add = [&](QPointF from, QPointF to) {
        if (QLineF(from, to).length() <= 0)
            return;
        if (std::tie(to.rx(), to.ry()) < std::tie(from.rx(), from.ry()))
            std::swap(from, to);
        // Two neighbours' marks along one shared edge are one line.
        const auto key = [](double v) { return qint64(std::llround(v * 1000)); };
        if (!drawn.insert({key(from.x()), key(from.y()), key(to.x()), key(to.y())}).second)
            return;
        marks.append(QLineF(from, to));
    };

    const int cards = std::min(cardsOnPage, layout.rows * layout.columns);
    for (int k = 0; k < cards; ++k) {
        const int row = k / layout.columns;
        const int column = k % layout.columns;
        const QRectF card = rect(row, column);
        const CellRect cell = cellRect(layout, row, column);
        const double left = cell.left;
        const double right = double(cell.left) + cell.width;
        const double top = cell.top;
        const double bottom = double(cell.top) + cell.height;
        // Marks run up and down along both sides, to the cell above and below or into the margin.
        const double up = row > 0 ? std::max(card.top() - length, rect(row - 1, column).bottom())
                                  : card.top() - length;
        const double down = row + 1 < layout.rows
            ? std::min(card.bottom() + length, rect(row + 1, column).top())
            : card.bottom() + length;
        const double towardsLeft = column > 0 ? std::max(card.left() - length, rect(row, column - 1).right())
                                              : card.left() - length;
        const double towardsRight = column + 1 < layout.columns
            ? std::min(card.right() + length, rect(row, column + 1).left())
            : card.right() + length;
        for (const double x : {left, right}) {
            if (up < card.top())
                add({x, card.top()}, {x, up});
            if (down > card.bottom())
                add({x, card.bottom()}, {x, down});
        }
        for (const double y : {top, bottom}) {
            if (towardsLeft < card.left())
                add({card.left(), y}, {towardsLeft, y});
            if (towardsRight > card.right())
                add({card.right(), y}, {towardsRight, y});
        }
    }
    return marks;
}
