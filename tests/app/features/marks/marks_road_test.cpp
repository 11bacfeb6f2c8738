// Mark entry's main road through the running application against the local backend: an
// administrator creates a period, the teacher opens /marks, types, is refused an invalid mark,
// saves and submits; the submitted period is read-only.
#include "app/core/assessment/assessment_service.h"
#include "app/widgets/clamped_label.h"
#include "tests/app/features/marks/marks_page_support.h"
#include "tests/support/layout_settles.h"
#include "tests/support/marks_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const QString ama = QStringLiteral("Ama Mensah");
const QString kofi = QStringLiteral("Kofi Boateng");

QPushButton* button(QWidget* page, const QString& text) {
    for (QWidget* widget : findWidgetsByText(page, text)) {
        if (auto* found = qobject_cast<QPushButton*>(widget))
            return found;
    }
    return nullptr;
}

TEST(MarksRoad, TeacherTypesSavesAndSubmitsAPeriodTheAdministratorCreated) {
    const MarksSchool hill = MarksSchool::create({ama, kofi});
    runTask(app::assessment::AssessmentService(*hill.school.admin.client)
                .createPeriod(hill.assignmentId, hill.schemeId, hill.termId));
    const QString period =
        runTask(app::assessment::AssessmentService(*hill.teacher.client)
                    .periodsForAssignment(hill.classId, hill.subjectId, hill.yearId))
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();

    AppWindow window;
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
    QWidget* page = window.page();
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("0/4 marks entered")));
    for (const char* shown : {"Marks Entry", "CCP · Key Phase 4", "IAS 30% + ETES 70%", "OPEN",
                              "Internal Assessment (IAS) · max 30.0", "Scheme weight: 100%.",
                              "Learner marks", "Total /100"})
        EXPECT_TRUE(showsText(page, QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(button(page, QStringLiteral("Save marks"))->isEnabled());
    EXPECT_FALSE(button(page, QStringLiteral("Submit for review"))->isEnabled());
    // Down to a medium window of 800 pixels the grade column stands beside the marks, without
    // scrolling the table sideways.
    for (const int width : {1100, 800}) {
        window.resize(width, 760);
        // The shell arranges itself again for the medium width and shows the page again; the
        // scroll area takes its content's new size from a posted layout request.
        ASSERT_TRUE(waitUntil([&] {
            QWidget* grade = findWidgetByText(page, QStringLiteral("Grade"));
            QScrollArea* sideways = nullptr;
            for (QWidget* up = grade ? grade->parentWidget() : nullptr; up && !sideways;
                 up = up->parentWidget())
                sideways = qobject_cast<QScrollArea*>(up);
            if (!sideways)
                return false;
            const int right = grade->mapTo(sideways->viewport(), QPoint()).x() +
                              grade->fontMetrics().horizontalAdvance(QStringLiteral("Grade"));
            return right <= sideways->viewport()->width();
        })) << width
            << " px: the grade column is out of sight";
    }
    // The page's buttons stand beside its title from 1400 pixels of page (the window less the menu
    // and the help button's room), under it below that.
    for (const auto& [width, beside] : {std::pair{1896, true}, std::pair{1696, false}}) {
        window.resize(width, 760);
        EXPECT_TRUE(waitUntil([&, beside = beside] {
            QWidget* save = button(page, QStringLiteral("Save marks"));
            QWidget* line = findWidgetByText(
                page, QStringLiteral("Enter NaCCA-aligned results using the school’s 30% IAS + "
                                     "70% ETES model."));
            const int top = save->mapTo(page, QPoint()).y();
            const int lineBottom = line->mapTo(page, QPoint(0, line->height())).y();
            return (top < lineBottom) == beside;
        })) << width;
    }
    window.resize(1100, 760);
    ASSERT_TRUE(waitUntil([&] { return findWidgetByText(page, QStringLiteral("Grade")); }));

    typeMark(page, ama, classScoreTitle, QStringLiteral("24"));
    typeMark(page, ama, examTitle, QStringLiteral("56"));
    typeMark(page, kofi, classScoreTitle, QStringLiteral("31"));
    typeMark(page, kofi, examTitle, QStringLiteral("70"));
    EXPECT_TRUE(showsText(page, QStringLiteral("80.0")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Grade 2")));
    EXPECT_TRUE(showsText(page, QStringLiteral("3/4 marks entered")));
    EXPECT_TRUE(showsText(page, QStringLiteral("4 unsaved")));
    EXPECT_TRUE(eventuallyShows(page, QStringLiteral("Device draft saved. Select Save marks to "
                                                     "sync with the school.")));

    ASSERT_TRUE(clickText(page, QStringLiteral("Save marks")));
    EXPECT_TRUE(eventuallyShows(&window.window,
                                QStringLiteral("Invalid mark for Class Score (SBA). Use 0–30.0.")));
    EXPECT_TRUE(hill.storedMarks(period).isEmpty());

    typeMark(page, kofi, classScoreTitle, QStringLiteral("29.5"));
    ASSERT_TRUE(clickText(page, QStringLiteral("Save marks")));
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Marks saved successfully.")));
    EXPECT_TRUE(showsText(page, QStringLiteral("All marks saved to the school.")));
    EXPECT_FALSE(showsText(page, QStringLiteral("unsaved")));
    const QMap<QString, QString> stored = hill.storedMarks(period);
    const auto cellOf = [&](int learner, const QString& component) {
        return hill.learnerIds.at(learner) + QStringLiteral("::") + component;
    };
    EXPECT_EQ(stored.value(cellOf(0, hill.classScoreId)), QStringLiteral("24"));
    EXPECT_EQ(stored.value(cellOf(0, hill.examId)), QStringLiteral("56"));
    EXPECT_EQ(stored.value(cellOf(1, hill.classScoreId)), QStringLiteral("29.5"));
    EXPECT_EQ(stored.value(cellOf(1, hill.examId)), QStringLiteral("70"));

    ASSERT_TRUE(clickText(page, QStringLiteral("Submit for review")));
    ASSERT_TRUE(
        eventuallyShows(&window.window, QStringLiteral("Assessment submitted for review.")));
    EXPECT_EQ(hill.periodStatus(period), QStringLiteral("submitted"));
    EXPECT_TRUE(eventuallyShows(page, QStringLiteral("SUBMITTED")));
    EXPECT_EQ(button(page, QStringLiteral("Submit for review")), nullptr);
    EXPECT_FALSE(markCell(page, ama, classScoreTitle)->isEnabled());
    EXPECT_EQ(markCell(page, kofi, classScoreTitle)->text(), QStringLiteral("29.5"));
}

TEST(MarksRoad, OpensTheRoutePeriodOrTheFirstOpenPeriodOfTheFirstScope) {
    const MarksSchool hill = MarksSchool::create({ama});
    const QString first = hill.addPeriod(hill.termId);
    const QString second = hill.addPeriod(hill.secondTermId);
    hill.storeMark(first, hill.learnerIds.at(0), hill.classScoreId, QStringLiteral("12.5"));
    hill.storeMark(second, hill.learnerIds.at(0), hill.classScoreId, QStringLiteral("7"));
    TestBackend::get().sql(QStringLiteral("UPDATE public.assessment_periods SET status = "
                                          "'submitted' WHERE id = $1::uuid RETURNING id"),
                           {first});

    AppWindow window;
    window.signInAs(hill.teacher);
    window.open(QStringLiteral("/marks"));
    ASSERT_TRUE(waitUntil([&] { return markCell(window.page(), ama, classScoreTitle); }));
    EXPECT_EQ(markCell(window.page(), ama, classScoreTitle)->text(), QStringLiteral("7"))
        << "the open period comes first";

    window.open(QStringLiteral("/marks?period=") + first);
    ASSERT_TRUE(eventuallyShows(window.page(), QStringLiteral("SUBMITTED")));
    EXPECT_EQ(markCell(window.page(), ama, classScoreTitle)->text(), QStringLiteral("12.5"));

    // A teacher outside the scope opens nothing of it; the administrator reaches the period.
    const StaffAccount outsider =
        hill.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Not Assigned"));
    AppWindow elsewhere;
    elsewhere.signInAs(outsider);
    elsewhere.open(QStringLiteral("/marks?period=") + first);
    EXPECT_TRUE(eventuallyShows(elsewhere.page(), QStringLiteral("Select a teaching assignment and "
                                                                 "assessment period to begin.")));
    AppWindow office;
    office.signInAs(hill.school.admin);
    office.open(QStringLiteral("/marks?period=") + second);
    EXPECT_TRUE(waitUntil([&] {
        QLineEdit* cell = markCell(office.page(), ama, classScoreTitle);
        return cell && cell->text() == QStringLiteral("7");
    }));
}

// Every control of mark entry stays within reach at every width from a phone's 320 pixels:
// nothing is cut at the page's right edge, so the header, "Save marks" and the period's status
// are whole, and the grid scrolls sideways to its last column.
TEST(MarksRoad, EveryControlIsWithinReachAtEveryWidthFrom320) {
    const MarksSchool hill = MarksSchool::create({ama, kofi});
    hill.addPeriod(hill.termId);
    AppWindow window(1366, 900);
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
    ASSERT_TRUE(eventuallyShows(window.page(), QStringLiteral("0/4 marks entered")));
    typeMark(window.page(), ama, classScoreTitle, QStringLiteral("24"));
    for (const int width : {1366, 800, 420, 360, 320}) {
        window.resize(width, 900);
        ASSERT_EQ(window.window.width(), width);
        QWidget* page = window.page();
        const QStringList cut = cutAtRightEdge(page);
        EXPECT_TRUE(cut.isEmpty()) << width << ": " << cut.join(QStringLiteral("; ")).toStdString();
        for (const char* shown : {"Save marks", "OPEN", "1/4 marks entered"})
            EXPECT_TRUE(showsText(page, QString::fromUtf8(shown))) << width << ": " << shown;
        QPushButton* save = button(page, QStringLiteral("Save marks"));
        ASSERT_NE(save, nullptr) << width;
        EXPECT_TRUE(save->isEnabled()) << width;

        QWidget* grade = findWidgetByText(page, QStringLiteral("Grade"));
        ASSERT_NE(grade, nullptr) << width;
        QScrollArea* sideways = nullptr;
        for (QWidget* up = grade->parentWidget(); up && !sideways; up = up->parentWidget())
            sideways = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(sideways, nullptr) << width;
        sideways->horizontalScrollBar()->setValue(sideways->horizontalScrollBar()->maximum());
        const int right = grade->mapTo(sideways->viewport(), QPoint()).x() +
                          grade->fontMetrics().horizontalAdvance(QStringLiteral("Grade"));
        EXPECT_LE(right, sideways->viewport()->width())
            << width << " px: the grade column cannot be scrolled into sight";
    }
}

// The scroll area nearest around widget.
QScrollArea* scrollAround(QWidget* widget) {
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            return scroll;
    }
    return nullptr;
}

// At a phone's width the marks scroll sideways under a learners' column that stays: whichever
// column of marks is in view, the name of its row stands whole beside it, so a mark goes into
// the row the teacher reads. A mark refused on saving takes the focus in view wherever the
// teacher had scrolled to.
TEST(MarksRoad, AtAPhonesWidthEachRowKeepsItsNameBesideItsMarks) {
    const QString kwame = QStringLiteral("Kwame Sarpong-Agyemang Boakye");
    QStringList names{kwame};
    for (int n = 1; n <= 11; ++n)
        names.append(QStringLiteral("Learner %1").arg(n, 2, 10, QLatin1Char('0')));
    const MarksSchool hill = MarksSchool::create(names);
    hill.addPeriod(hill.termId);
    AppWindow window(420, 640);
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
    QWidget* page = window.page();
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("0/24 marks entered")));
    QLineEdit* exam = markCell(page, kwame, examTitle);
    ASSERT_NE(exam, nullptr);
    QScrollArea* sideways = scrollAround(exam);
    QScrollArea* column = scrollAround(sideways);
    ASSERT_NE(column, nullptr);

    // The examination's column scrolled into view beside the names, and Kwame's row in the page,
    // once the grid stands as the user sees it.
    ASSERT_TRUE(layoutSettles(&window.window));
    sideways->ensureWidgetVisible(exam->parentWidget());
    column->ensureWidgetVisible(exam, 0, 40);
    ASSERT_TRUE(layoutSettles(&window.window));
    ASSERT_GT(sideways->horizontalScrollBar()->value(), 0) << "the marks did not scroll sideways";
    QWidget* name = findWidgetByText(page, kwame);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(drawnInView(exam));
    EXPECT_TRUE(drawnInView(name)) << "the learner's name went out of view with the marks";
    const int nameMiddle = name->mapTo(page, name->rect().center()).y();
    const int examMiddle = exam->mapTo(page, exam->rect().center()).y();
    EXPECT_LE(std::abs(nameMiddle - examMiddle), exam->height() / 2)
        << "the name does not stand beside its row's marks";
    const auto* lines = qobject_cast<app::ClampedLabel*>(name);
    ASSERT_NE(lines, nullptr);
    EXPECT_FALSE(lines->shownLines().join(QString()).contains(QChar(0x2026)))
        << lines->shownLines().join(QLatin1Char('|')).toStdString() << " at " << name->width();

    // A mark above the examination's maximum, then back to the top left before saving.
    typeMark(page, kwame, examTitle, QStringLiteral("75"));
    sideways->horizontalScrollBar()->setValue(0);
    column->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(layoutSettles(&window.window));
    EXPECT_FALSE(drawnInView(exam));
    ASSERT_TRUE(clickText(page, QStringLiteral("Save marks")));
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Invalid mark for ")));
    ASSERT_TRUE(layoutSettles(&window.window));
    EXPECT_EQ(window.window.focusWidget(), exam) << "the refused cell did not take the focus";
    EXPECT_TRUE(drawnInView(exam)) << "the refused cell is out of view";
    EXPECT_EQ(exam->selectedText(), QStringLiteral("75"));
}

// F5 in a cell reads the period again and gives the focus back to that cell, its text cursor
// where it stood and the page where it was: the next Tab goes on to the next cell, not back to
// the top of the window.
// The class score cell of the learner the grid shows first, at its top; null before a grid shows.
QLineEdit* firstRowCell(QWidget* page) {
    QLineEdit* first = nullptr;
    int top = 0;
    for (QLineEdit* cell : page->findChildren<QLineEdit*>()) {
        if (!cell->isVisible() ||
            !cell->accessibleName().endsWith(QStringLiteral(" — ") + classScoreTitle))
            continue;
        const int at = cell->mapTo(page, QPoint(0, 0)).y();
        if (!first || at < top) {
            first = cell;
            top = at;
        }
    }
    return first;
}

// A teacher with two teaching assignments of a class of 30 chooses the other one at 1366 by 768,
// with the mouse and then with the keyboard, the page at its top: the page stays there all along,
// with the first learner in view, "Submit for review" stays where the pointer left it, and the
// focus stays on the drop-down.
TEST(MarksRoad, AnotherTeachingAssignmentKeepsThePagesPlace) {
    QStringList names;
    for (int n = 1; n <= 30; ++n)
        names.append(QStringLiteral("Place Learner %1").arg(n, 2, 10, QLatin1Char('0')));
    const MarksSchool hill = MarksSchool::create(names);
    hill.addPeriod(hill.termId);
    const TestBackend& db = TestBackend::get();
    const QString english =
        db.sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) VALUES "
                              "($1::uuid, 'English Language', 'ENG') RETURNING id"),
               {hill.school.id})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    db.sql(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                          "VALUES ($1::uuid, $2::uuid, $3::uuid) RETURNING id"),
           {hill.school.id, hill.classId, english});
    db.sql(QStringLiteral("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, "
                          "class_id, subject_id, academic_year_id) VALUES ($1::uuid, $2::uuid, "
                          "$3::uuid, $4::uuid, $5::uuid) RETURNING id"),
           {hill.school.id, hill.teacher.userId, hill.classId, english, hill.yearId});
    db.sql(QStringLiteral("INSERT INTO public.assessment_periods (school_id, term_id, class_id, "
                          "subject_id, scheme_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, "
                          "$5::uuid) RETURNING id"),
           {hill.school.id, hill.termId, hill.classId, english, hill.schemeId});

    AppWindow window(1366, 768);
    window.signInAs(hill.teacher);
    window.open(QStringLiteral("/marks"));
    QWidget* page = window.page();
    ASSERT_TRUE(waitUntil([&] { return firstRowCell(page); }));
    ASSERT_TRUE(layoutSettles(&window.window));
    auto* column = page->findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    QScrollBar* bar = column->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    ASSERT_TRUE(drawnInView(firstRowCell(page)));
    int farthest = 0;
    QObject::connect(bar, &QScrollBar::valueChanged, bar,
                     [&farthest](int value) { farthest = std::max(farthest, value); });
    QComboBox* choice = dropDownLabelled(page, QStringLiteral("Teaching assignment"));
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->count(), 2);
    QPushButton* submit = button(page, QStringLiteral("Submit for review"));
    ASSERT_NE(submit, nullptr);
    const QPoint submitAt = submit->mapTo(&window.window, QPoint(0, 0));

    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "by the keyboard" : "with the mouse");
        const QPointer<QLineEdit> before = firstRowCell(page);
        const int other = 1 - choice->currentIndex();
        if (byKeyboard) {
            // The window in front again, after the list the mouse chose from.
            window.window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
            ASSERT_EQ(window.window.focusWidget(), choice);
            QTest::keyClick(choice, other > choice->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        } else {
            // The click that opens the list gives the drop-down the focus.
            choice->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(
                chooseOption(page, QStringLiteral("Teaching assignment"), choice->itemText(other)));
        }
        ASSERT_TRUE(waitUntil([&] {
            QLineEdit* cell = firstRowCell(page);
            return !before && cell && cell->isEnabled();
        })) << "the other assignment's period never showed";
        ASSERT_TRUE(layoutSettles(&window.window));
        EXPECT_EQ(choice->currentIndex(), other);
        EXPECT_EQ(farthest, 0) << "the page moved down";
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(drawnInView(firstRowCell(page))) << "the first learner is out of view";
        submit = button(page, QStringLiteral("Submit for review"));
        ASSERT_NE(submit, nullptr);
        EXPECT_EQ(submit->mapTo(&window.window, QPoint(0, 0)), submitAt)
            << "Submit for review left the pointer";
        EXPECT_EQ(window.window.focusWidget(), choice) << "the focus left the drop-down";
    }
}

TEST(MarksRoad, F5GivesTheFocusBackToTheCellThatHadIt) {
    const MarksSchool hill = MarksSchool::create({ama, kofi});
    const QString period = hill.addPeriod(hill.termId);
    hill.storeMark(period, hill.learnerIds.at(1), hill.classScoreId, QStringLiteral("18"));
    AppWindow window(1366, 600);
    window.signInAs(hill.teacher);
    window.open(QStringLiteral("/marks?period=") + period);
    QWidget* page = window.page();
    ASSERT_TRUE(waitUntil([&] { return markCell(page, kofi, classScoreTitle); }));
    ASSERT_TRUE(layoutSettles(&window.window));
    window.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    QLineEdit* cell = markCell(page, kofi, classScoreTitle);
    auto* column = page->findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    column->ensureWidgetVisible(cell, 0, 60);
    ASSERT_TRUE(layoutSettles(&window.window));
    clickWidget(cell);
    cell->setCursorPosition(1);
    ASSERT_EQ(QApplication::focusWidget(), cell);
    const int place = column->verticalScrollBar()->value();

    const QPointer<QLineEdit> before(cell);
    QTest::keyClick(cell, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] {
        QLineEdit* anew = markCell(page, kofi, classScoreTitle);
        return !before && anew && QApplication::focusWidget() == anew;
    })) << "the cell drawn anew has no focus";
    ASSERT_TRUE(layoutSettles(&window.window));
    cell = markCell(page, kofi, classScoreTitle);
    EXPECT_EQ(cell->cursorPosition(), 1);
    EXPECT_EQ(column->verticalScrollBar()->value(), place) << "the page moved";
    QTest::keyClick(cell, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), markCell(page, kofi, examTitle));
}
} // namespace
} // namespace velmora::test
