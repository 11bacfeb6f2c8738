#include "app/features/auth/account_error_page.h"

#include "app/core/routing/paths.h"
#include "app/theme/styles.h"
#include "app/widgets/page_title.h"
#include "platform/router/router.h"

#include <QLabel>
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
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace velmora::app
