#pragma once

#include <QByteArray>
#include <optional>

class QWidget;

namespace velmora::ui {

// A photo taken with the machine's camera.
class CameraCapture {
public:
    virtual ~CameraCapture() = default;
    // Whether the machine has a camera to take a photo with.
    virtual bool available() const = 0;
    // Shows the camera's live view until the user captures a photo (its JPEG bytes) or cancels
    // (nothing). Throws ImagePickError when the camera fails.
    virtual std::optional<QByteArray> capture(QWidget* parent) = 0;
};

// The machine's default camera, through Qt Multimedia.
class SystemCamera : public CameraCapture {
public:
    bool available() const override;
    std::optional<QByteArray> capture(QWidget* parent) override;
};

} // namespace velmora::ui
