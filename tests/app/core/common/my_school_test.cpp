// The caller's school: reads, updates and deletes stay inside it, and a change that reaches no
// row is refused; long lists are read a page at a time.
#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/paged_read.h"
#include "app/core/communications/communications_service.h"
#include "app/core/fees/fees_service.h"
#include "app/core/portal/portal_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::MySchool;

// Looks the class up by id alone through the fixture's SQL, not through MySchool, so it can see
// the rows of either school. A deleted or unknown id gives an empty string: first() of an empty
// array is an undefined value, and each later step turns that into an empty one.
QString nameOfClass(const QString& id) {
    return TestBackend::get()
        .sql(QStringLiteral("SELECT name FROM public.classes WHERE id = $1::uuid"), {id})
        .first()
        .toObject()
        .value(QStringLiteral("name"))
        .toString();
}

// Each school owns one class, and the only client used is Hill's administrator. Every write is
// tried first on Lake's class and then on Hill's own, so a refusal can't be explained by the write
// being broken altogether.
TEST(MySchool, WritesByIdStayInsideTheCallersSchool) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill School"));
    const TestSchool lake = TestSchool::create(QStringLiteral("Lake School"));
    const QString ours = hill.addClass(QStringLiteral("B5 Gold"), 5);
    const QString theirs = lake.addClass(QStringLiteral("B5 Blue"), 5);
    const MySchool school = runTask(MySchool::resolve(*hill.admin.client));
    EXPECT_EQ(school.id(), hill.id);

    const QJsonObject renamed{{QStringLiteral("name"), QStringLiteral("Renamed")}};
    EXPECT_EQ(failureOf(school.update(QStringLiteral("classes"), theirs, renamed)),
              MySchool::rowNotFound);
    // Unlike update, remove does not report an id outside the school: the task ends normally, and
    // runTask would throw here if it did not. The name must therefore be read back to show that
    // the row is still there. "B5 Blue" also proves that the refused rename above changed nothing.
    runTask(school.remove(QStringLiteral("classes"), theirs));
    EXPECT_EQ(nameOfClass(theirs), QStringLiteral("B5 Blue"));
    runTask(school.update(QStringLiteral("classes"), ours, renamed));
    EXPECT_EQ(nameOfClass(ours), QStringLiteral("Renamed"));
    runTask(school.remove(QStringLiteral("classes"), ours));
    EXPECT_TRUE(
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.classes WHERE id = $1::uuid"), {ours})
            .isEmpty());
    // stamped adds the school's id to the values of a row, so a caller passes only its own
    // columns, here just the name.
    EXPECT_EQ(school.stamped({{QStringLiteral("name"), QStringLiteral("x")}})
                  .value(QStringLiteral("school_id"))
                  .toString(),
              hill.id);
}

// A change by id whose row is gone (another administrator deleted it meanwhile) is refused with
// the service's sentence instead of being reported as saved.
TEST(MySchool, AChangeThatReachesNoRowIsRefused) {
    const TestSchool hill = TestSchool::create();
    backend::BackendClient& admin = *hill.admin.client;
    // A well-formed random id passes as a uuid in every query, so the missing row is the only
    // reason left for a refusal. A malformed text would fail earlier and with another message.
    const QString gone = QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Case {
        const char* change;
        const char* refusal;
        // The calls are coroutine lambdas capturing by reference. Such a coroutine reaches its
        // captures through the closure object, so the closure has to live until the task has
        // ended. Keeping them in the list, which outlives the loop below, ensures that.
        std::function<QCoro::Task<void>()> call;
    };
    const QList<Case> cases{
        {"a fee item switched off", "This fee item could not be found.",
         [&]() -> QCoro::Task<void> {
             co_await app::fees::FeesService(admin).setFeeItemActive(gone, false);
         }},
        {"an announcement published", "This announcement could not be found.",
         [&]() -> QCoro::Task<void> {
             co_await app::communications::CommunicationsService(admin).publish(gone);
         }},
        {"an announcement archived", "This announcement could not be found.",
         [&]() -> QCoro::Task<void> {
             co_await app::communications::CommunicationsService(admin).archive(gone);
         }},
        {"an SMS contact saved", "Portal access account was not found in your school.",
         [&]() -> QCoro::Task<void> {
             // The contact is sent once with consent and a number and once, in the next case,
             // without either. Both forms have to notice that no row was reached.
             co_await app::portal::PortalService(admin).updateSmsContact(
                 gone, true, QStringLiteral("0244123456"));
         }},
        {"an SMS contact cleared", "Portal access account was not found in your school.",
         [&]() -> QCoro::Task<void> {
             co_await app::portal::PortalService(admin).updateSmsContact(gone, false, QString());
         }},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.change);
        // failureOf gives an empty string for a call that succeeds, so a change wrongly reported
        // as saved fails here too, not only one refused in other words.
        EXPECT_EQ(failureOf(change.call()), QString::fromUtf8(change.refusal));
    }
}

// A read sent beside the caller's row, without the school's id, answers what a read through the
// school would: the caller's own rows, none for an account without a school (or its refusal).
TEST(MySchool, ReadsBesideTheCallerStayInsideTheCallersSchool) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill School"));
    const TestSchool lake = TestSchool::create(QStringLiteral("Lake School"));
    hill.addClass(QStringLiteral("B5 Gold"), 5);
    lake.addClass(QStringLiteral("B5 Blue"), 5);
    // This account can sign in but is never added to a school, which sets it apart from the
    // signed-out client below: one has a user without a school, the other has no user.
    const QString email = TestBackend::uniqueEmail(QStringLiteral("schoolless"));
    TestBackend::get().createUser(email, QStringLiteral("Passw0rd!long"));
    const std::shared_ptr<backend::BackendClient> schoolless =
        signedInClient(email, QStringLiteral("Passw0rd!long"));
    const std::shared_ptr<backend::BackendClient> nobody = signedOutClient();
    // The operator's row rules reach every school's classes; one named on a school reads its own.
    const StaffAccount operatorOfHill =
        hill.addStaff(QStringLiteral("teacher"), QStringLiteral("Hill Operator"));
    // The account is made as a teacher of Hill and its role is then changed directly in the table.
    // The row keeps its link to Hill, which is what the read has to go by.
    TestBackend::get().sql(QStringLiteral("UPDATE public.school_users SET role = 'platform_admin' "
                                          "WHERE id = $1::uuid RETURNING id"),
                           {operatorOfHill.userId});
    const QString refusal = QStringLiteral("No school here.");
    struct Case {
        const char* who;
        // A plain pointer without ownership. The fixtures and shared pointers declared above keep
        // the clients alive until the test ends.
        backend::BackendClient* client;
        QStringList names;
    };
    for (const Case& read :
         QList<Case>{{"administrator", hill.admin.client.get(), {"B5 Gold"}},
                     {"operator named on it", operatorOfHill.client.get(), {"B5 Gold"}},
                     {"without a school", schoolless.get(), {}},
                     {"signed out", nobody.get(), {}}}) {
        SCOPED_TRACE(read.who);
        // Builds a new query for each use, since every case reads twice: once without and once
        // with a refusal sentence.
        const auto classes = [&] {
            return app::MySchool::ownRows(*read.client, QStringLiteral("classes"),
                                          QStringLiteral("name"));
        };
        // Without a refusal sentence, a caller who has no school gets an empty list and no error.
        // An exception here would leave runTask and fail the test.
        const QJsonArray rows = runTask(app::readOwnSchool(*read.client, classes()));
        QStringList names;
        for (const QJsonValue& row : rows)
            names.append(row.toObject().value(QStringLiteral("name")).toString());
        // The operator's case is the telling one: its row rules would also let "B5 Blue" through,
        // so the exact list shows that the read itself narrows to Hill.
        EXPECT_EQ(names, read.names);
        // With a refusal sentence the same empty answer becomes a failure carrying that sentence.
        // Callers who have rows must still succeed, which failureOf shows as an empty string.
        EXPECT_EQ(failureOf(app::readOwnSchool(*read.client, classes(), refusal)),
                  read.names.isEmpty() ? refusal : QString());
    }
}

// Five classes at two to a page make pages 0 and 1 full, page 2 with one row and page 3 past the
// end. Pages count from zero: page 2 skips 2 * 2 = 4 rows and starts at the fifth, "B6 A".
TEST(MySchool, ReadsALongListAPageAtATime) {
    const TestSchool hill = TestSchool::create();
    for (const char* name : {"B2 A", "B3 A", "B4 A", "B5 A", "B6 A"})
        hill.addClass(QString::fromLatin1(name), 2);
    const MySchool school = runTask(MySchool::resolve(*hill.admin.client));
    struct Case {
        int page;
        QStringList names;
    };
    for (const Case& read : QList<Case>{{0, {"B2 A", "B3 A"}}, {2, {"B6 A"}}, {3, {}}}) {
        SCOPED_TRACE(read.page);
        // The order is part of the paging: without it the database may return rows in a different
        // order for each request, and pages could repeat or miss rows. The names are all
        // different, so sorting by name leaves no ties.
        const app::RowPage page =
            runTask(app::readPage(school.select(QStringLiteral("classes"), QStringLiteral("name"))
                                      .order(QStringLiteral("name")),
                                  read.page, 2));
        // The total counts the whole list, not the page, and stays 5 even for the empty page past
        // the end.
        EXPECT_EQ(page.total, 5);
        QStringList names;
        for (const QJsonValue& row : page.rows)
            names.append(row.toObject().value(QStringLiteral("name")).toString());
        EXPECT_EQ(names, read.names);
    }
}

} // namespace
} // namespace velmora::test
