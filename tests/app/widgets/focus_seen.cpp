/*
 * Takes pictures of a widget through its window and compares two of them pixel by pixel. Grabbing
 * the window, not the widget, brings in what lies behind and over it. Looks are first laid over a
 * backdrop, so that both sides of the comparison are opaque.
 */
#include "tests/app/widgets/focus_seen.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace velmora::test {

QImage backdropOf(QWidget* widget) {
    QWidget* window = widget->window();
    return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

QImage lookAround(QWidget* widget) {
    QWidget* window = widget->window();
    constexpr int around = 3;
    const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab(place.adjusted(-around, -around, around, around)).toImage();
}

QImage over(const QImage& look, const QImage& backdrop) {
    QImage drawn(look.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    // A backdrop of another size would not line up with the look, so the white fill stays.
    if (backdrop.size() == look.size())
        painter.drawImage(0, 0, backdrop);
    painter.drawImage(0, 0, look);
    return drawn;
}

bool toldApart(const QImage& one, const QImage& other) {
    if (one.size() != other.size())
        return true;
    // In the strongest channel, 200 against 152 counts and 153 does not; 24 such pixels are a
    // one-pixel ring round a 7 by 7 box.
    constexpr int plainly = 48;
    constexpr int enough = 24;
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        // Reading lines as QRgb needs four bytes a pixel, as over gives.
        const auto* lineA = reinterpret_cast<const QRgb*>(one.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < one.width(); ++x) {
            const int apart = std::max({std::abs(qRed(lineA[x]) - qRed(lineB[x])),
                                        std::abs(qGreen(lineA[x]) - qGreen(lineB[x])),
                                        std::abs(qBlue(lineA[x]) - qBlue(lineB[x]))});
            if (apart >= plainly && ++differing >= enough)
                return true;
        }
    }
    return false;
}

} // namespace velmora::test
