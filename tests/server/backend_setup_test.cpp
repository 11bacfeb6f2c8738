// What tools/backend sets up: settings, keys, recorded migrations and UTC sessions.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

// Reads the claims without checking the signature. A token that isn't three dot-separated parts
// gives a null value, whose "role" matches no string, so the comparison fails without an
// exception.
nlohmann::json payloadOf(const QString& token) {
    const QStringList parts = token.split('.');
    if (parts.size() != 3)
        return {};
    // The claims are the middle part, in the URL-safe alphabet. With exceptions off, malformed
    // JSON comes back as a discarded value, which throws only once it is indexed.
    return nlohmann::json::parse(
        QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding).toStdString(),
        nullptr, false);
}

TEST(BackendSetupTest, SettingsAreOwnerOnlyAndKeysCarryTheirRoles) {
    const TestBackend& backend = TestBackend::get();
    const QFileInfo settings(QDir(backend.dataDir).filePath("settings"));
    // Masking keeps just the group and other read and write bits: mode 0600 leaves none, while
    // 0640 leaves ReadGroup and fails.
    EXPECT_EQ(settings.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(payloadOf(backend.publishableKey)["role"], "anon");
    EXPECT_EQ(payloadOf(backend.serviceKey)["role"], "service_role");
    EXPECT_GE(backend.jwtSecret.size(), 32);
}

TEST(BackendSetupTest, EveryMigrationIsRecordedOnce) {
    QStringList expected = QDir(sourcePath(QStringLiteral("server/sql")))
                               .entryList({"*.sql"}, QDir::Files, QDir::Name);
    QStringList applied;
    for (const auto& row : TestBackend::get().sql(
             "SELECT name FROM velmora_private.applied_migrations ORDER BY name"))
        applied << row.toObject().value("name").toString();
    // The lists are compared position by position, so both are sorted by name; a migration
    // recorded twice or left out shifts the rest and fails.
    EXPECT_EQ(applied, expected);
}

TEST(BackendSetupTest, TimesWithoutZoneAreReadAsUtc) {
    const SampleSchool school = SampleSchool::create();
    GatewayClient client;
    client.bearer(school.token);
    const Reply reply = client.post("/rest/v1/sample_notes?select=created_at",
                                    nlohmann::json({{"school_id", school.id},
                                                    {"body", "utc"},
                                                    {"created_at", "2026-03-10T08:15:00.123456"}})
                                        .dump(),
                                    {{"Prefer", "return=representation"}});
    ASSERT_EQ(reply.status, 201) << reply.body;
    // The time was sent without an offset; a session in another zone would attach its own, such as
    // +02:00, to the same clock time.
    EXPECT_EQ(reply.json()[0]["created_at"], "2026-03-10T08:15:00.123456+00:00");
}

} // namespace
} // namespace velmora::test
