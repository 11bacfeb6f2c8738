/*
 * Runs a profile save in an order that keeps the school row pointing at an existing logo: new
 * image up first, row update second, old file removed last. If the update fails, the row is read
 * back to decide whether the new file can go, and the first error is then thrown on.
 */
#include "app/core/school/school_profile_save.h"

#include "app/core/common/my_school.h"
#include "app/core/school/school_logo_service.h"
#include "platform/backend/backend_client.h"

namespace velmora::app::school {

SchoolProfileSave::SchoolProfileSave(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QString> SchoolProfileSave::save(SchoolProfileForm form, LogoChange logo) {
    const MySchool school = co_await MySchool::resolve(
        m_client, QStringLiteral("Your account is not linked to a school."));
    const QString previous = logo.stored.trimmed();
    SchoolLogoService logos(m_client);
    // Stays empty unless an upload finished, and the later steps use that to tell whether there is
    // a new file. An upload that throws ends the save here, before the row is touched.
    QString uploaded;
    if (logo.picked)
        uploaded = co_await logos.upload(*logo.picked, school.id());
    form.logoUrl = logo.picked ? uploaded : logo.remove ? QString() : previous;
    // The language forbids co_await inside a catch handler, so the error is kept here and the
    // clean-up runs after the block.
    std::exception_ptr failure;
    try {
        co_await AdminService(m_client).updateSchool(form);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!uploaded.isEmpty())
            co_await dropUnusedUpload(uploaded, school.id());
        std::rethrow_exception(failure);
    }
    // With neither a picked image nor `remove`, logoUrl equals previous and nothing is deleted.
    if (!previous.isEmpty() && form.logoUrl != previous && (logo.remove || !uploaded.isEmpty()))
        co_await logos.deleteStored(previous, school.id());
    co_return form.logoUrl;
}

QCoro::Task<void> SchoolProfileSave::dropUnusedUpload(QString uploaded, QString schoolId) {
    std::optional<QJsonObject> row;
    try {
        row = co_await m_client.from(QStringLiteral("schools"))
                  .select(QStringLiteral("logo_url"))
                  .eq(QStringLiteral("id"), schoolId)
                  .maybeSingle();
    } catch (const std::exception&) {
        // Whether the row refers to the upload is unknown: a file too many is better than a
        // school whose logo points at nothing.
        co_return;
    }
    const QString stored =
        row ? row->value(QStringLiteral("logo_url")).toString().trimmed() : QString();
    const std::optional<QString> storedPath =
        SchoolLogoService::pathFromStoredValue(stored, schoolId);
    // The row may hold a bare path while the upload is a full address, so the paths are compared
    // too. Testing storedPath first keeps two empty results from counting as a match.
    if (stored == uploaded ||
        (storedPath && storedPath == SchoolLogoService::pathFromStoredValue(uploaded, schoolId)))
        co_return;
    co_await SchoolLogoService(m_client).deleteStored(uploaded, schoolId);
}

} // namespace velmora::app::school
