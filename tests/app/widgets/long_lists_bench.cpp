// Not a test: tools/bench-lists runs it. Fills the local backend at the size of a real platform
// and of a large school, opens each page that lists many rows, and prints how long the first
// draw takes and how long one character typed into the page's search takes to be drawn, as a
// person sees it: the key handled, the window laid out and painted.
//
// ListsBench.PlatformConsole: the operator's console at VELMORA_BENCH_SCHOOLS schools (3,000 unless
// set): sign-in → first cards drawn, one typed character, five characters typed at five a second
// (how long after the last key the list is drawn), and the memory of the process.
// ListsBench.LargeSchool: every page of the table below in a school of 2,000 learners, 1,500
// guardian accounts, 120 staff, 5,000 library titles and 1,000 support tickets.
// VELMORA_BENCH_RUNS sets how many times each figure is taken (the median is printed; 5 unless
// set), VELMORA_BENCH_CAP_S how long one figure may take before it is given up (60 s unless set),
// VELMORA_BENCH_ONLY the one list of the large school to time.
#include "app/widgets/page/workspace_page.h"
#include "tests/support/dashboard_school.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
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
#include <gtest/gtest.h>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace velmora::test {
namespace {

int setting(const char* name, int fallback) {
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

const int runs = setting("VELMORA_BENCH_RUNS", 5);
const std::chrono::milliseconds cap{setting("VELMORA_BENCH_CAP_S", 60) * 1000};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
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

// The old code's figures, from this benchmark run once on this machine against the build before
// the lists drew only what is in sight (three runs each; ms, -1 where not taken).
struct Old {
    const char* name;
    double firstDraw;
    double oneKey;
};
const Old oldFigures[] = {
    {"console 30", 1907, 78},
    {"console 300", 1956, 593},
    {"Students", 1059, 280},
    {"Admissions", 10268, 368},
    {"Staff & HR directory", 439, 24},
    {"Teacher assignments", 306, 46},
    {"Library titles", 17576, 367},
    {"Library loans", 435, -1},
    {"School Houses learners", 594, 131},
    {"Portal Access accounts", 6100, -1},
    {"SMS guardian contacts", 180, 119},
    {"SMS history", 1175, -1},
    {"Support queue", 1629, -1},
};

const Old* oldOf(const QString& name) {
    for (const Old& old : oldFigures) {
        if (name == QString::fromUtf8(old.name))
            return &old;
    }
    return nullptr;
}

// " (old code: X ms, N× as long)", or nothing where the old code was not timed.
std::string againstOld(double now, double old) {
    if (old <= 0 || now <= 0)
        return {};
    std::ostringstream out;
    out << " (old code " << std::fixed << std::setprecision(0) << old << " ms, "
        << std::setprecision(1) << old / now << "× as long)";
    return out.str();
}

std::string figure(double ms) {
    std::ostringstream out;
    if (ms < 0)
        out << "> " << cap.count() / 1000 << " s (given up)";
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
        memory = std::max(memory, residentMb());
    }
    const Old* old = oldOf(QStringLiteral("console %1").arg(schools));
    std::cout << "platform console, " << total << " schools (Release build, 1366 × 900):\n"
              << "  sign-in → first cards drawn: " << figure(median(firstDraw))
              << (old ? againstOld(median(firstDraw), old->firstDraw) : std::string()) << "\n"
              << "  one typed character → list redrawn: " << figure(median(oneKey))
              << (old ? againstOld(median(oneKey), old->oneKey) : std::string()) << "\n"
              << "  five characters at five a second, last key → list redrawn: "
              << figure(median(fiveKeys)) << "\n"
              << "  memory of the process: " << std::fixed << std::setprecision(0) << memory
              << " MB (" << before << " MB before the first window)\n";
}

// One list of a large school's pages: where it is, the tab it stands on, the search typed into
// and a text its rows show.
struct Listed {
    const char* name;
    const char* path;
    const char* tab;    // clicked after the page has loaded; none when empty
    const char* search; // the search field's label; none when the list has no search
    const char* row;    // a text the list's first screen shows once drawn
};

const Listed largeSchoolLists[] = {
    {"Students", "/students", "", "Search by learner name or student ID", "STU0"},
    {"Admissions", "/admissions", "", "Search application, learner or guardian", "Applicant 0"},
    {"Staff & HR directory", "/staff", "", "Search by name, staff code or job title",
     "Bench Staff"},
    {"Teacher assignments", "/assignments", "", "Search assignments", "Mathematics"},
    {"Library titles", "/library", "", "Search the catalogue", "Bench Title"},
    {"Library loans", "/library", "Circulation", "", "Bench Title"},
    {"School Houses learners", "/school-houses", "", "Search learner name or code", "Learner 0"},
    {"Portal Access accounts", "/portal-access", "", "", "Guardian 0"},
    {"SMS guardian contacts", "/sms-management", "Guardian Contacts",
     "Search guardian, student, phone or class", "Learner 0"},
    {"SMS history", "/sms-management", "SMS History", "", "Phone ending"},
};

// A school of 2,000 learners across Basic 2 to Basic 9 ("Learner 0001" on; one in fifty named
// "Zuri …"), 1,500 guardian accounts each linked to a learner, 120 staff with HR profiles and
// teaching assignments, 5,000 library titles with 500 out on loan, 2,000 admission applications,
// four houses holding half the learners, 1,000 support tickets and 500 SMS sent.
DashboardSchool largeSchool() {
    const DashboardSchool made = DashboardSchool::create(QStringLiteral("Bench Large School"));
    const TestBackend& db = TestBackend::get();
    const QString& id = made.school.id;
    const QStringList ids{id, made.year, made.school.admin.userId};
    // Each statement is given the parameters it names, $1 to $3.
    const auto run = [&](const char* statement) {
        const QString text = QString::fromUtf8(statement);
        qsizetype used = 0;
        for (qsizetype n = 1; n <= ids.size(); ++n) {
            if (text.contains(QLatin1Char('$') + QString::number(n)))
                used = n;
        }
        db.sql(text, ids.mid(0, used));
    };
    run("INSERT INTO public.classes (school_id, name, level, active) SELECT $1::uuid, 'Basic ' || "
        "n, n, true FROM generate_series(2, 6) n RETURNING id");
    run("INSERT INTO public.students (school_id, full_name, gender, student_code) SELECT $1::uuid, "
        "CASE WHEN n % 50 = 0 THEN 'Zuri ' ELSE '' END || 'Learner ' || lpad(n::text, 4, '0'), "
        "CASE WHEN n % 2 = 0 THEN 'Female' ELSE 'Male' END, 'STU' || lpad(n::text, 5, '0') FROM "
        "generate_series(1, 2000) n RETURNING id");
    run("INSERT INTO public.student_enrolments (school_id, student_id, class_id, academic_year_id) "
        "SELECT $1::uuid, s.id, (SELECT c.id FROM public.classes c WHERE c.school_id = $1::uuid "
        "AND c.active ORDER BY c.level, c.name OFFSET (right(s.full_name, 4)::int % 7) LIMIT 1), "
        "$2::uuid FROM public.students s WHERE s.school_id = $1::uuid AND s.full_name LIKE "
        "'%Learner %' RETURNING student_id AS id");
    run("INSERT INTO public.portal_access (school_id, email, full_name, role, status, phone) "
        "SELECT $1::uuid, 'guardian' || n || '.' || $1::text || '@example.com', 'Guardian ' || "
        "lpad(n::text, 4, '0'), 'guardian', 'active', '0244' || lpad(n::text, 6, '0') FROM "
        "generate_series(1, 1500) n RETURNING id");
    run("INSERT INTO public.portal_access_students (portal_access_id, student_id) SELECT p.id, "
        "s.id FROM public.portal_access p JOIN public.students s ON s.school_id = p.school_id AND "
        "right(s.full_name, 4) = right(p.full_name, 4) WHERE p.school_id = $1::uuid RETURNING "
        "student_id");
    run("INSERT INTO auth.users (email, email_confirmed_at) SELECT 'bench' || lpad(n::text, 3, "
        "'0') || '.' || $1::text || '@example.com', now() FROM generate_series(1, 120) n "
        "RETURNING id");
    run("INSERT INTO public.school_users (id, school_id, role, full_name) SELECT id, $1::uuid, "
        "'teacher', 'Bench Staff ' || substr(email, 6, 3) FROM auth.users WHERE email LIKE "
        "'bench___.' || $1::text || '@example.com' RETURNING id");
    run("INSERT INTO public.staff_profiles (staff_user_id, school_id, job_title) SELECT id, "
        "$1::uuid, 'Teacher of ' || (ARRAY['Mathematics', 'Science', 'English'])[1 + "
        "right(full_name, 3)::int % 3] FROM public.school_users WHERE school_id = $1::uuid AND "
        "full_name LIKE 'Bench Staff %' RETURNING staff_user_id");
    run("INSERT INTO public.class_subjects (school_id, class_id, subject_id) SELECT $1::uuid, "
        "c.id, "
        "s.id FROM public.classes c JOIN public.subjects s ON s.school_id = c.school_id AND "
        "s.active WHERE c.school_id = $1::uuid AND c.active AND c.level < 7 RETURNING id");
    run("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, class_id, "
        "subject_id, academic_year_id) SELECT $1::uuid, u.id, c.id, s.id, $2::uuid FROM "
        "public.school_users u JOIN public.classes c ON c.school_id = u.school_id AND c.active "
        "JOIN public.class_subjects cs ON cs.class_id = c.id JOIN public.subjects s ON s.id = "
        "cs.subject_id AND s.active WHERE u.school_id = "
        "$1::uuid AND u.full_name LIKE 'Bench Staff %' AND (right(u.full_name, 3)::int + c.level) "
        "% 12 = 0 RETURNING id");
    run("INSERT INTO public.library_books (school_id, title, author, isbn, category, shelf, "
        "total_copies, available_copies) SELECT $1::uuid, 'Bench Title ' || lpad(n::text, 4, "
        "'0'), 'Author ' || (n % 300), '978' || lpad(n::text, 10, '0'), (ARRAY['Fiction', "
        "'Science', 'History'])[1 + n % 3], 'Shelf ' || (n % 60), 3, 3 FROM generate_series(1, "
        "5000) n RETURNING id");
    run("INSERT INTO public.library_loans (school_id, book_id, student_id, due_date) SELECT "
        "$1::uuid, b.id, s.id, current_date + 7 FROM (SELECT id, row_number() OVER (ORDER BY "
        "title) AS n FROM public.library_books WHERE school_id = $1::uuid) b JOIN (SELECT id, "
        "row_number() OVER (ORDER BY full_name) AS n FROM public.students WHERE school_id = "
        "$1::uuid) s ON s.n = b.n WHERE b.n <= 500 RETURNING id");
    run("INSERT INTO public.admission_applications (school_id, academic_year_id, full_name, "
        "guardian_name, status) SELECT $1::uuid, $2::uuid, 'Applicant ' || lpad(n::text, 4, "
        "'0'), 'Guardian of ' || n, 'submitted' FROM generate_series(1, 2000) n RETURNING id");
    run("SELECT velmora_private.seed_school_houses($1::uuid) IS NULL AS id");
    run("INSERT INTO velmora_private.student_houses (student_id, school_id, house_id) SELECT "
        "s.id, $1::uuid, (SELECT h.id FROM velmora_private.school_houses h WHERE h.school_id = "
        "$1::uuid ORDER BY h.sort_order OFFSET right(s.full_name, 4)::int % 4 LIMIT 1) FROM "
        "public.students s WHERE s.school_id = $1::uuid AND s.full_name LIKE '%Learner %' AND "
        "right(s.full_name, 4)::int % 2 = 0 "
        "RETURNING student_id");
    run("INSERT INTO public.support_tickets (school_id, created_by, subject, description, "
        "priority, school_name_snapshot) SELECT $1::uuid, (SELECT u.id FROM public.school_users u "
        "WHERE u.school_id = $1::uuid AND u.role = 'school_admin' LIMIT 1), 'Bench ticket ' || n, "
        "'Something to look at, number ' || n, CASE WHEN n % 9 = 0 THEN 'urgent' ELSE 'normal' "
        "END, 'Bench Large School' FROM generate_series(1, 1000) n RETURNING id");
    run("INSERT INTO velmora_private.sms_outbox (school_id, kind, to_phone, message, encoding, "
        "units, status, sender_id) SELECT $1::uuid, 'guardian', '+23324' || lpad(n::text, 7, "
        "'0'), 'Bench notice', 'GSM-7', 1, 'submitted', 'VELMORA' FROM generate_series(1, 500) n "
        "RETURNING id");
    return made;
}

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

struct Figures {
    double firstDraw = -1;
    double oneKey = -1;
};

Figures timeList(const DashboardSchool& school, const Listed& listed) {
    Figures figures;
    QList<double> draws;
    QList<double> keys;
    for (int attempt = 0; attempt < runs; ++attempt) {
        AppWindow window(1366, 900);
        window.signInAs(school.school.admin);
        const QString tab = QString::fromUtf8(listed.tab);
        QElapsedTimer clock;
        clock.start();
        window.open(QString::fromUtf8(listed.path));
        auto* page = qobject_cast<app::WorkspacePage*>(window.page());
        if (!page || !waitUntil([page] { return !page->isLoading(); }, cap))
            return figures;
        if (!tab.isEmpty()) {
            if (!drawnOut(&window.window))
                return figures;
            // The tab's own draw is what counts.
            clock.restart();
            if (!clickTab(page, tab)) {
                ADD_FAILURE() << "no tab " << listed.tab << " on " << listed.path;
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
        draws.append(msOf(clock));
        if (*listed.search == 0)
            continue;
        QLineEdit* search = fieldLabelled(&window.window, QString::fromUtf8(listed.search));
        if (!search) {
            ADD_FAILURE() << "no field " << listed.search << " on " << listed.path;
            return figures;
        }
        search->setFocus();
        keys.append(typeAndTime(&window.window, search, QStringLiteral("z")));
    }
    figures.firstDraw = median(draws);
    figures.oneKey = median(keys);
    return figures;
}

TEST(ListsBench, LargeSchool) {
    const DashboardSchool school = largeSchool();
    std::cout << "a large school: 2,000 learners, 1,500 guardian accounts, 120 staff, 5,000 "
                 "library titles, 1,000 support tickets (Release build, 1366 × 900):\n";
    // VELMORA_BENCH_ONLY names the one list to time (its name as printed).
    const QString only = qEnvironmentVariable("VELMORA_BENCH_ONLY");
    for (const Listed& listed : largeSchoolLists) {
        if (!only.isEmpty() && only != QString::fromUtf8(listed.name))
            continue;
        const Figures figures = timeList(school, listed);
        const Old* old = oldOf(QString::fromUtf8(listed.name));
        std::cout << "  " << listed.name << ": first draw " << figure(figures.firstDraw)
                  << (old ? againstOld(figures.firstDraw, old->firstDraw) : std::string());
        if (*listed.search != 0)
            std::cout << ", one typed character " << figure(figures.oneKey)
                      << (old ? againstOld(figures.oneKey, old->oneKey) : std::string());
        std::cout << "\n" << std::flush;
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
              << figure(median(draws))
              << againstOld(median(draws), oldOf(QStringLiteral("Support queue"))->firstDraw)
              << "\n";
}

} // namespace
} // namespace velmora::test
