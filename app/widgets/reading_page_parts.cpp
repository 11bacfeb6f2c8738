/*
 * Builds the small parts of long reading pages and holds the helpers that act on a finished page:
 * text selection, opening outside addresses and moving to another route. Looks come from the
 * theme's surfaces, tones and text roles, so the parts here set only sizes, margins and layout.
 */
#include "app/widgets/reading_page_parts.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/external_links.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/snack_bar.h"
#include "platform/router/router.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>

namespace velmora::app::page_parts {

using theme::Tone;

QScrollArea* scrollArea(QWidget* content) {
    content->setAutoFillBackground(false);
    return new KeptScrollArea(content);
}

QWidget* centred(QWidget* content, int maxWidth, const QMargins& margins) {
    content->setMaximumWidth(maxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Made without a parent: the caller places holder, which takes content as its child through
    // the layout.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(margins);
    row->setSpacing(0);
    // A share of 100 against 1 on each side gives content nearly all the width until maxWidth
    // stops it: in 1020 pixels without margins it gets 1000, or, with a maxWidth of 800, 800 and
    // 110 left on each side.
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
    return holder;
}

QWidget* styled(QWidget* widget, theme::Surface surface) {
    theme::setSurface(widget, surface);
    widget->setAttribute(Qt::WA_StyledBackground);
    return widget;
}

QLabel* iconTile(const QString& iconName, int box, int iconSize) {
    QLabel* tile = theme::iconLabel(iconName, theme::toneColour(Tone::Accent), iconSize, box);
    theme::setSurface(tile, theme::Surface::IconTile);
    return tile;
}

QWidget* eyebrow(const QString& iconName, const QString& text) {
    auto* pill = new QWidget;
    theme::setSurface(pill, theme::Surface::Eyebrow);
    // The pill grows no wider than its content asks for, so a layout cannot stretch it across the
    // page.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(12, 7, 14, 7);
    layout->setSpacing(7);
    layout->addWidget(theme::iconLabel(iconName, theme::toneColour(Tone::Accent), 16));
    layout->addWidget(theme::label(text, theme::TextRole::CaptionStrong, Tone::Accent, false));
    return pill;
}

void makeTextSelectable(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Labels showing a pixmap are passed over. Only labels that exist now are reached, so one
        // added later needs another call.
        if (label->pixmap().isNull() && !qobject_cast<QAbstractButton*>(label->parentWidget()))
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
}

void openOrExplain(QWidget* from, const QUrl& address, const QString& failureText) {
    // The address is tried first, whatever from is; a null or hidden from only silences the
    // message.
    if (!openExternally(address) && from && from->isVisible())
        SnackBar::show(from, failureText);
}

void goTo(const QWidget* from, QLatin1StringView path) {
    // Where from has no router, nothing happens.
    if (router::Router* router = router::Router::of(from))
        router->go(QString(path));
}

} // namespace velmora::app::page_parts
