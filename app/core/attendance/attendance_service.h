#pragma once

#include "app/core/attendance/attendance_rules.h"
#include "app/core/attendance/term_summary.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::attendance {

// What the register offers the caller.
struct AttendanceContext {
    bool isAdmin = false;
    QJsonArray years;   // id, name, is_current; the name that sorts highest first
    QJsonArray classes; // id, name, level, active; every active class for an administrator, the
                        // classes a teacher teaches (in any year) otherwise
    QSet<Scope> scopes; // the classes and years a teacher may mark; empty for an administrator
    QHash<QString, QJsonArray> terms; // by year id: the year's terms, as `terms` gives them
};

// One day of a class's register with the class's term summary.
struct ClassRegister {
    QJsonArray learners; // as `enrolledStudents` gives them
    QJsonArray days;     // as `dayRecords` gives them
    QList<LearnerTerm> summary;
    // Why the term summary could not be made (a term without its dates): the learners and the
    // day stand all the same, and the summary is empty.
    std::exception_ptr summaryFailure;
};

// Where one day of a class's register is saved.
struct RegisterDay {
    QString classId;
    QString yearId;
    QString termId;
    QDate date;
};

// The daily learner register and the term summaries that report cards print. Backend failures
// pass through unchanged.
class AttendanceService {
public:
    explicit AttendanceService(backend::BackendClient& client = sharedClient());

    // Every call refuses with "Please sign in." when nobody is signed in and with "Your school
    // profile could not be found." when the caller has no school.
    // Reads everything in one round trip: the caller's role, the offered classes, the years with
    // their terms and, for a teacher, the classes and years they are assigned to.
    QCoro::Task<AttendanceContext> context();
    QCoro::Task<QJsonArray> terms(QString yearId);
    // student_id with the embedded students (id, full_name, student_code, gender), by learner id
    // descending.
    QCoro::Task<QJsonArray> enrolledStudents(QString classId, QString yearId);
    // The class's rows of the date: id, student_id, status, note, attendance_date.
    QCoro::Task<QJsonArray> dayRecords(QString classId, QDate date);
    // The learner's status in the class's register of the date, none when not marked there.
    QCoro::Task<std::optional<QString>> learnerStatus(QString classId, QDate date,
                                                      QString studentId);

    // One learner's status of the day in the caller's school (a second save of the learner and
    // date replaces the first, its note cleared).
    QCoro::Task<void> saveDay(RegisterDay day, QString status, QString studentId);
    // Every given learner "present" on the day in one request; notes already saved stay.
    QCoro::Task<void> saveDayBatch(RegisterDay day, QStringList studentIds);

    // The learners, the day's rows and the term summary in one round trip; a summary that cannot
    // be made is told in `summaryFailure`, not thrown.
    QCoro::Task<ClassRegister> classRegister(QString classId, QString yearId, QString termId,
                                             QDate date);

    QCoro::Task<QList<LearnerTerm>> termSummary(QString classId, QString termId, QString yearId);
    // Writes the term summary as the official totals (`attendance_records`) in one request.
    QCoro::Task<void> syncTermSummary(QString classId, QString termId, QString yearId);

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::attendance
