#include "app/core/common/request_key.h"
#include "platform/base/errors.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velmora;

TEST(RequestKey, IsARandomVersionFourUuidInLowerCase) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> keys;
    for (int i = 0; i < 200; ++i) {
        const QString key = app::newRequestKey();
        ASSERT_TRUE(form.match(key).hasMatch()) << key.toStdString();
        EXPECT_EQ(QUuid::fromString(key).version(), QUuid::Random);
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 200) << "every send attempt has a key of its own";
}

// Only a failure without a settling reply may have been carried out, so only it is retried with
// the same key.
TEST(RequestKey, TellsUnsettledSendFailuresFromAnswers) {
    const struct {
        const char* name;
        std::exception_ptr error;
        bool unsettled;
    } cases[] = {
        {"unreachable", std::make_exception_ptr(NetworkError(QStringLiteral("refused"))), true},
        {"too late", std::make_exception_ptr(TimeoutError(QStringLiteral("deadline"))), true},
        {"server fault", std::make_exception_ptr(FunctionError(500, QJsonValue())), true},
        {"signed out", std::make_exception_ptr(FunctionError(401, QJsonValue())), false},
        {"refused by the reply", std::make_exception_ptr(FormatError(QStringLiteral("No."))),
         false},
        {"database",
         std::make_exception_ptr(DatabaseError(QStringLiteral("x"), QStringLiteral("P0001"))),
         false},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& error) {
            EXPECT_EQ(app::isUnsettledSendFailure(error), c.unsettled) << c.name;
        }
    }
}

// One user action keeps its key for a repeat of the same content to the same target until a
// reply settles it; other content, another target or a settled action takes a new key.
TEST(RequestKey, AnAttemptKeepsItsKeyUntilSettled) {
    app::RequestAttempt attempt;
    const QString first = attempt.keyFor(QStringLiteral("Basic 7"), QStringLiteral("Hello"));
    EXPECT_EQ(attempt.keyFor(QStringLiteral("Basic 7"), QStringLiteral("Hello")), first)
        << "a repeat keeps the key";
    const QString other = attempt.keyFor(QStringLiteral("Basic 7"), QStringLiteral("Hello!"));
    EXPECT_NE(other, first) << "other content takes a new key";
    EXPECT_NE(attempt.keyFor(QStringLiteral("Basic 8"), QStringLiteral("Hello!")), other)
        << "so does another target";
    const QString kept = attempt.keyFor(QStringLiteral("Basic 8"), QStringLiteral("Hello!"));
    attempt.settle();
    EXPECT_NE(attempt.keyFor(QStringLiteral("Basic 8"), QStringLiteral("Hello!")), kept)
        << "a settled action is not repeated";
}
