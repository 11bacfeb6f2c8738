/*
 * Opens one workspace page as one staff role, in a school made for the walk, and hands its buttons
 * one at a time to a test's step. The constructor puts the proxy between window and backend and
 * fills the school; openPage() signs in and navigates, and walkButtons() goes back to the page
 * before each button and looks it up anew. settle() joins these steps: it runs after opening,
 * resizing and closing a dialog, and judges by the proxy's traffic together with the widgets'
 * loading state. After refuseWrites() the proxy answers writes itself, telling them from reads by
 * method, target and the database's own catalogue.
 */
#include "tests/support/route_walk.h"

#include "app/routes.h"
#include "app/shell/app_shell.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/import_file.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/photo_source.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>

namespace velmora::test {

namespace {

const QString refusal = QStringLiteral("Refused while a walk tries this page.");

// Whether the remote procedure only reads: the backend declares it stable or immutable.
bool onlyReads(const QString& procedure) {
    // Kept for the life of the process, so each procedure name costs one catalogue query however
    // many pages call it.
    static QHash<QString, bool> known;
    if (!known.contains(procedure)) {
        const QJsonArray kinds = TestBackend::get().sql(
            QStringLiteral("SELECT p.provolatile::text AS kind FROM pg_proc p JOIN pg_namespace n "
                           "ON n.oid = p.pronamespace WHERE n.nspname = 'public' AND p.proname = "
                           "$1"),
            {procedure});
        // A name the catalogue does not hold counts as a write. An overloaded name gives one row
        // for each overload, and a single volatile one ("v") makes the whole name a write, since
        // the request's target does not tell which overload it means.
        bool reads = !kinds.isEmpty();
        for (const QJsonValue& kind : kinds)
            reads = reads && kind.toObject().value(QStringLiteral("kind")).toString() != "v";
        known.insert(procedure, reads);
    }
    return known.value(procedure);
}

bool isWrite(const RecordedRequest& request) {
    // Sign-in has to pass even while writes are refused, because backToThePage() may call
    // openPage(), which signs in again.
    if (request.method == "GET" || request.method == "HEAD" || request.target.startsWith("/auth/"))
        return false;
    const QByteArray procedures = "/rest/v1/rpc/";
    // Outside the procedures every other method is a write, and so is a call under /functions/,
    // whatever it does.
    if (!request.target.startsWith(procedures))
        return true;
    // "/rest/v1/rpc/some_name?select=id" gives "some_name".
    const QByteArray name = request.target.mid(procedures.size()).split('?').first();
    return !onlyReads(QString::fromUtf8(name));
}

// The body takes the shape a client expects from the service addressed: a lone "error" for a
// function, otherwise the four fields of a database error, with the code PostgreSQL gives an
// exception raised by a procedure.
FakeReply refused(const RecordedRequest& request) {
    const QJsonObject body = request.target.startsWith("/functions/")
                                 ? QJsonObject{{QStringLiteral("error"), refusal}}
                                 : QJsonObject{{QStringLiteral("code"), QStringLiteral("P0001")},
                                               {QStringLiteral("message"), refusal},
                                               {QStringLiteral("details"), QJsonValue()},
                                               {QStringLiteral("hint"), QJsonValue()}};
    return {400, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

} // namespace

void PrintTo(const RouteVisit& visit, std::ostream* out) {
    *out << visit.role.toStdString() << " on " << visit.path.toStdString();
}

// A route open to all staff gives two visits, one for administrators gives one, and a route
// outside the staff workspace gives none. The switch has no default, so a compiler that warns
// about unhandled enumerators points here when a new access kind is added.
std::vector<RouteVisit> everyStaffRouteVisit() {
    std::vector<RouteVisit> visits;
    for (const app::AppRoute& route : app::appRoutes()) {
        const QString path(route.path);
        switch (route.access) {
        case app::RouteAccess::AllStaff:
        case app::RouteAccess::SchoolStaff:
            visits.push_back({QStringLiteral("admin"), path});
            visits.push_back({QStringLiteral("teacher"), path});
            break;
        case app::RouteAccess::Administration:
        case app::RouteAccess::SchoolAdmin:
            visits.push_back({QStringLiteral("admin"), path});
            break;
        case app::RouteAccess::Public:
        case app::RouteAccess::SignedIn:
        case app::RouteAccess::Everyone:
            break;
        }
    }
    return visits;
}

// GoogleTest wants names without punctuation and without duplicates: "admin" on "/classes/new"
// becomes "admin_classes_new". Two paths of one role that differ only in punctuation would
// collide.
std::string routeVisitName(const ::testing::TestParamInfo<RouteVisit>& info) {
    QString name = info.param.role + info.param.path;
    for (QChar& character : name) {
        if (!character.isLetterOrNumber())
            character = QLatin1Char('_');
    }
    return name.toStdString();
}

void furnishEveryPage(const DashboardSchool& made) {
    const TestBackend& db = TestBackend::get();
    const QString school = made.school.id;
    const auto idOf = [](const QJsonArray& rows) {
        // Takes the first row without checking for one, so each query passed here must return at
        // least one.
        return rows.first().toObject().value(QStringLiteral("id")).toString();
    };
    // The school must already have a learner who is not withdrawn; this one is both linked to the
    // guardian and given the library loan.
    const QString learner =
        idOf(db.sql(QStringLiteral("SELECT id FROM public.students WHERE school_id = $1::uuid AND "
                                   "status <> 'withdrawn' ORDER BY full_name LIMIT 1"),
                    {school}));
    const QString access = idOf(db.sql(
        QStringLiteral("INSERT INTO public.portal_access (school_id, email, full_name, role, "
                       "status, phone) VALUES ($1::uuid, $2, 'Akosua Mensah', 'guardian', "
                       "'active', '0244123456') RETURNING id"),
        {school, TestBackend::uniqueEmail(QStringLiteral("guardian"))}));
    db.sql(QStringLiteral("INSERT INTO public.portal_access_students (portal_access_id, "
                          "student_id) VALUES ($1::uuid, $2::uuid) RETURNING student_id"),
           {access, learner});
    // Two announcements go in but only the first id returned is kept and published below; the
    // other stays in the status the insert gave it.
    const QString published =
        idOf(db.sql(QStringLiteral("INSERT INTO public.school_announcements (school_id, title, "
                                   "message, audience_type) VALUES ($1::uuid, 'Sports day', "
                                   "'Friday.', 'all'), ($1::uuid, 'Open day', 'Saturday.', 'all') "
                                   "RETURNING id"),
                    {school}));
    db.sql(QStringLiteral("UPDATE public.school_announcements SET status = 'published' WHERE id = "
                          "$1::uuid RETURNING id"),
           {published});
    db.sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, code, active) VALUES "
                          "($1::uuid, 'Religious and Moral Education', 'RME', true), ($1::uuid, "
                          "'Our World and Our People', 'OWOP', true) RETURNING id"),
           {school});
    db.sql(QStringLiteral("INSERT INTO public.fee_items (school_id, academic_year_id, name, "
                          "amount) VALUES ($1::uuid, $2::uuid, 'Sports levy', 20) RETURNING id"),
           {school, made.year});
    const QString book =
        idOf(db.sql(QStringLiteral("INSERT INTO public.library_books (school_id, title, "
                                   "total_copies, available_copies) VALUES ($1::uuid, 'Akan "
                                   "Folktales', 2, 2) RETURNING id"),
                    {school}));
    db.sql(QStringLiteral("INSERT INTO public.library_loans (school_id, book_id, student_id, "
                          "due_date) VALUES ($1::uuid, $2::uuid, $3::uuid, current_date + 7) "
                          "RETURNING id"),
           {school, book, learner});
}

// The window needs the proxy's address, so network must stay declared before window in the class:
// members are built in that order.
RouteWalk::RouteWalk(RouteVisit visit, bool longLists, int width, int height)
    : window(width, height, network.url())
    , m_visit(std::move(visit))
    , m_school(std::make_unique<DashboardSchool>(
          DashboardSchool::create(QStringLiteral("Walked Hill School")))) {
    app::setPhotoSource(&m_pictures);
    app::setImportFileDialogs(&m_files);
    furnishEveryPage(*m_school);
    if (longLists) {
        m_school->lengthenLists();
        m_school->addResults();
        m_school->dateTerm3();
    }
}

RouteWalk::~RouteWalk() {
    // The application holds plain pointers to members of this walk, so they are taken back before
    // those members are destroyed.
    app::setPhotoSource(nullptr);
    app::setImportFileDialogs(nullptr);
}

void RouteWalk::openPage() {
    window.signInAs(m_visit.role == QLatin1String("admin") ? m_school->school.admin
                                                           : m_school->teacher);
    // Fails when the access rules send the role elsewhere. The assertion leaves only this
    // function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(window.open(m_visit.path), m_visit.path);
    settle();
}

void RouteWalk::settle() {
    const auto busy = [this] {
        const app::AppShell* shell = window.shell();
        if (shell && shell->isLoading())
            return true;
        QWidget* shown = window.page();
        auto* page = qobject_cast<app::WorkspacePage*>(shown);
        // The page shown may be the workspace page itself or a widget that contains it.
        if (!page && shown)
            page = shown->findChild<app::WorkspacePage*>();
        if (page && page->isLoading())
            return true;
        for (const QProgressBar* bar : window.window.findChildren<QProgressBar*>()) {
            // Equal ends of the range are Qt's way to show a bar that is busy without known
            // progress; a bar from 0 to 100 does not hold up the wait.
            if (bar->isVisible() && bar->minimum() == bar->maximum())
                return true;
        }
        return false;
    };
    QElapsedTimer calm;
    calm.start();
    qsizetype seen = network.requests().size();
    waitUntil(
        [&] {
            // Calm has to last 150 ms without a break: a request sent 140 ms after the last answer
            // starts the count again, so a page that loads in several rounds is not taken for
            // finished between two of them.
            if (network.requests().size() != seen || network.unanswered() > 0 || busy()) {
                seen = network.requests().size();
                calm.restart();
            }
            return calm.elapsed() >= 150;
        },
        std::chrono::seconds(20));
}

void RouteWalk::refuseWrites() {
    network.answerInstead([](const RecordedRequest& request) -> std::optional<FakeReply> {
        if (isWrite(request))
            return refused(request);
        return std::nullopt;
    });
}

void RouteWalk::resize(int width, int height) {
    window.resize(width, height);
    settle();
}

QList<QAbstractButton*> RouteWalk::reachableButtons() {
    QList<QAbstractButton*> buttons;
    QWidget* page = window.page();
    if (!page || openDialog())
        return buttons;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        const auto* tool = qobject_cast<QToolButton*>(button);
        const auto* push = qobject_cast<QPushButton*>(button);
        // Buttons in a tab bar are its scroll arrows and the like. A button without a name is left
        // out because walkButtons() could not find it again.
        if (!button->isVisible() || !button->isEnabled() || (tool && tool->menu()) ||
            (push && push->menu()) || qobject_cast<QTabBar*>(button->parentWidget()) ||
            nameOfButton(button).isEmpty())
            continue;
        buttons.append(button);
    }
    return buttons;
}

void RouteWalk::walkButtons(const std::function<void(QAbstractButton*)>& step) {
    // A name and a position instead of a pointer, since a step may make the page redraw and delete
    // its buttons.
    struct Reach {
        QString name;
        int index = 0;
    };
    QList<Reach> walked;
    QHash<QString, int> named;
    const QList<QAbstractButton*> buttons = reachableButtons();
    for (QAbstractButton* button : buttons)
        ++named[nameOfButton(button)];
    QHash<QString, int> seen;
    for (QAbstractButton* button : buttons) {
        const QString name = nameOfButton(button);
        const int index = seen[name]++;
        // Of five "Edit" buttons, positions 0 and 4 are walked; a lone button meets both
        // conditions but is added once.
        if (index == 0 || index == named.value(name) - 1)
            walked.append({name, index});
    }
    for (const Reach& reach : walked) {
        SCOPED_TRACE("button " + reach.name.toStdString() + " #" + std::to_string(reach.index));
        ASSERT_NO_FATAL_FAILURE(backToThePage());
        QAbstractButton* button = nullptr;
        int index = 0;
        for (QAbstractButton* found : reachableButtons()) {
            // The position moves on only when the name matches, so it counts buttons of that name
            // alone. If an earlier step left fewer of them, nothing matches and the button is
            // skipped.
            if (nameOfButton(found) == reach.name && index++ == reach.index)
                button = found;
        }
        if (!button)
            continue;
        bringIntoView(button);
        if (!reachableUnderMouse(button))
            continue;
        step(button);
    }
}

app::DialogBase* RouteWalk::openDialog() const {
    app::DialogBase* top = nullptr;
    for (app::DialogBase* dialog : window.window.findChildren<app::DialogBase*>()) {
        // Later finds replace earlier ones, so of several visible dialogs the last found is taken.
        if (dialog->isVisible())
            top = dialog;
    }
    return top;
}

void RouteWalk::backToThePage() {
    // Closing one dialog may uncover or raise another, so the search is repeated, at most five
    // times.
    for (int tries = 0; tries < 5; ++tries) {
        app::DialogBase* dialog = openDialog();
        if (!dialog)
            break;
        dialog->done(QDialog::Rejected);
        settle();
    }
    // When the path is unchanged and no dialog is left, the page is not opened again: what a step
    // changed on it, such as a chosen tab, is still there for the next button.
    if (window.currentPath() != m_visit.path || openDialog())
        ASSERT_NO_FATAL_FAILURE(openPage());
}

void bringIntoView(QWidget* widget) {
    // Goes from the innermost scroll area outwards, so each outer one scrolls to where the widget
    // stands after the inner ones have moved it.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(widget);
    }
}

bool reachableUnderMouse(QWidget* widget) {
    QWidget* window = widget->window();
    QWidget* under = window->childAt(widget->mapTo(window, clickPoint(widget)));
    // childAt() gives the deepest widget at the point, so a label inside the button counts as the
    // button. An overlay on top gives another widget, and a point outside the window gives null;
    // both answer false.
    return under && (under == widget || widget->isAncestorOf(under));
}

QString nameOfButton(const QAbstractButton* button) {
    const QString text = visibleText(button);
    if (!text.isEmpty())
        return text;
    return button->toolTip().isEmpty() ? button->accessibleName() : button->toolTip();
}

} // namespace velmora::test
