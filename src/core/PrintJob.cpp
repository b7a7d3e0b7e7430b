/*
 * Expands rows with their counts into single cards, keeping the row order.
 */
#include "core/PrintJob.h"

#include <algorithm>

PrintJob cardsOfRows(const PrintJob &rows, int copiesEach)
{
    if (rows.copies.isEmpty())
        return rows;
    PrintJob cards;
    cards.header = rows.header;
    cards.footer = rows.footer;
    for (qsizetype i = 0; i < rows.paths.size(); ++i) {
        // A row without a count is treated as -1, and 0 prints nothing: with copiesEach 2, counts
        // of -1, 0 and 3 give 2, 0 and 3 cards.
        const int count = rows.copies.value(i, -1);
        for (int n = count < 0 ? std::max(1, copiesEach) : count; n > 0; --n) {
            cards.paths.append(rows.paths.at(i));
            cards.captions.append(rows.captions.value(i));
        }
    }
    return cards;
}
