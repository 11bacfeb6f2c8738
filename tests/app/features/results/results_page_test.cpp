// The results page offscreen against the local backend, as staff use it: picking a period,
// calculating, approving, reopening and telling guardians, at the wide and the narrow width.
#include "app/widgets/box_in_page.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/results_school.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const QString period = QStringLiteral("Assessment period");
const QString mathematicsTerm1 = QStringLiteral("Basic 7 · Mathematics · Term 1");
const QString scienceTerm1 = QStringLiteral("Basic 7 · Science · Term 1");

QString resultsOf(const QString& periodId) {
    return QStringLiteral("/results?period=") +
           QString::fromUtf8(QUrl::toPercentEncoding(periodId));
}

// Waits until the page has finished its load or action: "Calculate" is no longer "Working…".
bool settled(QWidget* page) {
    return waitUntil([page] {
        return findWidgetByText(page, QStringLiteral("Calculate")) != nullptr &&
               findWidgetByText(page, QStringLiteral("Working…")) == nullptr;
    });
}

bool enabled(QWidget* page, const QString& text) {
    QPushButton* button = buttonShowing(page, text);
    return button && button->isEnabled();
}

// Which of the four actions the page shows, each marked with "(off)" while disabled.
QStringList actions(QWidget* page) {
    QStringList shown;
    for (const QString& text : {QStringLiteral("Calculate"), QStringLiteral("Reopen"),
                                QStringLiteral("Results SMS"), QStringLiteral("Approve")}) {
        if (buttonShowing(page, text))
            shown.append(text + (enabled(page, text) ? QString() : QStringLiteral(" (off)")));
    }
    return shown;
}

// The actions shown as their row reads, from the left.
QStringList readingOrder(QWidget* page) {
    QList<QPushButton*> shown;
    for (const QString& text : {QStringLiteral("Calculate"), QStringLiteral("Reopen"),
                                QStringLiteral("Results SMS"), QStringLiteral("Approve")}) {
        if (QPushButton* button = buttonShowing(page, text))
            shown.append(button);
    }
    std::sort(shown.begin(), shown.end(), [](const QPushButton* one, const QPushButton* other) {
        const QPoint a = one->mapTo(one->window(), QPoint(0, 0));
        const QPoint b = other->mapTo(other->window(), QPoint(0, 0));
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    QStringList texts;
    for (const QPushButton* button : shown)
        texts.append(button->text());
    return texts;
}

// Whichever of them the status shows read in one order: Calculate, Reopen, Results SMS, Approve.
void expectTheActionsInOrder(QWidget* page) {
    QStringList expected = actions(page);
    expected.replaceInStrings(QStringLiteral(" (off)"), QString());
    EXPECT_EQ(readingOrder(page), expected);
}

// The texts drawn after the first one equal to start, count of them.
QStringList drawnAfter(QWidget* page, const QString& start, int count) {
    const QStringList texts = drawnTexts(page);
    const qsizetype at = texts.indexOf(start);
    return at < 0 ? QStringList() : texts.mid(at + 1, count);
}

// The widget on row's line drawing text (a cell of the row of the widget row).
QWidget* drawnAfterWidget(QWidget* row, const QString& text) {
    const int middle = row->mapTo(row->window(), row->rect().center()).y();
    for (QLabel* label : row->parentWidget()->findChildren<QLabel*>()) {
        const QRect at(label->mapTo(label->window(), QPoint(0, 0)), label->size());
        if (label->text() == text && at.top() <= middle && at.bottom() >= middle)
            return label;
    }
    return row;
}

// What the snack bar says once it says expected, or what it said last when it never did.
QString snackBarText(QWidget* page, const QString& expected) {
    QString said;
    waitUntil([&] {
        const app::SnackBar* bar = app::SnackBar::current(page);
        said = bar ? bar->message() : QString();
        return said == expected;
    });
    return said;
}

// The dialog shown over the window, once it is there.
app::DialogBase* shownDialog(AppWindow& window) {
    app::DialogBase* shown = nullptr;
    waitUntil([&] {
        for (app::DialogBase* dialog : window.window.findChildren<app::DialogBase*>()) {
            if (dialog->isVisible())
                shown = dialog;
        }
        return shown != nullptr;
    });
    return shown;
}

// Clicks an action of the dialog shown over the window.
bool answer(AppWindow& window, const QString& choice) {
    app::DialogBase* dialog = shownDialog(window);
    return dialog && clickText(dialog, choice);
}

// Where widget is drawn in the window.
QRect inWindow(const QWidget* widget) {
    return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
}

// In the results box, 520 pixels high on a window of 1366 by 768, the column titles stay in view
// at its top while its thirty rows scroll under them, each title over its column, also on the
// narrowest window that shows the table, where it scrolls sideways too.
TEST(ResultsPage, TheColumnTitlesStayInViewWhileTheRowsScroll) {
    QStringList names;
    for (int n = 1; n <= 30; ++n)
        names.append(QStringLiteral("Learner %1").arg(n, 2, 10, QLatin1Char('0')));
    const ResultsSchool hill = ResultsSchool::create(QStringLiteral("Hill School"), names);
    for (int n = 0; n < 30; ++n)
        hill.mark(hill.mathematicsPeriod, n, 20, 50);
    hill.calculate(hill.mathematicsPeriod);
    const QStringList titles{QStringLiteral("Student"),  QStringLiteral("IAS /30"),
                             QStringLiteral("ETES /70"), QStringLiteral("Total"),
                             QStringLiteral("Grade"),    QStringLiteral("Position"),
                             QStringLiteral("Status")};

    AppWindow window(1366, 768);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(resultsOf(hill.mathematicsPeriod)), QStringLiteral("/results"));
    for (const int width : {1366, 1136}) {
        SCOPED_TRACE(width);
        window.resize(width, 768);
        QWidget* page = window.page();
        ASSERT_TRUE(settled(page));
        ASSERT_TRUE(drawsSoon(page, QStringLiteral("Learner 30")));
        QWidget* last = findWidgetByText(page, QStringLiteral("Learner 30"));
        QScrollArea* box = nullptr;
        for (QWidget* up = last->parentWidget(); up && !box; up = up->parentWidget())
            box = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(box, nullptr);
        ASSERT_GT(box->verticalScrollBar()->maximum(), 0) << "the rows are longer than the box";
        // The page shows the box whole, as it does when the user reaches into it.
        app::bringBoxIntoView(box);
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
        box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
        ASSERT_TRUE(layoutSettles(&window.window));
        const QRect shown = inWindow(box) & window.window.rect();
        for (const QString& title : titles) {
            QWidget* label = findWidgetByText(box, title);
            ASSERT_NE(label, nullptr) << title.toStdString();
            EXPECT_TRUE(label->isVisible()) << title.toStdString();
            EXPECT_TRUE(shown.contains(inWindow(label))) << title.toStdString() << " scrolled away";
        }
        // Over their columns: the names' title starts where the names do, the status's where the
        // statuses do, wherever the rows were scrolled.
        EXPECT_EQ(inWindow(findWidgetByText(box, QStringLiteral("Student"))).left(),
                  inWindow(last).left());
        EXPECT_EQ(inWindow(findWidgetByText(box, QStringLiteral("Status"))).left(),
                  inWindow(drawnAfterWidget(last, QStringLiteral("calculated"))).left());
    }
}

// An administrator chooses another period at 1366 by 600, with the mouse and then with the
// keyboard: the focus stays on the drop-down all through the load (never on the help button nor
// anything after it), and the page does not move.
TEST(ResultsPage, ChoosingAPeriodKeepsTheFocusOnTheDropDown) {
    QStringList names;
    for (int n = 1; n <= 30; ++n)
        names.append(QStringLiteral("Learner %1").arg(n, 2, 10, QLatin1Char('0')));
    const ResultsSchool hill = ResultsSchool::create(QStringLiteral("Hill School"), names);
    for (const QString& each : {hill.mathematicsPeriod, hill.sciencePeriod}) {
        for (int n = 0; n < 30; ++n)
            hill.mark(each, n, 20, 50);
        hill.calculate(each);
    }
    AppWindow window(1366, 600);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(resultsOf(hill.mathematicsPeriod)), QStringLiteral("/results"));
    QWidget* page = window.page();
    ASSERT_TRUE(settled(page));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Learner 30")));
    ASSERT_TRUE(layoutSettles(&window.window));
    auto* column = page->findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    QScrollBar* bar = column->verticalScrollBar();
    const int place = bar->value();
    // Wherever the focus goes between the choice and the end of the load, it is seen.
    QStringList wentTo;
    QObject::connect(qApp, &QApplication::focusChanged, page, [&](QWidget*, QWidget* now) {
        // Not the list the drop-down opens, a window of its own.
        if (now && now->window() == &window.window && !qobject_cast<QComboBox*>(now) &&
            !qobject_cast<app::WorkspacePage*>(now))
            wentTo.append(QString::fromLatin1(now->metaObject()->className()) + QLatin1Char(' ') +
                          now->accessibleName() + now->toolTip());
    });
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "by the keyboard" : "with the mouse");
        window.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        QComboBox* picker = dropDownLabelled(page, period);
        ASSERT_NE(picker, nullptr);
        const QString other =
            picker->currentText() == mathematicsTerm1 ? scienceTerm1 : mathematicsTerm1;
        // The click that opens the list gives the drop-down the focus; Tab reaches it too.
        picker->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::MouseFocusReason);
        if (byKeyboard)
            QTest::keyClick(picker, picker->findText(other) > picker->currentIndex() ? Qt::Key_Down
                                                                                     : Qt::Key_Up);
        else
            ASSERT_TRUE(chooseOption(page, period, other));
        ASSERT_TRUE(waitUntil([&] {
            QComboBox* shown = dropDownLabelled(page, period);
            return shown && shown->currentText() == other && shown->isEnabled();
        }));
        ASSERT_TRUE(settled(page));
        ASSERT_TRUE(layoutSettles(&window.window));
        EXPECT_EQ(wentTo.join(QStringLiteral(", ")).toStdString(), "")
            << "the focus left the drop-down";
        EXPECT_EQ(window.window.focusWidget(), dropDownLabelled(page, period));
        EXPECT_EQ(bar->value(), place) << "the page moved";
    }
}

// The administrator's road at the wide width: calculate with a learner still incomplete,
// approval refused, the last mark in, calculate and approve, the results notice sent, reopen.
TEST(ResultsPage, AdministratorCalculatesApprovesTellsGuardiansAndReopens) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Asare")});
    hill.mark(hill.mathematicsPeriod, 0, 25, 60);
    hill.mark(hill.mathematicsPeriod, 1, 20.5, std::nullopt);
    hill.setStatus(hill.mathematicsPeriod, QStringLiteral("submitted"));
    hill.addGuardian(0, QStringLiteral("024 412 3456"));

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(resultsOf(hill.mathematicsPeriod)), QStringLiteral("/results"));
    QWidget* page = window.page();
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(showsText(page, QStringLiteral("Calculate, review and approve assessment results "
                                               "using the school grading scale.")));
    EXPECT_EQ(dropDownLabelled(page, period)->currentText(), mathematicsTerm1);
    EXPECT_EQ(optionsOf(page, period).size(), 2);
    EXPECT_TRUE(showsText(
        page, QStringLiteral("No result records yet. Enter/submit marks, then use Calculate.")));
    EXPECT_EQ(actions(page), QStringList({QStringLiteral("Calculate"), QStringLiteral("Reopen"),
                                          QStringLiteral("Approve (off)")}))
        << "a submitted period without results";
    expectTheActionsInOrder(page);

    ASSERT_TRUE(clickText(page, QStringLiteral("Calculate")));
    ASSERT_TRUE(settled(page));
    page = window.page();
    EXPECT_EQ(drawnAfter(page, QStringLiteral("Student"), 6),
              QStringList({QStringLiteral("IAS /30"), QStringLiteral("ETES /70"),
                           QStringLiteral("Total"), QStringLiteral("Grade"),
                           QStringLiteral("Position"), QStringLiteral("Status")}));
    EXPECT_EQ(
        drawnAfter(page, QStringLiteral("Ama Mensah"), 6),
        QStringList({QStringLiteral("25"), QStringLiteral("60"), QStringLiteral("85"),
                     QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("calculated")}));
    // Incomplete: the class score as stored, the rest a dash, ranked after everyone.
    EXPECT_EQ(
        drawnAfter(page, QStringLiteral("Kofi Asare"), 6),
        QStringList({QStringLiteral("20.5"), QStringLiteral("—"), QStringLiteral("—"),
                     QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("incomplete")}));
    // The five tiles side by side: their labels, then their values.
    EXPECT_EQ(drawnAfter(page, QStringLiteral("Learners"), 9),
              QStringList({QStringLiteral("Complete"), QStringLiteral("Incomplete"),
                           QStringLiteral("Avg IAS"), QStringLiteral("Avg ETES"),
                           QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
                           QStringLiteral("22.8"), QStringLiteral("60.0")}));

    ASSERT_TRUE(clickText(page, QStringLiteral("Approve")));
    ASSERT_NE(shownDialog(window), nullptr);
    EXPECT_TRUE(showsText(shownDialog(window), QStringLiteral("Approve results?")));
    ASSERT_TRUE(answer(window, QStringLiteral("Approve")));
    const QString incomplete =
        QStringLiteral("Cannot approve results until every learner has a calculated result.");
    EXPECT_EQ(snackBarText(page, incomplete), incomplete);
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(hill.status(hill.mathematicsPeriod), QStringLiteral("submitted"));

    hill.mark(hill.mathematicsPeriod, 1, std::nullopt, 49);
    ASSERT_TRUE(clickText(page, QStringLiteral("Calculate")));
    ASSERT_TRUE(settled(page));
    // Parents see approved results at once: Return on the question gives "Cancel".
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Approve")));
    EXPECT_EQ(returnOn(shownDialog(window)), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); }));
    ASSERT_TRUE(settled(window.page()));
    EXPECT_EQ(hill.status(hill.mathematicsPeriod), QStringLiteral("submitted"));
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Approve")); }));
    ASSERT_TRUE(answer(window, QStringLiteral("Approve")));
    ASSERT_TRUE(waitUntil([&] { return hill.status(hill.mathematicsPeriod) == "approved"; }));
    page = window.page();
    ASSERT_TRUE(waitUntil([&] { return buttonShowing(window.page(), "Results SMS") != nullptr; }));
    ASSERT_TRUE(settled(window.page()));
    page = window.page();
    EXPECT_EQ(actions(page),
              QStringList({QStringLiteral("Calculate (off)"), QStringLiteral("Reopen"),
                           QStringLiteral("Results SMS"), QStringLiteral("Approve (off)")}));
    EXPECT_EQ(drawnAfter(page, QStringLiteral("Kofi Asare"), 6).last(), QStringLiteral("approved"));
    expectTheActionsInOrder(page);

    ASSERT_TRUE(clickText(page, QStringLiteral("Results SMS")));
    ASSERT_TRUE(waitUntil([&] {
        return showsText(&window.window,
                         QStringLiteral("Eligible guardians not previously notified: 1"));
    }));
    EXPECT_TRUE(showsText(&window.window, QStringLiteral("Results SMS notification")));
    EXPECT_TRUE(showsText(&window.window, QStringLiteral("Estimated SMS units: 1")));
    ASSERT_TRUE(answer(window, QStringLiteral("Confirm and send")));
    const QString submitted =
        QStringLiteral("SMS submissions: 1; failed: 0; duplicates: 0. Delivery is not confirmed.");
    EXPECT_EQ(snackBarText(page, submitted), submitted);
    EXPECT_EQ(hill.outboxMessages(), 1);

    // Told once: the next preview has nobody left and offers only "Close".
    ASSERT_TRUE(settled(page));
    ASSERT_TRUE(clickText(page, QStringLiteral("Results SMS")));
    ASSERT_TRUE(waitUntil([&] {
        return showsText(&window.window, QStringLiteral("Previously notified or reserved: 1"));
    }));
    EXPECT_EQ(buttonShowing(&window.window, QStringLiteral("Confirm and send")), nullptr);
    ASSERT_TRUE(answer(window, QStringLiteral("Close")));
    ASSERT_TRUE(settled(page));

    // Approving again takes a reopening back in one step: Return reopens.
    ASSERT_TRUE(clickText(page, QStringLiteral("Reopen")));
    EXPECT_TRUE(showsText(&window.window, QStringLiteral("Reopen assessment?")));
    EXPECT_EQ(returnOn(shownDialog(window)), QStringLiteral("Reopen"));
    ASSERT_TRUE(waitUntil([&] { return hill.status(hill.mathematicsPeriod) == "open"; }));
    ASSERT_TRUE(waitUntil([&] { return buttonShowing(window.page(), "Results SMS") == nullptr; }));
    ASSERT_TRUE(settled(window.page()));
    page = window.page();
    EXPECT_EQ(actions(page), QStringList({QStringLiteral("Calculate"), QStringLiteral("Approve")}));
    expectTheActionsInOrder(page);
    EXPECT_EQ(drawnAfter(page, QStringLiteral("Kofi Asare"), 6).last(),
              QStringLiteral("calculated"));

    // Another period from the drop-down: its own (empty) results.
    ASSERT_TRUE(chooseOption(page, period, scienceTerm1));
    ASSERT_TRUE(settled(page));
    page = window.page();
    EXPECT_TRUE(showsText(
        page, QStringLiteral("No result records yet. Enter/submit marks, then use Calculate.")));
    EXPECT_EQ(actions(page),
              QStringList({QStringLiteral("Calculate"), QStringLiteral("Approve (off)")}));
}

// A teacher at the narrow width: only the periods of the teacher's scope, a period in the address
// outside it replaced by the first visible one, "Calculate" as the only action, and one card per
// learner.
TEST(ResultsPage, TeacherSeesOwnPeriodsAsCardsAndOnlyCalculates) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"), {QStringLiteral("Ama Mensah")});
    hill.mark(hill.mathematicsPeriod, 0, 25, 60);
    hill.mark(hill.sciencePeriod, 0, 10, 30);
    hill.school.addStudent(QStringLiteral("Not Enrolled"));

    AppWindow window(420, 900);
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(resultsOf(hill.sciencePeriod)), QStringLiteral("/results"));
    QWidget* page = window.page();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(optionsOf(page, period), QStringList(mathematicsTerm1));
    EXPECT_EQ(dropDownLabelled(page, period)->currentText(), mathematicsTerm1);
    EXPECT_EQ(actions(page), QStringList(QStringLiteral("Calculate")));

    ASSERT_TRUE(clickText(page, QStringLiteral("Calculate")));
    ASSERT_TRUE(settled(page));
    page = window.page();
    // The learner's code stands under the name.
    EXPECT_EQ(drawnAfter(page, QStringLiteral("Ama Mensah"), 7).mid(1),
              QStringList({QStringLiteral("SBA /30: 25"), QStringLiteral("Exam /70: 60"),
                           QStringLiteral("Total: 85"), QStringLiteral("Grade: 2"),
                           QStringLiteral("Position: 1"), QStringLiteral("Status: calculated")}));
    EXPECT_FALSE(showsText(page, QStringLiteral("IAS /30"))) << "no table at this width";
    EXPECT_EQ(actions(page), QStringList(QStringLiteral("Calculate")));
    EXPECT_EQ(hill.status(hill.sciencePeriod), QStringLiteral("open"));
}

TEST(ResultsPage, WithoutVisiblePeriodsNothingCanBeCalculated) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/results")), QStringLiteral("/results"));
    QWidget* page = window.page();
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(optionsOf(page, period).isEmpty());
    EXPECT_EQ(actions(page),
              QStringList({QStringLiteral("Calculate (off)"), QStringLiteral("Approve (off)")}));
    EXPECT_TRUE(showsText(
        page, QStringLiteral("No result records yet. Enter/submit marks, then use Calculate.")));
}

// The answer to a send is lost on the way back, so nobody knows whether the guardians were told:
// "Retry" asks again with the same request key and the backend answers its first reply instead of
// sending a second time.
TEST(ResultsPage, ARetriedSendAfterALostAnswerTellsGuardiansOnce) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Asare")});
    hill.mark(hill.mathematicsPeriod, 0, 25, 60);
    hill.mark(hill.mathematicsPeriod, 1, 20, 40);
    hill.addGuardian(0, QStringLiteral("0244123456"));
    hill.addGuardian(1, QStringLiteral("0205556677"));
    hill.calculate(hill.mathematicsPeriod);
    hill.setStatus(hill.mathematicsPeriod, QStringLiteral("approved"));

    ForwardingProxy network;
    AppWindow window(1280, 900, network.url());
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(resultsOf(hill.mathematicsPeriod)), QStringLiteral("/results"));
    QWidget* page = window.page();
    ASSERT_TRUE(settled(page));
    network.loseAnswers([](const RecordedRequest& request) {
        return request.target.contains("send-school-sms") && request.body.contains("results_send");
    });
    ASSERT_TRUE(clickText(page, QStringLiteral("Results SMS")));
    ASSERT_TRUE(answer(window, QStringLiteral("Confirm and send")));
    const QString connectionProblem =
        QStringLiteral("Connection problem — Please check your internet connection and try again.");
    EXPECT_EQ(snackBarText(page, connectionProblem), connectionProblem);
    EXPECT_EQ(hill.outboxMessages(), 2) << "the backend did send before the answer was lost";

    network.loseAnswers({});
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Retry")));
    const QString submitted =
        QStringLiteral("SMS submissions: 2; failed: 0; duplicates: 0. Delivery is not confirmed.");
    EXPECT_EQ(snackBarText(page, submitted), submitted);
    EXPECT_EQ(hill.outboxMessages(), 2);
    QStringList keys;
    for (const RecordedRequest& request : network.requests()) {
        if (request.body.contains("results_send"))
            keys.append(QString::fromUtf8(request.body));
    }
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], keys[1]) << "the retry repeats the request, key and all";
}

} // namespace
} // namespace velmora::test
