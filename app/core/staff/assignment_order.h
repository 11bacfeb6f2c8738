#pragma once

#include "platform/backend/query_builder.h"

namespace velmora::app::staff {

// Teaching assignments in the one order every list of them shows: the latest year first, then as
// they were made. The year alone leaves the rows of one year in whatever order the database finds
// them, which may change from one read to the next and move a list read again under the user.
inline backend::QueryBuilder& inAssignmentOrder(backend::QueryBuilder& read) {
    return read.order(QStringLiteral("academic_year_id"), false)
        .order(QStringLiteral("created_at"))
        .order(QStringLiteral("id"));
}

} // namespace velmora::app::staff
