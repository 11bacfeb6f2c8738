// The settings page against the local backend, clicking what an administrator sees: the school's
// identity and logo (the shell's logo follows at once), years and terms, the activity history
// that records each change, a reload that keeps the term being edited in view, and a save whose
// answer is lost after the logo was uploaded.
#include "app/shell/app_shell.h"
#include "app/widgets/date_field.h"
#include "app/widgets/school_logo.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/picked_photo.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

QJsonObject schoolRow(const QString& schoolId) {
    return TestBackend::get()
        .sql(QStringLiteral("SELECT name, region, coalesce(logo_url, '') AS logo_url "
                            "FROM public.schools WHERE id = $1::uuid"),
             {schoolId})
        .first()
        .toObject();
}

QStringList storedLogos(const QString& schoolId) {
    QStringList names;
    for (const QJsonValue& row : TestBackend::get().sql(
             QStringLiteral("SELECT name FROM storage.objects WHERE bucket_id = 'school-logos' "
                            "AND name LIKE $1 || '/%' ORDER BY name"),
             {schoolId}))
        names.append(row.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// The logo the shell draws beside the school's name (not the page's preview).
QUrl shellLogo(AppWindow& window) {
    for (app::SchoolLogo* logo : window.shell()->findChildren<app::SchoolLogo*>()) {
        if (logo->isVisible() && !window.page()->isAncestorOf(logo))
            return logo->address();
    }
    return {};
}

// Opens the date field's picker in dialog and picks day.
bool pickDate(QWidget* root, QWidget* dialog, const QString& field, QDate day) {
    QPushButton* button = nullptr;
    for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
        if (candidate->accessibleName() == field && candidate->isVisible())
            button = candidate;
    }
    if (!button)
        return false;
    button->click();
    QCalendarWidget* calendar = nullptr;
    waitUntil([&] {
        calendar = root->findChild<QCalendarWidget*>();
        return calendar && calendar->isVisible();
    });
    if (!calendar)
        return false;
    QWidget* picker = shownDialog(root);
    calendar->setSelectedDate(day);
    // The field takes the day once the picker has answered, on a later turn of the event loop.
    app::DateField* dateField = nullptr;
    for (QWidget* up = button; up && !dateField; up = up->parentWidget())
        dateField = qobject_cast<app::DateField*>(up);
    return press(picker, QStringLiteral("OK")) && waitUntil([&] {
               return shownDialog(root) == dialog && (!dateField || dateField->date() == day);
           });
}

// "n of 5 foundation items ready", counting the shared catalogue's subjects as the page does.
QString readiness(int schoolItems) {
    const bool catalogue =
        !TestBackend::get()
             .sql(QStringLiteral("SELECT id FROM public.subjects WHERE school_id IS NULL AND "
                                 "active LIMIT 1"))
             .isEmpty();
    return QString::number(schoolItems + (catalogue ? 1 : 0)) + " of 5 foundation items ready";
}

class SettingsPageTest : public ::testing::Test {
protected:
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    ScriptedPhotoSource photos;
};

TEST_F(SettingsPageTest, AnAdministratorSetsUpTheSchoolAndSeesEachChangeInTheHistory) {
    AppWindow window{1280, 900};
    QWidget* const root = &window.window;
    const auto shows = [root](const QString& text) { return showsSoon(root, text); };
    const auto loaded = [root] {
        return waitUntil([root] { return fieldLabelled(root, "School name") != nullptr; });
    };
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(shows(readiness(1)));
    EXPECT_TRUE(showsText(root, "No academic years found. Create your first academic year above."));
    EXPECT_FALSE(showsText(root, "Current: "));
    // The name counts as it is typed, before anything is saved.
    typeInto(root, "School name", "");
    ASSERT_TRUE(shows(readiness(0)));
    // Return in a field of the profile saves it, as "Save school profile" does.
    clickWidget(fieldLabelled(root, "School name"));
    QTest::keyClick(fieldLabelled(root, "School name"), Qt::Key_Return);
    EXPECT_EQ(snackBarSaying(root, "School name is required."), "School name is required.");

    // Identity and a new logo, saved together: the shell shows the new logo at once.
    typeInto(root, "School name", "Hill Basic School");
    typeInto(root, "Region", "Ashanti");
    photos.picker.answers = {pngPhoto(QStringLiteral("crest.png"))};
    ASSERT_TRUE(press(root, "Choose logo"));
    ASSERT_TRUE(shows("Logo ready to upload when you save the school profile."));
    EXPECT_TRUE(showsText(root, "Change logo"));
    ASSERT_EQ(photos.picker.requests.size(), 1);
    EXPECT_EQ(photos.picker.requests.first().maxWidth, 1600);
    EXPECT_EQ(photos.picker.requests.first().quality, 90);
    ASSERT_TRUE(press(root, "Save school profile"));
    ASSERT_EQ(snackBarSaying(root, "School profile saved."), "School profile saved.");
    const QJsonObject saved = schoolRow(hill.school.id);
    EXPECT_EQ(saved.value("name").toString(), "Hill Basic School");
    EXPECT_EQ(saved.value("region").toString(), "Ashanti");
    const QString logo = saved.value("logo_url").toString();
    ASSERT_EQ(storedLogos(hill.school.id).size(), 1);
    EXPECT_TRUE(logo.endsWith(storedLogos(hill.school.id).first()));
    EXPECT_TRUE(waitUntil([&] { return shellLogo(window).toString().startsWith(logo); }))
        << shellLogo(window).toString().toStdString();

    // Removing it: nothing changes until the save, which clears it everywhere.
    ASSERT_TRUE(press(root, "Remove logo"));
    ASSERT_TRUE(shows("The current school logo will be removed when you save."));
    EXPECT_EQ(schoolRow(hill.school.id).value("logo_url").toString(), logo);
    ASSERT_TRUE(press(root, "Save school profile"));
    ASSERT_TRUE(shows("Choose logo")) << "the saved removal leaves nothing to remove";
    EXPECT_TRUE(waitUntil(
        [&] { return schoolRow(hill.school.id).value("logo_url").toString().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return storedLogos(hill.school.id).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return shellLogo(window).isEmpty(); }));

    // A year with its three terms.
    typeInto(root, "New academic year", " 2026/2027 ");
    clickWidget(fieldLabelled(root, "New academic year"));
    QTest::keyClick(fieldLabelled(root, "New academic year"), Qt::Key_Return);
    const QString created = "Academic year created with Term 1, Term 2 and Term 3.";
    ASSERT_EQ(snackBarSaying(root, created), created);
    ASSERT_TRUE(shows("Set active"));
    EXPECT_TRUE(showsText(root, "Current: 2026/2027")) << "the only year, although not flagged";
    EXPECT_FALSE(showsText(root, "ACTIVE")) << "the new year is not current";
    EXPECT_TRUE(showsText(root, readiness(2)));
    EXPECT_EQ(findWidgetsByText(root, "Date not set  →  Date not set").size(), 3);

    // Term dates: an end before the start is refused as written; then saved.
    QToolButton* edit = toolButtonOnLine(root, "Term 1", "Edit dates");
    ASSERT_NE(edit, nullptr);
    edit->click();
    QWidget* dialog = shownDialog(root);
    ASSERT_TRUE(showsText(dialog, "Term 1 dates"));
    ASSERT_TRUE(pickDate(root, dialog, "Start date", QDate(2026, 9, 8)));
    ASSERT_TRUE(pickDate(root, dialog, "End date", QDate(2026, 9, 7)));
    ASSERT_TRUE(press(dialog, "Save dates"));
    // Told in the dialog, which stays open with the dates as picked.
    ASSERT_TRUE(showsSoon(dialog, "Term end date cannot be before the start date."));
    EXPECT_TRUE(drawnTexts(dialog).contains("7 Sep 2026"));
    ASSERT_TRUE(press(dialog, "Cancel"));
    ASSERT_TRUE(loaded());
    edit = toolButtonOnLine(root, "Term 1", "Edit dates");
    ASSERT_NE(edit, nullptr);
    edit->click();
    dialog = shownDialog(root);
    ASSERT_TRUE(pickDate(root, dialog, "Start date", QDate(2026, 9, 8)));
    ASSERT_TRUE(pickDate(root, dialog, "End date", QDate(2026, 12, 18)));
    EXPECT_TRUE(drawnTexts(dialog).contains("8 Sep 2026")) << "the dialog's dates read d MMM yyyy";
    ASSERT_TRUE(press(dialog, "Save dates"));
    ASSERT_TRUE(shows("8 Sep 2026  →  18 Dec 2026"));

    // Making the year current, scrolled down to it: the page reloads and stays where it was,
    // although it lays itself out again over several turns after the reload.
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(layoutSettles(root));
    QScrollArea* scroll = nullptr;
    for (QWidget* up = findWidgetByText(root, "Next setup areas"); up && !scroll;
         up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() - 40);
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 200);
    ASSERT_TRUE(clickNear(root, "2026/2027", "Set active"));
    ASSERT_TRUE(shows("ACTIVE"));
    EXPECT_TRUE(showsText(root, "Current: 2026/2027"));
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->value() == scrolled; }))
        << scroll->verticalScrollBar()->value() << " instead of " << scrolled;

    // The history, newest first.
    ASSERT_TRUE(clickText(root, "School activity history"));
    ASSERT_TRUE(shows("academic year.current changed"));
    QStringList actions;
    const QStringList known{"academic year.current changed", "term.updated",
                            "academic year.created", "school.updated"};
    for (const QString& text : drawnTexts(root)) {
        if (known.contains(text))
            actions.append(text);
    }
    EXPECT_EQ(actions, QStringList({"academic year.current changed", "term.updated",
                                    "academic year.created", "school.updated", "school.updated"}));
    EXPECT_TRUE(showsText(root, "Head Hill School · academic_years"));
}

// Which year is current, as the administrator's settings, the staff dashboard and a teacher's
// lessons each tell it: a new year is not current on any of them until it is set active (the
// settings page names it as the year it works on, but marks no year "ACTIVE"), and then it is on
// all of them.
TEST_F(SettingsPageTest, EveryScreenTellsTheSameCurrentYear) {
    // Inside the first term of 2026/2027 as the calendar knows it.
    const FixedClock clock(QDateTime(QDate(2026, 10, 5), QTime(9, 0), Qt::UTC));
    AppWindow window{1280, 900};
    QWidget* const root = &window.window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
    ASSERT_TRUE(waitUntil([root] { return fieldLabelled(root, "New academic year") != nullptr; }));
    typeInto(root, "New academic year", "2026/2027");
    ASSERT_TRUE(press(root, "Create year"));
    ASSERT_TRUE(showsSoon(root, "Set active"));

    const QString lessonsRefusal = "Your administrator must select one current academic year.";
    const struct {
        const char* name;
        bool current;
        QString pill;     // on the settings page
        QString yearTile; // the dashboard's "Academic year"
        QString termTile; // the dashboard's "Current term"
    } states[] = {
        {"created", false, "Current: 2026/2027", "Academic year not set", "Term not set"},
        {"set active", true, "Current: 2026/2027", "2026/2027", "Term 1"},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        if (state.current) {
            window.signInAs(hill.school.admin);
            ASSERT_EQ(window.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
            ASSERT_TRUE(clickNear(root, "2026/2027", "Set active"));
            ASSERT_TRUE(showsSoon(root, "ACTIVE"));
        }
        ASSERT_TRUE(waitUntil([root] { return fieldLabelled(root, "School name") != nullptr; }));
        EXPECT_TRUE(showsText(root, state.pill));
        EXPECT_EQ(showsText(root, "ACTIVE"), state.current);

        for (const StaffAccount* who : {&hill.school.admin, &hill.teacher}) {
            window.signInAs(*who);
            ASSERT_EQ(window.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
            ASSERT_TRUE(showsSoon(root, "Today’s lessons"));
            EXPECT_TRUE(showsSoon(root, state.yearTile)) << who->email.toStdString();
            EXPECT_TRUE(showsText(root, state.termTile)) << who->email.toStdString();
        }
        // The teacher's lessons card has loaded once its refusal or its empty day shows.
        ASSERT_TRUE(waitUntil([root, &lessonsRefusal] {
            return showsText(root, lessonsRefusal) ||
                   showsText(root, "No term is active today. Check your school’s term dates.");
        }));
        EXPECT_EQ(showsText(root, lessonsRefusal), !state.current);
    }
}

// With two years and neither flagged current, the page works on the first of the list, the latest
// name: its pill names it, while no year card reads "ACTIVE".
TEST_F(SettingsPageTest, WithoutACurrentYearThePillNamesTheFirstYear) {
    hill.school.addYear(QStringLiteral("2026/2027"));
    hill.school.addYear(QStringLiteral("2027/2028"));
    AppWindow window{1280, 900};
    QWidget* const root = &window.window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
    ASSERT_TRUE(showsSoon(root, "2026/2027"));
    EXPECT_TRUE(showsText(root, "Current: 2027/2028"));
    EXPECT_FALSE(showsText(root, "Current: 2026/2027"));
    EXPECT_FALSE(showsText(root, "ACTIVE"));
    EXPECT_EQ(findWidgetsByText(root, "Set active").size(), 2);
}

// Scrolled down to a term, the administrator saves its dates: the page reloads and stays where it
// was, the term in view, so the next term is edited without scrolling back down; so it does after
// "Set active". On a phone's width the page lays itself out over more passes, shrinking
// below the place before it grows.
TEST_F(SettingsPageTest, AReloadKeepsTheTermInView) {
    const QString yearId = hill.school.addYear(QStringLiteral("2026/2027"));
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.terms (academic_year_id, name) "
                                          "SELECT $1::uuid, 'Term ' || n FROM generate_series(1, "
                                          "3) n RETURNING id"),
                           {yearId});
    AppWindow window{1280, 760};
    QWidget* const root = &window.window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
    ASSERT_TRUE(showsSoon(root, "Term 3"));
    // Each action as a user does it: a real click, which takes the focus.
    const auto saveStart = [root](QDate day) {
        return [root, day] {
            QToolButton* edit = toolButtonOnLine(root, "Term 3", "Edit dates");
            if (!edit)
                return false;
            clickWidget(edit);
            QWidget* dialog = shownDialog(root);
            return dialog && pickDate(root, dialog, "Start date", day) &&
                   press(dialog, "Save dates");
        };
    };
    const struct {
        int width;
        const char* action;
        std::function<bool()> act;
        QString shows; // once the reload has drawn the page again
    } actions[] = {
        {1280, "Save dates", saveStart(QDate(2027, 4, 20)), "20 Apr 2027  →  Date not set"},
        {420, "Save dates", saveStart(QDate(2027, 4, 27)), "27 Apr 2027  →  Date not set"},
        {420, "Set active", [root] { return press(root, "Set active"); }, "ACTIVE"},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(action.action).arg(action.width).toStdString());
        window.resize(action.width, 760);
        QScrollArea* scroll = nullptr;
        for (QWidget* up = findWidgetByText(root, "Term 3"); up && !scroll; up = up->parentWidget())
            scroll = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(scroll, nullptr);
        QToolButton* edit = toolButtonOnLine(root, "Term 3", "Edit dates");
        ASSERT_NE(edit, nullptr);
        // The term in the middle of the page, well down it.
        scroll->verticalScrollBar()->setValue(edit->mapTo(scroll->widget(), QPoint()).y() -
                                              scroll->viewport()->height() / 2);
        const int scrolled = scroll->verticalScrollBar()->value();
        ASSERT_GT(scrolled, 300);
        ASSERT_TRUE(lineInView(scroll, root, "Term 3"));

        ASSERT_TRUE(action.act());
        const auto kept = [&] {
            return scroll->verticalScrollBar()->value() == scrolled &&
                   lineInView(scroll, root, "Term 3");
        };
        // The reload and its layout run in the application's own event loop, as for a user.
        EXPECT_TRUE(waitInEventLoop([&] { return showsText(root, action.shows) && kept(); }))
            << "the page stands at " << scroll->verticalScrollBar()->value() << " instead of "
            << scrolled;
        ASSERT_TRUE(layoutSettles(root));
        EXPECT_TRUE(kept()) << "the page stands at " << scroll->verticalScrollBar()->value()
                            << " instead of " << scrolled;
    }
}

// The update is made, but its answer never comes back: the page says so, and the logo it had
// uploaded stays, because the school now refers to it.
TEST_F(SettingsPageTest, ALogoSaveWhoseAnswerIsLostKeepsTheLogoWorking) {
    ForwardingProxy network;
    AppWindow lossy(1280, 900, network.url());
    lossy.signInAs(hill.school.admin);
    ASSERT_EQ(lossy.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
    QWidget* page = &lossy.window;
    ASSERT_TRUE(waitUntil([&] { return fieldLabelled(page, "School name"); }));
    photos.picker.answers = {pngPhoto(QStringLiteral("crest.png"))};
    ASSERT_TRUE(press(page, "Choose logo"));
    ASSERT_TRUE(showsSoon(page, "Logo ready to upload when you save the school profile."));
    network.loseAnswers([](const RecordedRequest& request) {
        return request.method == "PATCH" && request.target.startsWith("/rest/v1/schools");
    });
    ASSERT_TRUE(press(page, "Save school profile"));
    const QString connectionProblem =
        "Connection problem — Please check your internet connection and try again.";
    EXPECT_EQ(snackBarSaying(page, connectionProblem), connectionProblem);
    EXPECT_TRUE(showsText(page, "Logo ready to upload when you save the school profile."))
        << "the picked logo waits for another try";
    const QString stored = schoolRow(hill.school.id).value("logo_url").toString();
    ASSERT_FALSE(stored.isEmpty()) << "the update was made";
    ASSERT_EQ(storedLogos(hill.school.id).size(), 1);
    EXPECT_TRUE(stored.endsWith(storedLogos(hill.school.id).first()))
        << "the file the school refers to is still there";
}

} // namespace
} // namespace velmora::test
