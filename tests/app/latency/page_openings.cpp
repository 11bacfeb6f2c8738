/*
 * Builds a school with data for the main pages, lists how each page is opened and measures what
 * one opening costs in requests, waiting chains and time. A measurement first brings a signed-in
 * window to rest, then forgets the trips so far, opens the page or presses a button, and watches
 * for the expected text. The proxy's trip times are then turned into chain lengths, once up to the
 * content and once for all that followed. The order matters: trips left over from signing in would
 * otherwise count towards the page.
 */
#include "tests/app/latency/page_openings.h"

#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QTimer>
#include <algorithm>

namespace velmora::test {

namespace {

void run(const QString& statement, const QStringList& params) {
    TestBackend::get().sql(statement, params);
}

// Waits until no request has come for quietMs and every answer has left.
void waitForQuiet(const ForwardingProxy& network, int quietMs) {
    // No request count equals -1, so the first check always records the count and starts the quiet
    // time from there.
    qsizetype seen = -1;
    qint64 since = network.elapsedMs();
    waitUntil(
        [&] {
            const qsizetype now = network.requests().size();
            if (now != seen) {
                seen = now;
                since = network.elapsedMs();
            }
            const bool answered = network.unanswered() == 0 &&
                                  std::all_of(network.trips().cbegin(), network.trips().cend(),
                                              [&](const ForwardingProxy::Trip& trip) {
                                                  // The time of an answer can still lie ahead when the
                                                  // answer is delayed, so a trip counts as done only
                                                  // once that time has passed.
                                                  return trip.answeredMs <= network.elapsedMs();
                                              });
            // A new request starts the wait afresh. With quietMs 300 and the last request at 1000
            // ms, this holds from 1300 ms on, provided the answers have left. After 20 seconds the
            // wait ends either way, and the caller is not told.
            return answered && network.elapsedMs() - since >= quietMs;
        },
        std::chrono::seconds(20));
}

} // namespace

LatencySchool LatencySchool::create(const QString& name) {
    LatencySchool made{
        ResultsSchool::create(name, {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Asare"),
                                     QStringLiteral("Yaw Darko")})};
    const ResultsSchool& s = made.school;
    for (const QString& period : {s.mathematicsPeriod, s.sciencePeriod}) {
        // Each learner gets different marks: the third, at index 2, gets 22 and 52.
        for (int learner = 0; learner < s.learners.size(); ++learner)
            s.mark(period, learner, 20 + learner, 50 + learner);
        // The marks are entered first, then the period is submitted, and only then are its results
        // calculated.
        s.setStatus(period, QStringLiteral("submitted"));
        s.calculate(period);
    }
    run(QStringLiteral("INSERT INTO public.class_teacher_assignments (school_id, class_id, "
                       "academic_year_id, teacher_user_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                       "$4::uuid) RETURNING id"),
        {s.school.id, s.classId, s.year, s.teacher.userId});
    // Dates relative to today keep the term running on whatever day the tests run.
    run(QStringLiteral("UPDATE public.terms SET start_date = current_date - 7, end_date = "
                       "current_date + 60 WHERE id = $1::uuid RETURNING id"),
        {s.term});
    return made;
}

// An entry with four values measures opening the page; the two with six measure a press, and there
// the fourth value is the text to wait for before pressing.
QList<Opening> mainPageOpenings(const LatencySchool& made) {
    const QString period = made.school.mathematicsPeriod;
    const QString ama = QStringLiteral("Ama Mensah");
    return {
        {QStringLiteral("dashboard"), false, QStringLiteral("/dashboard"),
         QStringLiteral("Active learners")},
        {QStringLiteral("dashboard"), true, QStringLiteral("/dashboard"),
         QStringLiteral("Assigned classes")},
        {QStringLiteral("mark entry"), true, QStringLiteral("/marks?period=") + period, ama},
        {QStringLiteral("results"), false, QStringLiteral("/results?period=") + period, ama},
        {QStringLiteral("report card"), false, QStringLiteral("/report-card"),
         QStringLiteral("Class Basic 7  ·  2026/2027  ·  Term 1")},
        {QStringLiteral("class learners"), true, QStringLiteral("/class-learners"), ama},
        {QStringLiteral("learner register"), false, QStringLiteral("/students"), ama},
        {QStringLiteral("attendance"), false, QStringLiteral("/attendance"), ama},
        {QStringLiteral("attendance"), true, QStringLiteral("/attendance"), ama},
        {QStringLiteral("fees"), false, QStringLiteral("/fees"),
         QStringLiteral("No payments recorded yet.")},
        {QStringLiteral("analytics"), false, QStringLiteral("/analytics"),
         QStringLiteral("No approved subject results yet.")},
        {QStringLiteral("assignments: manage"), false, QStringLiteral("/assignments"),
         QStringLiteral("Manage assignments"), QStringLiteral("Manage assignments"),
         QStringLiteral("Assignments · Kofi Boateng")},
        {QStringLiteral("attendance: sync"), false, QStringLiteral("/attendance"), ama,
         QStringLiteral("Sync term summary"), QStringLiteral("Term attendance summaries updated.")},
    };
}

// Gives each trip a depth of one more than the deepest trip answered by the time it came. Trips of
// 0 to 100, 50 to 150 and 100 to 200 ms get depths 1, 1 and 2, so the result is 2: the second
// overlaps both others and adds nothing. An answer at the very moment of arrival counts as waited
// for, and an empty list gives 0.
int longestChain(const QList<ForwardingProxy::Trip>& trips) {
    QList<ForwardingProxy::Trip> byArrival = trips;
    // The inner loop looks only at earlier entries, so their depths must be final before a later
    // trip builds on them.
    std::sort(byArrival.begin(), byArrival.end(),
              [](const auto& a, const auto& b) { return a.cameMs < b.cameMs; });
    QList<int> depth(byArrival.size(), 1);
    int longest = 0;
    for (qsizetype i = 0; i < byArrival.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (byArrival[j].answeredMs <= byArrival[i].cameMs)
                depth[i] = std::max(depth[i], depth[j] + 1);
        }
        longest = std::max(longest, depth[i]);
    }
    return longest;
}

OpeningCost measureOpening(const LatencySchool& made, const Opening& opening,
                           ForwardingProxy& network, int delayMs) {
    // Set before the window signs in, so the requests of the preparation are late as well and the
    // quiet time below has to outlast them.
    network.delayAnswers([](const RecordedRequest&) { return true; }, delayMs);
    AppWindow window(1280, 900, network.url());
    window.signInAs(opening.asTeacher ? made.school.teacher : made.school.school.admin);
    const bool pressing = !opening.press.isEmpty();
    if (pressing) {
        window.open(opening.location);
        waitUntil([&] { return showsText(window.page(), opening.content); },
                  std::chrono::seconds(30));
    } else {
        window.open(QStringLiteral("/help"));
    }
    // Three delays of silence leave room for a follow-up request that is sent only after a late
    // answer.
    waitForQuiet(network, 3 * delayMs);
    network.forgetTrips();

    OpeningCost cost;
    const qint64 start = network.elapsedMs();
    // Forgetting the trips is not relied on to empty the request list, so the requests are counted
    // as a difference from here.
    const qsizetype before = network.requests().size();
    QTimer watch;
    // Looks every 2 ms while the event loop runs and keeps the first time the text is seen. It is
    // started before the click, so content that shows during the opening is not missed.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (cost.contentMs >= 0)
            return;
        if (pressing) {
            // Searches the whole window and not just the page, since a press may open a dialog.
            if (showsText(&window.window, opening.pressed))
                cost.contentMs = network.elapsedMs() - start;
            return;
        }
        // Until the path changes, the help page is still the one shown, and a matching text on it
        // must not count.
        if (window.currentPath() == QStringLiteral("/help"))
            return;
        if (opening.content.isEmpty() || showsText(window.page(), opening.content))
            cost.contentMs = network.elapsedMs() - start;
    });
    watch.start(2);
    if (pressing)
        clickText(window.page(), opening.press);
    else
        window.open(opening.location);
    waitUntil([&] { return cost.contentMs >= 0; }, std::chrono::seconds(30));
    waitForQuiet(network, 3 * delayMs);
    watch.stop();

    const QList<ForwardingProxy::Trip> all = network.trips();
    QList<ForwardingProxy::Trip> toContent;
    for (const ForwardingProxy::Trip& trip : all) {
        // When the content never showed, the list stays empty and chainToContent is 0, so callers
        // have to look at contentMs as well.
        if (cost.contentMs >= 0 && trip.cameMs <= start + cost.contentMs)
            toContent.append(trip);
    }
    cost.requests = int(network.requests().size() - before);
    cost.chainToContent = longestChain(toContent);
    cost.chainToQuiet = longestChain(all);
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_TRACE")) {
        for (const ForwardingProxy::Trip& trip : all)
            qInfo("%6lld %6lld %s", trip.cameMs - start, trip.answeredMs - start,
                  trip.target.left(160).constData());
    }
    return cost;
}

} // namespace velmora::test
