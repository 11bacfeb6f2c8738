/*
 * Builds the widgets that the account pages assemble into their forms, from the scrolling glass
 * backdrop down to single fields, buttons and messages. The functions keep no state: what one
 * needs from another travels on the widgets, as when the accessible name set on a field later
 * becomes its caption. Error lines and message boxes start hidden, and callers reveal them when
 * there is something to say.
 */
#include "app/features/auth/account_form.h"

#include "app/theme/app_colors.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/busy_ring.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/liquid_glass_background.h"
#include "app/widgets/velmora_logo.h"
#include "platform/router/router.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app::account_form {

namespace {

QColor fieldIconColour() {
    return theme::toneColour(theme::Tone::Secondary);
}

} // namespace

QWidget* glassBackdrop(QWidget* column, int maxWidth) {
    auto* scroll =
        new KeptScrollArea(centredColumn(column, maxWidth), KeptScrollArea::Scrolls::BothWays);
    // The content widget must not paint its own background, or it would cover the glass behind the
    // scroll area.
    scroll->widget()->setAutoFillBackground(false);
    return new LiquidGlassBackground(scroll);
}

QWidget* centredColumn(QWidget* column, int maxWidth) {
    // Stretches rather than an alignment, so the column's wrapped texts get their full height.
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The factor of 100 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum; the rest is then split evenly. With a maximum of 420 in a centre 1000
    // wide, the margins leave 952 for the row, so about 266 remains on each side.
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
    options.tint = colors::argb(colors::translucentWhite);
    return new GlassCard(inner, options);
}

QLineEdit* field(const QString& label, const QString& iconName) {
    auto* edit = new QLineEdit;
    edit->setAccessibleName(label);
    if (!iconName.isEmpty())
        edit->addAction(theme::icon(iconName, fieldIconColour()), QLineEdit::LeadingPosition);
    return edit;
}

QWidget* captioned(QLineEdit* field) {
    // The caption is the accessible name, so a field made without one gets an empty caption. The
    // app:: qualifier is needed because this function hides the two-argument one of the same name.
    return app::captioned(field->accessibleName(), field);
}

// The eye starts with the icon for masked text, but the field's echo mode is left as it is; a
// caller masks the text through setPasswordShown. The field owns the returned action.
QAction* addEye(QLineEdit* field) {
    QAction* eye = field->addAction(theme::icon(QStringLiteral("visibility"), fieldIconColour()),
                                    QLineEdit::TrailingPosition);
    return eye;
}

void setPasswordShown(QLineEdit* field, QAction* eye, bool textShown) {
    field->setEchoMode(textShown ? QLineEdit::Normal : QLineEdit::Password);
    eye->setIcon(
        theme::icon(textShown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                    fieldIconColour()));
}

QLabel* errorLine() {
    QLabel* line = theme::label(QString(), theme::TextRole::Body, theme::Tone::Error);
    // A hidden widget takes no room in a layout, so the form has no gap until an error is shown.
    line->hide();
    return line;
}

void showError(QLabel* line, const QString& text, QWidget* field) {
    showRefusal(line, text, field);
}

QPushButton* button(const QString& text, const QString& variant) {
    QPushButton* push = theme::button(text);
    // An empty variant leaves the property unset, so the button keeps the look theme::button gave
    // it.
    if (!variant.isEmpty())
        push->setProperty("variant", variant);
    return push;
}

QWidget* busyRing(QWidget* parent, theme::Tone tone) {
    return new BusyRing(parent, tone);
}

// The label is written to *textOut unconditionally, so textOut must not be null. The box owns that
// label through its layout, and the caller's pointer is valid only as long as the box lives.
QFrame* messageBox(const QString& iconName, theme::Tone tone, theme::Surface surface,
                   QLabel** textOut) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("messageBox"));
    theme::setSurface(box, surface);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(theme::iconLabel(iconName, theme::toneColour(tone), 20), 0, Qt::AlignTop);
    *textOut = theme::label({}, theme::TextRole::Body, tone);
    layout->addWidget(*textOut, 1);
    box->hide();
    return box;
}

QWidget* appIconTile(int size, int radius) {
    auto* tile = new QLabel;
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    theme::setSurface(tile, theme::Surface::DarkTile);
    QPixmap icon(VelmoraLogo::iconPath());
    // When the icon cannot be loaded, the tile is still returned at its full size, showing only
    // its dark surface.
    if (!icon.isNull()) {
        QPixmap rounded(size, size);
        // A new pixmap has undefined contents, so it is cleared first; the corners outside the
        // rounded clip then stay transparent and let the tile's surface show.
        rounded.fill(Qt::transparent);
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
        painter.setClipPath(clip);
        painter.drawPixmap(
            QRect(0, 0, size, size),
            icon.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        // Painting must be finished before the pixmap is handed to the label, since the painter
        // would otherwise still be active on it.
        painter.end();
        tile->setPixmap(rounded);
    }
    return tile;
}

void goTo(const QWidget* widget, const QString& location) {
    if (router::Router* router = router::Router::of(widget))
        router->go(location);
}

} // namespace velmora::app::account_form
