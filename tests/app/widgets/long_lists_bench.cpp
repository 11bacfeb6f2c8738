// Not a test: tools/bench-lists runs it. Fills the local backend at the size of a real platform
// and of a large school, opens each page that lists many rows, and prints how long the first
// draw takes, how long a character typed into the page's search (or End pressed in its list)
// takes to be drawn, as a person sees it: the key handled, the window laid out and painted; and
// how much memory the page takes; each against its goal, with the verdict.
//
// ListsBench.PlatformConsole: the operator's console at VELMORA_BENCH_SCHOOLS schools (3,000 unless
// set): sign-in → first cards drawn, a character typed that keeps few schools and one that keeps
// about half of them, five characters typed at five a second (how long after the last key the
// list is drawn), End pressed in the first card (until the last school is drawn), and the memory
// of the process against what it held before its first window.
// ListsBench.LargeSchool: every page of the table below in a school of VELMORA_BENCH_LEARNERS
// learners (2,000 unless set), 5,000 portal accounts, 120 staff with 200 invitations, 5,000
// library titles, 1,000 support tickets, 1,000 announcements, 1,000 AI drafts and an election
// of every Basic 7 to 9 learner. A page with a search is typed into twice, in turns: a character
// that keeps few rows, and one that keeps many (about half of them).
// VELMORA_BENCH_RUNS sets how many times each figure is taken (the median is printed; 5 unless
// set), VELMORA_BENCH_CAP_S how long one figure may take before it is given up (60 s unless set),
// VELMORA_BENCH_ONLY the one list of the large school to time.
#include "app/routes.h"
#include "app/shell/app_shell.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/workspace_page.h"
#include "tests/support/large_school.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <iostream>
#include <malloc.h>
#include <sstream>

namespace velmora::test {
namespace {

int setting(const char* name, int fallback) {
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

const int runs = setting("VELMORA_BENCH_RUNS", 5);
const std::chrono::milliseconds cap{setting("VELMORA_BENCH_CAP_S", 60) * 1000};
const int learnerCount = setting("VELMORA_BENCH_LEARNERS", 2000);

// The goals every long list is held to.
constexpr double firstDrawGoalMs = 1500;
constexpr double oneKeyGoalMs = 100;
constexpr double memoryGoal = 2; // times the memory held before the page was opened

// A figure that was not taken: End on a list whose rows have no control. (-1 is a figure given up
// after the cap.)
constexpr double notTaken = -2;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? notTaken : values.at(values.size() / 2);
}

double msOf(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// The memory the process holds now, in MB.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// The memory the process has in use now, in MB: what it allocated and has not freed.
double inUseMb() {
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

// Waits until the window is laid out and paints it as the screen would, into the window's own
// backing store (a grab would paint into a picture of its own, a window's size, which the
// process's memory would count as the page's); false when it never settled within the cap.
bool drawnOut(QWidget* window) {
    QElapsedTimer clock;
    clock.start();
    while (!layoutSettles(window)) {
        if (clock.elapsed() > cap.count())
            return false;
    }
    window->repaint();
    return true;
}

std::string figure(double ms) {
    std::ostringstream out;
    if (ms == notTaken)
        out << "—";
    else if (ms < 0)
        out << "> " << cap.count() / 1000 << " s";
    else
        out << std::fixed << std::setprecision(ms < 10 ? 1 : 0) << ms << " ms";
    return out.str();
}

enum class Goal { Key, Draw, Memory };

// What did not meet its goal, for the summary.
QStringList& aboveTheGoal() {
    static QStringList above;
    return above;
}

// "    44 ms  meets ≤ 100 ms": a figure against its goal (limit, or the goal's own); what does not
// meet it is noted for the summary under the name what.
std::string verdict(double value, Goal goal = Goal::Key, double limit = -1,
                    const QString& what = {}) {
    if (limit < 0)
        limit = goal == Goal::Key    ? oneKeyGoalMs
                : goal == Goal::Draw ? firstDrawGoalMs
                                     : memoryGoal;
    std::ostringstream out;
    std::ostringstream bound;
    if (goal == Goal::Memory) {
        out << std::setw(8) << std::fixed << std::setprecision(2) << value << "×";
        bound << "≤ " << std::setprecision(0) << limit << "×";
    } else {
        out << std::setw(9) << figure(value);
        bound << "≤ " << std::fixed << std::setprecision(0) << limit << " ms";
    }
    if (value == notTaken) {
        out << "  (not taken)";
        return out.str();
    }
    const bool meets = value >= 0 && value <= limit;
    out << (meets ? "  meets " : "  ABOVE THE GOAL ") << bound.str();
    if (!meets && !what.isEmpty())
        aboveTheGoal().append(what);
    return out.str();
}

// Types text into field as a person does, one key each, and answers how long the last key took
// to be drawn; -1 when it never was within the cap. With gapMs, the keys follow each other at
// that pace, and the figure is the lag after the last key was pressed.
double typeAndTime(QWidget* window, QLineEdit* field, const QString& text, int gapMs = 0) {
    QElapsedTimer clock;
    clock.start();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qint64 due = qint64(i) * gapMs;
        if (clock.elapsed() < due)
            waitUntil([&] { return clock.elapsed() >= due; }, std::chrono::milliseconds(gapMs));
        if (i + 1 == text.size() && gapMs == 0)
            clock.restart();
        QTest::keyClick(field, text.at(i).toLatin1());
    }
    if (!drawnOut(window))
        return -1;
    return msOf(clock) - double(qint64(text.size() - 1) * gapMs);
}

// Clears the field again and lets the window settle, outside any figure.
void clearField(QWidget* window, QLineEdit* field) {
    field->clear();
    drawnOut(window);
}

double endAndTime(QWidget* window, QWidget* page);

TEST(ListsBench, PlatformConsole) {
    const int schools = setting("VELMORA_BENCH_SCHOOLS", 3000);
    const TestBackend& db = TestBackend::get();
    // Schools "Bench School 0001" on, one in ten suspended with a reason, up to the number asked.
    db.sql(QStringLiteral(
               "INSERT INTO public.schools (name, school_code, region, district, platform_status, "
               "suspension_reason) SELECT 'Bench School ' || lpad(n::text, 4, '0'), 'BS' || "
               "lpad(n::text, 5, '0'), (ARRAY['Ashanti', 'Greater Accra', 'Volta', 'Northern', "
               "'Central'])[1 + n % 5], 'District ' || (n % 40), CASE WHEN n % 10 = 0 THEN "
               "'suspended' ELSE 'active' END, CASE WHEN n % 10 = 0 THEN 'Fees unpaid since "
               "the last term' END FROM generate_series((SELECT count(*) FROM public.schools "
               "WHERE name LIKE 'Bench School %') + 1, $1::int) n RETURNING id"),
           {QString::number(schools)});
    const int total = db.sql(QStringLiteral("SELECT count(*) AS id FROM public.schools"))
                          .first()
                          .toObject()
                          .value(QStringLiteral("id"))
                          .toVariant()
                          .toInt();
    const StaffAccount operatorAccount = platformOperator(QStringLiteral("Bench Operator"));
    const double before = residentMb();

    QList<double> firstDraw;
    QList<double> fewKeep;
    QList<double> halfKeep;
    QList<double> fiveKeys;
    QList<double> end;
    double memory = 0;
    for (int run = 0; run < runs; ++run) {
        AppWindow window(1366, 900);
        QElapsedTimer clock;
        clock.start();
        window.signInAs(operatorAccount);
        window.open(QStringLiteral("/dashboard"));
        if (!waitUntil(
                [&] { return showsTextInView(&window.window, QStringLiteral("Bench School")); },
                cap)) {
            firstDraw.append(-1);
            break;
        }
        drawnOut(&window.window);
        firstDraw.append(msOf(clock));
        QLineEdit* search = fieldLabelled(&window.window, QStringLiteral("Search schools…"));
        ASSERT_NE(search, nullptr);
        search->setFocus();
        // "u": the suspended tenth; "3": about half of the names, codes and districts.
        fewKeep.append(typeAndTime(&window.window, search, QStringLiteral("u")));
        clearField(&window.window, search);
        halfKeep.append(typeAndTime(&window.window, search, QStringLiteral("3")));
        if (halfKeep.last() < 0)
            break;
        EXPECT_TRUE(showsTextInView(&window.window, QStringLiteral("Bench School 0003")));
        clearField(&window.window, search);
        fiveKeys.append(typeAndTime(&window.window, search, QStringLiteral("bench"), 200));
        clearField(&window.window, search);
        end.append(endAndTime(&window.window, &window.window));
        memory = std::max(memory, residentMb());
    }
    std::cout << "platform console, " << total << " schools (Release build, 1366 × 900, median of "
              << runs << " runs):\n"
              << "  sign-in → first cards drawn                "
              << verdict(median(firstDraw), Goal::Draw, -1, QStringLiteral("console, first draw"))
              << "\n"
              << "  a key keeping few schools (\"u\")            "
              << verdict(median(fewKeep), Goal::Key, -1, QStringLiteral("console, a key")) << "\n"
              << "  a key keeping half of them (\"3\")           "
              << verdict(median(halfKeep), Goal::Key, -1, QStringLiteral("console, a key")) << "\n"
              << "  five keys at five a second, after the last "
              << verdict(median(fiveKeys), Goal::Key, -1, QStringLiteral("console, five keys"))
              << "\n"
              << "  End in the first card → the last school    "
              << verdict(median(end), Goal::Key, -1, QStringLiteral("console, End")) << "\n"
              << "  memory of the process                      "
              << verdict(memory / before, Goal::Memory, -1, QStringLiteral("console, memory"))
              << " (" << std::fixed << std::setprecision(0) << memory << " MB, " << before
              << " MB before the first window)\n";
}

// Who opens a page.
enum class Who { Administrator, ClassTeacher };

// One list of a large school's pages: where it is, what makes the list show after the page has
// loaded (a tab clicked, an election chosen), the search typed into with a character that keeps
// few rows and one that keeps many, and a text its rows show. Without a search, the key timed is
// End pressed in the list's first row, which takes the user to its last row.
struct Listed {
    const char* name;
    const char* path;
    const char* row; // a text the list's first screen shows once drawn
    const char* search = "";
    const char* fewKeep = "z"; // keeps few rows of the bench's school
    const char* halfKeep = ""; // keeps about half of them
    std::function<bool(QWidget* page)> reveal = {};
    Who who = Who::Administrator;
    bool refresh = false;      // also timed: the page's Refresh pressed, read and drawn again
    double firstDrawGoal = -1; // the list's own goal for its first draw, where it has one
};

// Clicks the tab showing text, on a tab bar or as a button drawn as a tab.
bool clickTab(QWidget* page, const QString& text) {
    for (QTabBar* bar : page->findChildren<QTabBar*>()) {
        for (int index = 0; bar->isVisible() && index < bar->count(); ++index) {
            if (bar->tabText(index) == text) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
                return true;
            }
        }
    }
    return clickText(page, text);
}

std::function<bool(QWidget*)> tab(const char* text) {
    return [text](QWidget* page) { return clickTab(page, QString::fromUtf8(text)); };
}

// The keys are chosen for the bench's school: its learners are "Learner 0001" on, every other one
// "Kofi …" and one in fifty "Zuri …".
const QList<Listed>& largeSchoolLists() {
    static const QList<Listed> lists{
        {"Students", "/students", "STU0", "Search by learner name or student ID", "z", "k"},
        {"Admissions", "/admissions", "Applicant 0", "Search application, learner or guardian", "z",
         "1"},
        {"Teachers and invitations", "/teachers", "Bench Staff"},
        {"Staff & HR directory", "/staff", "Bench Staff", "Search by name, staff code or job title",
         "z", "1"},
        {"Payroll staff", "/payroll", "Bench Staff"},
        {"Teacher assignments", "/assignments", "Mathematics", "Search assignments", "z", "m"},
        {"Class learners", "/class-learners", "Learner 0", "", "", "", {}, Who::ClassTeacher},
        {"Voter register", "/elections", "(STU0", "", "", "",
         [](QWidget* page) {
             return chooseOption(page, QStringLiteral("Election"),
                                 QStringLiteral("Bench election (draft)"));
         },
         Who::Administrator, true},
        {"Announcements", "/communications", "Bench notice"},
        {"Question bank drafts", "/question-bank", "Bench question"},
        {"Library titles", "/library", "Bench Title", "Search the catalogue", "z", "1"},
        {"Library loans", "/library", "Bench Title", "", "", "", tab("Circulation")},
        {"School Houses learners", "/school-houses", "Learner 0", "Search learner name or code",
         "z", "1"},
        {"Portal Access accounts", "/portal-access", "Guardian 0"},
        // The page opens on its Guardian Contacts: the first draw counts from the click that
        // opens it, the read through the gateway included.
        {"SMS guardian contacts",
         "/sms-management",
         "Learner 0",
         "Search guardian, student, phone or class",
         "z",
         "k",
         {},
         Who::Administrator,
         false,
         800},
        {"SMS history", "/sms-management", "Phone ending", "", "", "", tab("SMS History")},
    };
    return lists;
}

struct Figures {
    double firstDraw = -1;
    double fewKeep = notTaken;  // a character that keeps few rows typed, or End
    double halfKeep = notTaken; // a character that keeps about half of them
    double refresh = notTaken;  // Refresh pressed → read and drawn again
    double memory = -1;         // times the memory the process held before the page
    double added = -1;          // MB in use more than before the page
};

// The longest list the page shows.
app::LongList* longestList(QWidget* page) {
    app::LongList* longest = nullptr;
    for (app::LongList* list : page->findChildren<app::LongList*>()) {
        if (list->isVisible() && (!longest || list->count() > longest->count()))
            longest = list;
    }
    return longest;
}

// End pressed in the first row of the page's longest list: how long until its last row is drawn
// in view; notTaken where the page has no such list or its first row no control to take the
// focus, -1 when it was not drawn within the cap.
double endAndTime(QWidget* window, QWidget* page) {
    app::LongList* list = longestList(page);
    QWidget* first = list && list->count() > 1 ? list->rowWidget(0) : nullptr;
    if (!first)
        return notTaken;
    QList<QWidget*> controls = first->findChildren<QWidget*>();
    controls.prepend(first);
    const auto focusable = std::find_if(controls.begin(), controls.end(), [](QWidget* control) {
        return (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
               control->isVisible();
    });
    if (focusable == controls.end())
        return notTaken;
    (*focusable)->setFocus(Qt::TabFocusReason);
    if (!drawnOut(window))
        return -1;
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(*focusable, Qt::Key_End);
    if (!drawnOut(window))
        return -1;
    const double taken = msOf(clock);
    QWidget* last = list->rowWidget(list->count() - 1);
    if (!last || !drawnInView(last)) {
        ADD_FAILURE() << "End did not bring the last row into view";
        return -1;
    }
    return taken;
}

// The page of listed opened in a window signed in as account: the first draw, the keys typed
// into its search (or End pressed in its list), its Refresh and its memory, once. The key that
// keeps few rows goes first on even runs, the other on odd ones.
Figures timeOnce(const Listed& listed, const StaffAccount& account, int run) {
    Figures figures;
    AppWindow window(1366, 900);
    window.signInAs(account);
    window.open(QStringLiteral("/help"));
    app::AppShell* shell = window.shell();
    if (!shell || !drawnOut(&window.window))
        return figures;
    // What the previous windows left behind is given back first, so that the process holds what
    // it uses.
    malloc_trim(0);
    const double residentBefore = residentMb();
    const double inUseBefore = inUseMb();
    const QString path = QString::fromUtf8(listed.path);
    QElapsedTimer clock;
    clock.start();
    QWidget* built = app::buildPage(router::Location(path));
    built->setWindowTitle(app::routeFor(path)->title);
    shell->setPage(built);
    auto* page = qobject_cast<app::WorkspacePage*>(built);
    if (!page || !waitUntil([page] { return !page->isLoading(); }, cap))
        return figures;
    if (listed.reveal) {
        if (!drawnOut(&window.window))
            return figures;
        // What the click shows is what counts.
        clock.restart();
        if (!listed.reveal(page)) {
            ADD_FAILURE() << "could not show " << listed.name;
            return figures;
        }
    }
    if (!waitUntil([&] { return showsText(page, QString::fromUtf8(listed.row)); }, cap)) {
        ADD_FAILURE() << listed.name << " never showed " << listed.row << "; it shows: "
                      << drawnTexts(page).mid(0, 40).join(QStringLiteral(" | ")).toStdString();
        return figures;
    }
    if (!drawnOut(&window.window))
        return figures;
    figures.firstDraw = msOf(clock);
    if (*listed.search != 0) {
        QLineEdit* search = fieldLabelled(page, QString::fromUtf8(listed.search));
        if (!search) {
            ADD_FAILURE() << "no field " << listed.search << " on " << listed.path;
            return figures;
        }
        search->setFocus();
        const auto type = [&](const char* key) {
            const double taken = typeAndTime(&window.window, search, QString::fromUtf8(key));
            clearField(&window.window, search);
            return taken;
        };
        if (run % 2 == 0) {
            figures.fewKeep = type(listed.fewKeep);
            figures.halfKeep = type(listed.halfKeep);
        } else {
            figures.halfKeep = type(listed.halfKeep);
            figures.fewKeep = type(listed.fewKeep);
        }
    } else {
        figures.fewKeep = endAndTime(&window.window, page);
    }
    if (listed.refresh) {
        bool reloaded = false;
        const QMetaObject::Connection watch = QObject::connect(
            page, &app::WorkspacePage::loadingChanged, page, [&] { reloaded = true; });
        clock.restart();
        if (press(page, QStringLiteral("Refresh")) &&
            waitUntil([&] { return reloaded && !page->isLoading(); }, cap) &&
            drawnOut(&window.window))
            figures.refresh = msOf(clock);
        QObject::disconnect(watch);
    }
    figures.memory = residentMb() / residentBefore;
    figures.added = inUseMb() - inUseBefore;
    return figures;
}

// The medians of runs figures of listed.
Figures timeList(const DashboardSchool& school, const Listed& listed) {
    const StaffAccount& account =
        listed.who == Who::ClassTeacher ? school.classTeacher : school.school.admin;
    QList<double> draws;
    QList<double> fewKeeps;
    QList<double> halfKeeps;
    QList<double> refreshes;
    QList<double> memories;
    QList<double> added;
    for (int run = 0; run < runs; ++run) {
        const Figures once = timeOnce(listed, account, run);
        if (once.firstDraw < 0)
            return {};
        draws.append(once.firstDraw);
        fewKeeps.append(once.fewKeep);
        halfKeeps.append(once.halfKeep);
        refreshes.append(once.refresh);
        memories.append(once.memory);
        added.append(once.added);
    }
    return {median(draws),     median(fewKeeps), median(halfKeeps),
            median(refreshes), median(memories), median(added)};
}

std::string addedMb(double mb) {
    if (mb == notTaken || mb == -1)
        return "—";
    std::ostringstream out;
    out << (mb < 0 ? "" : "+") << std::fixed << std::setprecision(1) << mb << " MB";
    return out.str();
}

TEST(ListsBench, LargeSchool) {
    const DashboardSchool school = largeSchool(QStringLiteral("Bench Large School"), learnerCount);
    std::cout << "a large school: " << learnerCount
              << " learners, 5,000 portal accounts, 120 staff and 200 invitations, 5,000 library "
                 "titles, 1,000 support tickets, 1,000 announcements and AI drafts (Release "
                 "build, 1366 × 900, median of "
              << runs
              << " runs); the process's memory against what it held before the page opened "
                 "(resident; beside it what the page keeps in use):\n";
    // VELMORA_BENCH_ONLY names the one list to time (its name as printed).
    const QString only = qEnvironmentVariable("VELMORA_BENCH_ONLY");
    for (const Listed& listed : largeSchoolLists()) {
        if (!only.isEmpty() && only != QString::fromUtf8(listed.name))
            continue;
        const QString name = QString::fromUtf8(listed.name);
        const Figures figures = timeList(school, listed);
        std::cout << "  " << listed.name << ":\n"
                  << "    first draw                 "
                  << verdict(figures.firstDraw, Goal::Draw, listed.firstDrawGoal,
                             name + QStringLiteral(", first draw"))
                  << "\n";
        if (*listed.search != 0)
            std::cout << "    a key keeping few (\"" << listed.fewKeep << "\")     "
                      << verdict(figures.fewKeep, Goal::Key, -1, name + QStringLiteral(", a key"))
                      << "\n"
                      << "    a key keeping half (\"" << listed.halfKeep << "\")    "
                      << verdict(figures.halfKeep, Goal::Key, -1, name + QStringLiteral(", a key"))
                      << "\n";
        else
            std::cout << "    End in the first row       "
                      << verdict(figures.fewKeep, Goal::Key, -1, name + QStringLiteral(", End"))
                      << "\n";
        if (listed.refresh)
            std::cout << "    Refresh, read and drawn    "
                      << verdict(figures.refresh, Goal::Draw, -1,
                                 name + QStringLiteral(", Refresh"))
                      << "\n";
        std::cout << "    memory of the process      "
                  << verdict(figures.memory, Goal::Memory, -1, name + QStringLiteral(", memory"))
                  << " (in use: " << addedMb(figures.added) << ")\n"
                  << std::flush;
    }
    if (only.isEmpty()) {
        // The operator's support queue: the latest 250 tickets of every school, as the server
        // sends.
        const StaffAccount operatorAccount =
            platformOperator(QStringLiteral("Bench Queue Operator"));
        QList<double> draws;
        for (int attempt = 0; attempt < runs; ++attempt) {
            AppWindow window(1366, 900);
            window.signInAs(operatorAccount);
            window.open(QStringLiteral("/dashboard"));
            ASSERT_TRUE(waitUntil(
                [&] { return showsText(&window.window, QStringLiteral("Support Queue")); }, cap));
            drawnOut(&window.window);
            QElapsedTimer clock;
            clock.start();
            ASSERT_TRUE(press(&window.window, QStringLiteral("Support Queue")));
            if (!waitUntil(
                    [&] { return showsText(&window.window, QStringLiteral("Bench ticket")); }, cap))
                break;
            if (!drawnOut(&window.window))
                break;
            draws.append(msOf(clock));
        }
        std::cout << "  Support queue (operator, 250 of 1,000 tickets):\n"
                  << "    first draw                 "
                  << verdict(median(draws), Goal::Draw, -1,
                             QStringLiteral("Support queue, first draw"))
                  << "\n";
    }
    const QStringList& above = aboveTheGoal();
    std::cout << (above.isEmpty() ? "  every list meets its goals\n"
                                  : "  ABOVE THE GOAL: " +
                                        above.join(QStringLiteral("; ")).toStdString() + "\n");
}

} // namespace
} // namespace velmora::test
