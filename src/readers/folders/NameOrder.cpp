#include "readers/folders/NameOrder.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// Qt collates the C locale byte-wise, numbers and case included; the interface is Chinese, so a
// system without a language of its own sorts as a Chinese desktop would.
QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Chinese, QLocale::China);
    return system;
}

} // namespace

NameOrder::NameOrder()
    : m_collator(collationLocale())
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void NameOrder::sort(QStringList &names) const
{
    // Each name gets one key rather than a collation per comparison, so thousands of names stay
    // cheap.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(m_collator.sortKey(names.at(i)), i);
    std::sort(keys.begin(), keys.end(), [&names](const auto &a, const auto &b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : names.at(a.second) < names.at(b.second);
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto &key : keys)
        sorted.append(names.at(key.second));
    names = std::move(sorted);
}
