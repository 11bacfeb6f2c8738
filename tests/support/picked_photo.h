#pragma once

#include "platform/ui/image_picker.h"

#include <QString>

namespace velmora::test {

// A small PNG photograph of one colour, as a picker answers it.
ui::PickedImage pngPhoto(const QString& fileName = QStringLiteral("portrait.png"));

// Puts a scripted image picker in place of the desktop's for as long as it lives.
class ScriptedPhotoSource {
public:
    ScriptedPhotoSource();
    ~ScriptedPhotoSource();
    ScriptedPhotoSource(const ScriptedPhotoSource&) = delete;
    ScriptedPhotoSource& operator=(const ScriptedPhotoSource&) = delete;

    ui::ScriptedImagePicker picker;
};

} // namespace velmora::test
