/*
 * Reads rows in bounded portions: one page together with a count of the whole list, or a long id
 * list slice by slice.
 */
#include "app/core/common/paged_read.h"

#include <algorithm>

namespace velmora::app {

QCoro::Task<RowPage> readPage(backend::QueryBuilder query, int page, int pageSize) {
    const int size = std::max(1, pageSize);
    const int first = std::max(0, page) * size;
    // Copied before range narrows the query, so the count is not limited to the page.
    backend::QueryBuilder counted = query;
    QCoro::Task<qint64> total = counted.count();
    // Both ends are inclusive: page 2 of 50 rows asks for 100 to 149.
    QCoro::Task<QJsonArray> rows = query.range(first, first + size - 1).execute();
    RowPage result;
    result.rows = co_await std::move(rows);
    result.total = co_await std::move(total);
    co_return result;
}

QCoro::Task<QJsonArray> readWhereIn(backend::QueryBuilder query, QString column, QStringList ids) {
    QJsonArray rows;
    for (qsizetype first = 0; first < ids.size(); first += idsPerRequest) {
        // Each slice starts from the unfiltered query, or the id filters would pile up; 450 ids go
        // out as 200, 200 and 50.
        backend::QueryBuilder slice = query;
        slice.in(column, ids.mid(first, idsPerRequest));
        const QJsonArray read = co_await slice.execute();
        for (const QJsonValue& row : read)
            rows.append(row);
    }
    co_return rows;
}

} // namespace velmora::app
