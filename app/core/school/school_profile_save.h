#pragma once

#include "app/core/school/admin_service.h"
#include "platform/ui/image_preparation.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace velmora::app::school {

// What happens to the school's logo with a profile save.
struct LogoChange {
    QString stored;                        // the logo address the page shows as stored
    std::optional<ui::PickedImage> picked; // a new image to upload
    bool remove = false;                   // clear the stored logo (ignored with a new image)
};

// Saves the school profile together with a logo change: uploads a picked image, saves the
// profile with the logo address, then removes the file the school no longer uses. Answers the
// logo address now stored. When the save fails after an upload, the new file is removed only
// when the school row does not refer to it (the update may have been made although its answer
// was lost), so the stored logo keeps working.
class SchoolProfileSave {
public:
    explicit SchoolProfileSave(backend::BackendClient& client = sharedClient());

    QCoro::Task<QString> save(SchoolProfileForm form, LogoChange logo);

private:
    QCoro::Task<void> dropUnusedUpload(QString uploaded, QString schoolId);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::school
