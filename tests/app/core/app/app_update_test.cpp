// Installer update checks: the version grammar and order, choosing a release from the feed, and
// fetching the feed from a local web server with the 24-hour reminder kept in preferences.
#include "app/core/app/app_release.h"
#include "app/core/app/app_update_service.h"
#include "platform/http/http_client.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/local_http_server.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace velmora;
using app::app::AppRelease;
using app::app::AppReleaseVersion;
using app::app::AppUpdateService;

namespace {

// Anything that isn't a JSON object, malformed text included, becomes an empty object here. A slip
// in a test feed would therefore look like "no offer", and a feed that is an array has to be built
// without this helper.
QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The closing slash makes a relative file such as downloads/a.exe resolve directly below the site.
const QUrl site(QStringLiteral("https://velmora.example/"));

// The installed version is fixed at 2.0.0+6, which is what "older" and "newer" mean in the feeds
// below. An empty result means that nothing is offered.
std::optional<QString> offeredVersion(const char* feed, const QString& platform = "windows") {
    const std::optional<AppRelease> release =
        AppRelease::newerRelease(json(feed), platform, QStringLiteral("2.0.0+6"), site);
    return release ? std::optional<QString>(release->version) : std::nullopt;
}

} // namespace

// Three numbers are required and a build after a plus sign is optional. White space around the
// whole text is dropped, but inside it makes the text invalid.
TEST(AppReleaseVersion, ReadsTheGrammarAndNothingElse) {
    struct Case {
        const char* text;
        // The order is major, minor, patch, build, with 0 for a build that isn't given. An empty
        // value marks text that must be refused.
        std::optional<std::array<qint64, 4>> parts;
    } const cases[] = {
        {"2.0.0", std::array<qint64, 4>{2, 0, 0, 0}},
        {"2.0.0+6", std::array<qint64, 4>{2, 0, 0, 6}},
        {"  10.20.30+40\n", std::array<qint64, 4>{10, 20, 30, 40}},
        {"9223372036854775807.0.0", std::array<qint64, 4>{INT64_MAX, 0, 0, 0}},
        {"9223372036854775808.0.0", std::nullopt}, // past a signed 64-bit integer
        {"v2.0.0", std::nullopt},
        {"2.0", std::nullopt},
        {"2.0.0-beta", std::nullopt},
        {"2.0.0+", std::nullopt},
        {"2.0.0+6+7", std::nullopt},
        {"2..0", std::nullopt},
        {"2.0.0 +6", std::nullopt},
        {"２.0.0", std::nullopt}, // a full-width digit is not an ASCII digit
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The table must be read as UTF-8, or the full-width digit would arrive as other
        // characters and its case would test something else.
        const std::optional<AppReleaseVersion> parsed =
            AppReleaseVersion::parse(QString::fromUtf8(c.text));
        // Once both sides agree on having a value, c.parts can be dereferenced whenever parsed
        // holds one.
        ASSERT_EQ(parsed.has_value(), c.parts.has_value()) << c.text;
        if (parsed) {
            const std::array<qint64, 4> got{parsed->major, parsed->minor, parsed->patch,
                                            parsed->build};
            EXPECT_EQ(got, *c.parts) << c.text;
        }
    }
}

// Parts are compared as numbers from left to right: 2.0.9 comes before 2.0.10, which comparing
// text would reverse, and 2.0.1 beats 2.0.0+99 because the patch decides before the build.
TEST(AppReleaseVersion, OrdersPartByPartWithAMissingBuildAsZero) {
    struct Case {
        const char* older;
        const char* newer;
    } const cases[] = {
        {"2.0.0", "2.0.0+6"}, {"2.0.0+99", "2.0.1"}, {"2.9.9", "3.0.0"},
        {"2.0.9", "2.0.10"},  {"1.99.0", "2.0.0"},   {"2.0.0+6", "2.0.0+7"},
    };
    for (const Case& c : cases) {
        const AppReleaseVersion older = *AppReleaseVersion::parse(QString::fromUtf8(c.older));
        const AppReleaseVersion newer = *AppReleaseVersion::parse(QString::fromUtf8(c.newer));
        // Checks both directions but only the sign, so compareTo() is free to return any negative
        // or positive number.
        EXPECT_LT(older.compareTo(newer), 0) << c.older << " < " << c.newer;
        EXPECT_GT(newer.compareTo(older), 0) << c.newer << " > " << c.older;
    }
    EXPECT_EQ(AppReleaseVersion::parse("2.0.0")->compareTo(*AppReleaseVersion::parse("2.0.0+0")),
              0);
}

// In "patch beats build" all three entries are above the installed 2.0.0+6, and the highest stands
// in the middle. Taking the first or the last valid entry would fail. In "trimmed", the offered
// version is the text without its spaces, and a size of 2.5 is accepted.
TEST(AppRelease, OffersTheHighestValidEntryAboveTheInstalledVersion) {
    struct Case {
        const char* name;
        const char* feed;
        std::optional<QString> offered;
    } const cases[] = {
        {"equal", R"({"windows":[{"version":"2.0.0+6","file":"downloads/a.exe","bytes":1}]})",
         std::nullopt},
        {"older", R"({"windows":[{"version":"1.9.0","file":"downloads/a.exe","bytes":1}]})",
         std::nullopt},
        {"newer build", R"({"windows":[{"version":"2.0.0+7","file":"downloads/a.exe","bytes":1}]})",
         QStringLiteral("2.0.0+7")},
        {"patch beats build", R"({"windows":[
            {"version":"2.0.0+99","file":"downloads/a.exe","bytes":1},
            {"version":"2.0.1","file":"downloads/b.exe","bytes":1},
            {"version":"2.0.0+50","file":"downloads/c.exe","bytes":1}]})",
         QStringLiteral("2.0.1")},
        {"trimmed", R"({"windows":[{"version":"  2.1.0 ","file":"downloads/a.exe","bytes":2.5}]})",
         QStringLiteral("2.1.0")},
        {"a bad entry leaves the others", R"({"windows":[
            {"version":"3.0.0","file":"downloads/../x.exe","bytes":1},
            {"version":"2.2.0","file":"downloads/ok.exe","bytes":1}]})",
         QStringLiteral("2.2.0")},
        {"other platform's key",
         R"({"android":[{"version":"9.0.0","file":"downloads/a.apk","bytes":1}]})", std::nullopt},
        {"not an array", R"({"windows":{"version":"9.0.0","file":"downloads/a.exe","bytes":1}})",
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offeredVersion(c.feed), c.offered) << c.name;

    // The array is passed directly, because json() would turn it into an empty object and the case
    // would go untested.
    EXPECT_FALSE(AppRelease::newerRelease(QJsonValue(QJsonArray()), QStringLiteral("windows"),
                                          QStringLiteral("2.0.0"), site));
    // A key that matches the requested platform isn't enough: the macos entry is newer than the
    // installed version, and still nothing is offered.
    EXPECT_FALSE(AppRelease::newerRelease(
        json(R"({"macos":[{"version":"9.0.0","file":"downloads/a.exe","bytes":1}]})"),
        QStringLiteral("macos"), QStringLiteral("2.0.0"), site));
    // A build that cannot read its own version offers nothing.
    EXPECT_FALSE(AppRelease::newerRelease(
        json(R"({"windows":[{"version":"9.0.0","file":"downloads/a.exe","bytes":1}]})"),
        QStringLiteral("windows"), QStringLiteral("dev"), site));
}

// Nearly all entries carry version 3.0.0, above the installed one, so being too old can't be why
// they are skipped.
TEST(AppRelease, SkipsEntriesWithBadSizesPathsOrVersions) {
    struct Case {
        const char* name;
        const char* entry;
    } const cases[] = {
        {"zero bytes", R"({"version":"3.0.0","file":"downloads/a.exe","bytes":0})"},
        {"negative bytes", R"({"version":"3.0.0","file":"downloads/a.exe","bytes":-4})"},
        {"bytes as text", R"({"version":"3.0.0","file":"downloads/a.exe","bytes":"10"})"},
        {"no bytes", R"({"version":"3.0.0","file":"downloads/a.exe"})"},
        {"version as number", R"({"version":3,"file":"downloads/a.exe","bytes":1})"},
        {"double dot", R"({"version":"3.0.0","file":"downloads/a..exe","bytes":1})"},
        {"climbs out", R"({"version":"3.0.0","file":"downloads/../a.exe","bytes":1})"},
        {"hidden name", R"({"version":"3.0.0","file":"downloads/.a.exe","bytes":1})"},
        {"capital folder", R"({"version":"3.0.0","file":"Downloads/a.exe","bytes":1})"},
        {"upper-case ending", R"({"version":"3.0.0","file":"downloads/a.EXE","bytes":1})"},
        {"sub-folder", R"({"version":"3.0.0","file":"downloads/old/a.exe","bytes":1})"},
        {"absolute address",
         R"({"version":"3.0.0","file":"https://evil.example/downloads/a.exe","bytes":1})"},
        {"rooted path", R"({"version":"3.0.0","file":"/downloads/a.exe","bytes":1})"},
        {"other platform's ending", R"({"version":"3.0.0","file":"downloads/a.apk","bytes":1})"},
        {"leading letter", R"({"version":"v3.0.0","file":"downloads/a.exe","bytes":1})"},
        {"two numbers", R"({"version":"3.0","file":"downloads/a.exe","bytes":1})"},
        {"hyphen suffix", R"({"version":"3.0.0-rc1","file":"downloads/a.exe","bytes":1})"},
        {"not an object", R"("3.0.0")"},
    };
    for (const Case& c : cases) {
        // The entry stands alone in the list, so no valid neighbour can be offered in its place.
        // Entries bring their own braces, which lets the last case put a bare string there.
        const QByteArray feed = QByteArray(R"({"windows":[)") + c.entry + "]}";
        EXPECT_EQ(offeredVersion(feed.constData()), std::nullopt) << c.name;
    }
}

// A missing build counts as zero, so 2.1.0 and 2.1.0+0 are equal. Only a strictly higher version
// may replace the entry already chosen, which keeps first.exe.
TEST(AppRelease, TakesTheFirstOfEqualVersionsAndResolvesItsFileOnTheSite) {
    const std::optional<AppRelease> release = AppRelease::newerRelease(
        json(R"({"windows":[{"version":"2.1.0","file":"downloads/first.exe","bytes":1},
                            {"version":"2.1.0+0","file":"downloads/second.exe","bytes":1}],
                 "android":[{"version":"2.1.0","file":"downloads/a.apk","bytes":1}]})"),
        QStringLiteral("windows"), QStringLiteral("2.0.0+6"), site);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->downloadUrl,
              QUrl(QStringLiteral("https://velmora.example/downloads/first.exe")));
    // The accepted file ending follows the platform: the .apk taken here is refused under the
    // windows key in the test above.
    const std::optional<AppRelease> android = AppRelease::newerRelease(
        json(R"({"android":[{"version":"2.1.0","file":"downloads/a.apk","bytes":1}]})"),
        QStringLiteral("android"), QStringLiteral("2.0.0+6"), site);
    ASSERT_TRUE(android);
    EXPECT_EQ(android->downloadUrl,
              QUrl(QStringLiteral("https://velmora.example/downloads/a.apk")));
}

namespace {

// The service against a feed served on 127.0.0.1, with its own preferences file.
struct FeedFixture {
    // The service is declared last because its initialiser asks the server for its address and the
    // folder for a path. Members are destroyed in reverse order, so both outlive it.
    test::LocalHttpServer server;
    QTemporaryDir folder;
    // Time stands still until a test advances it, which makes the request's time stamp and the
    // 24-hour limit exact.
    test::FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC)};
    AppUpdateService service{QStringLiteral("2.0.0+6"),
                             {},
                             server.url(QStringLiteral("/")),
                             folder.filePath(QStringLiteral("preferences.ini"))};

    void serve(int status, QByteArray body) {
        // Status and body are captured by value, since the handler runs after serve() has
        // returned. Calling serve() again changes the reply for later checks.
        server.setHandler([status, body](const test::RecordedRequest&) {
            return test::FakeReply{status, body};
        });
    }
    std::optional<QString> check(const QString& platform = QStringLiteral("linux")) {
        // Runs a whole check, from the request to the choice of a release, and keeps only the
        // version. Tests that need the release itself call the service directly.
        const std::optional<AppRelease> release = test::runTask(service.check(platform));
        return release ? std::optional<QString>(release->version) : std::nullopt;
    }
};

QByteArray linuxFeed(const char* version) {
    return QByteArray(R"({"linux":[{"version":")") + version +
           R"(","file":"downloads/velmora.deb","bytes":1000}]})";
}

} // namespace

// Covers the request as the server receives it; the offered version only shows that the reply was
// used.
TEST(AppUpdateService, AsksTheFeedPastAnyCacheForJson) {
    FeedFixture feed;
    feed.serve(200, linuxFeed("2.0.1"));
    EXPECT_EQ(feed.check(), QStringLiteral("2.0.1"));
    // One check makes exactly one request. The test stops here otherwise, since first() needs a
    // list that isn't empty.
    ASSERT_EQ(feed.server.requests().size(), 1);
    const test::RecordedRequest& request = feed.server.requests().first();
    EXPECT_EQ(request.method, "GET");
    const QUrl target(QString::fromUtf8(request.target));
    EXPECT_EQ(target.path(), QStringLiteral("/downloads/releases.json"));
    // The changing time stamp gives each check a different address, so a cached copy of an earlier
    // one doesn't match. Exact equality works because the clock is fixed.
    EXPECT_EQ(QUrlQuery(target).queryItemValue(QStringLiteral("update_check")),
              QString::number(Clock::msecsSinceEpoch()));
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("cache-control"), "no-cache");
}

// Each of these failures gives an empty result instead of an exception, which runTask() would pass
// on and so fail the test.
TEST(AppUpdateService, AnythingButAGoodFeedMeansNoUpdate) {
    const QByteArray good = linuxFeed("2.0.1");
    QByteArray exactlyAtCap = good;
    // Spaces after the closing brace are still valid JSON. The padded feed therefore parses as
    // before, and size alone separates the first two cases: the limit itself is allowed, one byte
    // more is not.
    exactlyAtCap.append(QByteArray(AppUpdateService::maxFeedBytes - good.size(), ' '));
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool offered;
    } const cases[] = {
        {"65,536 bytes", 200, exactlyAtCap, true},
        {"one byte more", 200, exactlyAtCap + " ", false},
        {"not found", 404, good, false},
        {"server error", 500, good, false},
        {"redirect status", 302, good, false},
        {"malformed JSON", 200, "{\"linux\":[", false},
        {"an array", 200, "[]", false},
        {"no entry for this platform", 200, R"({"windows":[]})", false},
    };
    for (const Case& c : cases) {
        // A new server and preferences file for each case, so nothing carries over from the one
        // before.
        FeedFixture feed;
        feed.serve(c.status, c.body);
        EXPECT_EQ(feed.check().has_value(), c.offered) << c.name;
    }
    // Covers a server that gives no reply at all, as opposed to the error statuses above.
    const QTemporaryDir folder;
    AppUpdateService unreachable(QStringLiteral("2.0.0+6"), {},
                                 test::LocalHttpServer::unreachableUrl(QStringLiteral("/")),
                                 folder.filePath(QStringLiteral("preferences.ini")));
    EXPECT_FALSE(test::runTask(unreachable.check(QStringLiteral("linux"))));
}

// The reminder is set at 9:00. The version stays hidden after 23 hours and returns after 24.
TEST(AppUpdateService, LaterHidesThatVersionForADayEvenForANewService) {
    FeedFixture feed;
    feed.serve(200, linuxFeed("2.0.1"));
    // Calls the service rather than the fixture's check(), because remindLater() needs the whole
    // release and not just its version.
    const std::optional<AppRelease> release = test::runTask(feed.service.check("linux"));
    ASSERT_TRUE(release);
    test::runTask(feed.service.remindLater(QStringLiteral("linux"), *release));
    EXPECT_FALSE(feed.check());

    // A restart reads the same preferences file.
    AppUpdateService restarted(QStringLiteral("2.0.0+6"), {}, feed.server.url(QStringLiteral("/")),
                               feed.folder.filePath(QStringLiteral("preferences.ini")));
    feed.clock.advance(std::chrono::hours(23));
    // This service has made no check of its own, so it can know about the reminder only from the
    // preferences file.
    EXPECT_FALSE(test::runTask(restarted.check("linux")));
    // Reminders are per platform and per version: a newer release is offered meanwhile.
    feed.serve(200, linuxFeed("2.0.2"));
    // Still 23 hours in: the reminder for 2.0.1 is running but doesn't hold back 2.0.2.
    EXPECT_EQ(feed.check(), QStringLiteral("2.0.2"));
    feed.serve(200, linuxFeed("2.0.1"));
    // Brings the total to 23 + 1 = 24 hours. The version is offered again at that very moment, so
    // the limit itself is no longer hidden.
    feed.clock.advance(std::chrono::hours(1));
    EXPECT_EQ(feed.check(), QStringLiteral("2.0.1"));
}
