#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::app {

// Names in the order people read them: by their letters as a dictionary orders them (Ẹ and Ẽ with
// E, Ɛ after E, Ɓ after B, case and marks counting only between otherwise equal names), the same
// whichever way a name was typed (Ẹ̀ as one letter or as E with its marks).
class NameOrder {
public:
    NameOrder();
    QCollatorSortKey key(const QString& name) const;
    bool before(const QString& first, const QString& second) const;

private:
    QCollator m_collator;
};

// Sorts rows by the name nameOf gives each, as NameOrder orders names; rows of the same name keep
// their order.
template <typename Rows, typename NameOf> void sortByName(Rows& rows, NameOf nameOf) {
    const NameOrder order;
    std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
    keys.reserve(static_cast<std::size_t>(rows.size()));
    for (std::size_t index = 0; index < static_cast<std::size_t>(rows.size()); ++index)
        keys.emplace_back(order.key(nameOf(rows[index])), index);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    Rows sorted;
    sorted.reserve(rows.size());
    for (const auto& [key, index] : keys)
        sorted.push_back(rows[index]);
    rows = std::move(sorted);
}

} // namespace velmora::app
