// A hurried user on every page of the route table, against the local backend: each route is
// opened as each role that may open it, in a school with something on every page, and the
// widgets of each kind a rule of the kit covers are walked, so a new route is walked without a
// new test. While buttons are walked the backend refuses every write, so nothing changes and
// every save meets a refusal.
// - The wheel over every drop-down, spin box, slider, date and time field, clicked into or not,
//   changes nothing.
// - Two quick presses on every button, and on the confirming action of whatever it opens, send
//   each write once.
// - Enter on every question that any button asks gives the safe answer: the question closes
//   and nothing is sent.
// - Every dialog that saves stays open when its save is refused, shows the refusal in sight (in
//   it, drawn inside what it shows, or in a snack bar over it) and keeps what was typed, also when
//   the user presses Escape and clicks outside it while the save runs and the refusal comes late.
// - Every dialog any button opens keeps its margins, on a wide window and at a phone's width.
// - In a school whose lists run longer and wider than the window (results and analytics
//   included), every list scrolled to its end keeps its last row in view through whatever reloads
//   it: the page's reload (F5), each control of that row (its forms saved as they stand, its
//   questions answered safely) and the actions that mark a whole register; and every list that
//   scrolls sideways, scrolled to its last column, keeps that column in view through F5; on a
//   wide window and at a phone's width. So does the list of the support sheet that the help
//   button opens over the dashboard, through its Refresh and a ticket opened from it and closed.
// - F5 reads every page of the frame again.
// - Every word is drawn whole on every page, each of its tabs (and the tabs they show), every
//   dialog any button or menu entry opens and each tab of that dialog, on a wide window and at a
//   phone's width, each on a page opened afresh: no label, check box, button, tab or heading is
//   given less room than its text needs, nothing runs past the window's edge, no view hides its
//   last rows under a scroll bar or scrolls where its scroll bar cannot be seen, and a file or
//   print dialog opens inside the window.
#include "app/core/routing/paths.h"
#include "app/routes.h"
#include "app/shell/app_shell.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/widgets/birth_date_field.h"
#include "app/widgets/date_field.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/import_file.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/photo_source.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/support_ticket_detail_sheet.h"
#include "app/widgets/time_field.h"
#include "app/widgets/velmora_support_sheet.h"
#include "platform/documents/document_presenter.h"
#include "platform/host/plugin_registry.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/image_picker.h"
#include "tests/support/dashboard_school.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/hurried_hand.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/portal_school.h"
#include "tests/support/saved_files.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace velmora::test {
namespace {

using app::AppRoute;
using app::DialogBase;
using app::RouteAccess;

// One route opened by one role.
struct Visit {
    QString role; // "admin", "teacher", "parent" (a portal account), or "visitor" (signed out)
    QString path;
};

void PrintTo(const Visit& visit, std::ostream* out) {
    *out << visit.role.toStdString() << " on " << visit.path.toStdString();
}

std::vector<Visit> everyVisit() {
    std::vector<Visit> visits;
    for (const AppRoute& route : app::appRoutes()) {
        const QString path(route.path);
        switch (route.access) {
        case RouteAccess::Public:
            visits.push_back({QStringLiteral("visitor"), path});
            break;
        case RouteAccess::AllStaff:
        case RouteAccess::SchoolStaff:
            visits.push_back({QStringLiteral("admin"), path});
            visits.push_back({QStringLiteral("teacher"), path});
            break;
        case RouteAccess::Administration:
        case RouteAccess::SchoolAdmin:
            visits.push_back({QStringLiteral("admin"), path});
            break;
        case RouteAccess::SignedIn:
            // Of the routes the rules send each signed-in account to, the portal is the one a
            // parent reads.
            if (path == app::paths::portal)
                visits.push_back({QStringLiteral("parent"), path});
            break;
        case RouteAccess::Everyone:
            break;
        }
    }
    return visits;
}

// The visits of signed-in staff: a visitor's pages hold no list that reloads.
std::vector<Visit> everyStaffVisit() {
    std::vector<Visit> visits = everyVisit();
    std::erase_if(visits,
                  [](const Visit& visit) { return visit.role == QLatin1String("visitor"); });
    return visits;
}

std::string nameOf(const ::testing::TestParamInfo<Visit>& info) {
    QString name = info.param.role + info.param.path;
    for (QChar& character : name) {
        if (!character.isLetterOrNumber())
            character = QLatin1Char('_');
    }
    return name.toStdString();
}

// What the backend says to every write while buttons are walked: a sentence of our own, which
// the application shows as written.
const QString refusal = QStringLiteral("Refused while a hurried hand tries this page.");

// Whether the remote procedure only reads: the backend declares it stable or immutable, so it
// may change nothing, although it is called with POST.
bool onlyReads(const QString& procedure) {
    static QHash<QString, bool> known;
    if (!known.contains(procedure)) {
        const QJsonArray kinds = TestBackend::get().sql(
            QStringLiteral("SELECT p.provolatile::text AS kind FROM pg_proc p JOIN pg_namespace n "
                           "ON n.oid = p.pronamespace WHERE n.nspname = 'public' AND p.proname = "
                           "$1"),
            {procedure});
        bool reads = !kinds.isEmpty();
        for (const QJsonValue& kind : kinds)
            reads = reads && kind.toObject().value(QStringLiteral("kind")).toString() != "v";
        known.insert(procedure, reads);
    }
    return known.value(procedure);
}

// A write: anything but a read (a remote procedure that only reads included), a sign-in or a
// session's renewal.
bool isWrite(const RecordedRequest& request) {
    if (request.method == "GET" || request.method == "HEAD" || request.target.startsWith("/auth/"))
        return false;
    const QByteArray procedures = "/rest/v1/rpc/";
    if (!request.target.startsWith(procedures))
        return true;
    const QByteArray name = request.target.mid(procedures.size()).split('?').first();
    return !onlyReads(QString::fromUtf8(name));
}

FakeReply refused(const RecordedRequest& request, int lateByMs) {
    const QJsonObject body = request.target.startsWith("/functions/")
                                 ? QJsonObject{{QStringLiteral("error"), refusal}}
                                 : QJsonObject{{QStringLiteral("code"), QStringLiteral("P0001")},
                                               {QStringLiteral("message"), refusal},
                                               {QStringLiteral("details"), QJsonValue()},
                                               {QStringLiteral("hint"), QJsonValue()}};
    FakeReply reply{400, QJsonDocument(body).toJson(QJsonDocument::Compact)};
    reply.delayMs = lateByMs;
    return reply;
}

// A write as the backend saw it, without the one-off keys that tell two sends of the same thing
// apart on purpose.
QString sameWrite(const RecordedRequest& request) {
    QJsonObject body = QJsonDocument::fromJson(request.body).object();
    for (const QString& key : body.keys()) {
        if (key.contains(QLatin1String("key"), Qt::CaseInsensitive))
            body.remove(key);
    }
    return QString::fromLatin1(request.method + ' ' + request.target + ' ') +
           QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

bool holdsAValue(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           (qobject_cast<const QAbstractSlider*>(widget) &&
            !qobject_cast<const QScrollBar*>(widget));
}

QString valueOf(QWidget* field) {
    if (auto* box = qobject_cast<QComboBox*>(field))
        return box->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        return spin->text();
    return QString::number(qobject_cast<QAbstractSlider*>(field)->value());
}

// Scrolls the page until widget shows, as a user would before reaching for it.
void bringIntoView(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(widget);
    }
}

// The name a user knows a button by.
QString nameOfButton(QAbstractButton* button) {
    const QString text = visibleText(button);
    if (!text.isEmpty())
        return text;
    return button->toolTip().isEmpty() ? button->accessibleName() : button->toolTip();
}

// What the user reaches under the mouse at widget's click point.
bool reachable(QWidget* widget) {
    QWidget* window = widget->window();
    QWidget* under = window->childAt(widget->mapTo(window, clickPoint(widget)));
    return under && (under == widget || widget->isAncestorOf(under));
}

// The dialog shown on top, if any.
DialogBase* openDialog(QWidget* window) {
    DialogBase* top = nullptr;
    for (DialogBase* dialog : window->findChildren<DialogBase*>()) {
        if (dialog->isVisible())
            top = dialog;
    }
    return top;
}

bool hasFields(QWidget* dialog) {
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (holdsAValue(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<app::DateField*>(widget) ||
            qobject_cast<app::TimeField*>(widget) || qobject_cast<app::BirthDateField*>(widget) ||
            (qobject_cast<QLineEdit*>(widget) && !holdsAValue(widget->parentWidget())))
            return true;
    }
    return false;
}

QList<QPushButton*> actionsOf(QWidget* dialog) {
    QList<QPushButton*> actions;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible())
            actions.append(button);
    }
    return actions;
}

// The action of a dialog that goes ahead: the last one, which stands at the end of its row,
// unless that is the safe answer.
QPushButton* goingAhead(QWidget* dialog) {
    const QList<QPushButton*> actions = actionsOf(dialog);
    for (auto button = actions.crbegin(); button != actions.crend(); ++button) {
        if (!(*button)->isDefault() && (*button)->isEnabled())
            return *button;
    }
    return nullptr;
}

// A question: a message and at least two answers, nothing to fill in.
bool isQuestion(QWidget* dialog) {
    return !hasFields(dialog) && actionsOf(dialog).size() >= 2;
}

// Types into every empty field of a form what a user might, so that the form's own checks let a
// save through where they can.
void fillIn(QWidget* dialog) {
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
        if (!field->isVisible() || !field->isEnabled() || field->isReadOnly() ||
            !field->text().isEmpty() || holdsAValue(field->parentWidget()))
            continue;
        const QString known = (field->accessibleName() + field->placeholderText()).toLower();
        QString text = QStringLiteral("Hurried 7");
        if (known.contains(QLatin1String("mail")))
            text = QStringLiteral("hurried7@example.com");
        else if (known.contains(QLatin1String("phone")) || known.contains(QLatin1String("mobile")))
            text = QStringLiteral("0244123456");
        else if (known.contains(QLatin1String("yyyy")))
            text = QStringLiteral("2026-12-20");
        else if (field->inputMethodHints() &
                 (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly | Qt::ImhPreferNumbers))
            text = QStringLiteral("7");
        QTest::keyClicks(field, text);
    }
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>()) {
        if (field->isVisible() && field->isEnabled() && !field->isReadOnly() &&
            field->toPlainText().isEmpty())
            QTest::keyClicks(field, QStringLiteral("Hurried note"));
    }
}

QStringList typedIn(QWidget* dialog) {
    QStringList typed;
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        typed.append(field->text());
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
        typed.append(field->toPlainText());
    return typed;
}

// Rows for the pages the dashboard school leaves empty: a guardian's portal access that may be
// invited, a draft and a published announcement, a fee item, a library title with a copy out on
// loan, and subjects of the national curriculum whose long names wrap in narrow lists.
void furnish(const DashboardSchool& made) {
    const TestBackend& db = TestBackend::get();
    const QString school = made.school.id;
    const auto idOf = [](const QJsonArray& rows) {
        return rows.first().toObject().value(QStringLiteral("id")).toString();
    };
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
                          "'Our World and Our People', 'OWOP', true), ($1::uuid, 'Physical and "
                          "Health Education', 'PHE', true) RETURNING id"),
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

// A school with something on every page, and the page of the visit open in a window as its role
// sees it once the page has loaded.
class HurriedUser : public ::testing::TestWithParam<Visit> {
protected:
    void SetUp() override {
        app::setPhotoSource(&m_pictures);
        app::setImportFileDialogs(&m_files);
        if (GetParam().role == QLatin1String("parent")) {
            m_portal = std::make_unique<PortalSchool>(
                PortalSchool::create(QStringLiteral("Hurried Hill School")));
        } else if (GetParam().role != QLatin1String("visitor")) {
            m_school = std::make_unique<DashboardSchool>(
                DashboardSchool::create(QStringLiteral("Hurried Hill School")));
            furnish(*m_school);
            if (longLists) {
                m_school->lengthenLists();
                m_school->addResults();
                // The register of a day needs the term of the day dated.
                m_school->dateTerm3();
            }
        }
        ASSERT_NO_FATAL_FAILURE(openPage());
    }

    void TearDown() override {
        app::setPhotoSource(nullptr);
        app::setImportFileDialogs(nullptr);
    }

    void openPage() {
        const Visit& visit = GetParam();
        network.answerInstead({});
        QString location = visit.path;
        if (m_school)
            window.signInAs(visit.role == QLatin1String("admin") ? m_school->school.admin
                                                                 : m_school->teacher);
        if (m_portal) {
            window.signInAs(m_portal->parent);
            location += QStringLiteral("?school=") + m_portal->school.code;
        }
        ASSERT_EQ(window.open(location), visit.path);
        settle();
        if (!refuseWrites)
            return;
        network.answerInstead([this](const RecordedRequest& request) -> std::optional<FakeReply> {
            if (isWrite(request))
                return refused(request, refusalLateByMs);
            return std::nullopt;
        });
    }

    // Waits until nothing more goes to the backend and nothing shows that it still reads: every
    // request answered and none new for a while, with the events of each answer handled, and no
    // busy bar in sight (a card that reads on after its page may not have sent its next read yet
    // on a busy machine).
    void settle() {
        QElapsedTimer calm;
        calm.start();
        qsizetype seen = network.requests().size();
        waitUntil(
            [&] {
                if (network.requests().size() != seen || network.unanswered() > 0 ||
                    shellLoading() || showsBusyBar()) {
                    seen = network.requests().size();
                    calm.restart();
                }
                return calm.elapsed() >= 150;
            },
            std::chrono::seconds(20));
    }

    // Presses F5 on page as a user does, in the window in front: a menu that closed may have left
    // no window active, where no key reaches a shortcut.
    void pressF5(QWidget* page) {
        window.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window.window));
        QTest::keyClick(page, Qt::Key_F5);
    }

    // Whether a bar that tells of a read under way (one without an end) is shown.
    bool showsBusyBar() const {
        for (const QProgressBar* bar : window.window.findChildren<QProgressBar*>()) {
            if (bar->isVisible() && bar->minimum() == bar->maximum())
                return true;
        }
        return false;
    }

    bool shellLoading() const {
        const app::AppShell* shell = window.shell();
        const app::WorkspacePage* page = framePage();
        return (shell && shell->isLoading()) || (page && page->isLoading());
    }

    // The page of the frame shown, inside the shell or outside it (the portal); null for a page
    // outside the frame.
    app::WorkspacePage* framePage() const {
        QWidget* shown = window.page();
        if (!shown)
            return nullptr;
        auto* page = qobject_cast<app::WorkspacePage*>(shown);
        return page ? page : shown->findChild<app::WorkspacePage*>();
    }

    // The buttons a user can reach on the page, in reading order, each with its name and its
    // place among the buttons of that name.
    struct Reach {
        QString name;
        int index = 0;
    };
    QList<Reach> buttonsOnThePage() {
        QList<Reach> found;
        QHash<QString, int> seen;
        for (QAbstractButton* button : reachableButtons())
            found.append({nameOfButton(button), seen[nameOfButton(button)]++});
        return found;
    }

    QList<QAbstractButton*> reachableButtons() {
        QList<QAbstractButton*> buttons;
        QWidget* page = window.page();
        if (!page || openDialog(&window.window))
            return buttons;
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            const auto* tool = qobject_cast<QToolButton*>(button);
            const auto* push = qobject_cast<QPushButton*>(button);
            // A button with a menu opens the menu; the parts of tab bars and scroll bars move
            // the view.
            if (!button->isVisible() || !button->isEnabled() || (tool && tool->menu()) ||
                (push && push->menu()) || qobject_cast<QTabBar*>(button->parentWidget()) ||
                nameOfButton(button).isEmpty())
                continue;
            buttons.append(button);
        }
        return buttons;
    }

    // The button again, after a step may have drawn the page anew; null when it is gone.
    QAbstractButton* find(const Reach& reach) {
        int index = 0;
        for (QAbstractButton* button : reachableButtons()) {
            if (nameOfButton(button) == reach.name && index++ == reach.index)
                return button;
        }
        return nullptr;
    }

    // Closes whatever a step left open and opens the page again when the step left it.
    void backToThePage() {
        for (int tries = 0; tries < 5; ++tries) {
            DialogBase* dialog = openDialog(&window.window);
            if (!dialog)
                break;
            dialog->done(QDialog::Rejected);
            settle();
        }
        if (window.currentPath() != GetParam().path || openDialog(&window.window))
            ASSERT_NO_FATAL_FAILURE(openPage());
    }

    // Walks every button of the page: step is given each one, brought into view and reachable.
    void walkButtons(const std::function<void(QAbstractButton*)>& step) {
        const QList<Reach> buttons = buttonsOnThePage();
        int walked = 0;
        for (const Reach& reach : buttons) {
            SCOPED_TRACE("button " + reach.name.toStdString() + " #" + std::to_string(reach.index));
            ASSERT_NO_FATAL_FAILURE(backToThePage());
            QAbstractButton* button = find(reach);
            if (!button)
                continue;
            bringIntoView(button);
            if (!reachable(button))
                continue;
            ++walked;
            step(button);
        }
        RecordProperty("buttons", walked);
    }

    // The writes that came since the first of them.
    QStringList writesSince(qsizetype first) const {
        QStringList writes;
        const QList<RecordedRequest>& requests = network.requests();
        for (qsizetype i = first; i < requests.size(); ++i) {
            if (isWrite(requests.at(i)))
                writes.append(sameWrite(requests.at(i)));
        }
        return writes;
    }

    // Fails when a write came twice since first.
    void expectEachWriteOnce(qsizetype first, const char* what) {
        const QStringList writes = writesSince(first);
        EXPECT_EQ(writes.size(), QSet<QString>(writes.begin(), writes.end()).size())
            << what << " sent the same twice: " << writes.join(QStringLiteral("\n")).toStdString();
    }

    // How late the walk's refusals come back, as from a slow backend or a machine under load.
    int refusalLateByMs = 0;
    // Whether the backend refuses every write once the page has loaded.
    bool refuseWrites = true;
    // Whether the school's lists run longer than the window shows.
    bool longLists = false;
    ForwardingProxy network;
    AppWindow window{1280, 900, network.url()};

    // The open-file dialog's answers, a cancel when none is left.
    ui::ScriptedFileDialogs& files() { return m_files; }
    // The school of a staff visit; null for a visitor's or a parent's.
    const DashboardSchool* school() const { return m_school.get(); }

private:
    ui::ScriptedImagePicker m_pictures;
    ui::ScriptedFileDialogs m_files;
    SavedFiles m_saved;
    std::unique_ptr<DashboardSchool> m_school;
    std::unique_ptr<PortalSchool> m_portal;
};

// Every page of the frame reads again on F5. The pages outside it (the manual, the about page, the
// account pages) have no reload.
TEST_P(HurriedUser, F5ReadsThePageAgain) {
    app::WorkspacePage* page = framePage();
    if (!page)
        GTEST_SKIP() << "no page of the frame";
    const qsizetype before = network.requests().size();
    pressF5(page);
    settle();
    const QList<RecordedRequest>& requests = network.requests();
    EXPECT_TRUE(std::any_of(
        requests.begin() + before, requests.end(),
        [](const RecordedRequest& request) { return !request.target.startsWith("/auth/"); }))
        << "F5 sent nothing";
}

TEST_P(HurriedUser, TheWheelChangesNoValueOnThePage) {
    QList<QWidget*> fields;
    for (QWidget* widget : window.page()->findChildren<QWidget*>()) {
        if (holdsAValue(widget) && widget->isVisible() && widget->isEnabled())
            fields.append(widget);
    }
    for (QWidget* field : fields) {
        for (const bool focused : {false, true}) {
            SCOPED_TRACE(std::string(field->metaObject()->className()) + " " +
                         field->accessibleName().toStdString() +
                         (focused ? " clicked into" : " not clicked into"));
            bringIntoView(field);
            if (focused)
                field->setFocus(Qt::MouseFocusReason);
            const std::string before = valueOf(field).toStdString();
            // Both ways, so that a field at either end of its range would show a change.
            for (const int notches : {-1, 1}) {
                wheelOver(field, notches);
                EXPECT_EQ(valueOf(field).toStdString(), before);
            }
        }
    }
    RecordProperty("fields", static_cast<int>(fields.size()));
}

TEST_P(HurriedUser, TwoQuickPressesSendEachWriteOnce) {
    walkButtons([this](QAbstractButton* button) {
        const qsizetype first = network.requests().size();
        clickTwice(button);
        settle();
        expectEachWriteOnce(first, "two presses on the button");
        DialogBase* dialog = openDialog(&window.window);
        if (!dialog)
            return;
        QPushButton* ahead = goingAhead(dialog);
        if (!ahead)
            return;
        SCOPED_TRACE("and on " + visibleText(ahead).toStdString() + " of what it opened");
        if (!isQuestion(dialog))
            fillIn(dialog);
        const qsizetype confirmed = network.requests().size();
        clickTwice(ahead);
        settle();
        expectEachWriteOnce(confirmed, "two presses on the dialog's action");
    });
}

TEST_P(HurriedUser, EnterOnEveryQuestionGivesTheSafeAnswer) {
    walkButtons([this](QAbstractButton* button) {
        clickWidget(button);
        settle();
        QPointer<DialogBase> question = openDialog(&window.window);
        if (!question || !isQuestion(question))
            return;
        SCOPED_TRACE("question " + drawnTexts(question).value(0).toStdString());
        const qsizetype first = network.requests().size();
        QWidget* focused = question->focusWidget() ? question->focusWidget() : question.data();
        QTest::keyClick(focused, Qt::Key_Return);
        settle();
        EXPECT_TRUE(!question || !question->isVisible()) << "Enter gave no answer";
        EXPECT_TRUE(writesSince(first).isEmpty())
            << "Enter sent " << writesSince(first).join(QLatin1Char('\n')).toStdString();
    });
}

TEST_P(HurriedUser, ARefusedSaveKeepsTheDialogOpenWithWhatWasTyped) {
    // Late enough that the walk has long stopped waiting for the network when it comes.
    refusalLateByMs = 600;
    walkButtons([this](QAbstractButton* button) {
        clickWidget(button);
        settle();
        QPointer<DialogBase> dialog = openDialog(&window.window);
        if (!dialog || isQuestion(dialog))
            return;
        QPushButton* save = goingAhead(dialog);
        if (!save)
            return;
        SCOPED_TRACE("dialog " + drawnTexts(dialog).value(0).toStdString() + ", action " +
                     visibleText(save).toStdString());
        fillIn(dialog);
        const QStringList typed = typedIn(dialog);
        const qsizetype first = network.requests().size();
        clickWidget(save);
        // Before the answer can come: the events go straight to the dialog on top.
        if (DialogBase* top = openDialog(&window.window)) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused && top->isAncestorOf(focused) ? focused : top, Qt::Key_Escape);
        }
        if (DialogBase* top = openDialog(&window.window))
            QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        if (writesSince(first).isEmpty())
            return; // refused by its own checks, or it saves nothing
        // The refusal shows once the application has read the answer, which a busy machine may
        // take its time over after the answer left.
        const auto refusalInSight = [&] {
            const app::SnackBar* bar = dialog ? app::SnackBar::current(dialog) : nullptr;
            return dialog &&
                   (showsTextInView(dialog, refusal) || (bar && bar->message() == refusal));
        };
        waitUntil([&] { return !dialog || !dialog->isVisible() || refusalInSight(); },
                  std::chrono::seconds(20));
        ASSERT_TRUE(dialog && dialog->isVisible()) << "it closed before its save was refused";
        EXPECT_TRUE(refusalInSight()) << "the refusal is not shown in sight over the dialog";
        EXPECT_EQ(typedIn(dialog), typed);
    });
}

TEST_P(HurriedUser, EveryDialogKeepsItsMarginsAtEveryWidth) {
    for (const int width : {420, 1366}) {
        SCOPED_TRACE("at " + std::to_string(width));
        window.resize(width, 900);
        walkButtons([this](QAbstractButton* button) {
            clickWidget(button);
            settle();
            DialogBase* dialog = openDialog(&window.window);
            if (!dialog)
                return;
            SCOPED_TRACE("dialog " + drawnTexts(dialog).value(0).toStdString());
            ASSERT_TRUE(layoutSettles(&window.window));
            const QRect panel = dialog->panel()->geometry();
            EXPECT_GE(panel.left(), 24);
            EXPECT_LE(panel.right() + 1, dialog->width() - 24);
            const QMargins margins = dialog->panelLayout()->contentsMargins();
            EXPECT_EQ(inSideMargins(dialog->panel(), margins).join(QLatin1Char('\n')).toStdString(),
                      "");
            // A form takes the width there is: nothing in it scrolls sideways, and a check box's
            // label wraps rather than running on past the panel.
            EXPECT_EQ(sidewaysScrollBars(dialog).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(checkBoxTextsPast(dialog->panel(), dialog->panel()->width() - margins.right())
                          .join(QLatin1Char('\n'))
                          .toStdString(),
                      "");
        });
    }
}

// The lists a reload may lose the place of: the scroll areas and views of the page that scroll
// now, either way, the page's own column first, then the lists that scroll inside it. Text fields
// and the headings of a table, which follows its view, are no lists.
QList<QAbstractScrollArea*> scrollingLists(QWidget* page) {
    QList<QAbstractScrollArea*> lists;
    for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible() || qobject_cast<QPlainTextEdit*>(area) ||
            qobject_cast<QTextEdit*>(area) || qobject_cast<QHeaderView*>(area))
            continue;
        const bool down = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                          area->verticalScrollBar()->maximum() > 0;
        if (down || area->horizontalScrollBar()->maximum() > 0)
            lists.append(area);
    }
    return lists;
}

QAbstractScrollArea* nearestList(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
        if (auto* view = qobject_cast<QAbstractItemView*>(up))
            return view;
    }
    return nullptr;
}

// Whether rect of widget (in widget's coordinates) is drawn whole where the window shows it:
// inside widget and inside every widget that holds it.
bool drawnWhole(const QWidget* widget, const QRect& rect) {
    if (!widget->isVisible() || rect.isEmpty())
        return false;
    for (const QWidget* holder = widget; holder; holder = holder->parentWidget()) {
        if (!holder->rect().contains(QRect(widget->mapTo(holder, rect.topLeft()), rect.size())))
            return false;
        if (holder->isWindow())
            break;
    }
    return true;
}

// A text as a list draws it: a label, a cell of a view or a heading of a table's column.
struct DrawnText {
    QString text;
    const QWidget* on; // what draws it
    QRect at;          // where, in on's coordinates
};

// The texts a view of rows draws: its cells and, for a table, the headings of its columns.
QList<DrawnText> textsOfView(const QAbstractItemView* view) {
    QList<DrawnText> texts;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            texts.append({index.data().toString(), view->viewport(), view->visualRect(index)});
        }
    }
    const auto* table = qobject_cast<const QTableView*>(view);
    const QHeaderView* headings = table ? table->horizontalHeader() : nullptr;
    for (int column = 0; headings && headings->isVisible() && column < headings->count(); ++column)
        texts.append({model->headerData(column, Qt::Horizontal).toString(), headings->viewport(),
                      QRect(headings->sectionViewportPosition(column), 0,
                            headings->sectionSize(column), headings->height())});
    return texts;
}

// Every text the page draws: its labels and the texts of its views.
QList<DrawnText> textsOnThePage(QWidget* page) {
    QList<DrawnText> texts;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->isVisible())
            texts.append({label->text(), label, label->rect()});
    }
    for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
        if (view->isVisible() && !qobject_cast<QHeaderView*>(view))
            texts.append(textsOfView(view));
    }
    return texts;
}

// The ways a list scrolls.
enum class Way { Down, Sideways };

bool scrolls(const QAbstractScrollArea* list, Way way) {
    return way == Way::Down ? list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                                  list->verticalScrollBar()->maximum() > 0
                            : list->horizontalScrollBar()->maximum() > 0;
}

// The lists of the page that scroll the way given now.
QList<QAbstractScrollArea*> listsScrolling(QWidget* page, Way way) {
    QList<QAbstractScrollArea*> lists = scrollingLists(page);
    lists.removeIf([way](const QAbstractScrollArea* list) { return !scrolls(list, way); });
    return lists;
}

// The text a user reads at the far end of list, scrolled to it: the lowest text drawn whole in
// view in it (not in a list inside it), or the one farthest right, that no other text of the page
// repeats.
QString textAtTheEnd(QWidget* page, QAbstractScrollArea* list, Way way) {
    const QList<DrawnText> onThePage = textsOnThePage(page);
    QHash<QString, int> shown;
    for (const DrawnText& drawn : onThePage)
        ++shown[drawn.text];
    const auto inList = [list](const DrawnText& drawn) {
        const auto* label = qobject_cast<const QLabel*>(drawn.on);
        return label ? nearestList(const_cast<QLabel*>(label)) == list
                     : drawn.on->parentWidget() == list ||
                           drawn.on->parentWidget()->parentWidget() == list;
    };
    QString end;
    int endAt = -1;
    for (const DrawnText& drawn : onThePage) {
        if (drawn.text.trimmed().isEmpty() || shown.value(drawn.text) != 1 || !inList(drawn) ||
            !drawnWhole(drawn.on, drawn.at))
            continue;
        // A table's headings stand outside its viewport: mapped through the screen.
        const QRect inView(
            list->viewport()->mapFromGlobal(drawn.on->mapToGlobal(drawn.at.topLeft())),
            drawn.at.size());
        const int at = way == Way::Down ? inView.bottom() : inView.right();
        if (at > endAt) {
            endAt = at;
            end = drawn.text;
        }
    }
    return end;
}

// Whether a text of the page that reads text is drawn whole in view; shown tells whether the page
// draws it at all.
bool textInView(QWidget* page, const QString& text, bool* shown) {
    *shown = false;
    for (const DrawnText& drawn : textsOnThePage(page)) {
        if (drawn.text != text)
            continue;
        *shown = true;
        if (drawnWhole(drawn.on, drawn.at))
            return true;
    }
    return false;
}

// A row's control as a user works it: its name and what doing it takes.
struct Control {
    QString name;
    std::function<void()> work;
};

// The controls of the row that shows text: each button, each entry of a button's menu, and each
// drop-down (given its next choice), in reading order.
QList<Control> controlsOfRow(QWidget* page, const QString& text) {
    // A row is no taller than a few lines; above that, the controls are another row's.
    constexpr int kTallestRow = 240;
    QList<Control> controls;
    const QList<QWidget*> shown = findWidgetsByText(page, text);
    if (shown.isEmpty())
        return controls;
    auto* list = qobject_cast<QScrollArea*>(nearestList(shown.first()));
    for (QWidget* row = shown.first()->parentWidget();
         row && list && row != list->widget() && row->height() <= kTallestRow;
         row = row->parentWidget()) {
        for (QWidget* widget : row->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !widget->isEnabled())
                continue;
            auto* button = qobject_cast<QAbstractButton*>(widget);
            auto* box = qobject_cast<QComboBox*>(widget);
            if (button && !qobject_cast<QTabBar*>(button->parentWidget())) {
                auto* tool = qobject_cast<QToolButton*>(button);
                auto* push = qobject_cast<QPushButton*>(button);
                QMenu* menu = tool ? tool->menu() : push ? push->menu() : nullptr;
                if (!menu) {
                    controls.append({nameOfButton(button), [button] { clickWidget(button); }});
                    continue;
                }
                for (QAction* action : menu->actions()) {
                    if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                        controls.append(
                            {nameOfButton(button) + QStringLiteral(" → ") + action->text(),
                             [action] { action->trigger(); }});
                }
            } else if (box && box->count() > 1) {
                controls.append({QStringLiteral("drop-down ") + box->accessibleName(), [box] {
                                     const int next = (box->currentIndex() + 1) % box->count();
                                     box->setCurrentIndex(next);
                                     emit box->activated(next);
                                 }});
            }
        }
        if (!controls.isEmpty())
            break;
    }
    return controls;
}

// The same walk in a school whose lists run longer than the window shows, with every write let
// through: the lists are reloaded for real.
class HurriedUserOnLongLists : public HurriedUser {
protected:
    HurriedUserOnLongLists() {
        refuseWrites = false;
        longLists = true;
    }

    // Scrolls every list of the page that scrolls down to its end, the page's column first, as a
    // user reaching for the last rows would, and answers the row each list shows at its foot.
    QStringList scrollToTheEnds() {
        for (QAbstractScrollArea* list : listsScrolling(window.page(), Way::Down))
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        EXPECT_TRUE(layoutSettles(&window.window));
        QStringList rows;
        for (QAbstractScrollArea* list : listsScrolling(window.page(), Way::Down)) {
            const QString row = textAtTheEnd(window.page(), list, Way::Down);
            if (!row.isEmpty())
                rows.append(row);
        }
        return rows;
    }

    // Fails for each text that is still on the page but no longer in view. A text that is gone
    // (changed by what was done, or on a page shown over this one) says nothing.
    void expectStillInView(const QStringList& texts, const QString& done) {
        for (const QString& text : texts) {
            bool shown = false;
            const bool inView = textInView(window.page(), text, &shown);
            EXPECT_TRUE(inView || !shown)
                << text.toStdString() << " went out of view after " << done.toStdString();
        }
    }

    // Answers whatever the last step opened as a user in a hurry would: a form saved as it
    // stands, a question with its safe answer; then waits until the page has done with it.
    void finishWhatItOpened() {
        settle();
        if (DialogBase* dialog = openDialog(&window.window)) {
            QPushButton* ahead = isQuestion(dialog) ? nullptr : goingAhead(dialog);
            if (ahead)
                clickWidget(ahead);
            else
                dialog->done(QDialog::Rejected);
            settle();
        }
        for (int tries = 0; tries < 5 && openDialog(&window.window); ++tries) {
            openDialog(&window.window)->done(QDialog::Rejected);
            settle();
        }
        EXPECT_TRUE(layoutSettles(&window.window));
    }

    // The tab bars of the page, each with its number of tabs.
    QList<int> tabsOnThePage() {
        QList<int> tabs;
        for (QTabBar* bar : window.page()->findChildren<QTabBar*>()) {
            if (bar->isVisible())
                tabs.append(bar->count());
        }
        return tabs;
    }

    void showTab(int bar, int index) {
        if (bar < 0)
            return;
        QList<QTabBar*> bars;
        for (QTabBar* shown : window.page()->findChildren<QTabBar*>()) {
            if (shown->isVisible())
                bars.append(shown);
        }
        if (bar < bars.size())
            bars.at(bar)->setCurrentIndex(index);
        settle();
        EXPECT_TRUE(layoutSettles(&window.window));
    }

    // Back on the visit's page at the tab walked, after a step that led away from it.
    void backTo(int bar, int tab) {
        if (window.currentPath() == GetParam().path)
            return;
        ASSERT_NO_FATAL_FAILURE(openPage());
        showTab(bar, tab);
    }

    // Reloads the page with F5 and fails for each text of texts that went out of view.
    void expectF5KeepsInView(const QStringList& texts) {
        app::WorkspacePage* page = framePage();
        if (!page)
            return;
        pressF5(page);
        settle();
        EXPECT_TRUE(layoutSettles(&window.window));
        expectStillInView(texts, QStringLiteral("F5"));
    }

    // Every reload of the lists shown now: F5, each control of the last list's row at its foot,
    // and the actions that mark a whole register; then F5 on each list that scrolls sideways,
    // brought into view and scrolled to its last column.
    void walkReloads(int bar, int tab) {
        QStringList rows = scrollToTheEnds();
        if (!rows.isEmpty())
            expectF5KeepsInView(rows);
        // Few rows have more controls than this; more cost time and find nothing new.
        constexpr int kMostControls = 4;
        for (int index = 0; index < kMostControls && !rows.isEmpty(); ++index) {
            ASSERT_NO_FATAL_FAILURE(backTo(bar, tab));
            rows = scrollToTheEnds();
            if (rows.isEmpty())
                break;
            const QList<Control> controls = controlsOfRow(window.page(), rows.last());
            if (index >= controls.size())
                break;
            const Control& control = controls.at(index);
            control.work();
            finishWhatItOpened();
            if (window.currentPath() == GetParam().path)
                expectStillInView(rows, control.name);
        }
        for (const QString& marking :
             {QStringLiteral("Mark all present"), QStringLiteral("All present")}) {
            ASSERT_NO_FATAL_FAILURE(backTo(bar, tab));
            rows = scrollToTheEnds();
            QPushButton* button = buttonShowing(window.page(), marking);
            if (rows.isEmpty() || !button || !button->isEnabled())
                continue;
            clickWidget(button);
            finishWhatItOpened();
            expectStillInView(rows, marking);
        }
        for (qsizetype index = 0;; ++index) {
            ASSERT_NO_FATAL_FAILURE(backTo(bar, tab));
            const QList<QAbstractScrollArea*> sideways =
                listsScrolling(window.page(), Way::Sideways);
            if (index >= sideways.size())
                break;
            QAbstractScrollArea* list = sideways.at(index);
            bringIntoView(list);
            list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
            EXPECT_TRUE(layoutSettles(&window.window));
            // A list whose last column only repeats texts found elsewhere on the page (a row of
            // filter chips, a column of states) cannot be told apart from another; it is passed.
            const QString column = textAtTheEnd(window.page(), list, Way::Sideways);
            SCOPED_TRACE("sideways in " + std::string(list->metaObject()->className()));
            if (!column.isEmpty())
                expectF5KeepsInView({column});
        }
    }

    // The support sheet of the help button, over the page: its list scrolled to its end keeps
    // its row in view through the sheet's Refresh and through a ticket opened and closed.
    void walkSupportSheet() {
        for (QToolButton* button : window.shell()->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->toolTip() == QLatin1String("Help and support"))
                button->click();
        }
        auto* menu = window.shell()->findChild<QMenu*>(QStringLiteral("shellHelpMenu"));
        ASSERT_NE(menu, nullptr);
        menu->actions().at(1)->trigger();
        menu->close();
        app::VelmoraSupportSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            sheet = window.window.findChild<app::VelmoraSupportSheet*>();
            return sheet && sheet->isVisible() && !sheet->isLoading();
        }));
        auto* list = sheet->findChild<QScrollArea*>();
        ASSERT_NE(list, nullptr);
        const auto scrolledToItsEnd = [&] {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            EXPECT_TRUE(layoutSettles(&window.window));
            return textAtTheEnd(sheet, list, Way::Down);
        };
        const auto expectInView = [&](const QString& row, const char* done) {
            ASSERT_TRUE(waitUntil([sheet] { return !sheet->isLoading(); }));
            EXPECT_TRUE(layoutSettles(&window.window));
            EXPECT_TRUE(lineInView(list, sheet, row))
                << row.toStdString() << " went out of view after " << done;
        };
        QString row = scrolledToItsEnd();
        ASSERT_TRUE(row.startsWith(QLatin1String("VEL-"))) << row.toStdString();
        QAbstractButton* refresh = buttonNear(sheet, row, QStringLiteral("Refresh"));
        ASSERT_NE(refresh, nullptr);
        clickWidget(refresh);
        expectInView(row, "Refresh");
        row = scrolledToItsEnd();
        ASSERT_TRUE(clickText(sheet, row));
        ASSERT_TRUE(waitUntil(
            [&] { return window.window.findChild<app::SupportTicketDetailSheet*>() != nullptr; }));
        qobject_cast<QDialog*>(shownDialog(&window.window))->reject();
        ASSERT_TRUE(
            waitUntil([&] { return !window.window.findChild<app::SupportTicketDetailSheet*>(); }));
        expectInView(row, "a ticket closed");
        closeSheetsLeftOpen();
    }

    void closeSheetsLeftOpen() {
        for (int tries = 0; tries < 5 && showsDialog(&window.window); ++tries) {
            qobject_cast<QDialog*>(shownDialog(&window.window))->reject();
            settle();
        }
    }
};

TEST_P(HurriedUserOnLongLists, EveryListKeepsItsRowInViewThroughAReload) {
    for (const int width : {1366, 420}) {
        SCOPED_TRACE("at " + std::to_string(width));
        window.resize(width, 900);
        ASSERT_NO_FATAL_FAILURE(backTo(-1, 0));
        const QList<int> tabs = tabsOnThePage();
        if (tabs.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(walkReloads(-1, 0));
            continue;
        }
        for (int bar = 0; bar < tabs.size(); ++bar) {
            for (int tab = 0; tab < tabs.at(bar); ++tab) {
                SCOPED_TRACE("tab " + std::to_string(tab));
                ASSERT_NO_FATAL_FAILURE(backTo(bar, tab));
                showTab(bar, tab);
                ASSERT_NO_FATAL_FAILURE(walkReloads(bar, tab));
            }
        }
    }
    if (GetParam().path != app::paths::dashboard)
        return;
    for (const int width : {1366, 420}) {
        SCOPED_TRACE("support sheet at " + std::to_string(width));
        window.resize(width, 900);
        ASSERT_NO_FATAL_FAILURE(backTo(-1, 0));
        ASSERT_NO_FATAL_FAILURE(walkSupportSheet());
    }
}

// The tab bars shown in root now, in the order found.
QList<QTabBar*> tabBarsIn(QWidget* root) {
    QList<QTabBar*> bars;
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (bar->isVisible())
            bars.append(bar);
    }
    return bars;
}

// A tab bar as a user knows it again, after the page was drawn anew: by its tabs.
QString tabsOf(const QTabBar* bar) {
    QStringList tabs;
    for (int index = 0; index < bar->count(); ++index)
        tabs.append(bar->tabText(index));
    return tabs.join(QLatin1Char('|'));
}

// Chooses the tab as a user does: a click on it, once the bar has scrolled it into view.
void chooseTab(QTabBar* bar, int index) {
    if (bar->currentIndex() == index)
        return;
    if (!bar->rect().contains(bar->tabRect(index)))
        bar->setCurrentIndex(index); // behind the bar's scroll arrows
    else
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// The dialogs shown as windows of their own (a file or print dialog), the last opened last.
QList<QDialog*> ownWindowDialogs(const QWidget* window) {
    QList<QDialog*> dialogs;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && top != window && top->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

// A file of learners to import, wider than a phone's window and longer than a preview shows,
// which every open-file dialog of the walk answers with.
QString learnersToImport(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("learners.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray rows = "student_code,full_name,date_of_birth,admission_date,guardian_name,"
                      "guardian_phone,guardian_email,address,gender\n";
    for (int n = 1; n <= 24; ++n)
        rows += QStringLiteral("HH-%1,Walk Importee %1,2013-02-%2,2026-09-08,Abena Serwaa "
                               "Asante-Boateng,0244123456,guardian%1@example.com,House 12 Ring "
                               "Road East Accra,Female\n")
                    .arg(n, 3, 10, QLatin1Char('0'))
                    .arg(n, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    file.write(rows);
    return path;
}

// The width walk: on a page opened afresh at each width, every place of the page (each tab of each
// tab bar, and the tabs a tab shows in turn), every button and every entry of every menu there,
// and every tab of what they open, with what was opened closed again before the next step. The
// documents are handed to the system's own print and save dialogs, and every open-file dialog is
// answered with a list of learners, so that those dialogs and the import preview are walked too.
class HurriedUserAtEveryWidth : public HurriedUser {
protected:
    // Lists longer than the window shows, whose scroll bars must be seen.
    HurriedUserAtEveryWidth() { longLists = true; }

    void SetUp() override {
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::printing), &m_systemDialogs);
        ASSERT_NO_FATAL_FAILURE(HurriedUser::SetUp());
        m_learners = learnersToImport(m_folder);
        // The teacher keeps a class list, and may import into it.
        if (const DashboardSchool* made = school())
            TestBackend::get().sql(
                QStringLiteral("INSERT INTO public.class_teacher_assignments (school_id, class_id, "
                               "academic_year_id, teacher_user_id, can_register_learners) SELECT "
                               "$1::uuid, id, $2::uuid, $3::uuid, true FROM public.classes WHERE "
                               "school_id = $1::uuid AND name = 'Basic 7' RETURNING id"),
                {made->school.id, made->year, made->teacher.userId});
    }

    // A step of the way to a place: the tab chosen in a tab bar, known by its tabs.
    struct TabStep {
        QString bar;
        int index = 0;
        QString name;
    };
    using Place = QList<TabStep>;

    static std::string placeName(const Place& place) {
        if (place.isEmpty())
            return "the page";
        QStringList tabs;
        for (const TabStep& step : place)
            tabs.append(step.name);
        return "the tab " + tabs.join(QStringLiteral(" → ")).toStdString();
    }

    // The page opened afresh at width: nothing a pass at another width left behind counts.
    void freshPageAt(int width) {
        closeWhatOpened();
        window.resize(width, 900);
        // The router keeps the page shown for its own location: another location first.
        if (window.currentPath() == GetParam().path)
            window.open(GetParam().path + QStringLiteral("?walked"));
        ASSERT_NO_FATAL_FAILURE(openPage());
        m_walked.clear();
        m_menusWalked.clear();
    }

    // Back on the visit's page, nothing open over it, each tab of place chosen.
    void goTo(const Place& place) {
        closeWhatOpened();
        if (window.currentPath() != GetParam().path)
            ASSERT_NO_FATAL_FAILURE(openPage());
        for (const TabStep& step : place) {
            QTabBar* found = nullptr;
            for (QTabBar* bar : tabBarsIn(window.page())) {
                if (tabsOf(bar) == step.bar)
                    found = bar;
            }
            ASSERT_NE(found, nullptr) << "the tabs " << step.bar.toStdString() << " went";
            if (found->currentIndex() != step.index) {
                chooseTab(found, step.index);
                settle();
            }
        }
    }

    // Closes whatever a step opened, the dialogs of their own windows first.
    void closeWhatOpened() {
        for (int tries = 0; tries < 5; ++tries) {
            const QList<QDialog*> windows = ownWindowDialogs(&window.window);
            DialogBase* dialog = openDialog(&window.window);
            if (windows.isEmpty() && !dialog)
                return;
            if (!windows.isEmpty())
                windows.last()->done(QDialog::Rejected);
            else
                dialog->done(QDialog::Rejected);
            settle();
        }
        EXPECT_TRUE(ownWindowDialogs(&window.window).isEmpty() && !openDialog(&window.window))
            << "a dialog stays open";
    }

    void expectDrawnWhole(QWidget* root, const std::string& where) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(layoutSettles(&window.window));
        ASSERT_TRUE(layoutSettles(root->window()));
        EXPECT_EQ(textsDrawnShort(root).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(cutAtRightEdge(root).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(rowsOutOfReach(root).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(viewsCutShort(root).join(QLatin1Char('\n')).toStdString(), "");
    }

    // What the last step opened, drawn whole: a dialog in the window with each of its tabs, and a
    // dialog of its own window, which fits the window it opened over.
    void expectOpenedDrawnWhole(const std::string& step) {
        if (DialogBase* dialog = openDialog(&window.window)) {
            const std::string where =
                step + ", dialog " + drawnTexts(dialog).value(0).toStdString();
            ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(dialog->panel(), where));
            ++m_opened;
            for (QTabBar* bar : tabBarsIn(dialog)) {
                for (int index = 0; index < bar->count(); ++index) {
                    if (index == bar->currentIndex() || !bar->isTabEnabled(index))
                        continue;
                    chooseTab(bar, index);
                    settle();
                    ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(
                        dialog->panel(), where + ", tab " + bar->tabText(index).toStdString()));
                }
            }
        }
        for (QDialog* own : ownWindowDialogs(&window.window)) {
            const std::string where = step + ", window " + own->windowTitle().toStdString();
            SCOPED_TRACE(where);
            EXPECT_EQ(windowsPast(&window.window).join(QLatin1Char('\n')).toStdString(), "");
            ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(own, where));
            ++m_opened;
        }
    }

    // The buttons of the page a user can reach now that no earlier place showed, each with its
    // name and its place among the buttons of that name. Of the buttons of one name (the same
    // action on each row of a list) the first and the last stand for the others.
    QList<Reach> newButtons() {
        QList<Reach> found;
        QHash<QString, int> seen;
        const QList<QAbstractButton*> buttons = reachableButtons();
        QHash<QString, int> named;
        for (QAbstractButton* button : buttons)
            ++named[nameOfButton(button)];
        for (QAbstractButton* button : buttons) {
            const QString name = nameOfButton(button);
            const Reach reach{name, seen[name]++};
            if (std::find(m_walked.cbegin(), m_walked.cend(), button) != m_walked.cend())
                continue;
            m_walked.append(button);
            if (reach.index == 0 || reach.index == named.value(name) - 1)
                found.append(reach);
        }
        return found;
    }

    // The buttons of the page that open a menu, reachable now.
    QList<QAbstractButton*> menuButtons() {
        QList<QAbstractButton*> buttons;
        QWidget* page = window.page();
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && menuOf(button))
                buttons.append(button);
        }
        return buttons;
    }

    static QMenu* menuOf(QAbstractButton* button) {
        if (auto* tool = qobject_cast<QToolButton*>(button))
            return tool->menu();
        if (auto* push = qobject_cast<QPushButton*>(button))
            return push->menu();
        return nullptr;
    }

    // The entries a user can choose in menu.
    static QStringList entriesOf(const QMenu* menu) {
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator() &&
                !action->menu())
                entries.append(action->text());
        }
        return entries;
    }

    // One step at place, then what it opened, then back.
    void walkStep(const Place& place, const std::string& step, const std::function<bool()>& take) {
        SCOPED_TRACE(step);
        ASSERT_NO_FATAL_FAILURE(goTo(place));
        files().answers = {m_learners};
        if (!take())
            return;
        settle();
        ++m_steps;
        ASSERT_NO_FATAL_FAILURE(expectOpenedDrawnWhole(step));
        files().answers.clear();
        closeWhatOpened();
    }

    // Walks the place: the page there, each button and menu entry no earlier place showed, then
    // each tab the place shows that its way there did not choose.
    void walkPlace(const Place& place) {
        ASSERT_NO_FATAL_FAILURE(goTo(place));
        ASSERT_NO_FATAL_FAILURE(expectDrawnWhole(&window.window, placeName(place)));
        ++m_places;
        for (const Reach& reach : newButtons()) {
            ASSERT_NO_FATAL_FAILURE(walkStep(place,
                                             placeName(place) + ", button " +
                                                 reach.name.toStdString() + " #" +
                                                 std::to_string(reach.index),
                                             [&] {
                                                 QAbstractButton* button = find(reach);
                                                 if (!button)
                                                     return false;
                                                 bringIntoView(button);
                                                 if (!reachable(button))
                                                     return false;
                                                 clickWidget(button);
                                                 return true;
                                             }));
        }
        // Each menu once: the same menu on every row of a list opens the same dialogs.
        QList<std::pair<QString, QStringList>> menus;
        for (QAbstractButton* button : menuButtons()) {
            const std::pair<QString, QStringList> menu{nameOfButton(button),
                                                       entriesOf(menuOf(button))};
            if (!m_menusWalked.contains(menu) && !menus.contains(menu))
                menus.append(menu);
        }
        for (const std::pair<QString, QStringList>& menu : menus) {
            m_menusWalked.append(menu);
            const QString& name = menu.first;
            const QStringList& entries = menu.second;
            for (const QString& entry : entries) {
                ASSERT_NO_FATAL_FAILURE(walkStep(
                    place,
                    placeName(place) + ", menu " + name.toStdString() + " → " + entry.toStdString(),
                    [&] {
                        for (QAbstractButton* button : menuButtons()) {
                            if (nameOfButton(button) != name ||
                                entriesOf(menuOf(button)) != entries)
                                continue;
                            bringIntoView(button);
                            for (QAction* action : menuOf(button)->actions()) {
                                if (action->text() == entry && action->isEnabled()) {
                                    action->trigger();
                                    return true;
                                }
                            }
                        }
                        return false;
                    }));
            }
        }
        // The tabs shown here: those of the page itself, then those a chosen tab shows in turn.
        ASSERT_NO_FATAL_FAILURE(goTo(place));
        QList<TabStep> further;
        for (QTabBar* bar : tabBarsIn(window.page())) {
            const QString tabs = tabsOf(bar);
            if (std::any_of(place.cbegin(), place.cend(),
                            [&](const TabStep& step) { return step.bar == tabs; }) ||
                m_barsWalked.contains(tabs))
                continue;
            m_barsWalked.append(tabs);
            for (int index = 0; index < bar->count(); ++index) {
                if (index != bar->currentIndex() && bar->isTabEnabled(index))
                    further.append({tabs, index, bar->tabText(index)});
            }
        }
        for (const TabStep& step : further)
            ASSERT_NO_FATAL_FAILURE(walkPlace(Place(place) << step));
    }

    int m_places = 0;
    int m_steps = 0;
    int m_opened = 0;
    QStringList m_barsWalked;

private:
    documents::DialogDocumentPresenter m_systemDialogs;
    QTemporaryDir m_folder;
    QString m_learners;
    QList<QPointer<QAbstractButton>> m_walked;
    QList<std::pair<QString, QStringList>> m_menusWalked;
};

TEST_P(HurriedUserAtEveryWidth, EveryWordIsDrawnWholeAtEveryWidth) {
    // Sizes as the application draws them: its fonts, paddings and borders.
    app::initResources();
    app::AppTheme::apply(*qApp);
    // Each width on a page of its own, so that neither pass depends on what the other did.
    for (const int width : {420, 1366}) {
        SCOPED_TRACE("at " + std::to_string(width));
        ASSERT_NO_FATAL_FAILURE(freshPageAt(width));
        m_barsWalked.clear();
        ASSERT_NO_FATAL_FAILURE(walkPlace({}));
        RecordProperty("places at " + std::to_string(width), m_places);
        RecordProperty("steps at " + std::to_string(width), m_steps);
        RecordProperty("opened at " + std::to_string(width), m_opened);
        m_places = m_steps = m_opened = 0;
    }
    closeWhatOpened();
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, HurriedUser, ::testing::ValuesIn(everyVisit()), nameOf);
INSTANTIATE_TEST_SUITE_P(EveryRoute, HurriedUserAtEveryWidth, ::testing::ValuesIn(everyVisit()),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(EveryRoute, HurriedUserOnLongLists, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
