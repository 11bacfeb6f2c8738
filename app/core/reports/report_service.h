#pragma once

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/shared_client.h"
#include "app/core/learners/student_photo_service.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::reports {

// The learners of a term with the term they are of.
struct TermLearners {
    QString termId; // empty: the school has no such term
    QJsonArray learners;
};

// Everything a learner's term report card shows, as one report map (student, term, class,
// subjects, attendance, details, school, report_context, summary), and the report details with
// their publication. The single report is assembled here; a class's reports are built by the
// backend in one call with the same definition of every figure: only approved results of the
// class's active subjects count towards the total, the average (over the active subjects) and the
// position (competition rank among the learners with every active subject approved).
class ReportService {
public:
    static inline const QString signInRefusal = QStringLiteral("Please sign in.");
    static inline const QString notEnrolled =
        QStringLiteral("This learner is not enrolled in a class for the selected academic year.");

    explicit ReportService(backend::BackendClient& client = sharedClient());

    // Whether the caller is the school administrator; false when signed out.
    QCoro::Task<bool> canManage();
    // The school's terms with their academic year, grouped by year, latest start first.
    QCoro::Task<QJsonArray> terms();
    // The same for a caller its host has read already.
    QCoro::Task<QJsonArray> terms(Caller caller);
    // The enrolments of the term's academic year (every class and status) with the learner and
    // the class, by the learner's name.
    QCoro::Task<QJsonArray> studentsForTerm(QString termId);
    // The same for the given term, or, without one, for the term the report card opens on
    // (report_card_rules::currentTermId of terms() on today), chosen by the backend so that the
    // learners come in the same round trip as the term list.
    QCoro::Task<TermLearners> termLearners(std::optional<QString> termId, QDate today);
    QCoro::Task<QJsonObject> buildReport(QString studentId, QString termId);
    // The backend's report maps of up to 100 learners of a class: `reports` (with signed photo
    // addresses added) and `skipped`.
    QCoro::Task<QJsonObject> batchReports(QString termId, QString classId, QStringList studentIds);
    // Writes the given detail fields; the publication stays as it is.
    QCoro::Task<void> saveDetails(QString studentId, QString termId, QJsonObject values);
    QCoro::Task<void> publish(QString studentId, QString termId);
    QCoro::Task<void> unpublish(QString studentId, QString termId);
    // Stores the school's report-card style whole (the backend allows its administrator only).
    QCoro::Task<void> saveStylePreferences(QJsonObject preferences);
    // The caller's school row, or none when signed out or without a school.
    QCoro::Task<std::optional<QJsonObject>> school();

private:
    QCoro::Task<MySchool> mySchool();
    QCoro::Task<QJsonObject> withSignedPhoto(QJsonObject student);

    backend::BackendClient& m_client;
    learners::StudentPhotoService m_photos;
};

} // namespace velmora::app::reports
