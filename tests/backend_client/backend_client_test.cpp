// The client against the local backend: every builder feature, RPC, functions, storage and the
// auth flows round-trip through the real gateway.
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/errors.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/storage_client.h"
#include "platform/storage/secure_store.h"
#include "tests/backend_client/backend_session.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace velmora::backend {
namespace {

using test::runTask;

// Shared by the sign-up helper and the direct sign-ups. The recovery test replaces it on the
// account halfway through, so from there on it signs in with a different literal.
const QString password = QStringLiteral("first-Secret-1");
// The auth flows redirect to this custom-scheme address. The tests read it from the reply's
// location and hand it to handleIncomingLink themselves, so nothing has to be registered for the
// scheme.
const QString callback = QStringLiteral("io.supabase.velmora://login-callback/");

// GoogleTest builds a new fixture object for each test, so the store, the client and the recorded
// events start out empty. Accounts and rows live in the backend instead, which is why tests take
// unique addresses and work inside the school they have just created.
class BackendClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no test dereferences the client
        // that was never created.
        if (!test::TestBackend::get().isValid())
            GTEST_SKIP() << "no local backend";
        // The client works on the fixture's store through this pointer. Tests can therefore
        // inspect or rewrite the persisted session behind its back, and a second client built on
        // the same store finds what the first one left.
        client = std::make_unique<BackendClient>(test::testClientOptions(&store));
        // Connected before any auth call, so the list holds the whole sequence in order, including
        // the events of the sign-up done by adminSchool. Tests that compare the full list must
        // allow for those or clear them first.
        QObject::connect(&client->auth(), &AuthClient::authStateChanged,
                         [this](AuthChangeEvent event) { events.append(event); });
    }
    // Returns the id of the new school and leaves the client signed in as its admin. The generated
    // address stays in the email member, because the recovery test needs it again after signing
    // out.
    QString adminSchool() {
        email = test::uniqueEmail(QStringLiteral("admin"));
        return test::signUpSchoolAdmin(*client, email, password);
    }
    QStringList names(const QJsonArray& rows, const QString& column = QStringLiteral("name")) {
        QStringList values;
        // A missing or null column becomes an empty string instead of being dropped, so the list
        // always has one entry per row and an unexpected row still breaks a comparison.
        for (const QJsonValue& row : rows)
            values.append(row.toObject().value(column).toString());
        return values;
    }

    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the client's options point at this object.
    storage::MemorySecureStore store;
    std::unique_ptr<BackendClient> client;
    QList<AuthChangeEvent> events;
    QString email;
};

// The values go in through a JSON body, where they need no filter syntax, and are then looked up
// through filters. A character lost or misread in the filter encoding shows up as an empty or
// wrong result.
TEST_F(BackendClientTest, FilterValuesReachTheServerUnchanged) {
    const QString school = adminSchool();
    // Commas, parentheses and quotes delimit filter lists, percent, plus and ampersand matter in a
    // query string, and the backslash is an escape character. The word null has to stay text, and
    // the outer spaces must not be trimmed.
    const QStringList values = {
        QStringLiteral("2026/2027, (Term \"A\")"),
        QStringLiteral("100% sure_thing\\"),
        QStringLiteral("Ɛwiase Akwaaba — été"),
        QStringLiteral("null"),
        QStringLiteral("and or not"),
        QStringLiteral("a.b:c*d"),
        QStringLiteral("  spaced  "),
        QStringLiteral("plus+and&amp=eq.1"),
    };
    QJsonArray rows;
    for (const QString& value : values)
        rows.append(
            QJsonObject{{QStringLiteral("school_id"), school}, {QStringLiteral("name"), value}});
    runTask(client->from(QStringLiteral("academic_years")).insert(rows).execute());

    for (const QString& value : values) {
        // There is no school filter here, so the name alone must pick exactly one row among all
        // those this user can read.
        auto byEq = client->from(QStringLiteral("academic_years"));
        byEq.select(QStringLiteral("name")).eq(QStringLiteral("name"), value);
        EXPECT_EQ(names(runTask(byEq.execute())), QStringList{value}) << value.toStdString();

        // Inside an or-group the value sits in a comma-separated, parenthesised list, so it needs
        // quoting that a plain eq does not. The second alternative, an empty QVariant meaning
        // null, adds no rows because every inserted year has a name.
        auto byOr = client->from(QStringLiteral("academic_years"));
        byOr.select(QStringLiteral("name"))
            .eq(QStringLiteral("school_id"), school)
            .orFilter({{QStringLiteral("name"), QStringLiteral("eq"), value},
                       {QStringLiteral("name"), QStringLiteral("is"), QVariant()}});
        EXPECT_EQ(names(runTask(byOr.execute())), QStringList{value}) << value.toStdString();
    }
    auto byIn = client->from(QStringLiteral("academic_years"));
    byIn.select(QStringLiteral("name"))
        .in(QStringLiteral("name"), values)
        .order(QStringLiteral("name"));
    QStringList sorted = values;
    // Comparing UTF-8 bytes puts the value with leading spaces first (0x20), then "100%" (0x31)
    // and "2026" (0x32). "a.b" comes before "and" because a dot is smaller than n, and the value
    // starting with a non-ASCII letter comes last.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.toUtf8() < b.toUtf8(); // the database collates in C order
    });
    EXPECT_EQ(names(runTask(byIn.execute())), sorted);

    // An empty list must match nothing. If the filter were dropped instead, the query would return
    // every year.
    auto none = client->from(QStringLiteral("academic_years"));
    none.select(QStringLiteral("name")).in(QStringLiteral("name"), QStringList());
    EXPECT_TRUE(runTask(none.execute()).isEmpty());
}

TEST_F(BackendClientTest, ReadsFilterEmbedOrderAndCount) {
    const QString school = adminSchool();
    // Asking for columns after the insert makes the server send the created row back, and single()
    // unwraps it from its array. The terms below need its generated id.
    const QJsonObject year =
        runTask(client->from(QStringLiteral("academic_years"))
                    .insert(QJsonObject{{QStringLiteral("school_id"), school},
                                        {QStringLiteral("name"), QStringLiteral("2026/2027")}})
                    .select(QStringLiteral("id,name"))
                    .single());
    const QString yearId = year.value(QStringLiteral("id")).toString();
    QJsonArray terms;
    // Term 2 has an explicit null date rather than a missing key, so all rows of the bulk insert
    // have the same columns. The ordering and null checks below depend on that one gap.
    const QList<QPair<QString, QJsonValue>> termDates = {
        {QStringLiteral("Term 1"), QStringLiteral("2026-09-08")},
        {QStringLiteral("Term 2"), QJsonValue::Null},
        {QStringLiteral("Term 3"), QStringLiteral("2027-04-20")}};
    for (const auto& [name, start] : termDates)
        terms.append(QJsonObject{{QStringLiteral("academic_year_id"), yearId},
                                 {QStringLiteral("name"), name},
                                 {QStringLiteral("start_date"), start}});
    runTask(client->from(QStringLiteral("terms")).insert(terms).execute());

    // The inner embed lets a filter on the parent's column remove terms; with a plain embed the
    // terms would stay and only the parent would be blanked. PostgreSQL puts nulls first when
    // descending, so Term 2 coming last depends on nulls-last being requested explicitly.
    auto nullsLast = client->from(QStringLiteral("terms"));
    nullsLast.select(QStringLiteral("name, start_date, academic_years!inner(name)"))
        .eq(QStringLiteral("academic_years.school_id"), school)
        .order(QStringLiteral("start_date"), false);
    const QJsonArray descending = runTask(nullsLast.execute());
    EXPECT_EQ(names(descending), (QStringList{"Term 3", "Term 1", "Term 2"}));
    EXPECT_EQ(descending.first()
                  .toObject()
                  .value(QStringLiteral("academic_years"))
                  .toObject()
                  .value(QStringLiteral("name"))
                  .toString(),
              QStringLiteral("2026/2027"));

    // The second order call must add a tie-breaker, not replace the first. Sorting by name alone
    // would give Term 1, Term 2, Term 3 instead of starting with the null date.
    auto nullsFirst = client->from(QStringLiteral("terms"));
    nullsFirst.select(QStringLiteral("name"))
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("start_date"), true, true)
        .order(QStringLiteral("name"));
    EXPECT_EQ(names(runTask(nullsFirst.execute())), (QStringList{"Term 2", "Term 1", "Term 3"}));

    // The null check removes Term 2, the inclusive lower bound keeps Term 1 on exactly 2026-09-08,
    // and the exclusive upper bound drops Term 3 on exactly 2027-04-20. The name filters remove
    // nothing here: ilike ignores case and takes the star as its wildcard.
    auto filtered = client->from(QStringLiteral("terms"));
    filtered.select(QStringLiteral("name"))
        .eq(QStringLiteral("academic_year_id"), yearId)
        .notFilter(QStringLiteral("start_date"), QStringLiteral("is"), QVariant())
        .gte(QStringLiteral("start_date"), QDate(2026, 9, 8))
        .lt(QStringLiteral("start_date"), QDate(2027, 4, 20))
        .neq(QStringLiteral("name"), QStringLiteral("Term 9"))
        .ilike(QStringLiteral("name"), QStringLiteral("term*"));
    EXPECT_EQ(names(runTask(filtered.execute())), QStringList{"Term 1"});

    // Embedding from the parent side yields an array of children inside one row, so single()
    // succeeds although there are three terms.
    auto embedded = client->from(QStringLiteral("academic_years"));
    embedded.select(QStringLiteral("name, terms(name)")).eq(QStringLiteral("id"), yearId);
    EXPECT_EQ(runTask(embedded.single()).value(QStringLiteral("terms")).toArray().size(), 3);

    // Both ends of the range are zero-based and inclusive: positions 1 and 2 of the three sorted
    // names are Term 2 and Term 3.
    auto paged = client->from(QStringLiteral("terms"));
    paged.select(QStringLiteral("name"))
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("name"))
        .range(1, 2);
    EXPECT_EQ(names(runTask(paged.execute())), (QStringList{"Term 2", "Term 3"}));
    auto limited = client->from(QStringLiteral("terms"));
    limited.select(QStringLiteral("name"))
        .eq(QStringLiteral("academic_year_id"), yearId)
        .order(QStringLiteral("name"), false)
        .limit(1);
    EXPECT_EQ(names(runTask(limited.execute())), QStringList{"Term 3"});

    auto counted = client->from(QStringLiteral("terms"));
    counted.select(QStringLiteral("id")).eq(QStringLiteral("academic_year_id"), yearId);
    EXPECT_EQ(runTask(counted.count()), 3);
}

TEST_F(BackendClientTest, SingleAndMaybeSingleTellNoneOneAndMany) {
    const QString school = adminSchool();
    runTask(
        client->from(QStringLiteral("academic_years"))
            .insert(QJsonArray{
                QJsonObject{{QStringLiteral("school_id"), school}, {QStringLiteral("name"), "A"}},
                QJsonObject{{QStringLiteral("school_id"), school}, {QStringLiteral("name"), "B"}}})
            .execute());
    // Builds a fresh query on each call. An empty name leaves out the name filter, so "A" finds
    // one row, "Z" none and an empty string both years of the school.
    const auto years = [&](const QString& name) {
        auto query = client->from(QStringLiteral("academic_years"));
        query.select(QStringLiteral("name")).eq(QStringLiteral("school_id"), school);
        if (!name.isEmpty())
            query.eq(QStringLiteral("name"), name);
        return query;
    };
    EXPECT_EQ(runTask(years("A").single()).value(QStringLiteral("name")).toString(), "A");
    EXPECT_EQ(runTask(years("A").maybeSingle())->value(QStringLiteral("name")).toString(), "A");
    EXPECT_FALSE(runTask(years("Z").maybeSingle()));
    // single() reports no row and two rows with the same code, so callers cannot tell the two
    // cases apart by it.
    for (const QString& name : {QStringLiteral("Z"), QString()}) {
        // FAIL() ends the test when nothing was thrown. An exception of another type is not caught
        // here and fails the test as well, so the error class is checked along with the code.
        try {
            runTask(years(name).single());
            FAIL() << "no error";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.code(), QStringLiteral("PGRST116"));
        }
    }
    // maybeSingle() forgives only the empty result; two matching rows are still an error.
    try {
        runTask(years({}).maybeSingle());
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("PGRST116"));
    }
}

TEST_F(BackendClientTest, WritesUpsertUpdateAndDeleteReturnTheirRows) {
    const QString school = adminSchool();
    const QString userId = client->auth().currentUser()->id;
    const auto profile = [&](const QString& title) {
        return QJsonObject{{QStringLiteral("staff_user_id"), userId},
                           {QStringLiteral("school_id"), school},
                           {QStringLiteral("job_title"), title}};
    };
    // The second upsert names no conflict columns and must still land on this row. One returned
    // row with the new title shows a merge, and the status in it was not sent by either call.
    runTask(client->from(QStringLiteral("staff_profiles")).upsert(profile("Head")).execute());
    const QJsonArray merged = runTask(client->from(QStringLiteral("staff_profiles"))
                                          .upsert(profile("Head teacher"))
                                          .select(QStringLiteral("job_title, status"))
                                          .execute());
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first().toObject().value(QStringLiteral("job_title")).toString(),
              QStringLiteral("Head teacher"));
    EXPECT_EQ(merged.first().toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("active"));

    const QJsonObject year{{QStringLiteral("school_id"), school}, {QStringLiteral("name"), "Y"}};
    runTask(client->from(QStringLiteral("academic_years")).insert(year).execute());
    // The same school and name a second time breaks a unique constraint, which PostgreSQL reports
    // as 23505.
    try {
        runTask(client->from(QStringLiteral("academic_years")).insert(year).execute());
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("23505"));
    }
    // Naming the clashing columns lets the same row through without an error, and the count below
    // stays at 1.
    runTask(client->from(QStringLiteral("academic_years"))
                .upsert(year, {QStringLiteral("school_id,name"), true})
                .execute());
    auto yearCount = client->from(QStringLiteral("academic_years"));
    yearCount.select(QStringLiteral("id")).eq(QStringLiteral("school_id"), school);
    EXPECT_EQ(runTask(yearCount.count()), 1);

    const QJsonObject created =
        runTask(client->from(QStringLiteral("classes"))
                    .insert(QJsonObject{{QStringLiteral("school_id"), school},
                                        {QStringLiteral("name"), QStringLiteral("Basic 7 Gold")},
                                        {QStringLiteral("level"), 7}})
                    .select(QStringLiteral("id, name, active"))
                    .single());
    const QString classId = created.value(QStringLiteral("id")).toString();
    // The insert did not send this column, so the value comes from the server side.
    EXPECT_TRUE(created.value(QStringLiteral("active")).toBool());
    auto renamed = client->from(QStringLiteral("classes"));
    renamed.update({{QStringLiteral("name"), QStringLiteral("Basic 7 Blue")}})
        .eq(QStringLiteral("id"), classId)
        .select(QStringLiteral("name"));
    EXPECT_EQ(names(runTask(renamed.execute())), QStringList{"Basic 7 Blue"});
    // An update that matches no row is not an error; it finishes with an empty array.
    auto noMatch = client->from(QStringLiteral("classes"));
    noMatch.update({{QStringLiteral("level"), 8}})
        .eq(QStringLiteral("id"), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(runTask(noMatch.execute()).isEmpty());
    auto removed = client->from(QStringLiteral("classes"));
    removed.deleteRows().eq(QStringLiteral("id"), classId).select(QStringLiteral("id"));
    EXPECT_EQ(runTask(removed.execute()).size(), 1);

    // The text reaches the database, which cannot convert it to a uuid and answers 22P02. The
    // client does not check the value beforehand.
    auto badValue = client->from(QStringLiteral("classes"));
    badValue.select().eq(QStringLiteral("id"), QStringLiteral("not-a-uuid"));
    try {
        runTask(badValue.execute());
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("22P02"));
    }
}

TEST_F(BackendClientTest, RemoteProceduresAndFunctionsAnswerWithTheirBodies) {
    // Only the signed-in session is needed here, so the returned school id is ignored.
    adminSchool();
    try {
        runTask(client->rpc(QStringLiteral("no_such_procedure"), {{QStringLiteral("p_x"), 1}}));
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("PGRST202"));
    }
    // A count of 0 is refused with status 400. The function's JSON error body must survive in the
    // exception's details, not just the status.
    try {
        runTask(client->functions().invoke(QStringLiteral("generate-ai-questions"),
                                           {{QStringLiteral("count"), 0}}));
        FAIL() << "no error";
    } catch (const FunctionError& error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_TRUE(error.details().toObject().value(QStringLiteral("error")).isString());
    }
    const QJsonValue answer =
        runTask(client->functions().invoke(QStringLiteral("velmora-assistant"),
                                           {{QStringLiteral("message"), QStringLiteral("fees")}}));
    EXPECT_TRUE(answer.toObject().contains(QStringLiteral("answer")));
}

TEST_F(BackendClientTest, StorageUploadsSignsServesAndRemoves) {
    const QString school = adminSchool();
    const QByteArray png =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
                               "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    // The path starts with the school id, and the millisecond timestamp gives each run a new
    // object name.
    const QString path =
        school + QStringLiteral("/logo-%1.png").arg(QDateTime::currentMSecsSinceEpoch());
    StorageBucket logos = client->storage().from(QStringLiteral("school-logos"));
    // The upload answers with the path including the bucket name, while the other bucket calls
    // take the path without it.
    EXPECT_EQ(runTask(logos.upload(path, png, {QStringLiteral("image/png")})),
              QStringLiteral("school-logos/") + path);
    const QString signedUrl = runTask(logos.createSignedUrl(path, 60));
    EXPECT_EQ(test::browserGet(QUrl(signedUrl)).body, png);
    // This call returns a plain string without running a task, so only the fetch below shows that
    // the object is reachable there.
    const QString publicUrl = logos.getPublicUrl(path);
    EXPECT_TRUE(
        publicUrl.contains(QStringLiteral("/storage/v1/object/public/school-logos/") + path));
    EXPECT_EQ(test::browserGet(QUrl(publicUrl)).body, png);
    EXPECT_EQ(runTask(logos.download(path)), png);
    EXPECT_EQ(runTask(logos.remove({path})).size(), 1);
    // Integer division accepts any client error: 400 and 404 both give 4, while a 200 would give
    // 2.
    EXPECT_EQ(test::browserGet(QUrl(publicUrl)).status / 100, 4);
    // The bucket refuses this content type with 415, although the folder is the one the image
    // upload was accepted in.
    try {
        runTask(logos.upload(school + QStringLiteral("/logo.txt"), "text",
                             {QStringLiteral("text/plain")}));
        FAIL() << "no error";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.status(), 415);
    }
}

TEST_F(BackendClientTest, SignUpSignInWrongPasswordAndSignOut) {
    email = test::uniqueEmail(QStringLiteral("teacher"));
    // With confirmation pending, the reply carries a user but no session, and signing in is
    // refused until the mailed link has been opened.
    const AuthResponse signedUp = runTask(client->auth().signUp(email, password, {}, callback));
    EXPECT_FALSE(signedUp.session);
    EXPECT_EQ(signedUp.user->email, email);
    try {
        runTask(client->auth().signInWithPassword(email, password));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Email not confirmed")));
    }
    // Plays the browser's part: open the link from the outbox, take the redirect target from the
    // reply and pass it to the client, which turns it into a session.
    const test::PlainReply confirmed =
        test::browserGet(QUrl(test::outboxLink(email, QStringLiteral("signup_confirmation"))));
    EXPECT_TRUE(confirmed.location.startsWith(callback.toUtf8()));
    EXPECT_TRUE(
        runTask(client->auth().handleIncomingLink(QUrl(QString::fromUtf8(confirmed.location)))));
    EXPECT_EQ(client->auth().currentUser()->email, email);
    // Signing out must clear both the session in memory and the stored copy, otherwise the next
    // start would restore it.
    runTask(client->auth().signOut());
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_FALSE(store.read(QStringLiteral("velmora.auth.session")));

    try {
        runTask(client->auth().signInWithPassword(email, QStringLiteral("wrong-password")));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.variant(), AuthErrorVariant::Api);
        EXPECT_EQ(error.message(), QStringLiteral("Invalid login credentials"));
    }
    // The upper-case address finds the same account, and the returned user keeps the spelling used
    // at sign-up.
    const AuthResponse signedIn =
        runTask(client->auth().signInWithPassword(email.toUpper(), password));
    EXPECT_EQ(signedIn.user->email, email);
    // Neither the sign-up nor the refused sign-ins left an event. The comparison has to come
    // before the next signOut, which would add another entry.
    EXPECT_EQ(events, (QList<AuthChangeEvent>{AuthChangeEvent::SignedIn, AuthChangeEvent::SignedOut,
                                              AuthChangeEvent::SignedIn}));
    runTask(client->auth().signOut());
    try {
        runTask(client->auth().updateUser({QStringLiteral("another-1"), std::nullopt}));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Auth session missing!"));
    }
}

TEST_F(BackendClientTest, SessionIsRestoredAndAnExpiredTokenRefreshed) {
    const QString school = adminSchool();
    const QString firstToken = client->auth().currentSession()->accessToken;
    // Destroys the client without signing out, so the session survives only in the fixture's
    // store, as after an application restart.
    client.reset();

    BackendClient restored(test::testClientOptions(&store));
    runTask(restored.start());
    ASSERT_TRUE(restored.auth().currentSession());
    // An unchanged access token shows that a session which is still valid is restored as it is,
    // without a refresh.
    EXPECT_EQ(restored.auth().currentSession()->accessToken, firstToken);
    auto mySchool = restored.from(QStringLiteral("schools"));
    mySchool.select(QStringLiteral("id")).eq(QStringLiteral("id"), school);
    EXPECT_TRUE(runTask(mySchool.maybeSingle()));

    // Mark the stored session as expired: the next start refreshes it before anything else.
    QJsonObject stored =
        QJsonDocument::fromJson(store.read(QStringLiteral("velmora.auth.session"))->toUtf8())
            .object();
    // Only the stored expiry, in Unix seconds, is moved into the past. The tokens stay as issued,
    // so the refresh can still succeed.
    stored.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 5);
    store.write(QStringLiteral("velmora.auth.session"),
                QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    BackendClient refreshed(test::testClientOptions(&store));
    QList<AuthChangeEvent> seen;
    // Connected before start(), since the events of interest are emitted while it runs.
    QObject::connect(&refreshed.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { seen.append(event); });
    runTask(refreshed.start());
    EXPECT_EQ(seen, (QList<AuthChangeEvent>{AuthChangeEvent::TokenRefreshed,
                                            AuthChangeEvent::InitialSession}));
    ASSERT_TRUE(refreshed.auth().currentSession());
    // The refresh also replaced the refresh token. The local copy keeps the old one, which the
    // last part of the test writes back.
    EXPECT_NE(refreshed.auth().currentSession()->refreshToken,
              stored.value(QStringLiteral("refresh_token")).toString());
    auto again = refreshed.from(QStringLiteral("schools"));
    again.select(QStringLiteral("id")).eq(QStringLiteral("id"), school);
    EXPECT_TRUE(runTask(again.maybeSingle()));

    // The rotated-out refresh token no longer works.
    store.write(QStringLiteral("velmora.auth.session"),
                QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    // The restored copy is still marked as expired, so start() has to try the used-up token. The
    // failed refresh must not throw; it leaves the client signed out.
    BackendClient stale(test::testClientOptions(&store));
    runTask(stale.start());
    EXPECT_FALSE(stale.auth().currentSession());
}

TEST_F(BackendClientTest, RecoveryLinkSignsInForANewPassword) {
    adminSchool();
    runTask(client->auth().signOut());
    // Drops the events of the sign-up and sign-out, so the comparison below sees only what the
    // recovery link causes.
    events.clear();
    // The query parameter has to survive the trip through the mailed link and the redirect.
    const QString redirect = callback + QStringLiteral("?recover=1");
    runTask(client->auth().resetPasswordForEmail(email, redirect));
    const QString link = test::outboxLink(email, QStringLiteral("recovery"));
    ASSERT_FALSE(link.isEmpty());
    const test::PlainReply verified = test::browserGet(QUrl(link));
    const QUrl back(QString::fromUtf8(verified.location));
    EXPECT_EQ(QUrlQuery(back).queryItemValue(QStringLiteral("recover")), QStringLiteral("1"));
    EXPECT_TRUE(runTask(client->auth().handleIncomingLink(back)));
    // The link opens a session but reports it as a recovery alone, with no SignedIn beside it.
    // That session is what allows updateUser to set the new password.
    EXPECT_EQ(events, QList<AuthChangeEvent>{AuthChangeEvent::PasswordRecovery});
    runTask(client->auth().updateUser({QStringLiteral("second-Secret-2"), std::nullopt}));
    EXPECT_EQ(events.last(), AuthChangeEvent::UserUpdated);
    // Ends the recovery session first, so the sign-in that follows depends on the new password
    // alone.
    runTask(client->auth().signOut());
    EXPECT_TRUE(runTask(client->auth().signInWithPassword(email, QStringLiteral("second-Secret-2")))
                    .session);

    // The same link again is spent.
    const test::PlainReply spent = test::browserGet(QUrl(link));
    // The used link still answers with a redirect, but its address carries an error, which
    // handleIncomingLink must raise instead of returning a result.
    try {
        runTask(client->auth().handleIncomingLink(QUrl(QString::fromUtf8(spent.location))));
        FAIL() << "no error";
    } catch (const AuthError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("expired")));
    }
}

TEST_F(BackendClientTest, GoogleSignInCompletesThroughTheConsentPage) {
    QUrl opened;
    ClientOptions options = test::testClientOptions(&store);
    // Captures the address instead of opening a browser. It has to be set before the client is
    // built from these options, and returning true reports a successful launch.
    options.urlLauncher = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    BackendClient browserClient(options);
    QList<AuthChangeEvent> seen;
    QObject::connect(&browserClient.auth(), &AuthClient::authStateChanged,
                     [&](AuthChangeEvent event) { seen.append(event); });
    const QString redirect = callback + QStringLiteral("?invitation=i1&token=t1&google=complete");
    // This completes once the address has been launched. The session arrives only later, through
    // the incoming link.
    ASSERT_TRUE(runTask(browserClient.auth().signInWithOAuth(OAuthProvider::Google, redirect)));

    const test::PlainReply page = test::browserGet(opened);
    ASSERT_EQ(page.status, 200);
    // Captures the name and value of each hidden field. The value may be empty, the name may not.
    static const QRegularExpression hiddenInput(
        QStringLiteral("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">"));
    QList<QPair<QString, QString>> form;
    for (const auto& match : hiddenInput.globalMatch(QString::fromUtf8(page.body))) {
        QString value = match.captured(2);
        // Undoes the HTML escaping as a browser would: "a=1&amp;b=2" is posted as "a=1&b=2".
        // Without this, a redirect address with several parameters would come back garbled.
        value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        form.append({match.captured(1), value});
    }
    const QString googleEmail = test::uniqueEmail(QStringLiteral("google"));
    // The address is what a user would type on the page, so it is added by hand to the hidden
    // fields.
    form.append({QStringLiteral("email"), googleEmail});
    const test::PlainReply consent = test::browserPostForm(opened, form);
    ASSERT_EQ(consent.status, 303);
    const QUrl back(QString::fromUtf8(consent.location));
    // The invitation parameter must come back with the redirect, next to what the auth flow adds.
    EXPECT_EQ(QUrlQuery(back).queryItemValue(QStringLiteral("invitation")), QStringLiteral("i1"));

    EXPECT_TRUE(runTask(browserClient.auth().handleIncomingLink(back)));
    EXPECT_EQ(seen, QList<AuthChangeEvent>{AuthChangeEvent::SignedIn});
    EXPECT_EQ(browserClient.auth().currentUser()->email, googleEmail);
}

} // namespace
} // namespace velmora::backend
