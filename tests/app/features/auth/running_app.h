#pragma once

// The running application against the local backend, for tests that walk a person's road through
// it: the application root with its routes, access rules and auth events, and deep links handed
// to it as the platform would.
#include "app/app_root.h"
#include "app/core/app/deep_link_source.h"
#include "app/core/app/recovery_link_service.h"
#include "app/core/routing/backend_account_lookup.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/router/router.h"
#include "tests/support/backend_session.h"
#include "tests/support/page_helpers.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <gtest/gtest.h>
#include <memory>

namespace velmora::test {

// Deep links as the platform would hand them to the running application.
class HandedLinks : public app::app::DeepLinkSource {
public:
    QCoro::Task<std::optional<QUrl>> launchLink() override { co_return std::nullopt; }
    void open(const QUrl& link) { emit linkReceived(link); }
};

// Whether the application's router comes to rest at the path, and where it is when it does not.
inline ::testing::AssertionResult settlesAt(app::App& root, const QString& expected) {
    const auto at = [&root] { return root.router()->currentLocation(); };
    if (waitUntil([&] { return at().path == expected && !root.router()->isNavigating(); },
                  std::chrono::seconds(15)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << at().toString().toStdString() << ", expected " << expected.toStdString();
}

class RunningApp : public ::testing::Test {
protected:
    void SetUp() override {
        app::app::RecoveryLinkService::reset();
        links = new HandedLinks;
        app::app::RecoveryLinkService::setLinksFactory(
            [this] { return std::unique_ptr<app::app::DeepLinkSource>(links); });
        client = &useTestBackend();
        lookup = std::make_unique<app::BackendAccountLookup>(client);
        // As the module's start-up does: links that carry an auth result sign in.
        QObject::connect(links, &app::app::DeepLinkSource::linkReceived, client,
                         [this](const QUrl& l) { client->auth().handleIncomingLink(l); });
        root = std::make_unique<app::App>(true, lookup.get());
        root->resize(1200, 860);
        root->show();
        ASSERT_TRUE(waitUntil([&] { return !root->splashShown(); }));
    }
    void TearDown() override {
        root.reset();
        lookup.reset();
        app::app::RecoveryLinkService::reset();
        app::app::RecoveryLinkService::setLinksFactory({});
    }

    QString path() const { return root->router()->currentLocation().path; }
    ::testing::AssertionResult reaches(const QString& expected) {
        return settlesAt(*root, expected);
    }
    ::testing::AssertionResult shows(const QString& sentence) {
        if (waitUntil([&] { return showsText(root.get(), sentence); }, std::chrono::seconds(15)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "never showed: " << sentence.toStdString();
    }
    // Clicks text once it can be clicked: a button whose work has not quite ended is waited for.
    void click(const QString& text) {
        ASSERT_TRUE(waitUntil([&] { return clickText(root.get(), text); })) << text.toStdString();
    }
    void signIn(const QString& email, const QString& password) {
        typeInto(root.get(), QStringLiteral("Email address"), email);
        typeInto(root.get(), QStringLiteral("Password"), password);
        click(QStringLiteral("Sign in"));
    }
    // Where the newest e-mail to the address sends the browser once its link is opened.
    QUrl openEmailedLink(const QString& email) {
        const QString link = TestBackend::get().lastEmailLink(email);
        EXPECT_FALSE(link.isEmpty()) << "no e-mail to " << email.toStdString();
        return redirectTarget(QUrl(link));
    }

    HandedLinks* links = nullptr;
    backend::BackendClient* client = nullptr;
    std::unique_ptr<app::BackendAccountLookup> lookup;
    std::unique_ptr<app::App> root;
};

} // namespace velmora::test
