// tools/backend on a backend of its own: the Google stand-in is off unless a start asks for it,
// a gateway killed outright is started again (at once, however often), and requests after a
// database restart are answered.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gmock/gmock.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

CommandResult run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(240000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

class BackendLifecycleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir();
        QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ExeOther);
        qputenv("VELMORA_GATEWAY_BIN", VELMORA_GATEWAY_BIN);
        const CommandResult started = backend({QStringLiteral("start")});
        ASSERT_EQ(started.exitCode, 0) << started.output;
        QFile file(dataDir() + QStringLiteral("/settings"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n')) {
            const int equals = line.indexOf('=');
            if (equals > 0)
                settings[line.left(equals).toStdString()] = line.mid(equals + 1).toStdString();
        }
        const CommandResult fixture =
            run(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                 QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                 QString::fromStdString(settings["VELMORA_PG_SOCKET_DIR"]), QStringLiteral("-p"),
                 QString::fromStdString(settings["VELMORA_PG_PORT"]), QStringLiteral("-U"),
                 QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("postgres"),
                 QStringLiteral("-1"), QStringLiteral("-f"),
                 QStringLiteral(VELMORA_SOURCE_DIR "/tests/server/fixture.sql")});
        ASSERT_EQ(fixture.exitCode, 0) << fixture.output;
        // The fixture turns the stand-in on for the shared test backend; a plain start turns it
        // off again.
        ASSERT_EQ(backend({QStringLiteral("start")}).exitCode, 0);
    }

    static void TearDownTestSuite() {
        backend({QStringLiteral("stop")});
        delete folder;
    }

    static QString dataDir() { return folder->path() + QStringLiteral("/backend"); }

    static CommandResult backend(QStringList arguments) {
        arguments << QStringLiteral("--data") << dataDir();
        return run(QStringLiteral(VELMORA_SOURCE_DIR "/tools/backend"), arguments);
    }

    static httplib::Result request(const std::string& method, const std::string& path,
                                   const std::string& body = "",
                                   const std::string& type = "application/json") {
        httplib::Client client(settings["VELMORA_BACKEND_URL"]);
        client.set_read_timeout(20);
        const httplib::Headers headers = {{"apikey", settings["VELMORA_PUBLISHABLE_KEY"]}};
        if (method == "POST")
            return client.Post(path, headers, body, type);
        return client.Get(path, headers);
    }

    static int gatewayPid() {
        QFile file(dataDir() + QStringLiteral("/gateway.pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    static QTemporaryDir* folder;
    static std::map<std::string, std::string> settings;
};

QTemporaryDir* BackendLifecycleTest::folder = nullptr;
std::map<std::string, std::string> BackendLifecycleTest::settings;

TEST_F(BackendLifecycleTest, GoogleStandInIsOffUnlessAStartAsksForIt) {
    const std::string probe = "email=someone-new%40example.com";
    auto standInOn = [] {
        return nlohmann::json::parse(request("GET", "/auth/v1/settings")->body)["external"].value(
            "google", true);
    };
    EXPECT_FALSE(standInOn());
    const auto refused =
        request("POST", "/auth/v1/authorize", probe, "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_FALSE(refused->has_header("Location"));
    EXPECT_EQ(request("GET", "/auth/v1/authorize?provider=google")->status, 400);

    const CommandResult on =
        backend({QStringLiteral("start"), QStringLiteral("--google-stand-in")});
    ASSERT_EQ(on.exitCode, 0) << on.output;
    EXPECT_THAT(on.output, testing::HasSubstr("Google sign-in stand-in is on"));
    EXPECT_TRUE(standInOn());
    EXPECT_EQ(request("GET", "/auth/v1/authorize?provider=google")->status, 200);

    ASSERT_EQ(backend({QStringLiteral("start")}).exitCode, 0);
    EXPECT_FALSE(standInOn());
}

TEST_F(BackendLifecycleTest, AGatewayKilledOutrightIsStartedAgain) {
    const int killed = gatewayPid();
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    bool back = false;
    for (int i = 0; i < 200 && !back; ++i) {
        std::this_thread::sleep_for(100ms);
        const auto reply = request("GET", "/rest/v1/rpc/sample_add?p_a=1");
        back = gatewayPid() != killed && reply && reply->body == "11";
    }
    EXPECT_TRUE(back);
    EXPECT_THAT(backend({QStringLiteral("status")}).output, testing::HasSubstr("url: "));
}

TEST_F(BackendLifecycleTest, AGatewayThatKeepsEndingIsBackWithinMomentsEachTime) {
    // Whatever ends it again and again as soon as it is back (a request that crashed it, say),
    // the port is closed for moments only.
    for (int round = 0; round < 5; ++round) {
        const int ended = gatewayPid();
        ASSERT_GT(ended, 0);
        ASSERT_EQ(::kill(ended, SIGKILL), 0);
        const auto killed = std::chrono::steady_clock::now();
        bool back = false;
        while (!back && std::chrono::steady_clock::now() - killed < 10s) {
            std::this_thread::sleep_for(50ms);
            const auto reply = request("GET", "/rest/v1/rpc/sample_add?p_a=1");
            back = gatewayPid() != ended && reply && reply->body == "11";
        }
        EXPECT_TRUE(back) << "round " << round;
        EXPECT_LT(std::chrono::steady_clock::now() - killed, 2s) << "round " << round;
    }
}

TEST_F(BackendLifecycleTest, RequestsAfterADatabaseRestartAreAnswered) {
    // Open many pooled connections first, then restart the database under them.
    auto askMany = [](std::vector<int>& statuses) {
        std::vector<std::thread> threads;
        std::mutex mutex;
        for (int i = 0; i < 24; ++i) {
            threads.emplace_back([&, i] {
                const auto reply = i % 2 ? request("GET", "/rest/v1/rpc/sample_add?p_a=1")
                                         : request("GET", "/auth/v1/settings");
                std::lock_guard lock(mutex);
                statuses.push_back(reply ? reply->status : 0);
            });
        }
        for (auto& thread : threads)
            thread.join();
    };
    std::vector<int> before;
    askMany(before);
    ASSERT_THAT(before, testing::Each(200));

    QStringList restart = {QStringLiteral("-D"), dataDir() + QStringLiteral("/pg"),
                           QStringLiteral("-l"), dataDir() + QStringLiteral("/pg/server.log"),
                           QStringLiteral("-m"), QStringLiteral("fast"),
                           QStringLiteral("-w"), QStringLiteral("restart")};
    QString pgCtl = QDir(QStringLiteral("/usr/lib/postgresql"))
                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)
                        .value(0);
    pgCtl = QStringLiteral("/usr/lib/postgresql/") + pgCtl + QStringLiteral("/bin/pg_ctl");
    const CommandResult restarted =
        ::geteuid() == 0 ? run(QStringLiteral("runuser"),
                               QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                           QStringLiteral("--"), pgCtl} +
                                   restart)
                         : run(pgCtl, restart);
    ASSERT_EQ(restarted.exitCode, 0) << restarted.output;

    std::vector<int> after;
    askMany(after);
    EXPECT_THAT(after, testing::Each(200));
}

} // namespace
} // namespace velmora::test
