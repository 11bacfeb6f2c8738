/*
 * Gets one image from the current picker and refuses one that is too large or, on request, empty.
 * Both pick functions meet in pickImage, which asks photoSource() at each call, so a replacement
 * set in between counts from the next pick. Refusals leave as a FormatError carrying the sentence
 * to show.
 */
#include "app/widgets/photo_source.h"

#include "app/core/common/image_upload_rules.h"
#include "platform/base/errors.h"
#include "platform/ui/camera_capture.h"
#include "platform/ui/file_dialogs.h"

#include <QPointer>

namespace velmora::app {

namespace {

// A guarded pointer: a replacement that has been destroyed reads as null here, so photoSource()
// falls back to the desktop picker.
QPointer<ui::ImagePicker>& replacement() {
    static QPointer<ui::ImagePicker> picker;
    return picker;
}

} // namespace

ui::ImagePicker& photoSource() {
    if (replacement())
        return *replacement();
    // Built on first use, dialogs and camera before the picker that is given their addresses;
    // statics are destroyed in reverse order, so both outlive it.
    static ui::SystemFileDialogs dialogs;
    static ui::SystemCamera camera;
    static ui::DialogImagePicker desktop(&dialogs, &camera);
    return desktop;
}

void setPhotoSource(ui::ImagePicker* picker) {
    replacement() = picker;
}

std::optional<ui::PickedImage> pickImage(QWidget* parent, const ui::ImagePickOptions& options,
                                         const QString& tooLarge, const QString& emptyText) {
    std::optional<ui::PickedImage> picked;
    try {
        picked = photoSource().pickImage(parent, options);
    } catch (const ui::ImagePickError& error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
    if (!picked)
        return std::nullopt;
    if (!emptyText.isEmpty() && picked->bytes.isEmpty())
        throw FormatError(emptyText);
    // A picture of exactly maxImageBytes still passes.
    if (picked->bytes.size() > maxImageBytes)
        throw FormatError(tooLarge);
    return picked;
}

std::optional<ui::PickedImage> pickPhoto(QWidget* parent, ui::ImageSource source,
                                         const QString& tooLarge, bool refuseEmpty) {
    return pickImage(parent, photoPickOptions(source), tooLarge,
                     refuseEmpty ? QStringLiteral("The selected photo is empty.") : QString());
}

ui::ImagePickOptions photoPickOptions(ui::ImageSource source) {
    ui::ImagePickOptions options;
    options.maxWidth = 1200;
    options.maxHeight = 1600;
    options.quality = 88;
    options.source = source;
    return options;
}

} // namespace velmora::app
