// The client against the local backend: every builder feature, RPC, functions, storage and the
// auth flows round-trip through the real gateway (on the test backend's sample tables).
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/storage_client.h"
#include "platform/base/errors.h"
#include "platform/storage/secure_store.h"
#include "tests/platform/backend/backend_session.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velmora::backend {
namespace {

using test::runTask;
using test::TestBackend;
using test::waitUntil;

const QString password = QStringLiteral("first-Secret-1");
// An app link rather than a web address: the backend redirects to it, and the tests read it from
// the Location header and hand it to handleIncomingLink, as the system would on a device.
const QString callback = QStringLiteral("io.supabase.velmora://login-callback/");

// Takes one field out of every row, in row order, so one comparison checks content, order and
// number of rows. A missing or non-string field gives an empty string.
QStringList column(const QJsonArray& rows, const QString& name = QStringLiteral("name")) {
    QStringList values;
    for (const QJsonValue& row : rows)
        values.append(row.toObject().value(name).toString());
    return values;
}

// Each test gets a new client with an empty store in memory, while the backend and its rows are
// shared. Tests keep apart by signing in as a member of a new school; many queries below name no
// school and expect only that school's rows. events collects what the auth client reports, in
// order.
class BackendClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here keeps the test body from running, so it can't use a client that
        // was never made.
        ASSERT_TRUE(TestBackend::get().isValid());
        client = std::make_unique<BackendClient>(test::testClientOptions(&store));
        QObject::connect(&client->auth(), &AuthClient::authStateChanged,
                         [this](AuthChangeEvent event) { events.append(event); });
    }
    QueryBuilder table(const QString& name) { return client->from(name); }
    QString addClass(const QString& school, const QString& name, const QJsonValue& level) {
        return runTask(table(QStringLiteral("sample_classes"))
                           .insert(QJsonObject{{QStringLiteral("school_id"), school},
                                               {QStringLiteral("name"), name},
                                               {QStringLiteral("level"), level}})
                           .select(QStringLiteral("id"))
                           .single())
            .value(QStringLiteral("id"))
            .toString();
    }
    // Runs the task and returns the error it threw, so a test can look into it. Another type of
    // error passes through and fails the test. The throw for a missing error stands outside the
    // try, so it can't be caught as the expected one.
    template <typename E> E expectThrows(QCoro::Task<> task) {
        try {
            runTask(std::move(task));
        } catch (const E& error) {
            return error;
        }
        throw std::runtime_error("the expected error was not thrown");
    }

    // Declared before client so that it outlives it: the client's options hold a plain pointer to
    // the store.
    storage::MemorySecureStore store;
    std::unique_ptr<BackendClient> client;
    QList<AuthChangeEvent> events;
};

// Gives a task of any result the one type that expectThrows takes. Awaiting the inner task
// rethrows its error here, and holding it as a parameter keeps it alive until then.
template <typename T> QCoro::Task<> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

// Stores names full of characters that mean something in a filter or a query string, then finds
// each by eq, or and in. The match must be that row and nothing else, so a value that is cut,
// split or decoded differently shows up as a wrong result.
TEST_F(BackendClientTest, FilterValuesReachTheServerUnchanged) {
    const QString school = test::signInSampleMember(*client, password);
    // Commas, parentheses and quotes bound list items, a dot parts column, operator and value,
    // null and not are words of the filter grammar, and + and & have a meaning in a URL. The outer
    // spaces must survive as well.
    const QStringList values = {
        QStringLiteral("B7, (Gold) \"A\""),     QStringLiteral("100% sure_thing\\"),
        QStringLiteral("Ɛwiase Akwaaba — été"), QStringLiteral("null"),
        QStringLiteral("and or not"),           QStringLiteral("a.b:c*d"),
        QStringLiteral("  spaced  "),           QStringLiteral("plus+and&amp=eq.1"),
    };
    QJsonArray rows;
    for (const QString& value : values)
        rows.append(
            QJsonObject{{QStringLiteral("school_id"), school}, {QStringLiteral("name"), value}});
    runTask(table(QStringLiteral("sample_classes")).insert(rows).execute());

    for (const QString& value : values) {
        auto byEq = table(QStringLiteral("sample_classes"));
        byEq.select(QStringLiteral("name")).eq(QStringLiteral("name"), value);
        EXPECT_EQ(column(runTask(byEq.execute())), QStringList{value}) << value.toStdString();

        auto byOr = table(QStringLiteral("sample_classes"));
        // The rows were inserted without a level, so the second condition should match none of
        // them; it makes the value one item of a list, where a bare comma would end it.
        byOr.select(QStringLiteral("name"))
            .orFilter({{QStringLiteral("name"), QStringLiteral("eq"), value},
                       {QStringLiteral("level"), QStringLiteral("eq"), 99}});
        EXPECT_EQ(column(runTask(byOr.execute())), QStringList{value}) << value.toStdString();

        auto byIn = table(QStringLiteral("sample_classes"));
        // The absent item has a comma and parentheses of its own; unquoted it would fall apart
        // into several items.
        byIn.select(QStringLiteral("name"))
            .in(QStringLiteral("name"), QStringList{value, QStringLiteral("absent, (really)")});
        EXPECT_EQ(column(runTask(byIn.execute())), QStringList{value}) << value.toStdString();
    }
    auto all = table(QStringLiteral("sample_classes"));
    all.select(QStringLiteral("name")).in(QStringLiteral("name"), values);
    EXPECT_EQ(runTask(all.execute()).size(), values.size());
    auto none = table(QStringLiteral("sample_classes"));
    // An empty list must match no row. Dropping the filter instead would return all eight classes.
    none.select(QStringLiteral("name")).in(QStringLiteral("name"), QStringList());
    EXPECT_TRUE(runTask(none.execute()).isEmpty());
}

// Builds one small data set and reads it in many ways. Gold has level 7 and the students Ama, born
// 2014-02-01, and Kofi, with no birth date; Blue has no level and has Esi, born 2013-05-09; Red
// has level 9 and no students. The nulls and the empty class decide several of the results below.
TEST_F(BackendClientTest, ReadsFilterEmbedOrderAndCount) {
    const QString school = test::signInSampleMember(*client, password);
    const QString gold = addClass(school, QStringLiteral("Gold"), 7);
    const QString blue = addClass(school, QStringLiteral("Blue"), QJsonValue::Null);
    addClass(school, QStringLiteral("Red"), 9);
    const auto student = [&](const QString& name, const QString& classId, const QJsonValue& born,
                             const QJsonArray& tags) {
        return QJsonObject{{QStringLiteral("school_id"), school},
                           {QStringLiteral("class_id"), classId},
                           {QStringLiteral("full_name"), name},
                           {QStringLiteral("born"), born},
                           {QStringLiteral("tags"), tags}};
    };
    runTask(table(QStringLiteral("sample_students"))
                .insert(QJsonArray{
                    student("Ama", gold, QStringLiteral("2014-02-01"), {QStringLiteral("prefect")}),
                    student("Kofi", gold, QJsonValue::Null, {}),
                    student("Esi", blue, QStringLiteral("2013-05-09"),
                            {QStringLiteral("prefect"), QStringLiteral("choir")})})
                .execute());

    auto byBirth = table(QStringLiteral("sample_students"));
    // Latest first gives Ama, Esi and then Kofi. Postgres alone puts nulls first in a descending
    // order, so Kofi at the end shows that the request asks for nulls last.
    byBirth.select(QStringLiteral("full_name, sample_classes(name)"))
        .order(QStringLiteral("born"), false);
    const QJsonArray students = runTask(byBirth.execute());
    EXPECT_EQ(column(students, QStringLiteral("full_name")), (QStringList{"Ama", "Esi", "Kofi"}));
    EXPECT_EQ(students.first()["sample_classes"]["name"].toString(), QStringLiteral("Gold"));

    auto byLevel = table(QStringLiteral("sample_classes"));
    // Ascending with nulls first: Blue with no level, Gold with 7, Red with 9. The second order
    // would only settle equal levels. Embedded rows arrive under the alias pupils, and a class
    // with none gets an empty array instead of being left out.
    byLevel.select(QStringLiteral("name, pupils:sample_students(full_name)"))
        .order(QStringLiteral("level"), true, true)
        .order(QStringLiteral("name"));
    const QJsonArray classes = runTask(byLevel.execute());
    EXPECT_EQ(column(classes), (QStringList{"Blue", "Gold", "Red"}));
    EXPECT_EQ(classes[1]["pupils"].toArray().size(), 2);
    EXPECT_TRUE(classes[2]["pupils"].toArray().isEmpty());

    auto withEsi = table(QStringLiteral("sample_classes"));
    // With !inner a class whose embedded rows all fail the filter is dropped; without it Gold and
    // Red would still come back, with empty lists.
    withEsi.select(QStringLiteral("name, sample_students!inner(full_name)"))
        .eq(QStringLiteral("sample_students.full_name"), QStringLiteral("Esi"));
    EXPECT_EQ(column(runTask(withEsi.execute())), QStringList{"Blue"});

    auto filtered = table(QStringLiteral("sample_students"));
    // Kofi falls to the not-null filter. Esi's date equals the lower bound and passes, but the
    // name has no a, so ilike drops it. Ama, born one day before the upper bound, passes
    // everything; the insert doesn't set active, so true has to come from the column default.
    filtered.select(QStringLiteral("full_name"))
        .notFilter(QStringLiteral("born"), QStringLiteral("is"), QVariant())
        .gte(QStringLiteral("born"), QDate(2013, 5, 9))
        .lt(QStringLiteral("born"), QDate(2014, 2, 2))
        .neq(QStringLiteral("full_name"), QStringLiteral("Kwame"))
        .ilike(QStringLiteral("full_name"), QStringLiteral("*A*"))
        .contains(QStringLiteral("tags"), QJsonArray{QStringLiteral("prefect")})
        .is(QStringLiteral("active"), true);
    EXPECT_EQ(column(runTask(filtered.execute()), QStringLiteral("full_name")), QStringList{"Ama"});
    auto orNull = table(QStringLiteral("sample_students"));
    orNull.select(QStringLiteral("full_name"))
        .orFilter({{QStringLiteral("born"), QStringLiteral("is"), QVariant()},
                   {QStringLiteral("full_name"), QStringLiteral("like"), QStringLiteral("E*")}})
        .order(QStringLiteral("full_name"));
    EXPECT_EQ(column(runTask(orNull.execute()), QStringLiteral("full_name")),
              (QStringList{"Esi", "Kofi"}));

    auto paged = table(QStringLiteral("sample_students"));
    // Both ends are included and counting starts at 0: of Ama, Esi and Kofi, positions 1 and 2 are
    // the last two.
    paged.select(QStringLiteral("full_name")).order(QStringLiteral("full_name")).range(1, 2);
    EXPECT_EQ(column(runTask(paged.execute()), QStringLiteral("full_name")),
              (QStringList{"Esi", "Kofi"}));
    auto limited = table(QStringLiteral("sample_students"));
    limited.select(QStringLiteral("full_name")).order(QStringLiteral("full_name"), false).limit(1);
    EXPECT_EQ(column(runTask(limited.execute()), QStringLiteral("full_name")), QStringList{"Kofi"});

    auto counted = table(QStringLiteral("sample_students"));
    counted.select(QStringLiteral("id")).eq(QStringLiteral("class_id"), gold);
    EXPECT_EQ(runTask(counted.count()), 2);
}

// With two classes A and B, the name A matches one row, Z none, and an empty name leaves the
// filter out and matches both. single refuses none and many alike; maybeSingle takes none as an
// empty result and still refuses many.
TEST_F(BackendClientTest, SingleAndMaybeSingleTellNoneOneAndMany) {
    const QString school = test::signInSampleMember(*client, password);
    addClass(school, QStringLiteral("A"), 1);
    addClass(school, QStringLiteral("B"), 1);
    const auto classes = [&](const QString& name) {
        auto query = table(QStringLiteral("sample_classes"));
        query.select(QStringLiteral("name"));
        if (!name.isEmpty())
            query.eq(QStringLiteral("name"), name);
        return query;
    };
    EXPECT_EQ(runTask(classes("A").single()).value(QStringLiteral("name")).toString(), "A");
    EXPECT_EQ(runTask(classes("A").maybeSingle())->value(QStringLiteral("name")).toString(), "A");
    EXPECT_FALSE(runTask(classes("Z").maybeSingle()));
    // PGRST116 is PostgREST's code for a result that isn't exactly one row, so none and many can't
    // be told apart by it.
    for (const QString& name : {QStringLiteral("Z"), QString()})
        EXPECT_EQ(expectThrows<DatabaseError>(discard(classes(name).single())).code(),
                  QStringLiteral("PGRST116"));
    EXPECT_EQ(expectThrows<DatabaseError>(discard(classes({}).maybeSingle())).code(),
              QStringLiteral("PGRST116"));
}

// Follows one class through insert, conflict, upsert, rename and delete. Its id stays the same
// throughout, which is why the later steps find it by id after the name has changed.
TEST_F(BackendClientTest, WritesUpsertUpdateAndDeleteReturnTheirRows) {
    const QString school = test::signInSampleMember(*client, password);
    const auto schoolClass = [&](const QString& name, int level) {
        return QJsonObject{{QStringLiteral("school_id"), school},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("level"), level}};
    };
    runTask(table(QStringLiteral("sample_classes")).insert(schoolClass("Gold", 7)).execute());
    // 23505 is Postgres's unique violation: a school can't have two classes of one name. The
    // upserts below resolve their conflict on that same pair of columns.
    EXPECT_EQ(
        expectThrows<DatabaseError>(
            discard(
                table(QStringLiteral("sample_classes")).insert(schoolClass("Gold", 8)).execute()))
            .code(),
        QStringLiteral("23505"));

    // The conflict turns the insert into an update, so one row comes back, with level 8 in place
    // of 7.
    const QJsonArray merged =
        runTask(table(QStringLiteral("sample_classes"))
                    .upsert(schoolClass("Gold", 8), {QStringLiteral("school_id,name")})
                    .select(QStringLiteral("name, level"))
                    .execute());
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first()["level"].toInt(), 8);
    // With true the row already there wins: level 9 is thrown away without an error, and the read
    // that follows still finds 8.
    runTask(table(QStringLiteral("sample_classes"))
                .upsert(schoolClass("Gold", 9), {QStringLiteral("school_id,name"), true})
                .execute());
    auto gold = table(QStringLiteral("sample_classes"));
    gold.select(QStringLiteral("id, level")).eq(QStringLiteral("name"), QStringLiteral("Gold"));
    const QJsonObject kept = runTask(gold.single());
    EXPECT_EQ(kept.value(QStringLiteral("level")).toInt(), 8);
    const QString goldId = kept.value(QStringLiteral("id")).toString();

    // Rows of one bulk insert may name different columns; with defaultToNull off a missing one
    // takes its column default.
    const QJsonArray inserted =
        runTask(table(QStringLiteral("sample_students"))
                    .insert(QJsonArray{QJsonObject{{QStringLiteral("school_id"), school},
                                                   {QStringLiteral("full_name"), "Ama"},
                                                   {QStringLiteral("note"), "new"}},
                                       QJsonObject{{QStringLiteral("school_id"), school},
                                                   {QStringLiteral("full_name"), "Kofi"}}},
                            false)
                    .select(QStringLiteral("full_name, note"))
                    .execute());
    EXPECT_EQ(column(inserted, QStringLiteral("note")), (QStringList{"new", "none"}));

    auto renamed = table(QStringLiteral("sample_classes"));
    renamed.update({{QStringLiteral("name"), QStringLiteral("Blue")}})
        .eq(QStringLiteral("id"), goldId)
        .select(QStringLiteral("name"));
    EXPECT_EQ(column(runTask(renamed.execute())), QStringList{"Blue"});
    auto noMatch = table(QStringLiteral("sample_classes"));
    // An update that matches no row is not an error.
    noMatch.update({{QStringLiteral("level"), 1}})
        .eq(QStringLiteral("id"), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(runTask(noMatch.execute()).isEmpty());
    auto removed = table(QStringLiteral("sample_classes"));
    removed.deleteRows().eq(QStringLiteral("id"), goldId).select(QStringLiteral("id"));
    EXPECT_EQ(runTask(removed.execute()).size(), 1);

    auto badValue = table(QStringLiteral("sample_classes"));
    // The id column is a uuid, so Postgres refuses the text with 22P02, its code for a value it
    // can't read as the type, rather than finding no row.
    badValue.select().eq(QStringLiteral("id"), QStringLiteral("not-a-uuid"));
    EXPECT_EQ(expectThrows<DatabaseError>(discard(badValue.execute())).code(),
              QStringLiteral("22P02"));
}

TEST_F(BackendClientTest, RemoteProceduresAnswerInEveryShape) {
    const QString school = test::signInSampleMember(*client, password);
    addClass(school, QStringLiteral("Gold"), 7);
    // Only p_a is sent, so the other 10 of the 12 come from the server's side.
    EXPECT_EQ(
        runTask(client->rpc(QStringLiteral("sample_add"), {{QStringLiteral("p_a"), 2}})).toInt(),
        12);
    // No argument names the user, so the uid has to come from the session sent along with the
    // call.
    EXPECT_EQ(
        runTask(client->rpc(QStringLiteral("sample_whoami")))[QStringLiteral("uid")].toString(),
        client->auth().currentUser()->id);
    EXPECT_EQ(runTask(client->rpc(QStringLiteral("sample_class_names"),
                                  {{QStringLiteral("p_school_id"), school}})),
              QJsonValue(QJsonArray{QStringLiteral("Gold")}));
}

TEST_F(BackendClientTest, RemoteProcedureFailuresCarryTheirCodes) {
    test::signInSampleMember(*client, password);
    const DatabaseError refused = expectThrows<DatabaseError>(discard(
        client->rpc(QStringLiteral("sample_refuse"),
                    {{QStringLiteral("p_message"), QStringLiteral("SBA: Marks are locked.")}})));
    // P0001 is the code Postgres gives an exception raised in a procedure. The message must come
    // through word for word, prefix included.
    EXPECT_EQ(refused.code(), QStringLiteral("P0001"));
    EXPECT_EQ(refused.message(), QStringLiteral("SBA: Marks are locked."));
    // PGRST202 comes from PostgREST itself, which found no function of that name and parameters.
    EXPECT_EQ(expectThrows<DatabaseError>(discard(client->rpc(QStringLiteral("no_such_procedure"),
                                                              {{QStringLiteral("p_x"), 1}})))
                  .code(),
              QStringLiteral("PGRST202"));
}

// The first call is made before signing in, and the function's own JSON body must be readable from
// the error. The same function then echoes its input for the signed-in user, and fails on request
// to show that a 500 becomes a FunctionError too.
TEST_F(BackendClientTest, EdgeFunctionsAnswerWithTheirBodies) {
    const FunctionError signedOut = expectThrows<FunctionError>(
        discard(client->functions().invoke(QStringLiteral("sample_echo"), {})));
    EXPECT_EQ(signedOut.status(), 401);
    EXPECT_EQ(signedOut.details()[QStringLiteral("error")].toString(),
              QStringLiteral("Please sign in."));

    test::signInSampleMember(*client, password);
    const QJsonValue echoed = runTask(client->functions().invoke(
        QStringLiteral("sample_echo"), {{QStringLiteral("kind"), QStringLiteral("preview")}}));
    EXPECT_EQ(echoed[QStringLiteral("body")][QStringLiteral("kind")].toString(),
              QStringLiteral("preview"));
    EXPECT_EQ(echoed[QStringLiteral("uid")].toString(), client->auth().currentUser()->id);
    EXPECT_EQ(expectThrows<FunctionError>(
                  discard(client->functions().invoke(QStringLiteral("sample_echo"),
                                                     {{QStringLiteral("fail"), true}})))
                  .status(),
              500);
}

// Takes one object through upload, overwrite, signed address, download and removal, then puts a
// logo into a public bucket with the service key. The browser requests carry no session, so what
// they get depends on the address alone.
TEST_F(BackendClientTest, StorageUploadsSignsServesAndRemoves) {
    const QString school = test::signInSampleMember(*client, password);
    const QByteArray png =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
                               "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    const QString path =
        school + QStringLiteral("/%1.png").arg(QDateTime::currentMSecsSinceEpoch());
    StorageBucket files = client->storage().from(QStringLiteral("sample-files"));
    EXPECT_EQ(runTask(files.upload(path, png, {QStringLiteral("image/png")})),
              QStringLiteral("sample-files/") + path);
    // The object exists now and these options don't allow replacing it. Dividing by 100 leaves the
    // class of the status, so 400 and 409 both pass as 4.
    EXPECT_EQ(
        expectThrows<StorageError>(discard(files.upload(path, png, {QStringLiteral("image/png")})))
                .status() /
            100,
        4);
    // The last option allows replacing, so the upload that was just refused goes through.
    runTask(files.upload(path, png, {QStringLiteral("image/png"), QStringLiteral("60"), true}));
    const QString signedUrl = runTask(files.createSignedUrl(path, 60));
    EXPECT_EQ(test::browserGet(QUrl(signedUrl)).body, png);
    EXPECT_EQ(runTask(files.download(path)), png);
    // Two paths are named and one exists, so one removed object is reported and the missing one is
    // no error.
    EXPECT_EQ(runTask(files.remove({path, school + QStringLiteral("/missing.png")})).size(), 1);
    EXPECT_EQ(expectThrows<StorageError>(discard(files.download(path))).status() / 100, 4);
    EXPECT_EQ(
        expectThrows<StorageError>(discard(files.upload(school + QStringLiteral("/a.txt"), "text",
                                                        {QStringLiteral("text/plain")})))
            .status(),
        415);

    // A public bucket serves its objects to anyone at the public address.
    ClientOptions serviceOptions = test::testClientOptions(nullptr);
    // The service key takes the place of the publishable one, so this client needs neither a store
    // nor a sign-in to write the logo.
    serviceOptions.publishableKey = TestBackend::get().serviceKey;
    BackendClient service(serviceOptions);
    StorageBucket logos = service.storage().from(QStringLiteral("school-logos"));
    const QString logoPath = school + QStringLiteral("/logo-1.png");
    runTask(logos.upload(logoPath, png, {QStringLiteral("image/png")}));
    const QString publicUrl = logos.getPublicUrl(logoPath);
    EXPECT_TRUE(
        publicUrl.contains(QStringLiteral("/storage/v1/object/public/school-logos/") + logoPath));
    EXPECT_EQ(test::browserGet(QUrl(publicUrl)).body, png);
}

// Walks one account from sign-up through confirmation and sign-in to sign-out. Addresses are
// compared in lower case because the backend keeps them so, whatever case was sent.
TEST_F(BackendClientTest, SignUpConfirmSignInWrongPasswordAndSignOut) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("teacher"));
    const AuthResponse signedUp = runTask(client->auth().signUp(email, password, {}, callback));
    // The account exists but its address isn't confirmed, so there is a user and no session, and
    // even the right password is refused.
    EXPECT_FALSE(signedUp.session);
    EXPECT_EQ(signedUp.user->email, email.toLower());
    EXPECT_TRUE(expectThrows<AuthError>(discard(client->auth().signInWithPassword(email, password)))
                    .message()
                    .contains(QStringLiteral("Email not confirmed")));

    const test::PlainReply confirmed =
        test::browserGet(QUrl(TestBackend::get().lastEmailLink(email)));
    EXPECT_TRUE(confirmed.location.startsWith(callback.toUtf8()));
    EXPECT_TRUE(
        runTask(client->auth().handleIncomingLink(QUrl(QString::fromUtf8(confirmed.location)))));
    EXPECT_EQ(client->auth().currentUser()->email, email.toLower());
    // Signing in writes the session to the store and signing out takes it away, so a later start
    // finds nobody signed in.
    EXPECT_TRUE(store.read(QStringLiteral("velmora.auth.session")));
    runTask(client->auth().signOut());
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_FALSE(store.read(QStringLiteral("velmora.auth.session")));

    const AuthError wrong = expectThrows<AuthError>(
        discard(client->auth().signInWithPassword(email, QStringLiteral("wrong-password"))));
    EXPECT_EQ(wrong.variant(), AuthErrorVariant::Api);
    EXPECT_EQ(wrong.message(), QStringLiteral("Invalid login credentials"));
    const AuthResponse signedIn =
        runTask(client->auth().signInWithPassword(email.toUpper(), password));
    EXPECT_EQ(signedIn.user->email, email.toLower());
    // Confirming by link, signing out and signing in again make three events; the two refused
    // sign-ins add none.
    EXPECT_EQ(events, (QList<AuthChangeEvent>{AuthChangeEvent::SignedIn, AuthChangeEvent::SignedOut,
                                              AuthChangeEvent::SignedIn}));

    runTask(client->auth().signOut());
    const AuthError missing = expectThrows<AuthError>(
        discard(client->auth().updateUser({QStringLiteral("another-1"), std::nullopt})));
    EXPECT_EQ(missing.message(), QStringLiteral("Auth session missing!"));
    // A weak password gets a variant of its own, so callers needn't read the message to tell it
    // from other refusals.
    const AuthError weak = expectThrows<AuthError>(discard(client->auth().signUp(
        TestBackend::uniqueEmail(QStringLiteral("weak")), QStringLiteral("123"))));
    EXPECT_EQ(weak.variant(), AuthErrorVariant::WeakPassword);
}

// Starts three more clients on the store the first one filled: with a good token, with an expired
// one, and with an expired one whose refresh token the server refuses. The store is all that
// passes from one client to the next.
TEST_F(BackendClientTest, SessionIsRestoredAndAnExpiredTokenRefreshed) {
    test::signInSampleMember(*client, password);
    const QString userId = client->auth().currentUser()->id;
    const QString firstToken = client->auth().currentSession()->accessToken;
    // The first client has to go, so that it can't renew or rewrite the session the next ones
    // read.
    client.reset();
    const auto whoAmI = [](BackendClient& c) {
        return runTask(c.rpc(QStringLiteral("sample_whoami")))[QStringLiteral("uid")].toString();
    };

    BackendClient restored(test::testClientOptions(&store));
    runTask(restored.start());
    ASSERT_TRUE(restored.auth().currentSession());
    // The same access token means that start took the session from the store and didn't renew it.
    EXPECT_EQ(restored.auth().currentSession()->accessToken, firstToken);
    EXPECT_EQ(whoAmI(restored), userId);

    // A stored session past its expiry is refreshed before anything else.
    QJsonObject stored =
        QJsonDocument::fromJson(store.read(QStringLiteral("velmora.auth.session"))->toUtf8())
            .object();
    // Both the token and expires_at lie 60 seconds in the past, so the client can tell by its own
    // clock that it has to renew.
    stored.insert(QStringLiteral("access_token"),
                  TestBackend::get().accessTokenFor(userId, QString(), -60));
    stored.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 60);
    store.write(QStringLiteral("velmora.auth.session"),
                QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    BackendClient refreshed(test::testClientOptions(&store));
    QList<AuthChangeEvent> seen;
    // Connected before start, so the events of the start itself are seen: the refresh comes first,
    // and InitialSession then reports the renewed session.
    QObject::connect(&refreshed.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { seen.append(event); });
    runTask(refreshed.start());
    EXPECT_EQ(seen, (QList<AuthChangeEvent>{AuthChangeEvent::TokenRefreshed,
                                            AuthChangeEvent::InitialSession}));
    ASSERT_TRUE(refreshed.auth().currentSession());
    EXPECT_NE(refreshed.auth().currentSession()->refreshToken,
              stored.value(QStringLiteral("refresh_token")).toString());
    EXPECT_EQ(whoAmI(refreshed), userId);

    // A refresh token the server refuses ends the stored session.
    stored.insert(QStringLiteral("refresh_token"), QStringLiteral("revoked-or-unknown"));
    store.write(QStringLiteral("velmora.auth.session"),
                QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    BackendClient stale(test::testClientOptions(&store));
    // stored still has the expired access token, so start must renew, and this time it is refused.
    // The store is emptied as well, or every later start would try the same dead token.
    runTask(stale.start());
    EXPECT_FALSE(stale.auth().currentSession());
    EXPECT_FALSE(store.read(QStringLiteral("velmora.auth.session")));
}

const QByteArray onePixelPng =
    QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
                           "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// Five requests of different kinds meet the same refused token together. They must share one
// renewal and then each be sent again with the new token, so all of them succeed and one
// TokenRefreshed is reported.
TEST_F(BackendClientTest, ATokenTheBackendRefusesIsRenewedOnceForAllTheRequestsThatMetIt) {
    const QString school = test::signInSampleMember(*client, password);
    const QString userId = client->auth().currentUser()->id;
    const QString path = school + QStringLiteral("/renewed.png");
    runTask(client->storage()
                .from(QStringLiteral("sample-files"))
                .upload(path, onePixelPng, {QStringLiteral("image/png")}));
    // From here only the restored client may use the refresh token, or its renewal could find it
    // spent.
    client.reset();

    // The stored session carries an access token the backend calls expired, while the device's
    // clock still gives it an hour: nothing renews it before a request meets the refusal.
    QJsonObject stored =
        QJsonDocument::fromJson(store.read(QStringLiteral("velmora.auth.session"))->toUtf8())
            .object();
    const QString refusedToken = TestBackend::get().accessTokenFor(userId, QString(), -60);
    stored.insert(QStringLiteral("access_token"), refusedToken);
    stored.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + 3600);
    store.write(QStringLiteral("velmora.auth.session"),
                QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    BackendClient restored(test::testClientOptions(&store));
    runTask(restored.start());
    // Shows that start didn't renew; the test would prove nothing if it had.
    ASSERT_EQ(restored.auth().currentSession()->accessToken, refusedToken);
    QList<AuthChangeEvent> seen;
    QObject::connect(&restored.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { seen.append(event); });

    // Every road at once, each refused with the same token: a second renewal with the refresh
    // token the first one used up would end the session.
    StorageBucket files = restored.storage().from(QStringLiteral("sample-files"));
    // A QCoro task runs up to its first wait as soon as it is called, so all five are under way
    // before the first runTask below.
    QCoro::Task<QJsonArray> read =
        restored.from(QStringLiteral("sample_classes")).select(QStringLiteral("name")).execute();
    QCoro::Task<qint64> count = restored.from(QStringLiteral("sample_classes")).select().count();
    QCoro::Task<QJsonValue> procedure = restored.rpc(QStringLiteral("sample_whoami"));
    QCoro::Task<QJsonValue> function = restored.functions().invoke(
        QStringLiteral("sample_echo"), {{QStringLiteral("kind"), QStringLiteral("renewed")}});
    QCoro::Task<QByteArray> object = files.download(path);
    // The new school has no classes, so an empty array and a count of 0 are the right answers; the
    // uids show that the calls were repeated as the same user.
    EXPECT_TRUE(runTask(std::move(read)).isEmpty());
    EXPECT_EQ(runTask(std::move(count)), 0);
    EXPECT_EQ(runTask(std::move(procedure))[QStringLiteral("uid")].toString(), userId);
    EXPECT_EQ(runTask(std::move(function))[QStringLiteral("uid")].toString(), userId);
    EXPECT_EQ(runTask(std::move(object)), onePixelPng);
    EXPECT_EQ(seen, QList<AuthChangeEvent>{AuthChangeEvent::TokenRefreshed});
    EXPECT_NE(restored.auth().currentSession()->accessToken, refusedToken);
    EXPECT_FALSE(restored.auth().endedSessionUser());
}

// Sets up a race: a request is refused, its renewal is sent, and the session changes while the
// answer is on the way. The late answer belongs to a session that is gone, so it must neither be
// stored nor used to repeat the request. It runs once with a sign-out and once with another
// account signing in.
TEST_F(BackendClientTest, ARenewalThatAnswersAfterTheSessionChangedHandsNothingBack) {
    const struct {
        const char* name;
        bool anotherSignsIn;
    } cases[] = {{"signed out", false}, {"another account signed in", true}};
    for (const auto& which : cases) {
        SCOPED_TRACE(which.name);
        storage::MemorySecureStore shared;
        BackendClient first(test::testClientOptions(&shared));
        test::signInSampleMember(first, password);
        const QString userId = first.auth().currentUser()->id;
        QJsonObject stored =
            QJsonDocument::fromJson(shared.read(QStringLiteral("velmora.auth.session"))->toUtf8())
                .object();
        const QString refusedToken = TestBackend::get().accessTokenFor(userId, QString(), -60);
        stored.insert(QStringLiteral("access_token"), refusedToken);
        // The client believes the token good for an hour, so start leaves it alone and the renewal
        // begins only when the backend refuses the request.
        stored.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + 3600);
        shared.write(QStringLiteral("velmora.auth.session"),
                     QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
        const QString nextEmail = TestBackend::uniqueEmail(QStringLiteral("next"));
        const QString nextId = TestBackend::get().createUser(nextEmail, password);

        // The device's renewal reaches the backend, but its answer is slow to come back.
        test::ForwardingProxy network;
        const auto isRenewal = [](const test::RecordedRequest& request) {
            return request.target.contains("grant_type=refresh_token");
        };
        network.delayAnswers(isRenewal, 5000);
        ClientOptions options = test::testClientOptions(&shared);
        // Only device goes through the proxy; first talks to the backend directly, so its requests
        // aren't among those counted.
        options.baseUrl = network.url();
        BackendClient device(options);
        runTask(device.start());
        QList<AuthChangeEvent> seen;
        QObject::connect(&device.auth(), &AuthClient::authStateChanged,
                         [&](AuthChangeEvent event) { seen.append(event); });
        // Starts running at once, but is awaited only after the session has changed.
        QCoro::Task<QJsonValue> waiting = device.rpc(QStringLiteral("sample_whoami"));
        // The session may change only once the renewal is on its way, otherwise there would be no
        // late answer to drop.
        ASSERT_TRUE(waitUntil([&] { return std::ranges::any_of(network.requests(), isRenewal); },
                              std::chrono::seconds(20)));

        if (which.anotherSignsIn)
            runTask(device.auth().signInWithPassword(nextEmail, password));
        else
            runTask(device.auth().signOut());
        // The renewal's trip is known once the backend has answered the proxy, which holds the
        // answer back from the device.
        const qint64 changedAtMs = network.elapsedMs();
        // Looks the trip up afresh each time, because the list can grow while the test waits and
        // an iterator kept from before could be invalid.
        const auto renewalTrip = [&] {
            return std::ranges::find_if(network.trips(),
                                        [](const test::ForwardingProxy::Trip& trip) {
                                            return trip.target.contains("refresh_token");
                                        });
        };
        ASSERT_TRUE(waitUntil([&] { return renewalTrip() != network.trips().end(); },
                              std::chrono::seconds(20)));
        // Without this an answer that came before the change would leave the race untested,
        // whatever the checks below say.
        ASSERT_GT(renewalTrip()->answeredMs, changedAtMs) << "the renewal answers after the change";

        // The request fails even when another account is signed in by now: sent again, it would be
        // answered for that account and not for the one that asked.
        const AuthError dropped = expectThrows<AuthError>(discard(std::move(waiting)));
        EXPECT_EQ(dropped.variant(), AuthErrorVariant::SessionMissing);
        EXPECT_FALSE(seen.contains(AuthChangeEvent::TokenRefreshed));
        EXPECT_FALSE(device.auth().endedSessionUser());
        const std::optional<QString> kept = shared.read(QStringLiteral("velmora.auth.session"));
        if (which.anotherSignsIn) {
            // The late answer must not overwrite the next account, neither in memory nor in the
            // store.
            ASSERT_TRUE(device.auth().currentUser());
            EXPECT_EQ(device.auth().currentUser()->id, nextId);
            ASSERT_TRUE(kept);
            EXPECT_EQ(QJsonDocument::fromJson(kept->toUtf8())
                          .object()
                          .value(QStringLiteral("user"))
                          .toObject()
                          .value(QStringLiteral("id"))
                          .toString(),
                      nextId);
        } else {
            EXPECT_FALSE(device.auth().currentSession());
            EXPECT_FALSE(kept) << "nothing is left for the next person";
        }
        const auto asked =
            std::ranges::count_if(network.requests(), [](const test::RecordedRequest& request) {
                return request.target.contains("sample_whoami");
            });
        EXPECT_EQ(asked, 1) << "the refused request is not sent again";
    }
}

// A password change on another client ends this session at the backend. On each road the first
// request has to find that out by itself, and the session is then dropped. The account is
// remembered until someone signs in again or signs out, and meanwhile requests fail instead of
// going out anonymously.
TEST_F(BackendClientTest, ASessionEndedByAPasswordChangedElsewhereExpiresOnEveryRoad) {
    const QString school = test::signInSampleMember(*client, password);
    // A copy, because the client's current user is gone once the session ends.
    const User user = *client->auth().currentUser();
    const QString path = school + QStringLiteral("/ended.png");
    StorageBucket files = client->storage().from(QStringLiteral("sample-files"));
    runTask(files.upload(path, onePixelPng, {QStringLiteral("image/png")}));

    // The account's password changed on another device, which ends every other session.
    QString current = password;
    int changes = 0;
    // Signs in on a client with its own store, as another device would, and changes the password
    // from there. current is replaced between the two calls, since the sign-in needs the old
    // password and the update sends the new one.
    const auto endElsewhere = [&] {
        storage::MemorySecureStore otherStore;
        BackendClient other(test::testClientOptions(&otherStore));
        runTask(other.auth().signInWithPassword(user.email, current));
        current = QStringLiteral("changed-Secret-%1").arg(++changes);
        runTask(other.auth().updateUser({current, std::nullopt}));
    };
    // Each entry is a function rather than a task, because a task runs once and each road is
    // called four times: refused twice, then successful, then once more together with the others.
    const struct {
        const char* name;
        std::function<QCoro::Task<>()> call;
    } roads[] = {
        {"a read",
         [&] {
             return discard(client->from(QStringLiteral("sample_classes"))
                                .select(QStringLiteral("name"))
                                .execute());
         }},
        {"a count",
         [&] { return discard(client->from(QStringLiteral("sample_classes")).select().count()); }},
        {"a procedure", [&] { return discard(client->rpc(QStringLiteral("sample_whoami"))); }},
        {"an edge function",
         [&] { return discard(client->functions().invoke(QStringLiteral("sample_echo"), {})); }},
        {"storage", [&] { return discard(files.download(path)); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        endElsewhere();
        events.clear();
        EXPECT_EQ(expectThrows<AuthError>(road.call()).variant(), AuthErrorVariant::SessionMissing);
        EXPECT_EQ(events, QList<AuthChangeEvent>{AuthChangeEvent::SessionExpired});
        EXPECT_FALSE(client->auth().currentSession());
        EXPECT_FALSE(store.read(QStringLiteral("velmora.auth.session")));
        ASSERT_TRUE(client->auth().endedSessionUser());
        EXPECT_EQ(client->auth().endedSessionUser()->email, user.email);
        // Nothing goes anonymously meanwhile.
        EXPECT_EQ(expectThrows<AuthError>(road.call()).variant(), AuthErrorVariant::SessionMissing);
        // The second call finds the session already ended and reports no second event.
        EXPECT_EQ(events.size(), 1);

        // endElsewhere left the new password in current. Signing in clears the remembered account
        // and the same road works again, which also readies the client for the next round.
        runTask(client->auth().signInWithPassword(user.email, current));
        EXPECT_FALSE(client->auth().endedSessionUser());
        EXPECT_NO_THROW(runTask(road.call()));
    }

    // Requests that meet the end together end the session once.
    endElsewhere();
    events.clear();
    std::vector<QCoro::Task<>> together;
    // Calling starts each task, so all five are under way before the first is awaited.
    for (const auto& road : roads)
        together.push_back(road.call());
    for (QCoro::Task<>& call : together)
        EXPECT_EQ(expectThrows<AuthError>(std::move(call)).variant(),
                  AuthErrorVariant::SessionMissing);
    EXPECT_EQ(events, QList<AuthChangeEvent>{AuthChangeEvent::SessionExpired});

    // Signing out forgets the account that was to sign in again.
    runTask(client->auth().signOut());
    EXPECT_FALSE(client->auth().endedSessionUser());
    EXPECT_EQ(events.last(), AuthChangeEvent::SignedOut);
    EXPECT_EQ(runTask(client->rpc(QStringLiteral("sample_whoami")))[QStringLiteral("role")],
              QStringLiteral("anon"))
        << "signed out, requests go with the publishable key again";
}

// Follows a forgotten password from the mail to a new one. The mailed link leads to an app link
// that signs the user in with PasswordRecovery in place of SignedIn, so a listener can tell the
// two apart; updateUser then sets the new password without being given the old one.
TEST_F(BackendClientTest, RecoveryLinkSignsInForANewPassword) {
    const QString email = TestBackend::uniqueEmail(QStringLiteral("forgetful"));
    TestBackend::get().createUser(email, password);
    // The app's own parameters have to come back with the redirect; school is the one checked
    // below.
    const QString redirect = callback + QStringLiteral("?recover=1&school=ABC&portal_setup=1");
    runTask(client->auth().resetPasswordForEmail(email, redirect));
    const QString link = TestBackend::get().lastEmailLink(email);
    ASSERT_FALSE(link.isEmpty());
    const QUrl back(QString::fromUtf8(test::browserGet(QUrl(link)).location));
    EXPECT_EQ(QUrlQuery(back).queryItemValue(QStringLiteral("school")), QStringLiteral("ABC"));
    EXPECT_TRUE(runTask(client->auth().handleIncomingLink(back)));
    EXPECT_EQ(events, QList<AuthChangeEvent>{AuthChangeEvent::PasswordRecovery});
    runTask(client->auth().updateUser({QStringLiteral("second-Secret-2"), std::nullopt}));
    EXPECT_EQ(events.last(), AuthChangeEvent::UserUpdated);
    runTask(client->auth().signOut());
    EXPECT_TRUE(runTask(client->auth().signInWithPassword(email, QStringLiteral("second-Secret-2")))
                    .session);

    // The same link a second time is spent.
    const QUrl spent(QString::fromUtf8(test::browserGet(QUrl(link)).location));
    // The backend still redirects to the app, but the link no longer brings a session and
    // handleIncomingLink throws the reason.
    EXPECT_TRUE(expectThrows<AuthError>(discard(client->auth().handleIncomingLink(spent)))
                    .message()
                    .contains(QStringLiteral("expired")));
}

// Plays the user's part in a Google sign-in: the address the client wants to open is caught, its
// page fetched, its form filled in and posted, and the redirect handed back to the same client.
TEST_F(BackendClientTest, GoogleSignInCompletesThroughTheConsentPage) {
    QUrl opened;
    ClientOptions options = test::testClientOptions(&store);
    // Catches the address in place of opening a browser. Returning true reports it as opened, so
    // signInWithOAuth succeeds.
    options.urlLauncher = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    BackendClient browserClient(options);
    QList<AuthChangeEvent> seen;
    QObject::connect(&browserClient.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { seen.append(event); });
    const QString redirect = callback + QStringLiteral("?invitation=i1&token=t1&google=complete");
    ASSERT_TRUE(runTask(browserClient.auth().signInWithOAuth(OAuthProvider::Google, redirect)));

    const test::PlainReply page = test::browserGet(opened);
    ASSERT_EQ(page.status, 200);
    // Picks name and value out of the hidden inputs, which a browser would post back along with
    // the visible fields.
    static const QRegularExpression hiddenInput(
        QStringLiteral("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">"));
    QList<QPair<QString, QString>> form;
    for (const auto& match : hiddenInput.globalMatch(QString::fromUtf8(page.body))) {
        QString value = match.captured(2);
        // Values are escaped in the page, so a=1&amp;b=2 has to become a=1&b=2 before
        // browserPostForm adds its own encoding.
        value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        form.append({match.captured(1), value});
    }
    const QString googleEmail = TestBackend::uniqueEmail(QStringLiteral("google"));
    form.append({QStringLiteral("email"), googleEmail});
    const test::PlainReply consent = test::browserPostForm(opened, form);
    ASSERT_EQ(consent.status, 303);
    const QUrl back(QString::fromUtf8(consent.location));
    EXPECT_EQ(QUrlQuery(back).queryItemValue(QStringLiteral("invitation")), QStringLiteral("i1"));

    EXPECT_TRUE(runTask(browserClient.auth().handleIncomingLink(back)));
    EXPECT_EQ(seen, QList<AuthChangeEvent>{AuthChangeEvent::SignedIn});
    EXPECT_EQ(browserClient.auth().currentUser()->email, googleEmail.toLower());
}

} // namespace
} // namespace velmora::backend
