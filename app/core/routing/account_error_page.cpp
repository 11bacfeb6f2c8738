/*
 * Shows a fixed message and a retry button when the account could not be checked. The page looks
 * nothing up itself: the button asks for the dashboard, for which AppRedirect reads the account
 * again.
 */
#include "core/routing/account_error_page.h"

#include "core/routing/app_paths.h"
#include "platform/router/router.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

AccountErrorPage::AccountErrorPage(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(QStringLiteral("Could not load your account"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);
    // Together with the equal stretch at the end, this keeps the message and button in the middle
    // of the space below the title.
    layout->addStretch(1);
    auto* message = new QLabel(QStringLiteral(
        "Your school profile could not be checked. Retry without registering another school."));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* retry = new QPushButton(QStringLiteral("Retry account lookup"));
    connect(retry, &QPushButton::clicked, this, [this] {
        // Without a router around the page the click does nothing.
        if (router::Router* router = router::Router::of(this))
            router->go(router::Location(paths::dashboard));
    });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace velmora::app
