/*
 * Takes one photo in a modal dialog with a live preview and returns it as JPEG bytes. Qt's capture
 * signals arrive while the dialog runs its event loop; they store the image or set a failure flag,
 * then close the dialog. The code after the loop turns that outcome into bytes, nothing, or
 * ImagePickError.
 */
#include "platform/ui/camera_capture.h"

#include "platform/ui/image_preparation.h"

#include <QBuffer>
#include <QCamera>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace velmora::ui {

namespace {

const char* const cameraFailed = "The camera could not take a photo. Choose a photo file instead.";

} // namespace

bool SystemCamera::available() const {
    // Asked anew on each call, so a camera plugged in later is noticed.
    return !QMediaDevices::videoInputs().isEmpty();
}

std::optional<QByteArray> SystemCamera::capture(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Take photo"));
    auto* view = new QVideoWidget(&dialog);
    view->setMinimumSize(480, 360);
    auto* take = new QPushButton(QStringLiteral("Capture"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    take->setDefault(true);
    // Stays disabled until the capture object reports that it is ready.
    take->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(take);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);

    QCamera camera(QMediaDevices::defaultVideoInput());
    QImageCapture still;
    // Declared after the camera and the capture object, so it is destroyed before them.
    QMediaCaptureSession session;
    session.setCamera(&camera);
    session.setImageCapture(&still);
    session.setVideoOutput(view);

    QImage photo;
    bool failed = false;
    QObject::connect(&still, &QImageCapture::readyForCaptureChanged, take,
                     &QPushButton::setEnabled);
    QObject::connect(take, &QPushButton::clicked, &dialog, [&still, take] {
        // Blocks a second click while this photo is on its way; capture only starts the work and
        // imageCaptured delivers the result.
        take->setEnabled(false);
        still.capture();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(&still, &QImageCapture::imageCaptured, &dialog,
                     [&photo, &dialog](int, const QImage& image) {
                         photo = image;
                         dialog.accept();
                     });
    QObject::connect(&still, &QImageCapture::errorOccurred, &dialog, [&failed, &dialog] {
        failed = true;
        dialog.reject();
    });
    QObject::connect(&camera, &QCamera::errorOccurred, &dialog,
                     [&failed, &dialog](QCamera::Error error) {
                         if (error == QCamera::NoError)
                             return;
                         failed = true;
                         dialog.reject();
                     });
    camera.start();
    // Blocks until a handler closes the dialog, which keeps the locals captured by reference alive
    // while the handlers use them.
    const int answer = dialog.exec();
    camera.stop();
    // Checked before the answer, because a failure and a cancel both reject the dialog and only
    // this flag tells them apart.
    if (failed)
        throw ImagePickError(cameraFailed);
    if (answer != QDialog::Accepted || photo.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into bytes through the buffer at quality 95 of 100.
    if (!photo.save(&buffer, "JPEG", 95))
        throw ImagePickError(cameraFailed);
    return bytes;
}

} // namespace velmora::ui
