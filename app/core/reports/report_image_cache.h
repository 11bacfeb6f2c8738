#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <chrono>

namespace velmora::app::reports {

// The logo and photo images of one report-card document, by address. Each address is fetched
// once per document (a failure is remembered as no image), and at most 64 addresses are kept: a
// new one past that removes the one added first. "data:image/" addresses are decoded here
// without the network; others are given 8 seconds. Nothing here ever fails.
class ReportImageCache {
public:
    static constexpr int capacity = 64;
    static constexpr std::chrono::milliseconds fetchTimeout{8000};

    // The image at the address, or a null image when there is none to be had.
    QCoro::Task<QImage> load(QJsonValue address);
    bool holds(const QString& address) const { return m_images.contains(address); }

private:
    static QCoro::Task<QImage> fetch(QString address);

    QHash<QString, QImage> m_images;
    QStringList m_order;
};

} // namespace velmora::app::reports
