#pragma once

#include "app/core/common/my_school.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class QDate;
class QDateTime;

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {

// The signed-in user's id from the client's auth state; empty when nobody is signed in.
QString currentUserId(backend::BackendClient& client);

// The caller's `school_users` row with the given columns, or none when signed out or without a
// row (no request is sent when signed out).
QCoro::Task<std::optional<QJsonObject>> readStaffRow(backend::BackendClient& client,
                                                     QString columns);

// The row's `school_id` as text, empty when the row is missing or holds none.
QString schoolIdOf(const std::optional<QJsonObject>& row);

// A calendar day as "yyyy-MM-dd", null when none is given.
QJsonValue dayValue(const std::optional<QDate>& day);
// Trimmed text, or null when the text is blank.
QJsonValue cleanText(const QString& text);

// The caller's school; refuses with "Please sign in." when nobody is signed in (no request is
// sent) and as MySchool::resolve does when the caller has no school.
QCoro::Task<MySchool> signedInSchool(backend::BackendClient& client);
// The rows of a read of the caller's own school (`MySchool::ownRows`), sent beside the caller's
// row (`readOwnSchool`); refuses as signedInSchool does.
QCoro::Task<QJsonArray> readSignedInSchool(backend::BackendClient& client,
                                           backend::QueryBuilder read);

// The caller's school's academic years (id, name, is_current), the name that sorts highest first.
// Refuses as signedInSchool does.
QCoro::Task<QJsonArray> readSchoolYears(backend::BackendClient& client);
// The terms of the year (id, name, start_date, end_date, academic_year_id), the one that starts
// last first and those without a start date last. Refuses as signedInSchool does.
QCoro::Task<QJsonArray> readYearTerms(backend::BackendClient& client, QString yearId);

// The lists a school's pickers offer, each read inside the caller's school and refused as
// MySchool::resolve(client, refusal) refuses.
// Academic years (id, name, is_current): the current year first, then the name that sorts highest.
QCoro::Task<QJsonArray> readYearsCurrentFirst(backend::BackendClient& client, QString refusal);
// Active learners with the given columns, by full name from the end of the alphabet.
QCoro::Task<QJsonArray>
readActiveLearners(backend::BackendClient& client, QString refusal,
                   QString columns = QStringLiteral("id,full_name,student_code"));
// Active classes (id, name, level), the highest level first, then by name.
QCoro::Task<QJsonArray> readActiveClasses(backend::BackendClient& client, QString refusal);

} // namespace velmora::app
