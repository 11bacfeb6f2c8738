// The learner register as an administrator uses it, offscreen against the local backend: add a
// learner with a photo, edit and enrol, filter and search, remove an enrolment, delete; a page of
// a large school's register built as far as the user scrolls.
#include "app/widgets/clamped_label.h"
#include "app/widgets/photo_thumb.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/picked_photo.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

QJsonObject learnerNamed(const QString& schoolId, const QString& name) {
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT s.id, s.gender, s.status, s.photo_url, s.student_code, "
                       "e.class_id FROM public.students s LEFT JOIN public.student_enrolments e "
                       "ON e.student_id = s.id WHERE s.school_id = $1::uuid AND s.full_name = $2"),
        {schoolId, name});
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

class StudentsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        year = hill.school.addYear(QStringLiteral("2026/2027"));
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = "
                           "$1::uuid RETURNING id"),
            {year});
        // A later-named year that is not the current one.
        hill.school.addYear(QStringLiteral("2027/2028"));
        basic4 = hill.school.addClass(QStringLiteral("Basic 4"), 4);
        basic5 = hill.school.addClass(QStringLiteral("Basic 5"), 5);
        const QString kofi = hill.school.addStudent(QStringLiteral("Kofi Asante"));
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                           "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "$4::uuid) RETURNING id"),
            {hill.school.id, kofi, basic5, year});
        hill.school.addStudent(QStringLiteral("Abena Ofori"));
        window.signInAs(hill.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
        ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), "Kofi Asante"); }));
    }

    QWidget* root() { return &window.window; }

    // Saves the editor that is open and waits until the register shows its reload.
    void saveEditor(const QString& shownAfter) {
        ASSERT_TRUE(clickText(root(), QStringLiteral("Save learner")));
        ASSERT_TRUE(waitUntil([&] {
            return !showsText(root(), QStringLiteral("Save learner")) &&
                   !showsText(root(), QStringLiteral("Saving")) &&
                   showsText(window.page(), shownAfter);
        })) << shownAfter.toStdString();
    }

    SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    QString year;
    QString basic4;
    QString basic5;
    AppWindow window{1280, 860};
    ScriptedPhotoSource photos;
};

TEST_F(StudentsPageTest, AdministratorKeepsTheRegister) {
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("2026/2027"))); // the current year
    EXPECT_EQ(visibleText(findWidgetByText(window.page(), QStringLiteral("Enrolled this year"))
                              ->parentWidget()
                              ->findChildren<QLabel*>()
                              .first()),
              QStringLiteral("1"));

    // Add a learner with a photo, enrolled in Basic 4.
    photos.picker.answers.append(pngPhoto());
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Add learner")));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Student photo")); }));
    typeInto(root(), QStringLiteral("Full name (surname first) *"), QStringLiteral("Mensah Ama"));
    ASSERT_TRUE(choose(root(), QStringLiteral("Gender"), QStringLiteral("Female")));
    ASSERT_TRUE(
        choose(root(), QStringLiteral("Class for selected year"), QStringLiteral("Basic 4")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Class assignment applies to 2026/2027.")));
    ASSERT_TRUE(clickText(root(), QStringLiteral("Choose photo")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Change photo")));
    saveEditor(QStringLiteral("Mensah Ama"));
    QJsonObject ama = learnerNamed(hill.school.id, QStringLiteral("Mensah Ama"));
    EXPECT_EQ(ama.value(QStringLiteral("gender")).toString(), QStringLiteral("Female"));
    EXPECT_EQ(ama.value(QStringLiteral("class_id")).toString(), basic4);
    EXPECT_TRUE(ama.value(QStringLiteral("student_code")).toString().startsWith(hill.school.code));
    const QString photo = ama.value(QStringLiteral("photo_url")).toString();
    EXPECT_TRUE(photo.startsWith(hill.school.id + '/' + ama.value("id").toString() + '/'));
    // The row shows the stored photo through its signed address.
    EXPECT_TRUE(waitUntil([&] {
        QWidget* name = findWidgetByText(window.page(), QStringLiteral("Mensah Ama"));
        for (auto* thumb : name->parentWidget()->findChildren<app::PhotoThumb*>())
            if (thumb->showsPicture())
                return true;
        return false;
    }));

    // Edit: another class of the year moves the enrolment; the learner becomes inactive.
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Mensah Ama")));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Edit learner")); }));
    ASSERT_TRUE(
        choose(root(), QStringLiteral("Class for selected year"), QStringLiteral("Basic 5")));
    ASSERT_TRUE(choose(root(), QStringLiteral("Learner status"), QStringLiteral("Inactive")));
    saveEditor(QStringLiteral("Mensah Ama"));
    ama = learnerNamed(hill.school.id, QStringLiteral("Mensah Ama"));
    EXPECT_EQ(ama.value(QStringLiteral("class_id")).toString(), basic5);
    EXPECT_EQ(ama.value(QStringLiteral("status")).toString(), QStringLiteral("inactive"));
    EXPECT_EQ(ama.value(QStringLiteral("photo_url")).toString(), photo);

    // Filters and search, as a user sets them.
    struct Case {
        QString search;
        QString classItem;
        QString status;
        QStringList shown;
        QStringList hidden;
    };
    const QList<Case> cases{
        {QString(),
         QStringLiteral("All classes"),
         QStringLiteral("All"),
         {"Mensah Ama", "Kofi Asante", "Abena Ofori"},
         {}},
        {QStringLiteral("  ofo "),
         QStringLiteral("All classes"),
         QStringLiteral("All"),
         {"Abena Ofori"},
         {"Mensah Ama", "Kofi Asante"}},
        {QString(),
         QStringLiteral("Basic 5"),
         QStringLiteral("All"),
         {"Mensah Ama", "Kofi Asante"},
         {"Abena Ofori"}},
        {QString(),
         QStringLiteral("Basic 5"),
         QStringLiteral("Inactive"),
         {"Mensah Ama"},
         {"Kofi Asante", "Abena Ofori"}},
        {QString(),
         QStringLiteral("Basic 4"),
         QStringLiteral("All"),
         {"No learners found"},
         {"Mensah Ama", "Kofi Asante"}},
    };
    for (const Case& c : cases) {
        typeInto(window.page(), QStringLiteral("Search by learner name or student ID"), c.search);
        ASSERT_TRUE(choose(window.page(), QStringLiteral("Class"), c.classItem));
        buttonShowing(window.page(), c.status)->click();
        const auto shows = [&](const QString& name) { return showsText(window.page(), name); };
        waitUntil([&] {
            return std::all_of(c.shown.cbegin(), c.shown.cend(), shows) &&
                   std::none_of(c.hidden.cbegin(), c.hidden.cend(), shows);
        });
        for (const QString& name : c.shown)
            EXPECT_TRUE(shows(name)) << name.toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(shows(name)) << name.toStdString();
    }
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Reset filters")));
    EXPECT_TRUE(waitUntil([&] {
        return showsText(window.page(), QStringLiteral("Abena Ofori")) &&
               !showsText(window.page(), QStringLiteral("Reset filters"));
    }));

    // Remove the enrolment of the year; it is offered no more.
    QToolButton* actions = toolButtonOnLine(window.page(), QStringLiteral("Mensah Ama"),
                                            QStringLiteral("Learner actions"));
    ASSERT_TRUE(chooseFromMenu(actions, QStringLiteral("Remove class enrolment")));
    ASSERT_TRUE(waitUntil([&] {
        return learnerNamed(hill.school.id, QStringLiteral("Mensah Ama"))
            .value(QStringLiteral("class_id"))
            .isNull();
    }));
    ASSERT_TRUE(waitUntil([&] {
        QToolButton* again = toolButtonOnLine(window.page(), QStringLiteral("Mensah Ama"),
                                              QStringLiteral("Learner actions"));
        return again && !chooseFromMenu(again, QStringLiteral("Remove class enrolment")) &&
               showsText(window.page(), QStringLiteral("Not enrolled"));
    }));

    // Delete: cancelling changes nothing; confirming removes the learner.
    actions = toolButtonOnLine(window.page(), QStringLiteral("Kofi Asante"),
                               QStringLiteral("Learner actions"));
    ASSERT_TRUE(chooseFromMenu(actions, QStringLiteral("Delete permanently")));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Delete learner?")); }));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Delete Kofi Asante permanently? This may also "
                                                 "remove enrolment and assessment records "
                                                 "connected to the learner.")));
    ASSERT_TRUE(clickText(root(), QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return !showsText(root(), QStringLiteral("Delete learner?")); }));
    EXPECT_FALSE(learnerNamed(hill.school.id, QStringLiteral("Kofi Asante")).isEmpty());
    actions = toolButtonOnLine(window.page(), QStringLiteral("Kofi Asante"),
                               QStringLiteral("Learner actions"));
    ASSERT_TRUE(chooseFromMenu(actions, QStringLiteral("Delete permanently")));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Delete learner?")); }));
    buttonShowing(root(), QStringLiteral("Delete permanently"))->click();
    // The list may be between loads (its rows hidden) before the delete lands: wait for both.
    ASSERT_TRUE(waitUntil(
        [&] { return learnerNamed(hill.school.id, QStringLiteral("Kofi Asante")).isEmpty(); }));
    EXPECT_TRUE(
        waitUntil([&] { return !showsText(window.page(), QStringLiteral("Kofi Asante")); }));
}

TEST_F(StudentsPageTest, ANameOfSpacesSavesNothingAndATeacherIsSentAway) {
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Add learner")));
    ASSERT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Add learner")); }));
    typeInto(root(), QStringLiteral("Full name (surname first) *"), QStringLiteral("   "));
    ASSERT_TRUE(clickText(root(), QStringLiteral("Save learner")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Save learner")));
    EXPECT_EQ(app::SnackBar::current(root()), nullptr);
    ASSERT_TRUE(clickText(root(), QStringLiteral("Cancel")));
    EXPECT_EQ(TestBackend::get()
                  .sql(QStringLiteral("SELECT count(*)::int AS n FROM public.students WHERE "
                                      "school_id = $1::uuid"),
                       {hill.school.id})
                  .first()
                  .toObject()
                  .value(QStringLiteral("n"))
                  .toInt(),
              2);

    AppWindow teacherWindow;
    teacherWindow.signInAs(hill.teacher);
    EXPECT_EQ(teacherWindow.open(QStringLiteral("/students")),
              QStringLiteral("/teacher-workspace"));
}

// The register's reload after a save is slow to answer, and meanwhile the administrator picks
// another year: the new learner still appears, with the enrolments of the year picked.
TEST_F(StudentsPageTest, AYearPickedWhileTheRegisterReloadsKeepsTheReload) {
    ForwardingProxy network;
    AppWindow slow(1280, 860, network.url());
    slow.signInAs(hill.school.admin);
    ASSERT_EQ(slow.open(QStringLiteral("/students")), QStringLiteral("/students"));
    QWidget* page = slow.page();
    ASSERT_TRUE(waitUntil([&] { return showsText(page, "Kofi Asante"); }));
    network.delayAnswers(
        [](const RecordedRequest& request) {
            return request.method == "GET" && request.target.startsWith("/rest/v1/students?");
        },
        1500);
    ASSERT_TRUE(clickText(page, QStringLiteral("Add learner")));
    ASSERT_TRUE(waitUntil([&] { return showsText(&slow.window, QStringLiteral("Save learner")); }));
    typeInto(&slow.window, QStringLiteral("Full name (surname first) *"),
             QStringLiteral("Mensah Ama"));
    ASSERT_TRUE(choose(&slow.window, QStringLiteral("Gender"), QStringLiteral("Female")));
    ASSERT_TRUE(clickText(&slow.window, QStringLiteral("Save learner")));
    ASSERT_TRUE(
        waitUntil([&] { return !showsText(&slow.window, QStringLiteral("Save learner")); }));
    ASSERT_FALSE(showsText(page, QStringLiteral("Mensah Ama"))) << "the reload is still on its way";
    ASSERT_TRUE(choose(page, QStringLiteral("Academic year"), QStringLiteral("2027/2028")));

    EXPECT_TRUE(waitUntil([&] { return showsText(page, QStringLiteral("Mensah Ama")); },
                          std::chrono::seconds(10)));
    EXPECT_EQ(dropDownLabelled(page, QStringLiteral("Academic year"))->currentText(),
              QStringLiteral("2027/2028"));
    EXPECT_TRUE(showsText(page, QStringLiteral("Kofi Asante")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Not enrolled"))) << "Kofi is enrolled in 2026/2027";
    EXPECT_FALSE(showsText(page, QStringLiteral("Basic 5")));
}

// Scrolled to the end, the last learner's menu stands clear of the floating help button, wide
// and narrow; and at 420 pixels the register fits the window without a sideways scroll bar.
TEST_F(StudentsPageTest, TheLastRowStaysClearOfTheHelpButtonAndNarrowFits) {
    for (const int width : {1280, 420}) {
        window.resize(width, 520);
        // At 420 the shell arranges itself again and shows the page again; the scroll area takes
        // its content's new size from a posted layout request, so wait until it has settled.
        QScrollArea* scroll = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            scroll = nullptr;
            for (QWidget* up = findWidgetByText(window.page(), QStringLiteral("Kofi Asante"));
                 up && !scroll; up = up->parentWidget())
                scroll = qobject_cast<QScrollArea*>(up);
            return scroll && scroll->verticalScrollBar()->maximum() > 0 &&
                   scroll->widget()->width() <= scroll->viewport()->width() &&
                   !scroll->horizontalScrollBar()->isVisible();
        })) << width
            << " px: the register does not fit the window";
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QWidget* help = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QToolButton* button : root()->findChildren<QToolButton*>())
                if (button->isVisible() &&
                    button->accessibleName() == QStringLiteral("Help and support"))
                    help = button;
            return help != nullptr;
        })) << width;
        const QRect helpPlace(help->mapTo(root(), QPoint()), help->size());
        QList<QToolButton*> menus;
        for (QToolButton* button : window.page()->findChildren<QToolButton*>())
            if (button->isVisible() && button->toolTip() == QStringLiteral("Learner actions"))
                menus.append(button);
        ASSERT_FALSE(menus.isEmpty());
        for (QToolButton* menu : menus) {
            const QRect place(menu->mapTo(root(), QPoint()), menu->size());
            EXPECT_FALSE(place.intersects(helpPlace)) << width;
        }
    }
}

// At a phone's width each learner's second line is read whole, its birth year too: it wraps
// rather than being cut short beside the status and the actions.
TEST_F(StudentsPageTest, EachLearnersSecondLineIsReadWholeAtAPhonesWidth) {
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.students SET gender = 'Female', date_of_birth = "
                       "'2012-04-16' WHERE school_id = $1::uuid AND full_name = 'Abena Ofori' "
                       "RETURNING id"),
        {hill.school.id});
    // Read again, as a page opened afresh.
    window.open(QStringLiteral("/students?again"));
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    const QString line = QStringLiteral("Female • 16 Apr 2012");
    for (const int width : {1280, 420}) {
        window.resize(width, 860);
        QLabel* shown = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            shown = qobject_cast<QLabel*>(findWidgetByText(window.page(), line));
            return shown != nullptr;
        })) << width;
        // Every word of it drawn, on one line or more.
        const auto* lines = qobject_cast<app::ClampedLabel*>(shown);
        const QString drawn = lines ? lines->shownLines().join(QLatin1Char(' '))
                                    : shown->fontMetrics().elidedText(
                                          line, Qt::ElideRight, shown->contentsRect().width());
        EXPECT_EQ(drawn.toStdString(), line.toStdString()) << width << " px";
    }
}

// At a phone's width a learner's whole name is read, surname and all, in the register and among
// what a search finds: it goes on to a second line rather than being cut with an ellipsis.
TEST_F(StudentsPageTest, ALongNameIsReadWholeAtAPhonesWidth) {
    const QString name = QStringLiteral("Kwame Sarpong-Agyemang Boakye");
    hill.school.addStudent(name);
    window.open(QStringLiteral("/students?again"));
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    const auto drawnName = [&]() -> QString {
        const auto* label = qobject_cast<app::ClampedLabel*>(findWidgetByText(window.page(), name));
        QString drawn;
        // A line broken after a hyphen goes on without a space.
        for (const QString& line : label ? label->shownLines() : QStringList())
            drawn += (drawn.isEmpty() || drawn.endsWith(QLatin1Char('-')) ? QString()
                                                                          : QStringLiteral(" ")) +
                     line;
        return drawn;
    };
    window.resize(420, 860);
    EXPECT_TRUE(waitUntil([&] { return !drawnName().isEmpty(); }));
    EXPECT_EQ(drawnName().toStdString(), name.toStdString()) << "in the register";
    typeInto(window.page(), QStringLiteral("Search by learner name or student ID"),
             QStringLiteral("Sarpong"));
    ASSERT_TRUE(
        waitUntil([&] { return !showsText(window.page(), QStringLiteral("Kofi Asante")); }));
    EXPECT_EQ(drawnName().toStdString(), name.toStdString()) << "among what the search found";
}

// Given a phone's width in one step (as a shell lays its page out), the register takes its phone
// layout in that same resize: the column is not laid out wider than the page shows for a pass,
// its right part cut, until a later layout request.
TEST_F(StudentsPageTest, ThePhoneLayoutIsTakenInTheSameResize) {
    QWidget* page = window.page();
    QScrollArea* scroll = nullptr;
    for (QWidget* up = findWidgetByText(page, QStringLiteral("Kofi Asante")); up && !scroll;
         up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(scroll, nullptr);
    for (const int width : {420, 406, 360}) {
        page->resize(1000, page->height());
        ASSERT_TRUE(waitUntil([&] {
            return showsText(page, QStringLiteral("STUDENT ID")) &&
                   scroll->widget()->width() <= scroll->viewport()->width();
        })) << "the table at 1000 pixels";
        // No turn of the event loop between the resize and the look.
        page->resize(width, page->height());
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << width;
        const QStringList cut = cutAtRightEdge(page);
        EXPECT_TRUE(cut.isEmpty()) << width << ": " << cut.join(QStringLiteral("; ")).toStdString();
        EXPECT_FALSE(showsText(page, QStringLiteral("STUDENT ID"))) << width;
        EXPECT_TRUE(showsText(page, QStringLiteral("Kofi Asante"))) << width;
    }
}

// At a large school's size, a page of the register builds the rows in sight and is reached to its
// foot and its pager by scrolling; the next page starts at the top of the rows.
TEST(StudentsPageLarge, APageOfTwoThousandLearnersIsReachedByScrolling) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Large Basic School"));
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.students (school_id, full_name, student_code) SELECT "
                       "$1::uuid, 'Learner ' || lpad(n::text, 4, '0'), 'STU' || lpad(n::text, "
                       "5, '0') FROM generate_series(1, 2000) n RETURNING id"),
        {hill.school.id});
    AppWindow window(1280, 700);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    // Named from the end of the alphabet: Learner 2000 leads the first page, Learner 1951 ends it.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Learner 2000")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Learner 1951")));
    QScrollArea* column = nullptr;
    for (QWidget* up = findWidgetByText(window.page(), QStringLiteral("Learner 2000"));
         up && !column; up = up->parentWidget())
        column = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(column, nullptr);
    const auto footShows = [&](const QString& text) {
        return waitUntil([&] {
            column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
            return showsTextInView(window.page(), text);
        });
    };
    EXPECT_TRUE(footShows(QStringLiteral("Learner 1951")));
    EXPECT_TRUE(showsTextInView(window.page(), QStringLiteral("Page 1 of 40")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Next")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Page 2 of 40")));
    EXPECT_TRUE(footShows(QStringLiteral("Learner 1901")));
    column->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(
        waitUntil([&] { return showsTextInView(window.page(), QStringLiteral("Learner 1950")); }));
}

} // namespace
} // namespace velmora::test
