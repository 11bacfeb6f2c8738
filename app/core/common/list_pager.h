#pragma once

#include <QList>
#include <algorithm>

namespace velmora::app {

// Splits a filtered list into pages of a fixed size for a page's "previous"/"next" controls.
// The page index is kept inside the list: it moves back when the list shrinks under it.
class ListPager {
public:
    explicit ListPager(int pageSize)
        : m_pageSize(std::max(1, pageSize)) {}

    int pageSize() const { return m_pageSize; }
    int page() const { return m_page; }
    // At least 1, also for an empty list.
    int pageCount(qsizetype itemCount) const {
        return std::max(1, static_cast<int>((itemCount + m_pageSize - 1) / m_pageSize));
    }
    void setPage(int page, qsizetype itemCount) {
        m_page = std::clamp(page, 0, pageCount(itemCount) - 1);
    }
    bool hasPrevious() const { return m_page > 0; }
    bool hasNext(qsizetype itemCount) const { return m_page + 1 < pageCount(itemCount); }

    // The items of the current page (after clamping the page to the list).
    template <typename T> QList<T> slice(const QList<T>& items) {
        setPage(m_page, items.size());
        return items.mid(static_cast<qsizetype>(m_page) * m_pageSize, m_pageSize);
    }

private:
    int m_pageSize;
    int m_page = 0;
};

} // namespace velmora::app
