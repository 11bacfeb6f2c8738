#pragma once

#include "platform/ui/image_picker.h"

namespace velmora::app {

// The image picker every photo panel asks: the desktop's own (a file dialog, and the camera where
// the machine has one), or the one a test puts in its place.
ui::ImagePicker& photoSource();
// Puts picker in place of the desktop's; null brings the desktop's back. The caller keeps it.
void setPhotoSource(ui::ImagePicker* picker);

// One photo from the source, or none when the user cancels. Throws a FormatError with the
// picker's own sentence, with "The selected photo is empty." for an empty file when refuseEmpty,
// and with tooLarge for one over 2 MiB.
std::optional<ui::PickedImage> pickPhoto(QWidget* parent, ui::ImageSource source,
                                         const QString& tooLarge, bool refuseEmpty);

// One image from the source picked with options, or none when the user cancels. Throws a
// FormatError with the picker's own sentence, with emptyText for an empty file (unless emptyText
// is empty) and with tooLarge for one over 2 MiB.
std::optional<ui::PickedImage> pickImage(QWidget* parent, const ui::ImagePickOptions& options,
                                         const QString& tooLarge, const QString& emptyText);

// The picking options of learner and applicant photos: at most 1200 by 1600, quality 88.
ui::ImagePickOptions photoPickOptions(ui::ImageSource source);

} // namespace velmora::app
