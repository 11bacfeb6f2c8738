#pragma once

#include <QWidget>

namespace velmora::app {

// The application icon in a square of the given size, with corners rounded by a quarter of it.
class VelmoraLogo : public QWidget {
    Q_OBJECT
public:
    explicit VelmoraLogo(qreal size, QWidget* parent = nullptr);
    qreal logoSize() const { return m_size; }
    qreal cornerRadius() const { return m_size / 4; }

    static QString iconPath() { return QStringLiteral(":/assets/branding/velmora_app_icon.png"); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};

} // namespace velmora::app
