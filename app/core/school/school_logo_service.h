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

namespace velmora::app::school {

// The school's logo in the public bucket "school-logos", under "<school id>/logo-<epoch ms>.<ext>".
class SchoolLogoService {
public:
    explicit SchoolLogoService(backend::BackendClient& client = sharedClient());

    // Stores the picked image and returns its public address. Throws a FormatError for an empty
    // file or one over 2 MiB (before any request); storage failures pass through.
    QCoro::Task<QString> upload(ui::PickedImage file, QString schoolId);
    // Removes the object a stored value points to when it lies in the school's folder; never
    // throws.
    QCoro::Task<void> deleteStored(QString storedValue, QString schoolId);

    // The object path a stored value (public address or bare path) names inside the school's
    // folder, or none.
    static std::optional<QString> pathFromStoredValue(const QString& storedValue,
                                                      const QString& schoolId);

    static inline const QString bucket = QStringLiteral("school-logos");

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::school
