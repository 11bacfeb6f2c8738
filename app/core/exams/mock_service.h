#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::exams {

// Basic 9 mock sittings through their remote procedures: the catalogue, creating a sitting, its
// register and results, saving marks, publishing and reopening, index numbers and progress
// across published sittings. Holds no state; the server works out the caller's school and role
// from the session and refuses with sentences beginning "Mock: ". A reply of the wrong shape
// fails the call.
class MockService {
public:
    explicit MockService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QJsonObject> catalogue();
    // The new sitting: an object whose `id` is the sitting's id.
    QCoro::Task<QJsonObject> create(QString classId, QString yearId, QString title,
                                    QString examDate, QJsonArray papers, QList<double> minima);
    // The sitting record: status, revision, papers, learners and marks.
    QCoro::Task<QJsonObject> sittingRegister(QString sittingId);
    // The sitting's summary and one result row per learner and subject.
    QCoro::Task<QJsonObject> results(QString sittingId);
    // action is "save_marks", "publish" or "reopen"; revision is that of the record last read.
    // Answers the changed sitting record with its new revision.
    QCoro::Task<QJsonObject> save(QString sittingId, QString action, QJsonObject values,
                                  int revision);
    // rows: one {student_id, index_number} per learner of the sitting.
    QCoro::Task<QJsonObject> assignIndexNumbers(QString sittingId, QJsonArray rows);
    // The published sittings of the class and year with their result rows, earliest first.
    QCoro::Task<QJsonArray> progress(QString classId, QString yearId);
    // The signed-in user's id; empty when nobody is signed in.
    QString userId() const;

private:
    QCoro::Task<QJsonObject> object(QString procedure, QJsonObject parameters = {});

    backend::BackendClient& m_client;
};

} // namespace velmora::app::exams
