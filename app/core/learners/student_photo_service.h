#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}
namespace velmora::ui {
struct PickedImage;
}

namespace velmora::app::learners {

// Learner photos in the private bucket "student-photos", stored under
// "<school id>/<learner id>/<epoch ms>.<extension>" and shown through signed addresses.
class StudentPhotoService {
public:
    explicit StudentPhotoService(backend::BackendClient& client = sharedClient());

    // Stores the picked image and returns its object path. Throws a FormatError for an empty file
    // or one over 2 MiB (before any request); storage failures pass through.
    QCoro::Task<QString> upload(ui::PickedImage file, QString schoolId, QString studentId);
    // An address to load the photo from, or none; never throws.
    QCoro::Task<std::optional<QString>> signedUrl(std::optional<QString> reference);
    // Removes the photo when it lies in the school's own folder; never throws.
    QCoro::Task<void> deletePhoto(std::optional<QString> reference, QString schoolId);

    static inline const QString bucket = QStringLiteral("student-photos");

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::learners
