// The support desk as people use it: a teacher raises a ticket from the help button, the operator
// answers in public and in an internal note and resolves it, and the teacher reads the reply (not
// the note), gets a notification and reopens the ticket. Then the sheets' own rules.
#include "app/widgets/snack_bar.h"
#include "app/widgets/support_ticket_detail_sheet.h"
#include "app/widgets/velmora_support_sheet.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickText;
using test::showsText;
using test::waitUntil;

namespace {

// Where the operator opens the help button: their console at /dashboard would draw a card for
// every school of the backend, thousands once the other tests have run, many seconds of layout on
// a busy machine that the support desk has nothing to do with.
const QString kOperatorsPage = QStringLiteral("/notifications");

// Finds a button by its tooltip among all descendants of root. Hidden ones are passed over, since
// a page or sheet out of sight may carry the same tooltip. The result is null when none is
// visible, and callers that click it at once rely on the button being there.
QAbstractButton* withTooltip(QWidget* root, const QString& tooltip) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->toolTip() == tooltip && button->isVisible())
            return button;
    }
    return nullptr;
}

// Goes the way a user does, from the help button through its menu to the sheet, and waits for the
// first load. Null means that the button, the menu or the sheet was not found, so callers assert
// on it before going on.
app::VelmoraSupportSheet* openSupport(test::AppWindow& window) {
    QAbstractButton* help = withTooltip(&window.window, QStringLiteral("Help and support"));
    if (!help)
        return nullptr;
    help->click();
    auto* menu = window.window.findChild<QMenu*>(QStringLiteral("shellHelpMenu"));
    if (!menu)
        return nullptr;
    // Support is taken by position, as the second entry, so a change in the order of the help menu
    // has to be followed here. Triggering an action from code does not close the menu, hence the
    // close() after it.
    menu->actions().at(1)->trigger();
    menu->close();
    auto* sheet = window.window.findChild<app::VelmoraSupportSheet*>();
    // The outcome of the wait is not passed on: after a timeout the caller still gets the sheet,
    // and its own checks on the content then fail.
    if (sheet)
        waitUntil([sheet] { return !sheet->isLoading(); });
    return sheet;
}

// The title must be the text as the list draws it. The ticket is scrolled into view before the
// click, and null comes back when it cannot be found, clicked or opened.
app::SupportTicketDetailSheet* openTicket(test::AppWindow& window, app::VelmoraSupportSheet* sheet,
                                          const QString& title) {
    // The operator's queue holds every school's tickets, newest activity first: others may stand
    // above this one.
    if (!test::scrollUntilInView(sheet, title) || !clickText(sheet, title))
        return nullptr;
    auto* detail = window.window.findChild<app::SupportTicketDetailSheet*>();
    if (detail)
        waitUntil([detail] { return !detail->isLoading(); });
    return detail;
}

// Sends key events, as a person typing would, instead of setting the text. They go in at the
// cursor and clear nothing, so a second message relies on the input having been emptied by sending
// the first.
void typeMessage(QWidget* sheet, const QString& text) {
    auto* input = sheet->findChild<QPlainTextEdit*>();
    input->setFocus();
    QTest::keyClicks(input, text);
}

// An empty string stands for no snack bar at all, so comparing it with an expected sentence fails
// cleanly instead of reading through null.
QString snack(QWidget* anywhere) {
    app::SnackBar* bar = app::SnackBar::current(anywhere);
    return bar ? bar->message() : QString();
}

// Closing may delete the sheet, so the wait holds it through a QPointer, which turns null on
// deletion; either that or being hidden ends the wait. The caller's own pointer must not be used
// afterwards.
void closeDetail(app::SupportTicketDetailSheet* detail) {
    QPointer<app::SupportTicketDetailSheet> open(detail);
    withTooltip(detail, QStringLiteral("Close"))->click();
    waitUntil([&open] { return !open || !open->isVisible(); });
}

// Three windows in turn, each in its own block, so one person's window is gone before the next
// signs in. What passes between them is the ticket in the backend and its title.
TEST(SupportSheetsTest, ATicketTravelsFromTheTeacherToSupportAndBack) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    const test::StaffAccount support = test::platformOperator(QStringLiteral("Esi Support"));
    // Filled in the first block, since the ticket number in it is known only after the backend has
    // created the ticket; the other two blocks find the ticket by it.
    QString title;
    {
        test::AppWindow window;
        window.signInAs(hill.teacher);
        // The page below the sheet matters: its route is expected in the ticket's diagnostics
        // further down.
        ASSERT_EQ(window.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
        app::VelmoraSupportSheet* sheet = openSupport(window);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(showsText(sheet, QStringLiteral("Velmora Support")));
        EXPECT_TRUE(showsText(sheet, QStringLiteral("No support tickets yet.")));
        EXPECT_TRUE(test::choose(sheet, QStringLiteral("Category"), QStringLiteral("Marks")));
        EXPECT_TRUE(test::choose(sheet, QStringLiteral("Priority"), QStringLiteral("Urgent")));
        // The spaces around the subject must be gone from the title built below, which has the
        // plain "Marks vanish" after the number.
        test::typeInto(sheet, QStringLiteral("Subject"), QStringLiteral("  Marks vanish  "));
        auto* description = sheet->findChild<QPlainTextEdit*>();
        QTest::keyClicks(description, QStringLiteral("Saved marks are gone after refresh."));
        ASSERT_TRUE(clickText(sheet, QStringLiteral("Submit ticket")));
        // Both conditions are needed: the ticket has to be listed and the reading finished before
        // its number is taken from the list.
        ASSERT_TRUE(
            waitUntil([sheet] { return sheet->tickets().size() == 1 && !sheet->isLoading(); }));
        const QString number = sheet->tickets().at(0)[QStringLiteral("ticket_number")].toString();
        title = number + QStringLiteral(" • Marks vanish");
        EXPECT_EQ(snack(sheet), QStringLiteral("Ticket ") + number + QStringLiteral(" created."));
        EXPECT_TRUE(showsText(sheet, title));
        // After sending, the subject is emptied for a next ticket, while the category keeps its
        // choice.
        EXPECT_EQ(test::fieldLabelled(sheet, QStringLiteral("Subject"))->text(), QString());
        EXPECT_EQ(test::dropDownLabelled(sheet, QStringLiteral("Category"))->currentText(),
                  QStringLiteral("Marks"))
            << "the category stays as chosen";
        // Read as text so that the whole of the diagnostics can be searched: the route and the
        // address must be in it, the token and the password nowhere, under whatever key.
        const QJsonArray stored = test::TestBackend::get().sql(
            "SELECT diagnostics::text AS d FROM public.support_tickets WHERE ticket_number = $1",
            {number});
        const QString diagnostics = stored.at(0)[QStringLiteral("d")].toString();
        EXPECT_TRUE(diagnostics.contains(QStringLiteral("\"route\": \"/marks\"")));
        EXPECT_TRUE(diagnostics.contains(hill.teacher.email));
        EXPECT_FALSE(diagnostics.contains(hill.teacher.token)) << "no token travels with a ticket";
        EXPECT_FALSE(diagnostics.contains(hill.teacher.password));
    }
    {
        test::AppWindow window;
        window.signInAs(support);
        ASSERT_EQ(window.open(kOperatorsPage), kOperatorsPage);
        app::VelmoraSupportSheet* sheet = openSupport(window);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(showsText(sheet, QStringLiteral("Velmora Support Dashboard")));
        app::SupportTicketDetailSheet* detail = openTicket(window, sheet, title);
        ASSERT_NE(detail, nullptr);
        // The public reply goes first, with the note's box still unticked; the teacher's block
        // later expects to see this one and not the second.
        typeMessage(detail, QStringLiteral("We are looking at it."));
        withTooltip(detail, QStringLiteral("Send"))->click();
        ASSERT_TRUE(waitUntil(
            [detail] { return showsText(detail, QStringLiteral("We are looking at it.")); }));
        // Ticking the box makes the next message internal, so it has to happen before Send.
        ASSERT_TRUE(clickText(detail, QStringLiteral("Private internal note")));
        typeMessage(detail, QStringLiteral("Teacher deleted them by mistake."));
        withTooltip(detail, QStringLiteral("Send"))->click();
        // Waits for the label and not for the typed words: the label is what shows that the
        // message was kept as a note.
        ASSERT_TRUE(
            waitUntil([detail] { return showsText(detail, QStringLiteral("Internal note")); }));
        // The box unticks itself after a note. If it stayed ticked, the next answer meant for the
        // teacher would be hidden from them.
        EXPECT_FALSE(detail->findChild<QCheckBox*>()->isChecked())
            << "the next message is a reply again";
        EXPECT_TRUE(test::choose(detail, QStringLiteral("Status"), QStringLiteral("Resolved")));
        // The chip shows the stored value in small letters, so this does not match the "Resolved"
        // of the drop-down. It is checked before saving.
        EXPECT_TRUE(showsText(detail, QStringLiteral("resolved"))) << "the chip follows at once";
        // The button may carry either label. The second click is tried only when the first found
        // nothing, so the ticket is saved once.
        ASSERT_TRUE(clickText(detail, QStringLiteral("Save")) ||
                    clickText(detail, QStringLiteral("Save ticket")));
        // The status is kept only once this message is there; closing earlier could leave the
        // teacher's block with a ticket that is not resolved and cannot be reopened.
        ASSERT_TRUE(waitUntil(
            [detail] { return snack(detail) == QStringLiteral("Support ticket updated."); }));
        closeDetail(detail);
    }
    {
        test::AppWindow window;
        window.signInAs(hill.teacher);
        ASSERT_EQ(window.open(QStringLiteral("/notifications")), QStringLiteral("/notifications"));
        // The notification is loaded after the page opens, so it is waited for. It comes from the
        // operator's public reply.
        EXPECT_TRUE(waitUntil([&window] {
            return showsText(window.page(), QStringLiteral("Velmora Support replied"));
        }));
        app::VelmoraSupportSheet* sheet = openSupport(window);
        ASSERT_NE(sheet, nullptr);
        app::SupportTicketDetailSheet* detail = openTicket(window, sheet, title);
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(showsText(detail, QStringLiteral("We are looking at it.")));
        EXPECT_TRUE(showsText(detail, QStringLiteral("Velmora Support")));
        // The reply is already on show here, so the messages have been read and a missing note
        // means that it is withheld, not that it is still on its way.
        EXPECT_FALSE(showsText(detail, QStringLiteral("Teacher deleted them by mistake.")));
        EXPECT_FALSE(showsText(detail, QStringLiteral("Internal note")));
        ASSERT_TRUE(clickText(detail, QStringLiteral("Reopen ticket")));
        // The status alone is not enough: the sheet must also have finished its work before the
        // message and the buttons are looked at.
        ASSERT_TRUE(waitUntil(
            [detail] { return detail->status() == QStringLiteral("open") && !detail->isBusy(); }));
        EXPECT_EQ(snack(detail), QStringLiteral("Ticket reopened."));
        EXPECT_FALSE(showsText(detail, QStringLiteral("Reopen ticket")));
        closeDetail(detail);
        // Waits for the list below to show the new status, which it can only get by reading again,
        // as it was loaded while the ticket was resolved.
        EXPECT_TRUE(waitUntil([sheet] {
            return !sheet->isLoading() &&
                   sheet->tickets().at(0)[QStringLiteral("status")] == QStringLiteral("open");
        })) << "the list is read again when the ticket closes";
    }
}

TEST(SupportSheetsTest, TheFormChecksBeforeSending) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    test::AppWindow window;
    window.signInAs(hill.teacher);
    window.open(QStringLiteral("/dashboard"));
    app::VelmoraSupportSheet* sheet = openSupport(window);
    ASSERT_NE(sheet, nullptr);
    auto* description = sheet->findChild<QPlainTextEdit*>();
    // Lengths count without outer spaces. " ab " is four characters but two letters, so the
    // subject is refused; in the second row both fields are too short and the subject is named
    // first; " abc " passes with three, which lets " abcd ", four letters in six characters, be
    // refused for the description.
    const struct {
        QString subject;
        QString description;
        QString refusal;
    } cases[] = {
        {" ab ", "A long enough description", "Enter a short subject for the issue."},
        {"ab", "abcd", "Enter a short subject for the issue."},
        {" abc ", " abcd ", "Describe the issue in a little more detail."},
    };
    for (const auto& c : cases) {
        test::typeInto(sheet, QStringLiteral("Subject"), c.subject);
        // Replaces the whole text, so what an earlier case left behind cannot lengthen the next
        // description.
        description->setPlainText(c.description);
        ASSERT_TRUE(clickText(sheet, QStringLiteral("Submit ticket")));
        // Read without waiting: the form refuses by itself, before any request, so the message is
        // there as soon as the click returns.
        EXPECT_EQ(snack(sheet), c.refusal) << c.subject.toStdString();
    }
    EXPECT_TRUE(sheet->tickets().isEmpty());
    // The teacher was created for this test, so any ticket of theirs in the table would have come
    // from one of the refused forms.
    EXPECT_EQ(test::TestBackend::get()
                  .sql("SELECT id FROM public.support_tickets WHERE created_by = $1::uuid",
                       {hill.teacher.userId})
                  .size(),
              0);
}

TEST(SupportSheetsTest, TheOperatorsFiltersAndTheSheetsByStatus) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    const test::StaffAccount support = test::platformOperator(QStringLiteral("Esi Support"));
    // Each of the resolved and open rows misses the wanted pair by one value at most: with
    // Resolved and Urgent chosen, the normal one would slip through without the priority filter
    // and the open one without the status filter.
    test::TestBackend::get().sql(
        "INSERT INTO public.support_tickets (school_id, created_by, subject, description, status, "
        "priority) VALUES ($1::uuid, $2::uuid, 'Closed matter', 'Description', 'closed', "
        "'normal'), ($1::uuid, $2::uuid, 'Resolved urgent matter', 'Description', 'resolved', "
        "'urgent'), ($1::uuid, $2::uuid, 'Resolved normal matter', 'Description', 'resolved', "
        "'normal'), ($1::uuid, $2::uuid, 'Open urgent matter', 'Description', 'open', 'urgent') "
        "RETURNING id",
        {hill.school.id, hill.teacher.userId});
    test::AppWindow window;
    window.signInAs(support);
    ASSERT_EQ(window.open(kOperatorsPage), kOperatorsPage);
    app::VelmoraSupportSheet* sheet = openSupport(window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(test::choose(sheet, QStringLiteral("Status"), QStringLiteral("Resolved")));
    EXPECT_TRUE(test::choose(sheet, QStringLiteral("Priority"), QStringLiteral("Urgent")));
    // Two filters were chosen one after the other, so the list is judged once reading has ended
    // with both in force.
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
    EXPECT_TRUE(showsText(sheet, QStringLiteral("Resolved urgent matter")));
    EXPECT_FALSE(showsText(sheet, QStringLiteral("Resolved normal matter")));
    EXPECT_FALSE(showsText(sheet, QStringLiteral("Open urgent matter")));
    // The queue also holds tickets of other schools, so every one listed is checked, not just
    // those raised here.
    for (const QJsonValue& ticket : sheet->tickets()) {
        EXPECT_EQ(ticket[QStringLiteral("status")], QStringLiteral("resolved"));
        EXPECT_EQ(ticket[QStringLiteral("priority")], QStringLiteral("urgent"));
    }
    EXPECT_TRUE(test::choose(sheet, QStringLiteral("Status"), QStringLiteral("Closed")));
    // The closed ticket has normal priority, so the urgent filter has to be lifted before it can
    // appear.
    EXPECT_TRUE(test::choose(sheet, QStringLiteral("Priority"), QStringLiteral("All priorities")));
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->isLoading() && !sheet->tickets().isEmpty(); }));

    // An operator writes in a closed ticket and never reopens it; the raiser only reopens.
    QJsonObject closed;
    for (const QJsonValue& ticket : sheet->tickets())
        if (ticket[QStringLiteral("subject")] == QStringLiteral("Closed matter"))
            closed = ticket.toObject();
    ASSERT_FALSE(closed.isEmpty());
    app::SupportTicketDetailSheet asOperator(closed, true);
    // This sheet is not shown, so isVisible() would be false for everything in it; isVisibleTo()
    // tells whether the input would be seen if the sheet were.
    EXPECT_TRUE(asOperator.findChild<QPlainTextEdit*>()->isVisibleTo(&asOperator));
    EXPECT_FALSE(test::buttonShowing(&asOperator, QStringLiteral("Reopen ticket")));
    // The same ticket with false for the operator flag: the input gives way to the reopen button.
    // This sheet is shown, so plain visibility can be checked.
    app::SupportTicketDetailSheet asRaiser(closed, false);
    asRaiser.show();
    EXPECT_FALSE(asRaiser.findChild<QPlainTextEdit*>()->isVisible());
    EXPECT_TRUE(showsText(&asRaiser, QStringLiteral("Reopen ticket")));
    // A ticket with nothing but its id: the sheet falls back to the title "Support" and the status
    // "open", and an open ticket has nothing to reopen.
    app::SupportTicketDetailSheet bare(QJsonObject{{"id", closed["id"]}}, false);
    bare.show();
    EXPECT_TRUE(showsText(&bare, QStringLiteral("Support")));
    EXPECT_TRUE(showsText(&bare, QStringLiteral("open")));
    EXPECT_FALSE(showsText(&bare, QStringLiteral("Reopen ticket")));
    // The three sheets stand on the stack and load by themselves, so their requests are given time
    // to end before the sheets are destroyed.
    waitUntil(
        [&] { return !asRaiser.isLoading() && !asOperator.isLoading() && !bare.isLoading(); });
}

// The operator at the support sheet over their page, behind a proxy that can answer late, with
// the tickets Hill School's teacher raised: raise them, then open the sheet.
struct OperatorAtTheQueue {
    // The statement gets the school's id as $1 and the teacher's as $2, so each insert has to use
    // them in that order.
    void raise(const char* insert) const {
        test::TestBackend::get().sql(insert, {hill.school.id, hill.teacher.userId});
    }

    // The sheet, or null when the page or the sheet did not open.
    app::VelmoraSupportSheet* open() {
        window.signInAs(support);
        if (window.open(kOperatorsPage) != kOperatorsPage)
            return nullptr;
        return openSupport(window);
    }

    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    const test::StaffAccount support = test::platformOperator(QStringLiteral("Esi Support"));
    // Declared before the window, which needs its url() when it is built. Members are destroyed in
    // reverse order, so the window also goes first and the proxy outlives its requests.
    test::ForwardingProxy network;
    test::AppWindow window{1100, 760, network.url()};
};

TEST(SupportSheetsTest, AnAnswerForAnEarlierFilterNeverReplacesTheLatestList) {
    OperatorAtTheQueue at;
    // Its latest activity is ahead of every other ticket of the backend, which other tests raise
    // meanwhile: it heads the unfiltered queue, in sight.
    at.raise("INSERT INTO public.support_tickets (school_id, created_by, subject, description, "
             "last_activity_at) VALUES ($1::uuid, $2::uuid, 'Open matter', 'Description', now() + "
             "interval '1 day') RETURNING id");
    app::VelmoraSupportSheet* sheet = at.open();
    ASSERT_NE(sheet, nullptr);
    // The queue filtered to resolved tickets answers 1.5 s late, after the unfiltered one.
    at.network.delayAnswers(
        [](const test::RecordedRequest& request) {
            // Only the list request with the resolved filter is held back; the unfiltered one and
            // everything else pass at once, which is what turns the order of the answers round.
            return request.target.contains("/support_tickets?") &&
                   request.target.contains("status=eq.resolved");
        },
        1500);
    // No wait between the two choices: the second must be made while the first answer is still
    // held, or nothing would arrive out of order.
    ASSERT_TRUE(test::choose(sheet, QStringLiteral("Status"), QStringLiteral("Resolved")));
    ASSERT_TRUE(test::choose(sheet, QStringLiteral("Status"), QStringLiteral("All statuses")));
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
    // An inverted wait: it watches for the ticket to vanish and is expected to run out. Three
    // seconds cover the 1.5 s delay, so the late answer arrives while it watches; a list taken
    // from that answer would lack the open ticket. A pass therefore takes the full three seconds.
    EXPECT_FALSE(waitUntil([sheet] { return !showsText(sheet, QStringLiteral("Open matter")); },
                           std::chrono::milliseconds(3000)))
        << "the late answer for the earlier filter is dropped";
}

// Scrolled to the foot of the queue, the operator finds the same ticket there once a refresh has
// read the queue again, although the list stands empty while it is read.
TEST(SupportSheetsTest, ARefreshKeepsThePlaceInTheQueue) {
    // The thirty subjects run from "Waiting matter 01" to "Waiting matter 30"; with two digits
    // throughout, none is the beginning of another, so a search for one cannot match a different
    // ticket.
    OperatorAtTheQueue at;
    // Waiting on school, which no other ticket of the backend is, so the queue is this school's.
    at.raise("INSERT INTO public.support_tickets (school_id, created_by, subject, description, "
             "status) SELECT $1::uuid, $2::uuid, 'Waiting matter ' || lpad(n::text, 2, '0'), "
             "'Description', 'waiting_on_school' FROM generate_series(1, 30) n RETURNING id");
    app::VelmoraSupportSheet* sheet = at.open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(test::choose(sheet, QStringLiteral("Status"), QStringLiteral("Waiting on school")));
    ASSERT_TRUE(
        waitUntil([sheet] { return !sheet->isLoading() && sheet->tickets().size() == 30; }));
    // The scroll bar's maximum follows from the laid-out content, so the layout has to settle
    // before the jump to the foot, and again after it before looking at what is in view.
    ASSERT_TRUE(test::layoutSettles(&at.window.window));
    auto* queue = sheet->findChild<QScrollArea*>();
    ASSERT_NE(queue, nullptr);
    queue->verticalScrollBar()->setValue(queue->verticalScrollBar()->maximum());
    ASSERT_TRUE(test::layoutSettles(&at.window.window));
    // Taken from the list as the sheet holds it, not assumed from the order of the insert.
    const QString last = sheet->tickets().last()[QStringLiteral("subject")].toString();
    ASSERT_TRUE(test::showsTextInView(sheet, last));
    // Proves that the list really scrolled. If all of it fitted in the window, the last ticket
    // would stay in view whatever a refresh did.
    ASSERT_FALSE(test::showsTextInView(sheet, QStringLiteral("Support queue")));

    // The queue comes back late enough for the empty list to be laid out meanwhile.
    at.network.delayAnswers(
        [](const test::RecordedRequest& request) {
            return request.target.contains("/support_tickets?");
        },
        800);
    withTooltip(sheet, QStringLiteral("Refresh"))->click();
    // The load must have begun with the click. Otherwise the next wait could end at once and the
    // old list would be checked instead of the one read again.
    ASSERT_TRUE(sheet->isLoading());
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
    ASSERT_TRUE(test::layoutSettles(&at.window.window));
    // The message gives the scroll position and the ticket now last, which tells a lost place from
    // a queue that came back in another order.
    EXPECT_TRUE(test::showsTextInView(sheet, last))
        << last.toStdString() << " went out of view: the queue stands at "
        << queue->verticalScrollBar()->value() << " of " << queue->verticalScrollBar()->maximum()
        << ", its last ticket now "
        << sheet->tickets().last()[QStringLiteral("subject")].toString().toStdString();
}

} // namespace
