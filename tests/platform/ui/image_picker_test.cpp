#include "platform/ui/camera_capture.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/image_picker.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace ui;

// A noisy picture, so that lossy encodings differ in size with their quality.
QByteArray picture(int width, int height, const char* format, int quality = 100) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes;
}

QSize sizeOf(const QByteArray& bytes) {
    return QImage::fromData(bytes).size();
}

const ImagePickOptions logoOptions{1600, 1600, 90}; // what the logo picker asks for

TEST(PrepareImage, ScalesDownToFitAndKeepsTheFormat) {
    const struct {
        const char* format;
        const char* mime;
        QSize source;
        ImagePickOptions options;
        QSize expected;
    } cases[] = {
        {"png", "image/png", {1700, 850}, logoOptions, {1600, 800}},
        {"jpeg", "image/jpeg", {100, 400}, {160, 160, 90}, {40, 160}},
        {"webp", "image/webp", {200, 200}, {160, 160, 90}, {160, 160}},
        {"png", "image/png", {500, 300}, {std::nullopt, 100, std::nullopt}, {166, 100}},
        {"png", "image/png", {500, 300}, {100, std::nullopt, std::nullopt}, {100, 60}},
    };
    for (const auto& c : cases) {
        const PickedImage picked =
            prepareImage(QStringLiteral("logo"),
                         picture(c.source.width(), c.source.height(), c.format), c.options);
        EXPECT_EQ(picked.mimeType, QString::fromLatin1(c.mime)) << c.format;
        EXPECT_EQ(sizeOf(picked.bytes), c.expected) << c.format;
        QBuffer buffer(const_cast<QByteArray*>(&picked.bytes));
        EXPECT_EQ(QImageReader(&buffer).format(), QByteArray(c.format));
    }
}

TEST(PrepareImage, MeasuresAPhotoTurnedByItsOrientationTagAsItIsShown) {
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    ASSERT_TRUE(writer.supportsOption(QImageIOHandler::ImageTransformation));
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(image));

    const PickedImage picked =
        prepareImage(QStringLiteral("phone.jpg"), bytes, {200, 200, std::nullopt});
    EXPECT_EQ(sizeOf(picked.bytes), QSize(50, 200));
}

// Answers the photos a test queued, or reports that there is no camera.
class ScriptedCamera : public CameraCapture {
public:
    bool available() const override { return present; }
    std::optional<QByteArray> capture(QWidget*) override {
        ++captures;
        return photo;
    }

    bool present = true;
    std::optional<QByteArray> photo;
    int captures = 0;
};

// A phone's photo as its camera writes it: 1600 x 1200 pixels as the sensor saw them, tagged with
// orientation 6 (turn a quarter clockwise to show it). Shown upright, its top half is red and its
// bottom half blue; a little noise, so that encoding it again at a higher quality makes it larger.
QByteArray sidewaysPhoneJpeg() {
    QImage sensor(1600, 1200, QImage::Format_RGB32);
    quint32 seed = 11;
    for (int y = 0; y < sensor.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(sensor.scanLine(y));
        for (int x = 0; x < sensor.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            // The sensor's left edge is the photo's top once it is turned clockwise.
            line[x] = x < 800 ? qRgb(220 + noise, 20 + noise, 20 + noise)
                              : qRgb(20 + noise, 20 + noise, 220 + noise);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    EXPECT_TRUE(writer.write(sensor));
    // Qt's writer turns the pixels rather than tagging them: the tag is written here, as an Exif
    // segment right after the start of the image (big-endian TIFF, one entry: orientation = 6).
    const QByteArray exif = QByteArray::fromHex("ffe10022"
                                                "457869660000"
                                                "4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    return bytes.left(2) + exif + bytes.mid(2);
}

// What a reader that ignores orientation tags sees of stored bytes: their size, whether a tag is
// left, and the colour of the middle of the top and bottom quarters.
struct StoredPicture {
    QSize size;
    bool tagged = false;
    QRgb top = 0;
    QRgb bottom = 0;
};

StoredPicture storedPicture(const QByteArray& bytes) {
    QBuffer buffer(const_cast<QByteArray*>(&bytes));
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    StoredPicture stored;
    stored.tagged = reader.transformation() != QImageIOHandler::TransformationNone;
    const QImage image = reader.read();
    stored.size = image.size();
    if (!image.isNull()) {
        stored.top = image.pixel(image.width() / 2, image.height() / 4);
        stored.bottom = image.pixel(image.width() / 2, image.height() * 3 / 4);
    }
    return stored;
}

TEST(PrepareImage, StoresAPhonePhotoUprightOnEveryRoadAPhotoComesBy) {
    const QByteArray phone = sidewaysPhoneJpeg();
    {
        QBuffer buffer(const_cast<QByteArray*>(&phone));
        QImageReader reader(&buffer);
        reader.setAutoTransform(false);
        ASSERT_EQ(reader.transformation(), QImageIOHandler::TransformationRotate90);
        ASSERT_EQ(reader.read().size(), QSize(1600, 1200));
    }
    // What each road asks for: a learner's photo (the students' and classes' editors, admissions)
    // chosen or taken with the camera, an election candidate's photo, a school's logo.
    const struct {
        const char* road;
        ImagePickOptions options;
        QSize expected;
    } roads[] = {
        {"learner photo chosen", {1200, 1600, 88, ImageSource::gallery}, {1200, 1600}},
        {"learner photo taken", {1200, 1600, 88, ImageSource::camera}, {1200, 1600}},
        {"candidate photo", {384, 384, 65}, {288, 384}},
        {"logo", {1600, 1600, 90}, {1200, 1600}},
        {"no limits", {std::nullopt, std::nullopt, std::nullopt}, {1200, 1600}},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("IMG_0001.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(phone);
    file.close();
    for (const auto& road : roads) {
        ScriptedFileDialogs dialogs;
        dialogs.answers = {path};
        ScriptedCamera camera;
        camera.photo = phone;
        DialogImagePicker picker(&dialogs, &camera);
        const auto picked = picker.pickImage(nullptr, road.options);
        ASSERT_TRUE(picked.has_value()) << road.road;
        EXPECT_EQ(picked->mimeType, QStringLiteral("image/jpeg")) << road.road;
        const StoredPicture stored = storedPicture(picked->bytes);
        EXPECT_EQ(stored.size, road.expected) << road.road;
        EXPECT_FALSE(stored.tagged) << road.road;
        EXPECT_GT(qRed(stored.top), 150) << road.road << ": the top is not red";
        EXPECT_LT(qBlue(stored.top), 100) << road.road << ": the top is not red";
        EXPECT_GT(qBlue(stored.bottom), 150) << road.road << ": the bottom is not blue";
        EXPECT_LT(qRed(stored.bottom), 100) << road.road << ": the bottom is not blue";
    }
}

TEST(PrepareImage, KeepsTheBytesOfAPictureThatFitsUnlessAJpegCanBeMadeSmaller) {
    const QByteArray png = picture(400, 300, "png");
    EXPECT_EQ(prepareImage(QStringLiteral("a.png"), png, logoOptions).bytes, png);
    const QByteArray webp = picture(400, 300, "webp", 95);
    EXPECT_EQ(prepareImage(QStringLiteral("a.webp"), webp, logoOptions).bytes, webp);
    const QByteArray jpeg = picture(400, 300, "jpeg", 100);
    EXPECT_EQ(prepareImage(QStringLiteral("a.jpg"), jpeg, {1600, 1600, std::nullopt}).bytes, jpeg);

    const PickedImage recompressed = prepareImage(QStringLiteral("a.jpg"), jpeg, logoOptions);
    EXPECT_LT(recompressed.bytes.size(), jpeg.size());
    EXPECT_EQ(sizeOf(recompressed.bytes), QSize(400, 300));

    // Already compressed harder than asked: encoding again would only grow it.
    const QByteArray small = picture(400, 300, "jpeg", 20);
    EXPECT_EQ(prepareImage(QStringLiteral("b.jpg"), small, logoOptions).bytes, small);
}

TEST(PrepareImage, PassesAnEmptyFileAndRefusesOtherContent) {
    EXPECT_TRUE(prepareImage(QStringLiteral("empty.png"), {}, logoOptions).bytes.isEmpty());
    EXPECT_THROW(prepareImage(QStringLiteral("notes.png"), "not a picture", logoOptions),
                 ImagePickError);
    EXPECT_THROW(prepareImage(QStringLiteral("a.bmp"), picture(10, 10, "bmp"), logoOptions),
                 ImagePickError);
}

TEST(DialogImagePicker, ReadsAndPreparesTheChosenFileAndAnswersNothingOnCancel) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("crest.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(picture(1800, 900, "png"));
    file.close();

    ScriptedFileDialogs dialogs;
    dialogs.answers = {path, std::nullopt};
    DialogImagePicker picker(&dialogs);
    const auto picked = picker.pickImage(nullptr, logoOptions);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->fileName, QStringLiteral("crest.png"));
    EXPECT_EQ(sizeOf(picked->bytes), QSize(1600, 800));
    EXPECT_EQ(dialogs.requests.first().nameFilters,
              QStringList{QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)")});
    EXPECT_EQ(picker.pickImage(nullptr, logoOptions), std::nullopt);
}

TEST(DialogImagePicker, ReportsThatThereIsNoCameraWithoutOpeningADialog) {
    ScriptedCamera absent;
    absent.present = false;
    for (CameraCapture* camera :
         {static_cast<CameraCapture*>(nullptr), static_cast<CameraCapture*>(&absent)}) {
        ScriptedFileDialogs dialogs;
        DialogImagePicker picker(&dialogs, camera);
        try {
            picker.pickImage(nullptr, {1200, 1600, 88, ImageSource::camera});
            ADD_FAILURE() << "a photo was taken without a camera";
        } catch (const ImagePickError& error) {
            EXPECT_STREQ(error.what(), "No camera is available. Choose a photo file instead.");
        }
        EXPECT_TRUE(dialogs.requests.isEmpty());
    }
    EXPECT_EQ(absent.captures, 0);
}

// A photo from the camera is scaled and encoded by the same rules as a picked file.
TEST(DialogImagePicker, TakesAPhotoWithTheCameraAndPreparesItLikeAPickedFile) {
    ScriptedFileDialogs dialogs;
    ScriptedCamera camera;
    camera.photo = picture(3000, 2000, "jpeg");
    DialogImagePicker picker(&dialogs, &camera);
    const auto taken = picker.pickImage(nullptr, {1200, 1600, 88, ImageSource::camera});
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(sizeOf(taken->bytes), QSize(1200, 800));
    EXPECT_TRUE(dialogs.requests.isEmpty());

    camera.photo.reset(); // the user closed the camera without a photo
    EXPECT_EQ(picker.pickImage(nullptr, {1200, 1600, 88, ImageSource::camera}), std::nullopt);
    EXPECT_EQ(camera.captures, 2);
}

TEST(ScriptedImagePicker, PreparesQueuedImagesWithTheOptionsAskedFor) {
    ScriptedImagePicker picker;
    picker.answers = {PickedImage{QStringLiteral("photo.jpg"), {}, picture(1700, 1700, "jpeg")}};
    const auto picked = picker.pickImage(nullptr, logoOptions);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(sizeOf(picked->bytes), QSize(1600, 1600));
    EXPECT_EQ(picker.requests.first().quality, 90);
    EXPECT_EQ(picker.pickImage(nullptr, logoOptions), std::nullopt);
}

} // namespace
} // namespace velmora::test
