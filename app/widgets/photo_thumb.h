#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

namespace velmora::app {

// A rounded photo box: the picture scaled to cover it, or its stand-in (a letter or an icon)
// while there is none, while it loads and when it cannot be loaded.
class PhotoThumb : public QWidget {
    Q_OBJECT
public:
    PhotoThumb(QSize size, int radius, QWidget* parent = nullptr);

    void setFallbackLetter(const QString& letter);
    void setFallbackIcon(const QString& iconName);
    void setImage(const QImage& image);
    // Fetches the picture at address and shows it, unless another picture was set meanwhile.
    QCoro::Task<void> load(QString address);
    // Shows a learner's stored photo through the address the learner photo store signs for it.
    QCoro::Task<void> loadLearnerPhoto(QString reference);

    bool showsPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
    QImage m_image;
    QString m_letter;
    QString m_icon;
    quint64 m_generation = 0;
};

} // namespace velmora::app
