#pragma once

#include "app/core/common/my_school.h"
#include "app/core/common/shared_client.h"
#include "app/core/statistics/ges_class_counts.h"
#include "app/core/statistics/ges_school.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::statistics {

// The enrolment figures of the caller's school for the district return. Backend failures pass
// through; a caller without a school is refused with "Your school profile could not be found.".
class GesStatisticsService {
public:
    static constexpr int pageSize = 500;

    explicit GesStatisticsService(backend::BackendClient& client = sharedClient());

    // The counts of the classes of levels 2 to 9 over the enrolments of the academic year, with
    // ages on the reference date.
    QCoro::Task<QList<GesClassCount>> load(QString academicYearId, QDate reference);
    // The school's name and EMIS code, for the workbooks' headings.
    QCoro::Task<GesSchool> school();

private:
    // Every row of the school's table, read in pages of pageSize ordered by id, until a page
    // comes back shorter.
    QCoro::Task<QJsonArray> allRows(MySchool school, QString table, QString columns,
                                    std::optional<QString> yearId = std::nullopt);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::statistics
