#pragma once

#include "platform/backend/query_builder.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>

namespace velmora::app {

// One page of a long list and how many rows the whole list has.
struct RowPage {
    QJsonArray rows;
    qint64 total = 0;
};

// Reads page (from 0) of pageSize rows of query and counts all its rows; both requests run at
// the same time. The query must be ordered, so that the pages do not overlap. The rows read
// cost the same in a school of any size: only the page is sent.
//
//   co_return co_await readPage(school.select(QStringLiteral("students")).order(
//                                   QStringLiteral("full_name")), page, 50);
QCoro::Task<RowPage> readPage(backend::QueryBuilder query, int page, int pageSize);

} // namespace velmora::app
