/*
 * Paints a rounded box with a picture, or an icon or letter in its place. Pictures come directly
 * through setImage or from a coroutine fetch, and both raise one generation number, by which a
 * fetch that ends late finds itself outdated. The setters only store state and ask for a repaint;
 * paintEvent chooses what is drawn.
 */
#include "app/widgets/photo_thumb.h"

#include "app/core/learners/student_photo_service.h"
#include "app/theme/app_colors.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "platform/documents/remote_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace velmora::app {

PhotoThumb::PhotoThumb(QSize size, int radius, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius) {
    setFixedSize(size);
}

void PhotoThumb::setFallbackLetter(const QString& letter) {
    m_letter = letter;
    // paintEvent prefers the icon, so one set earlier would hide the letter.
    m_icon.clear();
    update();
}

void PhotoThumb::setFallbackIcon(const QString& iconName) {
    m_icon = iconName;
    m_letter.clear();
    update();
}

void PhotoThumb::setImage(const QImage& image) {
    ++m_generation;
    m_image = image;
    update();
}

QCoro::Task<void> PhotoThumb::load(QString address) {
    QPointer<PhotoThumb> self(this);
    const quint64 generation = ++m_generation;
    const QImage image = co_await documents::fetchImage(QUrl(address));
    // The widget may be gone after the wait, so self is tested before any member is read. With two
    // loads running, the first holds 1 and the second 2: the first then finds 2 and drops its
    // picture.
    if (!self || generation != m_generation)
        co_return;
    m_image = image;
    update();
}

QCoro::Task<void> PhotoThumb::loadLearnerPhoto(QString reference) {
    QPointer<PhotoThumb> self(this);
    const std::optional<QString> address =
        co_await learners::StudentPhotoService().signedUrl(reference);
    if (self && address)
        co_await load(*address);
}

void PhotoThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(shape, colors::argb(colors::primaryTint));
    if (!m_image.isNull()) {
        // Scaled to fill the box, then the middle is cut out: a 400x200 picture in a 100x100 box
        // becomes 200x100, and corner is (50, 0).
        const QImage cover =
            m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint corner((cover.width() - width()) / 2, (cover.height() - height()) / 2);
        painter.setClipPath(shape);
        painter.drawImage(QPoint(0, 0), cover, QRect(corner, size()));
        painter.setClipping(false);
    } else if (!m_icon.isEmpty()) {
        const int side = qMin(width(), height()) / 2;
        const QRect box((width() - side) / 2, (height() - side) / 2, side, side);
        theme::icon(m_icon, theme::toneColour(theme::Tone::Accent)).paint(&painter, box);
    } else {
        QFont font = painter.font();
        // Two fifths of the shorter side, but at least 12 pixels: 60 gives 24, while 20 gives 12
        // rather than 8.
        font.setPixelSize(qMax(12, qMin(width(), height()) * 2 / 5));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(theme::toneColour(theme::Tone::Accent));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }
    painter.setPen(QPen(colors::argb(colors::cardBorder), 1));
    painter.drawPath(shape);
}

} // namespace velmora::app
