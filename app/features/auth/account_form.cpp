#include "features/auth/account_form.h"

#include "core/theme/app_colors.h"
#include "platform/router/router.h"
#include "widgets/glass_card.h"
#include "widgets/liquid_glass_background.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app::account_form {

namespace {

void drawEye(QPainter& p) {
    QPainterPath lids;
    lids.moveTo(2, 12);
    lids.quadTo(12, 3, 22, 12);
    lids.quadTo(12, 21, 2, 12);
    p.drawPath(lids);
    p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

void drawLock(QPainter& p) {
    p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
    p.drawArc(QRectF(8, 4, 8, 11), 0, 180 * 16);
}

void drawGlyph(QPainter& p, Glyph glyph) {
    switch (glyph) {
    case Glyph::Mail:
    case Glyph::MailRead:
        p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 13.5), QPointF(20.5, 7)}));
        if (glyph == Glyph::MailRead)
            p.drawPolyline(QPolygonF({QPointF(8, 3), QPointF(10.5, 5), QPointF(16, 1.5)}));
        break;
    case Glyph::Lock:
        drawLock(p);
        break;
    case Glyph::LockReset:
        drawLock(p);
        p.drawArc(QRectF(1, 1, 22, 22), 30 * 16, 120 * 16);
        break;
    case Glyph::Shield: {
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(20, 5.5);
        shield.cubicTo(20, 13, 17, 18.5, 12, 21.5);
        shield.cubicTo(7, 18.5, 4, 13, 4, 5.5);
        shield.closeSubpath();
        p.drawPath(shield);
        break;
    }
    case Glyph::Eye:
        drawEye(p);
        break;
    case Glyph::EyeOff:
        drawEye(p);
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    case Glyph::Family:
        p.drawEllipse(QPointF(8, 7), 3, 3);
        p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5);
        p.drawArc(QRectF(2.5, 12, 11, 12), 0, 180 * 16);
        p.drawArc(QRectF(12.5, 13.5, 8, 9), 0, 180 * 16);
        break;
    case Glyph::Google: {
        QFont font = p.font();
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("G"));
        break;
    }
    case Glyph::Checklist:
        for (int row = 0; row < 3; ++row) {
            const qreal y = 6 + row * 6;
            p.drawPolyline(QPolygonF({QPointF(3, y), QPointF(5, y + 2), QPointF(8, y - 2)}));
            p.drawLine(QPointF(11, y), QPointF(21, y));
        }
        break;
    case Glyph::Badge:
        p.drawRoundedRect(QRectF(3, 5, 18, 15), 2, 2);
        p.drawEllipse(QPointF(9, 11), 2.5, 2.5);
        p.drawLine(QPointF(14, 10), QPointF(19, 10));
        p.drawLine(QPointF(14, 14), QPointF(18, 14));
        p.drawLine(QPointF(5.5, 17), QPointF(12.5, 17));
        break;
    case Glyph::Insights:
        p.drawLine(QPointF(5, 20), QPointF(5, 13));
        p.drawLine(QPointF(10, 20), QPointF(10, 9));
        p.drawLine(QPointF(15, 20), QPointF(15, 12));
        p.drawLine(QPointF(20, 20), QPointF(20, 5));
        break;
    case Glyph::Info:
    case Glyph::Error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, glyph == Glyph::Info ? 11 : 7),
                   QPointF(12, glyph == Glyph::Info ? 17 : 13));
        p.drawPoint(QPointF(12, glyph == Glyph::Info ? 7.5 : 16.5));
        break;
    case Glyph::Check:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16.5, 9)}));
        break;
    case Glyph::SignIn:
        p.drawPolyline(
            QPolygonF({QPointF(13, 4), QPointF(20, 4), QPointF(20, 20), QPointF(13, 20)}));
        p.drawLine(QPointF(3, 12), QPointF(15, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 8), QPointF(15, 12), QPointF(11, 16)}));
        break;
    case Glyph::School:
        p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(12, 3), QPointF(22, 9)}));
        p.drawRect(QRectF(5, 9, 14, 11));
        p.drawRect(QRectF(10, 14, 4, 6));
        break;
    }
}

} // namespace

QIcon icon(Glyph glyph, const QColor& colour) {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawGlyph(painter, glyph);
    return QIcon(pixmap);
}

QWidget* glassBackdrop(QWidget* column, int maxWidth) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(centredColumn(column, maxWidth));
    scroll->widget()->setAutoFillBackground(false);
    return new LiquidGlassBackground(scroll);
}

QWidget* centredColumn(QWidget* column, int maxWidth) {
    // Stretches rather than an alignment, so the column's wrapped texts get their full height.
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    auto* centre = new QWidget;
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return centre;
}

GlassCard* card(QWidget* inner) {
    GlassCardOptions options;
    options.padding = QMargins(24, 24, 24, 24);
    options.tint = QColor(255, 255, 255, 128);
    return new GlassCard(inner, options);
}

QLineEdit* field(const QString& label, Glyph glyph) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    edit->addAction(icon(glyph), QLineEdit::LeadingPosition);
    return edit;
}

QAction* addEye(QLineEdit* field) {
    QAction* eye = field->addAction(icon(Glyph::Eye), QLineEdit::TrailingPosition);
    return eye;
}

void setEyeShown(QAction* eye, bool textShown) {
    eye->setIcon(icon(textShown ? Glyph::EyeOff : Glyph::Eye));
}

QLabel* errorLine() {
    auto* line = new QLabel;
    line->setWordWrap(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, colors::argb(errorRed));
    line->setPalette(palette);
    line->setStyleSheet(QStringLiteral("color: #B42318;"));
    line->hide();
    return line;
}

void showError(QLabel* line, const QString& text) {
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

QPushButton* button(const QString& text, const QString& variant) {
    auto* push = new QPushButton(text);
    if (!variant.isEmpty())
        push->setProperty("variant", variant);
    return push;
}

namespace {

class BusyRing : public QWidget {
public:
    explicit BusyRing(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(2, 2, 16, 16), -m_angle * 16, 270 * 16);
    }

private:
    int m_angle = 0;
};

} // namespace

QWidget* busyRing(QWidget* parent) {
    return new BusyRing(parent);
}

void goTo(const QWidget* widget, const QString& location) {
    if (router::Router* router = router::Router::of(widget))
        router->go(location);
}

} // namespace velmora::app::account_form
