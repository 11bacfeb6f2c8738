#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {

class ValueNotifier;

// The school profile texts the settings page saves.
struct SchoolProfileForm {
    QString name;
    QString schoolCode; // blank keeps the stored code
    QString region;
    QString district;
    QString address;
    QString phone;
    QString email;
    QString logoUrl;
};

// School profile, academic years and terms, set-up counts, staff accounts and invitations, with
// an audit entry for each change.
class AdminService {
public:
    explicit AdminService(backend::BackendClient& client);

    // The current school row (a QJsonObject) or nothing; the workspace shell listens to it.
    static ValueNotifier& schoolProfileNotifier();

    QCoro::Task<std::optional<QJsonObject>> profile();
    QCoro::Task<QJsonObject> school();
    QCoro::Task<void> updateSchool(SchoolProfileForm form);
    QCoro::Task<QJsonArray> academicYears();
    QCoro::Task<void> createAcademicYear(QString name);
    QCoro::Task<void> ensureTerms(QString academicYearId);
    QCoro::Task<void> updateTerm(QString termId, std::optional<QDateTime> start,
                                 std::optional<QDateTime> end);
    QCoro::Task<void> setCurrentAcademicYear(QString academicYearId);
    QCoro::Task<QJsonArray> setupCounts();
    QCoro::Task<QJsonArray> users();
    QCoro::Task<QJsonArray> invitations();

private:
    QCoro::Task<QString> requireSchool();
    QCoro::Task<qsizetype> countIds(QString table, QString school, bool withCatalogue);
    QCoro::Task<void> audit(QString action, QString entityType, QString entityId,
                            QJsonObject details);

    backend::BackendClient& m_client;
};

} // namespace velmora::app
