// Not a test: tools/bench-lists runs it. Fills the local backend at the size of a real platform
// and of a large school, opens each page that lists many rows, and prints how long the first
// draw takes, how long one character typed into the page's search (or, without a search, one
// action of the page) takes to be drawn, as a person sees it: the key handled, the window laid
// out and painted; and how much memory the page takes.
//
// ListsBench.PlatformConsole: the operator's console at VELMORA_BENCH_SCHOOLS schools (3,000 unless
// set): sign-in → first cards drawn, one typed character, five characters typed at five a second
// (how long after the last key the list is drawn), End pressed in the first card (until the last
// school is drawn), and the memory of the process.
// ListsBench.LargeSchool: every page of the table below in a school of VELMORA_BENCH_LEARNERS
// learners (2,000 unless set), 5,000 portal accounts, 120 staff with 200 invitations, 5,000
// library titles, 1,000 support tickets, 1,000 announcements, 1,000 AI drafts and an election
// of every Basic 7 to 9 learner. A page this work changed is measured twice in the same run,
// taking turns: as it was (a copy kept for this benchmark alone, lists_before/) and as it is.
// VELMORA_BENCH_RUNS sets how many times each figure is taken (the median is printed; 5 unless
// set), VELMORA_BENCH_CAP_S how long one figure may take before it is given up (60 s unless set),
// VELMORA_BENCH_ONLY the one list of the large school to time.
#include "app/routes.h"
#include "app/shell/app_shell.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/workspace_page.h"
#include "tests/app/widgets/lists_before/class_learners_page.h"
#include "tests/app/widgets/lists_before/communications_page.h"
#include "tests/app/widgets/lists_before/elections_page.h"
#include "tests/app/widgets/lists_before/payroll_page.h"
#include "tests/app/widgets/lists_before/question_bank_page.h"
#include "tests/app/widgets/lists_before/students_page.h"
#include "tests/app/widgets/lists_before/teachers_page.h"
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

// A figure that was not taken: of a page as it was that this work left alone, or End on a list
// whose rows have no control. (-1 is a figure given up after the cap.)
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

// Waits until the window is laid out and paints it as the screen would; false when it never
// settled within the cap.
bool drawnOut(QWidget* window) {
    QElapsedTimer clock;
    clock.start();
    while (!layoutSettles(window)) {
        if (clock.elapsed() > cap.count())
            return false;
    }
    window->grab();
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
    QList<double> oneKey;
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
        oneKey.append(typeAndTime(&window.window, search, QStringLiteral("7")));
        if (oneKey.last() < 0)
            break;
        EXPECT_TRUE(showsTextInView(&window.window, QStringLiteral("Bench School 0007")));
        clearField(&window.window, search);
        fiveKeys.append(typeAndTime(&window.window, search, QStringLiteral("bench"), 200));
        clearField(&window.window, search);
        end.append(endAndTime(&window.window, &window.window));
        memory = std::max(memory, residentMb());
    }
    std::cout << "platform console, " << total << " schools (Release build, 1366 × 900):\n"
              << "  sign-in → first cards drawn: " << figure(median(firstDraw)) << "\n"
              << "  one typed character → list redrawn: " << figure(median(oneKey)) << "\n"
              << "  five characters at five a second, last key → list redrawn: "
              << figure(median(fiveKeys)) << "\n"
              << "  End in the first card → the last school drawn: " << figure(median(end)) << "\n"
              << "  memory of the process: " << std::fixed << std::setprecision(0) << memory
              << " MB (" << before << " MB before the first window, " << std::setprecision(1)
              << memory / before << "×)\n";
}

// Who opens a page.
enum class Who { Administrator, ClassTeacher };

// One list of a large school's pages: where it is, the page as it was before (none when this work
// left it as it was), what makes the list show after the page has loaded (a tab clicked, an
// election chosen), the search typed into and a text its rows show. Without a search, the key
// timed is End pressed in the list's first row, which takes the user to its last row.
struct Listed {
    const char* name;
    const char* path;
    std::function<QWidget*()> before;
    const char* row; // a text the list's first screen shows once drawn
    const char* search = "";
    std::function<bool(QWidget* page)> reveal = {};
    Who who = Who::Administrator;
    bool refresh = false; // also timed: the page's Refresh pressed, read and drawn again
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

template <typename Page> std::function<QWidget*()> asItWas() {
    return [] { return new Page; };
}

const QList<Listed>& largeSchoolLists() {
    using namespace app::before;
    static const QList<Listed> lists{
        {"Students", "/students", asItWas<StudentsPage>(), "STU0",
         "Search by learner name or student ID"},
        {"Admissions", "/admissions", {}, "Applicant 0", "Search application, learner or guardian"},
        {"Teachers and invitations", "/teachers", asItWas<TeachersPage>(), "Bench Staff"},
        {"Staff & HR directory",
         "/staff",
         {},
         "Bench Staff",
         "Search by name, staff code or job title"},
        {"Payroll staff", "/payroll", asItWas<PayrollPage>(), "Bench Staff"},
        {"Teacher assignments", "/assignments", {}, "Mathematics", "Search assignments"},
        {"Class learners",
         "/class-learners",
         asItWas<ClassLearnersPage>(),
         "Learner 0",
         "",
         {},
         Who::ClassTeacher},
        {"Voter register", "/elections", asItWas<ElectionsPage>(), "(STU0", "",
         [](QWidget* page) {
             return chooseOption(page, QStringLiteral("Election"),
                                 QStringLiteral("Bench election (draft)"));
         },
         Who::Administrator, true},
        {"Announcements", "/communications", asItWas<CommunicationsPage>(), "Bench notice"},
        {"Question bank drafts", "/question-bank", asItWas<QuestionBankPage>(), "Bench question"},
        {"Library titles", "/library", {}, "Bench Title", "Search the catalogue"},
        {"Library loans", "/library", {}, "Bench Title", "", tab("Circulation")},
        {"School Houses learners",
         "/school-houses",
         {},
         "Learner 0",
         "Search learner name or code"},
        {"Portal Access accounts", "/portal-access", {}, "Guardian 0"},
        {"SMS guardian contacts",
         "/sms-management",
         {},
         "Learner 0",
         "Search guardian, student, phone or class",
         tab("Guardian Contacts")},
        {"SMS history", "/sms-management", {}, "Phone ending", "", tab("SMS History")},
    };
    return lists;
}

struct Figures {
    double firstDraw = -1;
    double oneKey = -1;        // a character typed, or End
    double refresh = notTaken; // Refresh pressed → read and drawn again
    double memory = -1;        // times the memory the process held before the page
    double added = -1;         // MB in use more than before the page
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

// The page of listed, as it is or as it was, opened in a window signed in as account: the first
// draw, one key typed into its search (or its Refresh pressed) and its memory, once.
Figures timeOnce(const Listed& listed, const StaffAccount& account, bool asItWas) {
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
    QWidget* built = asItWas ? listed.before() : app::buildPage(router::Location(path));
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
        ADD_FAILURE() << listed.name << (asItWas ? " (as it was)" : "") << " never showed "
                      << listed.row << "; it shows: "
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
        figures.oneKey = typeAndTime(&window.window, search, QStringLiteral("z"));
    } else {
        figures.oneKey = endAndTime(&window.window, page);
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

struct Measured {
    Figures before;
    Figures now;
};

Measured timeList(const DashboardSchool& school, const Listed& listed) {
    const StaffAccount& account =
        listed.who == Who::ClassTeacher ? school.classTeacher : school.school.admin;
    QList<double> draws[2];
    QList<double> keys[2];
    QList<double> refreshes[2];
    QList<double> memories[2];
    QList<double> added[2];
    // As it was and as it is take turns, so that both meet the same machine.
    for (int attempt = 0; attempt < runs; ++attempt) {
        for (const bool asItWas : {true, false}) {
            if (asItWas && !listed.before)
                continue;
            const Figures once = timeOnce(listed, account, asItWas);
            if (once.firstDraw < 0)
                return {};
            draws[asItWas].append(once.firstDraw);
            keys[asItWas].append(once.oneKey);
            refreshes[asItWas].append(once.refresh);
            memories[asItWas].append(once.memory);
            added[asItWas].append(once.added);
        }
    }
    const auto medians = [&](int at) {
        return Figures{median(draws[at]), median(keys[at]), median(refreshes[at]),
                       median(memories[at]), median(added[at])};
    };
    return {medians(1), medians(0)};
}

// "  1,059 ms →    187 ms  5.7× as fast  meets ≤ 1500 ms", or the figure of today alone.
std::string column(double before, double now, double goal, bool times = false) {
    std::ostringstream out;
    const auto shown = [&](double value) {
        if (value == notTaken)
            return std::string("        —");
        std::ostringstream one;
        if (times)
            one << std::setw(8) << std::fixed << std::setprecision(2) << value << "×";
        else
            one << std::setw(9) << figure(value);
        return one.str();
    };
    out << shown(before) << " → " << shown(now);
    if (before > 0 && now > 0 && !times)
        out << " " << std::setw(5) << std::fixed << std::setprecision(1) << before / now
            << "× as fast";
    else
        out << "              ";
    out << (now == notTaken ? "  (not taken)"
            : now < 0       ? "  ABOVE THE GOAL"
            : now <= goal   ? "  meets"
                            : "  ABOVE THE GOAL");
    return out.str();
}

// The read of the portal accounts as the gateway sends it for the page, run in the database as
// the administrator, compiled before it runs (as the gateway's sessions let it be until now) or
// not: the median time of each, taking turns, in ms.
std::pair<double, double> portalReadCompiledOrNot(const DashboardSchool& school) {
    const TestBackend& db = TestBackend::get();
    db.execute(QStringLiteral(R"(
create schema if not exists bench_lists;
create or replace function bench_lists.read_ms(p_user uuid, p_query text, p_compiled boolean)
returns double precision language plpgsql as $$
declare
  v_started timestamptz;
begin
  perform set_config('jit', case when p_compiled then 'on' else 'off' end, true),
          set_config('request.jwt.claims',
                     json_build_object('sub', p_user, 'role', 'authenticated')::text, true),
          set_config('request.jwt.claim.sub', p_user::text, true),
          set_config('role', 'authenticated', true);
  v_started := clock_timestamp();
  execute p_query;
  return extract(epoch from clock_timestamp() - v_started) * 1000;
end $$;
)"));
    const QString read =
        QStringLiteral(
            "SELECT count(*), coalesce(json_agg(_r), '[]')::text FROM (SELECT t.id, t.email, "
            "t.phone, "
            "t.sms_opt_in, t.full_name, t.role, t.status, t.can_view_profile, t.can_view_results, "
            "t.can_view_report_cards, t.can_view_attendance, t.last_login_at, t.created_at, j1.v "
            "AS "
            "portal_access_students FROM public.portal_access t LEFT JOIN LATERAL (SELECT "
            "coalesce(json_agg(r1), '[]'::json) AS v FROM (SELECT a1.student_id, a1.relationship, "
            "a1.is_primary, j2.v AS students FROM public.portal_access_students a1 LEFT JOIN "
            "LATERAL "
            "(SELECT row_to_json(r2) AS v FROM (SELECT a2.full_name, a2.student_code FROM "
            "public.students a2 WHERE a2.id = a1.student_id) r2) j2 ON true WHERE "
            "a1.portal_access_id = t.id AND j2.v IS NOT NULL) r1) j1 ON true WHERE t.school_id = "
            "'%1' "
            "ORDER BY t.created_at DESC) _r")
            .arg(school.school.id);
    QList<double> taken[2];
    for (int run = 0; run <= runs; ++run) {
        for (const bool compiled : {true, false}) {
            const double ms =
                db.sql(
                      QStringLiteral("SELECT bench_lists.read_ms($1::uuid, $2, $3::boolean) AS ms"),
                      {school.school.admin.userId, read, compiled ? "true" : "false"})
                    .first()
                    .toObject()
                    .value(QStringLiteral("ms"))
                    .toDouble();
            if (run > 0)
                taken[compiled].append(ms);
        }
    }
    return {median(taken[1]), median(taken[0])};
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
              << " runs, as it was → as it is, measured in turns in this run; a list "
                 "unchanged shows — as it was):\n"
              << "  goals: first draw (and a Refresh read and drawn again) ≤ " << firstDrawGoalMs
              << " ms, one key ≤ " << oneKeyGoalMs << " ms, the process's memory ≤ " << memoryGoal
              << "× what it held before the page opened (resident; beside it what the page keeps "
                 "in use); — where not taken (End does nothing on a page as it was that draws "
                 "every row)\n";
    // VELMORA_BENCH_ONLY names the one list to time (its name as printed).
    const QString only = qEnvironmentVariable("VELMORA_BENCH_ONLY");
    for (const Listed& listed : largeSchoolLists()) {
        if (!only.isEmpty() && only != QString::fromUtf8(listed.name))
            continue;
        const Measured measured = timeList(school, listed);
        std::cout << "  " << listed.name << ":\n"
                  << "    first draw            "
                  << column(measured.before.firstDraw, measured.now.firstDraw, firstDrawGoalMs)
                  << "\n"
                  << "    "
                  << (*listed.search != 0 ? "one typed character   " : "End in the first row  ")
                  << column(measured.before.oneKey, measured.now.oneKey, oneKeyGoalMs) << "\n";
        if (listed.refresh)
            std::cout << "    Refresh, read again   "
                      << column(measured.before.refresh, measured.now.refresh, firstDrawGoalMs)
                      << "\n";
        std::cout << "    memory of the process "
                  << column(measured.before.memory, measured.now.memory, memoryGoal, true)
                  << "  (in use: " << addedMb(measured.before.added) << " → "
                  << addedMb(measured.now.added) << ")\n"
                  << std::flush;
    }
    if (only.isEmpty() || only == QLatin1String("Portal Access accounts")) {
        const auto [compiled, plain] = portalReadCompiledOrNot(school);
        std::cout << "  Portal Access accounts, their read in the database alone: compiled before "
                     "it runs (as the gateway's sessions let it be) "
                  << figure(compiled) << " → not compiled " << figure(plain) << "\n";
    }
    if (!only.isEmpty())
        return;
    // The operator's support queue: the latest 250 tickets of every school, as the server sends.
    const StaffAccount operatorAccount = platformOperator(QStringLiteral("Bench Queue Operator"));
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
        if (!waitUntil([&] { return showsText(&window.window, QStringLiteral("Bench ticket")); },
                       cap))
            break;
        if (!drawnOut(&window.window))
            break;
        draws.append(msOf(clock));
    }
    std::cout << "  Support queue (operator, 250 of 1,000 tickets): first draw "
              << figure(median(draws)) << "\n";
}

} // namespace
} // namespace velmora::test
