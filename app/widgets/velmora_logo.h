#pragma once

#include <QPixmap>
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
    // The icon scaled to a square of pixels (device pixels), kept once made: the file's picture
    // is many times the size a logo is drawn at, and kept whole it holds a megabyte.
    static QPixmap pictureAt(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};

} // namespace velmora::app
