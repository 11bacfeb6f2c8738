#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

namespace velmora::app {

// The school's logo, rounded by 0.3 of its size; the application icon when the school has no
// logo or it cannot be loaded.
class SchoolLogo : public QWidget {
    Q_OBJECT
public:
    SchoolLogo(const QJsonObject& school, int size, QWidget* parent = nullptr);

    // The stored logo address with the branding revision added, or an empty URL without a logo.
    static QUrl brandedAddress(const QString& logoUrl, int revision);

    // Shows picture in place of the school's logo (a picked image before it is saved).
    void showPicture(const QImage& picture);

    QUrl address() const { return m_address; }
    bool isLoading() const { return m_loading; }
    bool showsAppIcon() const { return m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> load();

    int m_size;
    QUrl m_address;
    QPixmap m_image;
    bool m_loading = false;
};

} // namespace velmora::app
