// The voting computer's road against the local backend: the administrator prepares the voting
// phone, and its link reaches Velmora's voting page however it is given to Velmora: on the command
// line or handed by a later start to the running window, as the website's link or in the
// application's own scheme. (In a browser the website's page keeps the link and is the station
// itself: tests/web.) The runner's own parts take it there (its choice of argument, the
// single-instance hand-over with the real program as the later start, the link plug-in), then the
// application's links and router; then learners vote.
#include "app/app_root.h"
#include "app/core/app/recovery_link_service.h"
#include "app/core/config/app_config.h"
#include "app/core/elections/election_service.h"
#include "app/core/elections/voting_link.h"
#include "app/core/routing/backend_account_lookup.h"
#include "app/widgets/selectable_link.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/host/plugin_registry.h"
#include "platform/links/app_links.h"
#include "platform/router/router.h"
#include "runner/launch_link.h"
#include "runner/plugin_registrant.h"
#include "runner/single_instance.h"
#include "tests/app/features/auth/running_app.h"
#include "tests/app/features/elections/election_fixture.h"
#include "tests/support/backend_session.h"
#include "tests/support/page_helpers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::app::RecoveryLinkService;

class VotingRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The runner's link plug-in, which the application's links read.
        links = new links::AppLinks;
        platform::PluginRegistry::instance().registerPlugin(appLinksName(), links);
        RecoveryLinkService::reset();
        RecoveryLinkService::setLinksFactory({});
        client = &useTestBackend();
        lookup = std::make_unique<app::BackendAccountLookup>(client);
        ASSERT_TRUE(instance.listen());
        QObject::connect(&instance, &runner::SingleInstance::activationRequested, links,
                         [](const QString& link) { runner::deliverLaterLink(link); });
    }
    void TearDown() override {
        root.reset();
        lookup.reset();
        RecoveryLinkService::reset();
        platform::PluginRegistry::instance().unregisterPlugin(appLinksName());
        delete links;
    }
    static QString appLinksName() { return QString::fromLatin1(platform::plugin_names::appLinks); }
    // The website of this build is out of reach here: the local backend's page stands in for it,
    // as it does for the whole site when tools/run builds Velmora.
    static QUrl site() { return QUrl(TestBackend::get().url + QStringLiteral("/")); }

    // Velmora started with these arguments: the runner picks the link, the module reads it at
    // its start.
    void startWith(const QStringList& arguments) {
        root.reset();
        RecoveryLinkService::reset();
        runner::deliverLaunchLink(runner::launchLinkOf(arguments));
        runTask(RecoveryLinkService::initialize());
        root = std::make_unique<app::App>(true, lookup.get());
        root->resize(1200, 860);
        root->show();
        ASSERT_TRUE(waitUntil([&] { return !root->splashShown(); }));
    }
    // A later start of the real program with this argument, which hands it to the running window.
    void startAgainWith(const QString& argument) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), runtime.path());
        QProcess later;
        later.setProcessEnvironment(environment);
        later.start(buildPath(QStringLiteral(VELMORA_RUNNER_PATH)), {argument});
        ASSERT_TRUE(later.waitForStarted(10000));
        // Its hand-over waits for this process to take the line: keep the event loop turning.
        ASSERT_TRUE(waitUntil([&] { return later.state() == QProcess::NotRunning; },
                              std::chrono::seconds(20)))
            << later.readAllStandardError().toStdString();
        EXPECT_EQ(later.exitCode(), 0);
    }

    ::testing::AssertionResult reaches(const QString& expected) {
        return settlesAt(*root, expected);
    }
    bool openBallot(const QString& code) {
        typeInto(root.get(), QStringLiteral("Voting code"), code);
        return press(root.get(), QStringLiteral("Open my ballot"));
    }

    QTemporaryDir runtime;
    runner::SingleInstance instance{runtime.filePath(runner::SingleInstance::defaultServerName())};
    links::AppLinks* links = nullptr;
    backend::BackendClient* client = nullptr;
    std::unique_ptr<app::BackendAccountLookup> lookup;
    std::unique_ptr<app::App> root;
};

// The administrator's "Prepare voting phone" link, given to the running Velmora, then learners
// there: a vote, the used code, a wrong code, and the closed election.
TEST_F(VotingRoad, TheDialogsLinkOpensTheVotingPageWhereLearnersVote) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    const QList<QJsonObject> codes = school.openWithCodes();
    startWith({});
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    typeInto(root.get(), QStringLiteral("Email address"), school.staff.school.admin.email);
    typeInto(root.get(), QStringLiteral("Password"), school.staff.school.admin.password);
    ASSERT_TRUE(clickText(root.get(), QStringLiteral("Sign in")));
    ASSERT_TRUE(reaches(QStringLiteral("/dashboard")));
    root->router()->go(QStringLiteral("/elections"));
    ASSERT_TRUE(reaches(QStringLiteral("/elections")));
    ASSERT_TRUE(
        waitUntil([&] { return dropDownLabelled(root.get(), QStringLiteral("Election")); }));
    ASSERT_TRUE(chooseOption(root.get(), QStringLiteral("Election"),
                             QStringLiteral("Prefects 2026 (open)")));
    ASSERT_TRUE(waitUntil([&] { return press(root.get(), QStringLiteral("Prepare voting phone")); },
                          std::chrono::seconds(15)));
    QWidget* dialog = shownDialog(root.get());
    ASSERT_NE(dialog, nullptr);
    const QString website = app::AppConfig::websiteAddress().toString();
    const auto* shown = dialog->findChild<app::SelectableLink*>();
    ASSERT_NE(shown, nullptr);
    const QString link = shown->toPlainText();
    ASSERT_TRUE(link.startsWith(website + QStringLiteral("#/student-vote?election=") +
                                school.election + QStringLiteral("&station=")))
        << link.toStdString();
    ASSERT_TRUE(press(dialog, QStringLiteral("Copy private phone link")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    ASSERT_TRUE(clickText(root.get(), QStringLiteral("Sign out")));
    ASSERT_TRUE(reaches(QStringLiteral("/login")));

    // A browser that opens the link keeps it: the website's page holds the ballot. Given to
    // Velmora, a later start hands it to the running window.
    EXPECT_TRUE(browserHandsOn(QUrl(link), site()).isEmpty());
    startAgainWith(link);
    ASSERT_TRUE(reaches(QStringLiteral("/student-vote")));
    EXPECT_EQ(root->router()->currentLocation().queryValue(QStringLiteral("election")),
              school.election);

    ASSERT_TRUE(openBallot(QStringLiteral("WRONG1")));
    EXPECT_TRUE(showsSoon(root.get(),
                          QStringLiteral("Check the voting code or ask the election officer.")));
    const QString code = codes[0]["voting_code"].toString();
    ASSERT_TRUE(openBallot(code));
    ASSERT_TRUE(showsSoon(root.get(), QStringLiteral("Prefects 2026")));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(clickText(root.get(), school.names[i])) << school.names[i].toStdString();
    ASSERT_TRUE(press(root.get(), QStringLiteral("Review ballot (6/6)")));
    ASSERT_TRUE(
        waitUntil([&] { return press(root.get(), QStringLiteral("Confirm and submit my vote")); }));
    ASSERT_TRUE(showsSoon(root.get(), QStringLiteral("Your vote has been recorded.")));
    ASSERT_TRUE(press(root.get(), QStringLiteral("Next voter")));

    ASSERT_TRUE(openBallot(code));
    EXPECT_TRUE(
        showsSoon(root.get(), QStringLiteral("Check the voting code or ask the election officer.")))
        << "the used code";

    runTask(app::elections::ElectionService(*school.staff.school.admin.client)
                .state(school.election, QStringLiteral("close")));
    ASSERT_TRUE(openBallot(codes[1]["voting_code"].toString()));
    EXPECT_TRUE(
        showsSoon(root.get(), QStringLiteral("Voting is unavailable. Ask the election officer.")))
        << "the closed election";
    EXPECT_FALSE(showsText(root.get(), QStringLiteral("Choose one candidate for every position.")));
}

// Every way the link reaches Velmora: on the command line of a fresh start or handed by a later
// start to the running window, as the website's link or in the application's own scheme.
TEST_F(VotingRoad, ThePhoneLinkReachesTheVotingPageEveryWayItIsOpened) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    const QList<QJsonObject> codes = school.openWithCodes();
    const QString website = app::elections::votingPhoneLink(
        app::AppConfig::websiteAddress(), school.election, school.prepareStation());
    const QString inScheme = QStringLiteral("io.supabase.velmora://login-callback/") +
                             website.mid(website.indexOf(u'#'));
    struct Case {
        const char* name;
        QString link;
        bool running;
    } cases[] = {{"the website's link, fresh start", website, false},
                 {"the website's link, running window", website, true},
                 {"in the application's scheme, fresh start", inScheme, false},
                 {"in the application's scheme, running window", inScheme, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.running) {
            startWith({});
            ASSERT_TRUE(reaches(QStringLiteral("/login")));
            startAgainWith(c.link);
        } else {
            startWith({QStringLiteral("--verbose"), c.link});
        }
        ASSERT_TRUE(reaches(QStringLiteral("/student-vote")));
        // The station's key came with it: a five-character code opens the ballot.
        ASSERT_TRUE(openBallot(codes[0]["voting_code"].toString()));
        EXPECT_TRUE(showsSoon(root.get(), QStringLiteral("Prefects 2026")));
        EXPECT_TRUE(showsSoon(root.get(), school.names[0]));
    }
}

} // namespace
} // namespace velmora::test
