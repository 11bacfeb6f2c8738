/*
 * Clamps the page and size, starts the count and the row request, then awaits both into one
 * RowPage.
 */
#include "app/core/services/paged_read.h"

#include <algorithm>

namespace velmora::app {

QCoro::Task<RowPage> readPage(backend::QueryBuilder query, int page, int pageSize) {
    const int size = std::max(1, pageSize);
    // Page 2 of size 50 asks for rows 100 to 149.
    const int first = std::max(0, page) * size;
    // Copied before range() narrows the query, so the count covers the whole list.
    backend::QueryBuilder counted = query;
    QCoro::Task<qint64> total = counted.count();
    QCoro::Task<QJsonArray> rows = query.range(first, first + size - 1).execute();
    RowPage result;
    result.rows = co_await std::move(rows);
    result.total = co_await std::move(total);
    co_return result;
}

} // namespace velmora::app
