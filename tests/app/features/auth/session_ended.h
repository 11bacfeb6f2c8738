#pragma once

// What the tests of a session ended elsewhere share: ending it as another device does, the sign-in
// offered over the window, and the sentences an ended session must never be worded as.
#include "app/features/auth/sign_in_again_dialog.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QStringList>

namespace velmora::test {

inline const QString sessionExpired =
    QStringLiteral("Session expired — Please sign in again to continue.");

// Changes the account's password from a session of its own, as another device does: every other
// session of the account ends. The account keeps the new password.
inline void endSessionElsewhere(StaffAccount& account) {
    static int changes = 0;
    const std::shared_ptr<backend::BackendClient> device =
        signedInClient(account.email, account.password);
    const QString changed = QStringLiteral("Changed-elsewhere-%1").arg(++changes);
    backend::UserAttributes attributes;
    attributes.password = changed;
    runTask(device->auth().updateUser(attributes));
    account.password = changed;
}

// The sign-in offered over the window, once it shows; null when it never does.
inline app::SignInAgainDialog* offerIn(QWidget* window) {
    app::SignInAgainDialog* shown = nullptr;
    const auto offered = [&] {
        shown = window->findChild<app::SignInAgainDialog*>();
        return shown && shown->isVisible();
    };
    return waitUntil(offered, std::chrono::seconds(15)) ? shown : nullptr;
}

// Whether the offer closes.
inline bool offerGone(QWidget* window) {
    return waitUntil([&] {
        const auto* shown = window->findChild<app::SignInAgainDialog*>();
        return !shown || !shown->isVisible();
    });
}

// The sentences of failures not of our own drawn anywhere in the window, which an ended session
// must never be told as.
inline QStringList foreignWordingIn(QWidget* window) {
    static const QStringList foreign = {
        QStringLiteral("We could not complete this request. Refresh and try again, or contact "
                       "your administrator."),
        QStringLiteral("Something went wrong — Please try again. If the problem continues, contact "
                       "your administrator."),
        QStringLiteral("Authentication problem — Please try again."),
        QStringLiteral("Could not load your account"),
    };
    QStringList found;
    for (const QString& sentence : foreign) {
        if (showsText(window, sentence))
            found.append(sentence);
    }
    return found;
}

} // namespace velmora::test
