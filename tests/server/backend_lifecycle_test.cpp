// tools/backend on a backend of its own: the Google stand-in is off unless a start asks for it,
// a gateway killed outright is started again (after a short pause, however often), requests
// after a database restart are answered, a gateway told to stop answers its open connections
// before it closes them, a backend ends with the process it belongs to, and a start runs only the
// gateway it is given, building none.
#include "tests/server/loopback_socket.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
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

CommandResult run(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                  const QString& workingDirectory = QString()) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    process.waitForFinished(240000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

const QString backendTool = sourcePath(QStringLiteral("tools/backend"));

// A folder that PostgreSQL, run as its own user when the tests run as root, can pass through.
void letPostgresIn(const QTemporaryDir& folder) {
    QFile::setPermissions(folder.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
}

// Whether the process runs (one that ended but was not yet collected by its parent does not).
bool running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z";
}

qint64 pidIn(const QString& file) {
    QFile pidFile(file);
    return pidFile.open(QIODevice::ReadOnly) ? pidFile.readLine().trimmed().toLongLong() : 0;
}

class BackendLifecycleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir();
        letPostgresIn(*folder);
        qputenv("VELMORA_GATEWAY_BIN",
                buildPath(QStringLiteral(VELMORA_GATEWAY_BIN)).toLocal8Bit());
        // Should this test be killed before its teardown, its backend ends with it.
        const CommandResult started =
            backend({QStringLiteral("start"), QStringLiteral("--owner"),
                     QString::number(QCoreApplication::applicationPid())});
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
                 sourcePath(QStringLiteral("tests/server/fixture.sql"))});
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
        return run(backendTool, arguments);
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

    // Whether a gateway other than the one that ended answers, within the minute a start gives a
    // gateway to listen (a sanitized one on a busy machine takes a while).
    static bool answersAgainAfter(int ended) {
        const auto deadline = std::chrono::steady_clock::now() + 1min;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto reply = request("GET", "/rest/v1/rpc/sample_add?p_a=1");
            if (gatewayPid() != ended && reply && reply->body == "11")
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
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
    EXPECT_TRUE(answersAgainAfter(killed));
    EXPECT_THAT(backend({QStringLiteral("status")}).output, testing::HasSubstr("url: "));
}

TEST_F(BackendLifecycleTest, AGatewayThatKeepsEndingIsStartedAgainAfterTheSameShortPause) {
    // Whatever ends it again and again as soon as it is back (a request that crashed it, say),
    // the supervisor starts it again after the short pause of a crash each time, never after the
    // growing pauses of a gateway that cannot start: the port is closed for moments only.
    QFile log(dataDir() + QStringLiteral("/gateway.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.seek(log.size());
    for (int round = 0; round < 5; ++round) {
        const int ended = gatewayPid();
        ASSERT_GT(ended, 0);
        ASSERT_EQ(::kill(ended, SIGKILL), 0);
        ASSERT_TRUE(answersAgainAfter(ended)) << "round " << round;
    }
    std::vector<std::string> restarts;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (line.startsWith("supervisor: the gateway ended"))
            restarts.push_back(line.toStdString());
    const std::string afterACrash =
        "supervisor: the gateway ended with status 137; starting it again in 0.2s";
    EXPECT_EQ(restarts, std::vector<std::string>(5, afterACrash));
}

// A gateway told to stop (as tools/backend stop or the supervisor does) meets no client with a
// bare close: a kept-alive connection waiting for its next request is told 408, and a request
// sent just before the stop is answered, or refused 503 with Retry-After.
TEST_F(BackendLifecycleTest, AGatewayToldToStopAnswersItsOpenConnectionsFirst) {
    const int port = std::stoi(
        settings["VELMORA_BACKEND_URL"].substr(settings["VELMORA_BACKEND_URL"].rfind(':') + 1));
    const std::string ask = "GET /rest/v1/rpc/sample_add?p_a=1 HTTP/1.1\r\nHost: x\r\napikey: " +
                            settings["VELMORA_PUBLISHABLE_KEY"] + "\r\n\r\n";
    LoopbackSocket idle(port, "127.0.0.1");
    ASSERT_EQ(idle.exchange(ask), 200);
    LoopbackSocket asking(port, "127.0.0.1");
    ASSERT_EQ(asking.exchange(ask), 200);
    const int stopped = gatewayPid();
    ASSERT_GT(stopped, 0);

    ASSERT_TRUE(asking.send(ask));
    ASSERT_EQ(::kill(stopped, SIGTERM), 0);
    const int answered = asking.exchange("");
    EXPECT_THAT(answered, testing::AnyOf(200, 503));
    if (answered == 503)
        EXPECT_THAT(asking.reply(), testing::HasSubstr("\r\nRetry-After: "));
    EXPECT_EQ(idle.exchange(""), 408);
    EXPECT_THAT(idle.reply(), testing::HasSubstr("\r\nConnection: close\r\n"));
    EXPECT_TRUE(idle.closedWithin(10s));
    EXPECT_TRUE(answersAgainAfter(stopped));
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

// A test that started a backend and is killed before its teardown (by the run's time limit, say)
// leaves none of it running: not the database, the supervisor or the gateway. The backend of
// these tests is handed to a process that then ends as a killed test does; a start on a cluster
// made before is cheap, where a cluster of its own would cost this test its creation and every
// migration (minutes on a busy machine).
TEST_F(BackendLifecycleTest, ABackendEndsWithTheProcessItBelongsTo) {
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(owner.waitForStarted());
    const auto killOwner = qScopeGuard([&] {
        owner.kill();
        owner.waitForFinished();
    });
    const CommandResult handedOver = backend(
        {QStringLiteral("start"), QStringLiteral("--owner"), QString::number(owner.processId())});
    ASSERT_EQ(handedOver.exitCode, 0) << handedOver.output;
    const std::vector<std::pair<std::string, qint64>> parts = {
        {"PostgreSQL", pidIn(dataDir() + QStringLiteral("/pg/postmaster.pid"))},
        {"supervisor", pidIn(dataDir() + QStringLiteral("/supervisor.pid"))},
        {"gateway", pidIn(dataDir() + QStringLiteral("/gateway.pid"))}};
    for (const auto& [part, pid] : parts)
        ASSERT_TRUE(running(pid)) << part;

    owner.kill();
    owner.waitForFinished();
    // The supervisor looks for its owner every second and then stops the backend, which is
    // bounded by its own waits: 5 s for each of the supervisor and the gateway to end when told,
    // and pg_ctl's 60 s for the database.
    std::string left;
    const bool ended = waitUntil(
        [&] {
            left.clear();
            for (const auto& [part, pid] : parts)
                left += running(pid) ? part + " " : "";
            return left.empty();
        },
        std::chrono::minutes(2));
    EXPECT_TRUE(ended) << "still running: " << left;

    // Back to this process, for the tests after this one.
    const CommandResult back = backend({QStringLiteral("start"), QStringLiteral("--owner"),
                                        QString::number(QCoreApplication::applicationPid())});
    ASSERT_EQ(back.exitCode, 0) << back.output;
}

// The gateway comes from the build the tests belong to, built before they run: a start whose
// gateway is not built fails at once, saying so, and neither builds one nor starts a database.
TEST(BackendGatewayTest, AStartWhoseGatewayIsNotBuiltFailsAtOnce) {
    QTemporaryDir folder;
    letPostgresIn(folder);
    const QString data = folder.filePath(QStringLiteral("backend"));
    const QString missing = folder.filePath(QStringLiteral("build/bin/velmora-backend"));
    const QString testsFolder = folder.filePath(QStringLiteral("build/tests"));
    ASSERT_TRUE(QDir().mkpath(testsFolder));
    // A cmake that tells when it is called.
    const QString called = folder.filePath(QStringLiteral("cmake-called"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("path"))));
    QFile cmake(folder.filePath(QStringLiteral("path/cmake")));
    ASSERT_TRUE(cmake.open(QIODevice::WriteOnly));
    cmake.write("#!/bin/sh\ntouch '" + called.toUtf8() + "'\nexit 1\n");
    cmake.close();
    cmake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        QString gatewayInEnvironment;
    };
    const std::vector<Case> cases = {
        {"the fixture, from the build's tests folder",
         sourcePath(QStringLiteral("tests/support/backend_fixture")),
         {QStringLiteral("start"), data, missing},
         QString()},
        {"tools/backend with the gateway named",
         backendTool,
         {QStringLiteral("start"), QStringLiteral("--data"), data},
         missing},
    };
    for (const Case& each : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), folder.filePath(QStringLiteral("path:")) +
                                                       environment.value(QStringLiteral("PATH")));
        environment.remove(QStringLiteral("VELMORA_GATEWAY_BIN"));
        if (!each.gatewayInEnvironment.isEmpty())
            environment.insert(QStringLiteral("VELMORA_GATEWAY_BIN"), each.gatewayInEnvironment);
        const CommandResult result = run(each.program, each.arguments, environment, testsFolder);
        EXPECT_NE(result.exitCode, 0) << each.name << ": " << result.output;
        EXPECT_THAT(result.output, testing::HasSubstr(missing.toStdString() + " is not built"))
            << each.name;
        EXPECT_FALSE(QFile::exists(called)) << each.name << ": a build was started";
        EXPECT_FALSE(QFile::exists(data + QStringLiteral("/pg"))) << each.name;
        run(backendTool, {QStringLiteral("stop"), QStringLiteral("--data"), data}, environment);
        QDir(data).removeRecursively();
    }
}

} // namespace
} // namespace velmora::test
