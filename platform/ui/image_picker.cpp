/*
 * Gets an image's bytes from the camera, the open-file dialog or a test's queue, and passes them
 * through prepareImage(), so limits and format checks apply alike to all three. A cancel ends the
 * path early with nothing; failures travel as ImagePickError.
 */
#include "platform/ui/image_picker.h"

#include "platform/ui/camera_capture.h"
#include "platform/ui/file_dialogs.h"

#include <QFile>
#include <QFileInfo>

namespace velmora::ui {

// Both pointers are kept but never deleted here, so their objects must outlive the picker. Only
// camera may be null.
DialogImagePicker::DialogImagePicker(FileDialogs* dialogs, CameraCapture* camera, QObject* parent)
    : ImagePicker(parent)
    , m_dialogs(dialogs)
    , m_camera(camera) {}

std::optional<PickedImage> DialogImagePicker::pickImage(QWidget* parent,
                                                        const ImagePickOptions& options) {
    if (options.source == ImageSource::camera) {
        if (!m_camera || !m_camera->available())
            throw ImagePickError(noCamera);
        const std::optional<QByteArray> photo = m_camera->capture(parent);
        if (!photo)
            return std::nullopt;
        return prepareImage(QStringLiteral("camera.jpg"), *photo, options);
    }
    const auto path =
        m_dialogs->openFile(parent, {QStringLiteral("Choose an image"),
                                     QString(),
                                     {QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)")}});
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImagePickError("The selected image could not be read.");
    // Checked before readAll(), so an oversized file never fills memory; exactly 64 MiB still
    // passes.
    if (file.size() > maxSourceBytes)
        throw ImagePickError("The selected image is too large to open.");
    return prepareImage(QFileInfo(*path).fileName(), file.readAll(), options);
}

std::optional<PickedImage> ScriptedImagePicker::pickImage(QWidget*,
                                                          const ImagePickOptions& options) {
    requests.append(options);
    if (answers.isEmpty())
        return std::nullopt;
    const std::optional<PickedImage> answer = answers.takeFirst();
    if (!answer)
        return std::nullopt;
    // The queued mimeType is dropped: prepareImage() works it out again from the bytes, so a
    // queued file that is no image throws here too.
    return prepareImage(answer->fileName, answer->bytes, options);
}

} // namespace velmora::ui
