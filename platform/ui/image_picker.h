#pragma once

#include "platform/ui/image_preparation.h"

#include <QList>
#include <QObject>

class QWidget;

namespace velmora::ui {

class CameraCapture;
class FileDialogs;

// Lets the user choose a PNG, JPEG or WebP picture; size limits are the caller's.
// Answers nothing when the user cancels; throws ImagePickError when the file cannot be used.
class ImagePicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<PickedImage> pickImage(QWidget* parent,
                                                 const ImagePickOptions& options) = 0;
};

// Asks through the open-file dialog, then reads and prepares the chosen file; or takes a photo
// with the camera and prepares it by the same rules. Asking for the camera on a machine without
// one (or without a camera given) throws ImagePickError.
class DialogImagePicker : public ImagePicker {
    Q_OBJECT
public:
    explicit DialogImagePicker(FileDialogs* dialogs, CameraCapture* camera = nullptr,
                               QObject* parent = nullptr);
    std::optional<PickedImage> pickImage(QWidget* parent, const ImagePickOptions& options) override;

    // Files larger than this are not read at all (a picked photo is scaled down afterwards, so
    // the source may be well above the callers' limits).
    static constexpr qint64 maxSourceBytes = 64 * 1024 * 1024;

    static inline const char* const noCamera =
        "No camera is available. Choose a photo file instead.";

private:
    FileDialogs* m_dialogs;
    CameraCapture* m_camera;
};

// Answers the images a test queued (nothing, as a cancel, when it runs dry), prepared with the
// options it was asked with, and records those options.
class ScriptedImagePicker : public ImagePicker {
    Q_OBJECT
public:
    using ImagePicker::ImagePicker;
    std::optional<PickedImage> pickImage(QWidget* parent, const ImagePickOptions& options) override;

    QList<std::optional<PickedImage>> answers;
    QList<ImagePickOptions> requests;
};

} // namespace velmora::ui
