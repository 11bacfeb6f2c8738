#pragma once

#include "platform/backend/query_builder.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QStringList>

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

// How many ids readWhereIn sends in one request: its request line stays near 8 KB.
inline constexpr int idsPerRequest = 200;

// The rows of query whose column is one of ids, read in slices of idsPerRequest ids, one request
// after the other, and joined in slice order; a school of any size keeps its request lines short.
// Without ids it sends nothing and reads no rows.
QCoro::Task<QJsonArray> readWhereIn(backend::QueryBuilder query, QString column, QStringList ids);

} // namespace velmora::app
