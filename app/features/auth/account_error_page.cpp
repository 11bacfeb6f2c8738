/*
 * Offers two ways on when the account lookup has failed. Retry makes no request itself and only
 * navigates to the dashboard path, while signing out runs as a coroutine that ends the session
 * first and navigates to the sign-in path afterwards. The page stores no state between presses.
 */
#include "app/features/auth/account_error_page.h"

#include "app/core/accounts/auth_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/shared_client.h"
#include "app/core/routing/paths.h"
#include "app/theme/styles.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/page_title.h"
#include "app/widgets/snack_bar.h"
#include "platform/router/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

AccountErrorPage::AccountErrorPage(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new PageTitle(this, theme::TextRole::Title));
    layout->addStretch(1);
    QLabel* message = theme::label(QStringLiteral(
        "Your school profile could not be checked. Retry without registering another school."));
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    QPushButton* retry = theme::button(QStringLiteral("Retry account lookup"));
    connect(retry, &QPushButton::clicked, this, [this] {
        if (router::Router* router = router::Router::of(this))
            router->go(router::Location(paths::dashboard));
    });
    QPushButton* signOut = theme::button(QStringLiteral("Sign out"), theme::ButtonStyle::Outlined);
    // The explicit this-> is needed because the local button signOut hides the method of the same
    // name.
    sendOnPress(signOut, [this] { return this->signOut(); });
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addStretch(1);
    actions->addWidget(retry);
    actions->addWidget(signOut);
    actions->addStretch(1);
    layout->addLayout(actions);
    layout->addStretch(1);
}

QCoro::Task<void> AccountErrorPage::signOut() {
    // The page can be destroyed while the sign-out is awaited, so the code after it goes through
    // this guarded pointer, which then reads as null.
    QPointer<AccountErrorPage> self(this);
    // Without a shared client the sign-out call is skipped and control goes straight to the
    // navigation below.
    if (hasSharedClient()) {
        try {
            co_await accounts::AuthService().signOut();
        } catch (const std::exception& error) {
            // The session is still there, so the sign-in page would send the user straight back.
            if (self)
                SnackBar::show(self, FriendlyError::message(error));
            // Returning here keeps the page open, so the user can press either button again.
            co_return;
        }
    }
    if (router::Router* router = self ? router::Router::of(self) : nullptr)
        router->go(router::Location(paths::login));
}

} // namespace velmora::app
