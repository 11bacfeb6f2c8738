#pragma once

// A hurried user on every page of the route table, against the local backend: each route is
// opened as each role that may open it, in a school with something on every page. The fixture
// below opens the visit's page; the walks of its buttons, dialogs, lists and widths stand in the
// tests beside it. While buttons are walked the backend refuses every write, so nothing changes
// and every save meets a refusal. A walk of its own derives from HurriedUser (or from the list and
// width walks of hurried_long_lists.h and hurried_widths.h) in a file of its own beside them.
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
#include "platform/http/http_request.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/image_picker.h"
#include "tests/support/dashboard_school.h"
#include "tests/support/dialog_keys.h"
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
#include <optional>
#include <ostream>

namespace velmora::test {

using app::AppRoute;
using app::DialogBase;
using app::ModalOverlay;
using app::RouteAccess;

// One route opened by one role.
struct Visit {
    // "admin", "teacher", "parent" (a portal account), "operator" (the platform's) or "visitor"
    // (signed out)
    QString role;
    QString path;
};

void PrintTo(const Visit& visit, std::ostream* out);

std::vector<Visit> everyVisit();

// The visits of signed-in staff: a visitor's pages hold no list that reloads.
std::vector<Visit> everyStaffVisit();

// The platform operator's visits of the routes open to it: its dashboard is the console of every
// school.
std::vector<Visit> everyOperatorVisit();

std::string nameOf(const ::testing::TestParamInfo<Visit>& info);

// What the backend says to every write while buttons are walked: a sentence of our own, which
// the application shows as written.
inline const QString refusal = QStringLiteral("Refused while a hurried hand tries this page.");

// Whether the remote procedure only reads: the backend declares it stable or immutable, so it
// may change nothing, although it is called with POST.
bool onlyReads(const QString& procedure);

// A write: anything but a read (a remote procedure that only reads included), a sign-in or a
// session's renewal.
bool isWrite(const RecordedRequest& request);

FakeReply refused(const RecordedRequest& request, int lateByMs);

// A write as the backend saw it, without the one-off keys that tell two sends of the same thing
// apart on purpose.
QString sameWrite(const RecordedRequest& request);

bool holdsAValue(const QWidget* widget);

// A value a turn of the wheel over it would change, were it not for the application's rule: a
// field's, or the tab a tab bar shows.
bool wheelMightChange(const QWidget* widget);

QString valueOf(QWidget* field);

// Scrolls the page until widget shows, as a user would before reaching for it.
void bringIntoView(QWidget* widget);

// The name a user knows a button by.
QString nameOfButton(QAbstractButton* button);

// What the user reaches under the mouse at widget's click point.
bool reachable(QWidget* widget);

// What stands at widget's click point instead of it, for a walk that could not reach it.
QString whatCovers(QWidget* widget);

// The dialog shown on top, if any: a dialog or a sheet drawn over the page.
ModalOverlay* openDialog(QWidget* window);

// The dialogs shown as windows of their own (a file or print dialog), the last opened last.
QList<QDialog*> ownWindowDialogs(const QWidget* window);

bool hasFields(QWidget* dialog);

QList<QPushButton*> actionsOf(QWidget* dialog);

// The action of a dialog that goes ahead: the last one, which stands at the end of its row,
// unless that is the safe answer.
QPushButton* goingAhead(QWidget* dialog);

// A question: a message and at least two answers, nothing to fill in.
bool isQuestion(QWidget* dialog);

// Types into every empty field of a form what a user might, so that the form's own checks let a
// save through where they can.
void fillIn(QWidget* dialog);

QStringList typedIn(QWidget* dialog);

// Rows for the pages the dashboard school leaves empty: a guardian's portal access that may be
// invited, a draft and a published announcement, a fee item, a library title with a copy out on
// loan, and subjects of the national curriculum whose long names wrap in narrow lists.
void furnish(const DashboardSchool& made);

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
            if (GetParam().role == QLatin1String("operator"))
                m_operator = platformOperator(QStringLiteral("Hurried Operator"));
            if (longLists) {
                m_school->lengthenLists();
                m_school->addResults();
                // The register of a day needs the term of the day dated.
                m_school->dateTerm3();
            }
        }
        ASSERT_NO_FATAL_FAILURE(furnishMore());
        ASSERT_NO_FATAL_FAILURE(openPage());
    }

    // What a walk of its own adds to or changes in the school (school() or portal()) before the
    // page first opens.
    virtual void furnishMore() {}

    void TearDown() override {
        app::setPhotoSource(nullptr);
        app::setImportFileDialogs(nullptr);
    }

    void openPage() {
        const Visit& visit = GetParam();
        network.answerInstead({});
        QString location = visit.path;
        if (m_operator)
            window.signInAs(*m_operator);
        else if (m_school)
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
    // request answered, each answer taken by the application (which on a busy machine may come
    // well after the backend sent it) and none new for a while, and no busy bar in sight (a card
    // that reads on after its page may not have sent its next read yet on a busy machine). A page
    // that still reads when the limit passes fails the step, saying what it was waiting on.
    void settle() {
        QElapsedTimer calm;
        calm.start();
        qsizetype seen = network.requests().size();
        QStringList reading;
        const std::chrono::seconds limit(60);
        const bool settled = waitUntil(
            [&] {
                reading = stillReading();
                if (network.requests().size() != seen || !reading.isEmpty()) {
                    seen = network.requests().size();
                    calm.restart();
                }
                return calm.elapsed() >= 150;
            },
            limit);
        // A step taken on a page that still reads meets what the next read moves.
        EXPECT_TRUE(settled) << "the page still reads after " << patience(limit).count() / 1000
                             << " s: " << reading.join(QStringLiteral("; ")).toStdString();
    }

    // What shows that the page still reads: requests unanswered, answers not yet taken, a page
    // loading, a busy bar; empty when nothing does.
    QStringList stillReading() {
        QStringList reading;
        if (const qsizetype unanswered = network.unanswered(); unanswered > 0)
            reading.append(QStringLiteral("%1 request(s) to the backend unanswered, the last to %2")
                               .arg(unanswered)
                               .arg(QString::fromUtf8(network.requests().last().target.left(120))));
        if (const int underWay = http::requestsUnderWay(); underWay > 0)
            reading.append(
                QStringLiteral("%1 answer(s) not yet taken by the application").arg(underWay));
        if (shellLoading())
            reading.append(QStringLiteral("the page is loading"));
        if (showsBusyBar())
            reading.append(QStringLiteral("a busy bar is shown"));
        return reading;
    }

    // Presses F5 on page as a user does, in the window in front: a menu that closed may have left
    // no window active, where no key reaches a shortcut.
    void pressF5(QWidget* page) {
        window.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window.window));
        QTest::keyClick(page, Qt::Key_F5);
    }

    // Whether a bar that tells of a read under way (one without an end) is shown where the user
    // looks: in what stands in front, a dialog of its own window, else a dialog in the window, else
    // the window. A page that waits behind a dialog for the user's answer may show its bar
    // meanwhile.
    bool showsBusyBar() {
        QWidget* front = &window.window;
        const QList<QDialog*> windows = ownWindowDialogs(&window.window);
        if (!windows.isEmpty())
            front = windows.last();
        else if (ModalOverlay* dialog = openDialog(&window.window))
            front = dialog;
        for (const QProgressBar* bar : front->findChildren<QProgressBar*>()) {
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
            ModalOverlay* dialog = openDialog(&window.window);
            if (!dialog)
                break;
            dialog->done(QDialog::Rejected);
            settle();
        }
        if (window.currentPath() != GetParam().path || openDialog(&window.window)) {
            ASSERT_NO_FATAL_FAILURE(openPage());
        }
    }

    // Walks every button of the page: step is given each one, brought into view and reachable.
    // walked and passedBy say afterwards which buttons the walk pressed and which it passed by, and
    // why.
    void walkButtons(const std::function<void(QAbstractButton*)>& step) {
        const QList<Reach> buttons = buttonsOnThePage();
        walked.clear();
        passedBy.clear();
        waitedForButtons = std::chrono::milliseconds(0);
        for (const Reach& reach : buttons) {
            const QString name = reach.name + QStringLiteral(" #") + QString::number(reach.index);
            SCOPED_TRACE("button " + name.toStdString());
            ASSERT_NO_FATAL_FAILURE(backToThePage());
            QAbstractButton* button = nullptr;
            // A step that drew the page anew (a reload, a filter, the page opened again) leaves its
            // lists and their places to be drawn after the answers came, as a person sees: a
            // button not there or not reachable yet is waited for, within a budget for the whole
            // walk, so that buttons an earlier step really took away cost little.
            const auto showing = [&] {
                button = find(reach);
                if (button)
                    bringIntoView(button);
                return button && reachable(button);
            };
            if (!showing() && waitedForButtons < kButtonWaitBudget) {
                QElapsedTimer waited;
                waited.start();
                waitUntil(showing,
                          std::min<std::chrono::milliseconds>(
                              std::chrono::seconds(10), kButtonWaitBudget - waitedForButtons));
                waitedForButtons += std::chrono::milliseconds(waited.elapsed());
            }
            if (!button) {
                passedBy.append(name + QStringLiteral(" (gone once the page was opened again)"));
                continue;
            }
            bringIntoView(button);
            if (!reachable(button)) {
                passedBy.append(name + QStringLiteral(" (out of reach: ") + whatCovers(button) +
                                QLatin1Char(')'));
                continue;
            }
            walked.append(name);
            step(button);
        }
        RecordProperty("buttons", int(walked.size()));
    }

    // What the last walk did, for a walk that missed what it should have met.
    std::string walkedSoFar() const {
        return "buttons pressed: " + walked.join(QStringLiteral(", ")).toStdString() +
               "; passed by: " + passedBy.join(QStringLiteral(", ")).toStdString();
    }
    QStringList walked;
    QStringList passedBy;
    static constexpr std::chrono::milliseconds kButtonWaitBudget{30000};
    std::chrono::milliseconds waitedForButtons{0};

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
    // The picker of pictures, which answers as a person who cancels it.
    const ui::ScriptedImagePicker& pictures() const { return m_pictures; }
    // The school of a staff visit (of the operator's, one school of the platform); null for a
    // visitor's or a parent's.
    const DashboardSchool* school() const { return m_school.get(); }
    // The school of a parent's visit; null for the others.
    const PortalSchool* portal() const { return m_portal.get(); }

private:
    ui::ScriptedImagePicker m_pictures;
    ui::ScriptedFileDialogs m_files;
    SavedFiles m_saved;
    std::unique_ptr<DashboardSchool> m_school;
    std::unique_ptr<PortalSchool> m_portal;
    std::optional<StaffAccount> m_operator;
};

// The same, the page drawn in the application's looks (its style sheet, palette and font), as the
// walks that judge what a person sees need it: a focus ring, what fits at a phone's width; the
// looks before come back after.
class ThemedHurriedUser : public HurriedUser {
protected:
    void SetUp() override {
        app::initResources();
        app::AppTheme::apply(*qApp);
        ASSERT_NO_FATAL_FAILURE(HurriedUser::SetUp());
    }

    void TearDown() override {
        HurriedUser::TearDown();
        qApp->setStyleSheet(m_styleSheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

private:
    const QPalette m_palette = QApplication::palette();
    const QFont m_font = QApplication::font();
    const QString m_styleSheet = qApp->styleSheet();
};

} // namespace velmora::test
