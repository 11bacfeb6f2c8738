// The support desk against the local backend: a teacher raises a ticket, an operator answers in
// public and in an internal note, resolves it, and the teacher reopens it; the server keeps every
// school's tickets, the management changes and the internal notes to operators.
#include "app/core/support/support_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::support::NewTicket;
using app::support::SupportService;

// A missing or non-text value becomes an empty text, so the list keeps one entry per row, in the
// rows' order.
QStringList column(const QJsonArray& rows, const QString& name) {
    QStringList values;
    for (const QJsonValue& row : rows)
        values.append(row[name].toString());
    return values;
}

// An empty object means that the ticket is not in the list. Looking it up by id lets the tests
// ignore whatever else the operator's queue holds.
QJsonObject findTicket(const QJsonArray& rows, const QString& id) {
    for (const QJsonValue& row : rows)
        if (row["id"].toString() == id)
            return row.toObject();
    return {};
}

// The steps build on each other: the ticket is raised, answered, resolved and reopened on one id,
// and the counts and states expected later depend on every earlier write. Each side acts through
// its own signed-in client, so the server's rules are what is tested.
TEST(SupportServiceTest, ATicketFromRaisingToReopening) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill School"));
    const StaffAccount teacher = hill.addStaff("teacher", "Ama Owusu");
    const StaffAccount support = platformOperator("Kojo Support");
    SupportService raiser{*teacher.client};
    SupportService desk{*support.client};

    const QJsonObject diagnostics = raiser.diagnostics("/marks", "teacher", "Hill School");
    EXPECT_EQ(diagnostics["signed_in_email"].toString(), teacher.email);
    // The diagnostics are searched as the text that would be sent, so a secret would be found at
    // any depth and under any key.
    const QByteArray sent = QJsonDocument(diagnostics).toJson();
    // Every text contains the empty text, so the check below means something only with a real
    // token.
    ASSERT_FALSE(teacher.client->auth().currentSession()->accessToken.isEmpty());
    EXPECT_FALSE(sent.contains(teacher.client->auth().currentSession()->accessToken.toUtf8()));
    EXPECT_FALSE(sent.contains(teacher.password.toUtf8()));

    // The padded subject and description must come back trimmed. The school name sent here is
    // false on purpose: the stored snapshot has to be "Hill School", taken from the account and
    // not from the client's claim.
    const QJsonObject created = runTask(raiser.createTicket(
        NewTicket{"marks", "/marks", "  Saved marks are gone after refresh.  ", diagnostics,
                  "urgent", "A name the client chose", "  Marks vanish  "}));
    const QString id = created["id"].toString();
    EXPECT_TRUE(created["ticket_number"].toString().startsWith("VEL-"));
    EXPECT_EQ(created["subject"], "Marks vanish");
    EXPECT_EQ(created["school_name_snapshot"], "Hill School");

    // The operator's queue holds it with every column; the filters narrow it.
    const QJsonObject queued = findTicket(runTask(desk.platformTickets()), id);
    EXPECT_EQ(queued["description"], "Saved marks are gone after refresh.");
    EXPECT_EQ(queued["diagnostics"].toObject()["route"], "/marks");
    EXPECT_EQ(queued["creator"].toObject()["full_name"], "Ama Owusu");
    // The ticket is open and urgent, so the first filter must hide it and the second, where "all"
    // sets no limit on the status, must keep it.
    EXPECT_TRUE(findTicket(runTask(desk.platformTickets("resolved")), id).isEmpty());
    EXPECT_FALSE(findTicket(runTask(desk.platformTickets("all", "urgent")), id).isEmpty());

    runTask(desk.postMessage(id, "  We are looking at it.  ", false));
    runTask(desk.postMessage(id, "Teacher deleted them by mistake.", true));
    // The three are the ticket's own description, which is stored as its first message, the public
    // reply and the internal note.
    EXPECT_EQ(runTask(desk.messages(id)).size(), 3);

    // The teacher sees the reply, newest first, and a notification, never the note: not
    // through the table and not through an embed on the ticket.
    EXPECT_EQ(column(runTask(raiser.messages(id)), "message"),
              QStringList({"We are looking at it.", "Saved marks are gone after refresh."}));
    // An embed reads the messages through the ticket and not through the service, so this proves
    // that the server itself holds the note back: two messages arrive out of three.
    const QJsonArray embedded = runTask(teacher.client->from("support_tickets")
                                            .select("id,support_messages(message,internal_note)")
                                            .eq("id", id)
                                            .execute());
    ASSERT_EQ(embedded.size(), 1);
    EXPECT_EQ(embedded[0]["support_messages"].toArray().size(), 2);
    EXPECT_FALSE(QJsonDocument(embedded).toJson().contains("by mistake"));
    // One reply and one note were posted, yet there is one notification, so the note did not alert
    // the teacher.
    EXPECT_EQ(TestBackend::get()
                  .sql("SELECT title FROM public.notifications WHERE user_id = $1::uuid "
                       "AND entity_id = $2",
                       {teacher.userId, id})
                  .size(),
              1);

    // 42501 is PostgreSQL's code for insufficient privilege. The same teacher may read the ticket,
    // so the refusals concern the internal flag and the management change, not access to the
    // ticket.
    EXPECT_EQ(errorCodeOf(raiser.postMessage(id, "psst", true)), "42501");
    EXPECT_EQ(errorCodeOf(raiser.updateTicket(id, std::nullopt, "normal", "closed")), "42501");

    // The assignee is set here so that the null which the teacher reads below means a hidden name
    // and not an unassigned ticket. The key must still be present, since an absent one would be
    // undefined and not null.
    runTask(desk.updateTicket(id, support.userId, "normal", "resolved"));
    const QJsonObject resolved = findTicket(runTask(raiser.myTickets()), id);
    EXPECT_EQ(resolved["status"], "resolved");
    EXPECT_EQ(resolved["priority"], "normal");
    EXPECT_EQ(resolved["assignee"], QJsonValue()) << "operator names stay hidden from schools";

    runTask(raiser.reopen(id));
    EXPECT_EQ(findTicket(runTask(raiser.myTickets()), id)["status"], "open");
    // The first reopening made the ticket open again, so the second is refused by the state rule;
    // the teacher still has the right to reopen.
    EXPECT_EQ(failureOf(raiser.reopen(id)),
              "Only a resolved or closed support ticket can be reopened.");
}

TEST(SupportServiceTest, OtherAccountsSeeNothingOfAnotherUsersTicket) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill School"));
    const TestSchool lake = TestSchool::create(QStringLiteral("Lake School"));
    const StaffAccount teacher = hill.addStaff("teacher", "Ama Owusu");
    const StaffAccount stranger = lake.addStaff("teacher", "Kofi Boateng");
    const QString id = runTask(SupportService{*teacher.client}.createTicket(NewTicket{
        "login", "/", "Cannot sign in at all.", {}, "normal", "Hill School", "Sign-in"}))["id"]
                           .toString();

    // One account belongs to another school and the other is the administrator of the teacher's
    // own school, so sharing a school is not enough to see a ticket. Reads give empty lists
    // without an error, while writes fail with 42501.
    for (const StaffAccount* other : {&stranger, &hill.admin}) {
        SupportService service{*other->client};
        EXPECT_TRUE(runTask(service.platformTickets()).isEmpty());
        EXPECT_TRUE(runTask(service.messages(id)).isEmpty());
        EXPECT_EQ(errorCodeOf(service.postMessage(id, "hello", false)), "42501");
        EXPECT_EQ(errorCodeOf(service.reopen(id)), "42501");
    }
    EXPECT_TRUE(runTask(SupportService{*signedOutClient()}.myTickets()).isEmpty())
        << "nobody signed in: nothing is asked";
}

TEST(SupportServiceTest, ListsAreBoundedAndSorted) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill School"));
    const StaffAccount teacher = hill.addStaff("teacher", "Ama Owusu");
    // Ticket n was last active n minutes ago, so Ticket 1 is the newest. Of the 60 rows the list
    // must keep the first 50 by activity, which makes Ticket 50 the last one returned.
    TestBackend::get().sql(
        "INSERT INTO public.support_tickets (school_id, created_by, subject, description, "
        "last_activity_at) SELECT $1::uuid, $2::uuid, 'Ticket ' || n, 'Description', "
        "now() - n * interval '1 minute' FROM generate_series(1, 60) n RETURNING id",
        {hill.id, teacher.userId});
    const QJsonArray mine = runTask(SupportService{*teacher.client}.myTickets());
    ASSERT_EQ(mine.size(), 50);
    EXPECT_EQ(mine.first()["subject"], "Ticket 1");
    EXPECT_EQ(mine.last()["subject"], "Ticket 50");
    // The list's rows leave out the description, whereas the operator's queue carries it.
    EXPECT_FALSE(mine.first().toObject().contains("description"));

    const StaffAccount ama = platformOperator("Ama Ops");
    const StaffAccount yaw = platformOperator("Yaw Ops");
    const StaffAccount kojo = platformOperator("Kojo Ops");
    // Other operators may exist in the database, so only these three names are kept, in the order
    // they came. They were created as Ama, Yaw, Kojo; the expected order is that of the names from
    // Z to A, which differs from the order of creation and from its reverse.
    QStringList order;
    for (const QString& name :
         column(runTask(SupportService{*ama.client}.platformAdmins()), "full_name"))
        if (name == "Ama Ops" || name == "Yaw Ops" || name == "Kojo Ops")
            order.append(name);
    EXPECT_EQ(order, QStringList({"Yaw Ops", "Kojo Ops", "Ama Ops"}));
    EXPECT_LE(runTask(SupportService{*yaw.client}.platformTickets()).size(), 250);
}

// Tickets raised in one moment (the desk's own bulk work, or a clock's coarse tick) come newest
// number first at every read, whatever order the database finds their rows in: written here in
// an order that is neither.
TEST(SupportServiceTest, TicketsOfOneMomentComeNewestNumberFirst) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill School"));
    const StaffAccount teacher = hill.addStaff("teacher", "Ama Owusu");
    // now() has one value for the whole statement, so all eight rows share the same last activity
    // and only the number can order them. Two days ahead puts them before tickets active now, so
    // the queue's limit does not cut them off. Part of the school's id in the number keeps it
    // apart from other schools' tickets.
    const QJsonArray written = TestBackend::get().sql(
        "INSERT INTO public.support_tickets (school_id, created_by, ticket_number, subject, "
        "description, last_activity_at) SELECT $1::uuid, $2::uuid, 'VEL-' || left($1::text, 8) || "
        "'-' || n, 'Ticket ' || n, 'Description', now() + interval '2 days' FROM "
        "unnest(array[5, 2, 8, 1, 7, 3, 6, 4]) WITH ORDINALITY AS written(n, place) ORDER BY "
        "place RETURNING id",
        {hill.id, teacher.userId});
    ASSERT_EQ(written.size(), 8);
    const QStringList newestFirst = {"Ticket 8", "Ticket 7", "Ticket 6", "Ticket 5",
                                     "Ticket 4", "Ticket 3", "Ticket 2", "Ticket 1"};
    EXPECT_EQ(column(runTask(SupportService{*teacher.client}.myTickets()), "subject"), newestFirst);

    const StaffAccount support = platformOperator("Esi Ops");
    // The operator's queue spans all schools, so it is narrowed to this one before the order is
    // compared; the relative order of the kept rows is unchanged.
    QStringList queued;
    for (const QJsonValue& ticket : runTask(SupportService{*support.client}.platformTickets()))
        if (ticket["school_id"].toString() == hill.id)
            queued.append(ticket["subject"].toString());
    EXPECT_EQ(queued, newestFirst);
}

} // namespace
} // namespace velmora::test
