/*
 * Shows the school's teachers and invitations and runs the actions on them. Data flows one way:
 * load() reads four sets into members, and the change of the loading state triggers rebuild(),
 * which picks the panels to show and gives both lists their rows. The actions are coroutines that
 * wait on dialogs and services, during which the page may be destroyed, so they hold a QPointer to
 * it and test that before touching members again. Most of them finish by reading everything again,
 * while deleting an invitation edits the list in place and uses m_deleting to mark the row
 * meanwhile.
 */
#include "app/features/teachers/teachers_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/school/classes_service.h"
#include "app/core/school/school_rows.h"
#include "app/core/staff/teacher_rules.h"
#include "app/core/staff/teachers_service.h"
#include "app/features/teachers/invitation_dialogs.h"
#include "app/features/teachers/invitation_status.h"
#include "app/features/teachers/teacher_staff_card.h"
#include "app/features/teachers/teaching_assignments_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QString idOf(const QJsonObject& row) {
    return school::school_rows::text(row, QStringLiteral("id"));
}

// Only the type is tested: a missing or null value gives the fallback, but an empty string is
// returned as it is.
QString nameOr(const QJsonObject& row, const QString& key, const QString& fallback) {
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString() : fallback;
}

} // namespace

TeachersPage::TeachersPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_invite(theme::button(QStringLiteral("Invite teacher")))
    , m_teachersLoading(parts::busyPanel())
    , m_noTeachers(parts::messagePanel(QStringLiteral("No teachers yet.")))
    // Teachers and invitations parted by a divider with room on either side.
    , m_teacherList(new LongList(21, LongList::Between::Line))
    , m_invitationsLoading(parts::busyPanel())
    , m_noInvitations(
          parts::messagePanel(QStringLiteral("No invitations yet."), QStringLiteral("mail")))
    , m_invitationList(new LongList(21, LongList::Between::Line)) {
    setSubtitle(QStringLiteral("Manage teaching staff, invitations, and teaching assignments."));
    setActionsBesideFrom(breakpoint::row(800));
    setBusyLook(Busy::InPage);
    setFailureLook(Failure::SnackBar);

    m_invite->setIcon(
        theme::icon(QStringLiteral("person_add"), theme::toneColour(theme::Tone::OnAccent)));
    addAction(m_invite);
    setReload([this] { load(); });
    m_teacherCard = new GlassCard(m_teacherList);
    m_invitationList->setContentsMargins(0, 8, 0, 8);
    m_invitationCard = new GlassCard(m_invitationList);
    // The three parts of a section take the same place in the page; rebuild() makes one of them
    // visible at a time.
    for (QWidget* part : {m_teachersLoading, m_noTeachers, m_teacherCard})
        body()->addWidget(part);
    body()->addSpacing(8);
    body()->addWidget(parts::heading(QStringLiteral("Teacher invitations"),
                                     QStringLiteral("Track invitations sent to teaching staff."),
                                     theme::TextRole::Heading));
    for (QWidget* part : {m_invitationsLoading, m_noInvitations, m_invitationCard})
        body()->addWidget(part);

    sendOnPress(m_invite, [this] { return invite(); });
    // Connected before the first load() so that its change of the loading state already reaches
    // rebuild().
    connect(this, &WorkspacePage::loadingChanged, this, [this] { rebuild(); });
    // The returned task can be dropped: a QCoro task starts at once and goes on running without
    // its handle.
    load();
}

QCoro::Task<void> TeachersPage::load() {
    // Each list keeps what it last showed when its read fails; the failure is told in a snack
    // bar instead of passing for an empty list.
    struct Loaded {
        // An optional without a value means that this read failed, which keeps a failure apart
        // from a successful read of an empty list.
        std::optional<QJsonArray> teachers;
        std::optional<QList<QJsonObject>> invitations;
        std::optional<QJsonArray> assignments;
        std::optional<QJsonArray> years;
        // Holds one message only. A later failure overwrites an earlier one, so if teachers and
        // years both fail, the text for the years is shown.
        QString failure;
    };
    // Captures nothing, so the reads do not depend on the page still being there. They run one
    // after another, each with its own try, so that one failure does not keep the others from
    // being read.
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        staff::TeachersService service;
        Loaded loaded;
        try {
            loaded.teachers = co_await service.teachers();
        } catch (const std::exception& error) {
            loaded.failure = FriendlyError::message(error);
        }
        try {
            loaded.invitations = co_await service.invitations();
        } catch (const std::exception& error) {
            loaded.failure = FriendlyError::message(error);
        }
        try {
            loaded.assignments = co_await service.assignments();
        } catch (const std::exception& error) {
            loaded.failure = FriendlyError::message(error);
        }
        try {
            loaded.years = co_await school::ClassesService().currentYears();
        } catch (const std::exception& error) {
            loaded.failure = FriendlyError::message(error);
        }
        co_return loaded;
    };
    // Only stores the values and tells of a failure. Drawing is left to rebuild(), which is
    // connected to the loading state, so a new member filled here must also be used there.
    Apply<Loaded> apply = [this](Loaded loaded) {
        m_teachers = loaded.teachers.value_or(m_teachers);
        m_invitations = loaded.invitations.value_or(m_invitations);
        m_assignments = loaded.assignments.value_or(m_assignments);
        m_years = loaded.years.value_or(m_years);
        if (!loaded.failure.isEmpty())
            SnackBar::show(this, loaded.failure);
    };
    co_await loadLatest<Loaded>(std::move(read), std::move(apply));
}

// For each section exactly one part is visible: the busy panel while loading, otherwise the
// message for an empty list or the card with the rows. It can be called at any time, as it works
// only from the members.
void TeachersPage::rebuild() {
    const bool loading = isLoading();
    m_teachersLoading->setVisible(loading);
    m_invitationsLoading->setVisible(loading);
    m_noTeachers->setVisible(!loading && m_teachers.isEmpty());
    m_teacherCard->setVisible(!loading && !m_teachers.isEmpty());
    m_noInvitations->setVisible(!loading && m_invitations.isEmpty());
    m_invitationCard->setVisible(!loading && !m_invitations.isEmpty());
    // The rows are left alone while loading; they are hidden then and are set afresh once the
    // loading ends.
    if (loading)
        return;
    showTeachers();
    showInvitations();
}

// Only the cards in sight are built; a card shown again with the same values is kept.
void TeachersPage::showTeachers() {
    QList<QJsonObject> teachers;
    QStringList keys;
    for (const QJsonValue& value : std::as_const(m_teachers)) {
        const QJsonObject teacher = value.toObject();
        const QString id = idOf(teacher);
        teachers.append(teacher);
        // The key has to cover everything the card shows. Subjects and count come from
        // m_assignments, not from the teacher's row, so they are added: a teacher going from 2 to
        // 3 assignments gets a new key although the row is the same.
        keys.append(LongList::keyOf(teacher) +
                    staff::teacher_rules::subjectNames(id, m_assignments) +
                    QString::number(staff::teacher_rules::assignmentCount(id, m_assignments)));
    }
    // Both functions own copies of the data, because the list may ask for a row later, when the
    // members already hold other values.
    m_teacherList->setRows(
        static_cast<int>(teachers.size()),
        [this, teachers](int index) { return teacherCard(teachers.at(index)); },
        [keys](int index) { return keys.at(index); });
}

// The callbacks capture the whole row by value, so they act on the teacher as drawn, whatever
// m_teachers holds at the time of the press.
QWidget* TeachersPage::teacherCard(const QJsonObject& teacher) {
    const QString id = idOf(teacher);
    return new TeacherStaffCard(
        nameOr(teacher, QStringLiteral("full_name"), QStringLiteral("Teacher")),
        staff::teacher_rules::roleLabel(teacher),
        staff::teacher_rules::subjectNames(id, m_assignments),
        staff::teacher_rules::assignmentCount(id, m_assignments),
        [this, teacher] { return showAssignments(teacher); },
        [this, teacher] { return removeTeacher(teacher); });
}

void TeachersPage::showInvitations() {
    const QList<QJsonObject> invitations = m_invitations;
    // One time for all keys, so that the rows are judged at the same moment.
    const QDateTime now = Clock::now();
    QStringList keys;
    // The state's words belong in the key because they change with time: an invitation that
    // expires keeps its row but goes from "Pending" to "Expired". The suffix does the same for a
    // deletion in progress, so that the button is replaced by the spinner and back.
    for (const QJsonObject& invitation : invitations)
        keys.append(
            LongList::keyOf(invitation) + invitationStatus(invitation, now).text +
            (m_deleting.contains(idOf(invitation)) ? QStringLiteral("|deleting") : QString()));
    m_invitationList->setRows(
        static_cast<int>(invitations.size()),
        [this, invitations](int index) { return invitationRow(invitations.at(index)); },
        [keys](int index) { return keys.at(index); });
}

QWidget* TeachersPage::invitationRow(const QJsonObject& invitation) {
    const InvitationStatus status = invitationStatus(invitation, Clock::now());
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(
        theme::label(nameOr(invitation, QStringLiteral("full_name"), QStringLiteral("Teacher")),
                     theme::TextRole::BodyStrong));
    text->addWidget(theme::label(invitation.value(QStringLiteral("email")).toString(),
                                 theme::TextRole::BodySmall, theme::Tone::Secondary));
    text->addWidget(theme::label(staff::teacher_rules::roleLabel(invitation),
                                 theme::TextRole::BodySmall, theme::Tone::Secondary));
    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(6);
    statusLine->addWidget(theme::iconLabel(status.icon, theme::toneColour(status.tone), 16));
    statusLine->addWidget(theme::label(status.text, theme::TextRole::BodySmall, status.tone));
    statusLine->addStretch(1);
    text->addLayout(statusLine);
    const QString expires = staff::teacher_rules::expiresLine(invitation);
    if (!expires.isEmpty())
        text->addWidget(theme::label(expires, theme::TextRole::Caption, theme::Tone::Secondary));
    layout->addLayout(text, 1);
    // An accepted invitation gets no control at all; deletePendingInvitation() makes the same test
    // again.
    if (invitation.value(QStringLiteral("accepted_at")).toString().isEmpty()) {
        const QString id = idOf(invitation);
        if (m_deleting.contains(id)) {
            auto* spinner = new QProgressBar;
            // A range of 0 to 0 makes a QProgressBar show activity without a percentage.
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedWidth(40);
            spinner->setToolTip(QStringLiteral("Deleting invitation"));
            spinner->setEnabled(false);
            layout->addWidget(spinner);
        } else {
            QToolButton* remove =
                parts::iconButton(QStringLiteral("delete"),
                                  QStringLiteral("Delete pending invitation"), theme::Tone::Error);
            sendOnPress(remove, [this, invitation] { return deletePendingInvitation(invitation); });
            layout->addWidget(remove);
        }
    }
    return row;
}

QCoro::Task<void> TeachersPage::invite() {
    QPointer<TeachersPage> self(this);
    // Shared between the sending function and this coroutine, so the reply has a valid place to be
    // written to whichever of the two lasts longer.
    auto reply = std::make_shared<QJsonObject>();
    InviteTeacherDialog::Send send = [reply](QString name, QString email,
                                             QString role) -> QCoro::Task<void> {
        *reply = co_await staff::TeachersService().addTeacher(email, name, role);
    };
    QPointer<InviteTeacherDialog> dialog =
        new InviteTeacherDialog(this, m_name, m_email, m_role, std::move(send));
    // The role is stored as soon as it is chosen, unlike name and address, which are read when the
    // dialog has closed. It is not cleared after a successful invitation, so the next one starts
    // with the same role.
    connect(dialog, &InviteTeacherDialog::roleChanged, this,
            [this](const QString& role) { m_role = role; });
    const bool sent = co_await dialog->run() == QDialog::Accepted;
    // The dialog is given the page as its parent and can go with it during the wait, so both are
    // tested before the fields are read.
    if (!dialog || !self)
        co_return;
    // What was typed is kept for the next invitation until one is made.
    m_name = dialog->name();
    m_email = dialog->email();
    dialog->deleteLater();
    // The arguments are copied into the new coroutine before it starts; invited() clears these
    // same members, which would empty the texts if they were passed by reference.
    if (sent)
        co_await invited(m_name, m_email, *reply);
}

QCoro::Task<void> TeachersPage::invited(QString name, QString email, QJsonObject reply) {
    QPointer<TeachersPage> self(this);
    const QString link = reply.value(QStringLiteral("invitationUrl")).toString().trimmed();
    const QJsonValue message = reply.value(QStringLiteral("message"));
    // The invitation exists by now, so the next dialog starts with blank fields even if the reply
    // holds no link.
    m_name.clear();
    m_email.clear();
    QPointer<InvitationCreatedDialog> created = new InvitationCreatedDialog(
        this, name, email.trimmed(), link,
        message.isString() ? message.toString()
                           : QStringLiteral("Invitation created successfully."));
    co_await created->run();
    if (created)
        created->deleteLater();
    // Runs after the dialog is closed, so the new invitation appears in the list only then.
    if (self)
        co_await load();
}

// Takes the row by value, since the coroutine goes on after the button's row may have been
// rebuilt.
QCoro::Task<void> TeachersPage::deletePendingInvitation(QJsonObject invitation) {
    const QString id = idOf(invitation);
    // Nothing is asked for a row without an id, one already accepted, or one whose deletion is
    // under way.
    if (id.isEmpty() || !invitation.value(QStringLiteral("accepted_at")).toString().isEmpty() ||
        m_deleting.contains(id))
        co_return;
    const QString title = QStringLiteral("Delete pending invitation?");
    const QString question =
        QStringLiteral("Delete the invitation for ") +
        nameOr(invitation, QStringLiteral("email"), QStringLiteral("this teacher")) +
        QStringLiteral("? Its email link will stop working. You can send a new invitation later.");
    const QString confirm = QStringLiteral("Delete invitation");
    QPointer<TeachersPage> self(this);
    if (!co_await DialogBase::ask(this, title, question, confirm) || !self)
        co_return;
    // Marked before the rebuild, so that the row is drawn with the spinner while the request runs.
    m_deleting.insert(id);
    rebuild();
    try {
        co_await staff::TeachersService().deletePendingInvitation(id);
        if (!self)
            co_return;
        // The row is taken out of the local list instead of reading all four sets again; the
        // rebuild at the end makes it disappear.
        m_invitations.removeIf([&id](const QJsonObject& row) { return idOf(row) == id; });
        SnackBar::show(this, QStringLiteral("Pending invitation deleted."));
    } catch (...) {
        if (self)
            SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike. After a failure the row is still in the list, and
    // removing the mark gives it its delete button back.
    m_deleting.remove(id);
    rebuild();
}

QCoro::Task<void> TeachersPage::removeTeacher(QJsonObject teacher) {
    const QString title = QStringLiteral("Remove teacher?");
    const QString question =
        QStringLiteral("Remove ") +
        nameOr(teacher, QStringLiteral("full_name"), QStringLiteral("this teacher")) +
        QStringLiteral(" from this school? Their school access will be removed.");
    const QString confirm = QStringLiteral("Remove");
    QPointer<TeachersPage> self(this);
    if (!co_await DialogBase::ask(this, title, question, confirm) || !self)
        co_return;
    try {
        const QString id = idOf(teacher);
        co_await staff::TeachersService().removeTeacher(id);
        // load() deals with failed reads itself, so a message from the catch below normally
        // concerns the removal. The page is tested again afterwards because it may have gone
        // during the reading.
        if (self)
            co_await load();
        if (self)
            SnackBar::show(this, QStringLiteral("Teacher removed."));
    } catch (...) {
        if (self)
            SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
}

QCoro::Task<void> TeachersPage::showAssignments(QJsonObject teacher) {
    const QString id = idOf(teacher);
    if (id.isEmpty())
        co_return;
    QPointer<TeachersPage> self(this);
    // Captures the QPointer and not the bare page, so a call made after the page is gone does
    // nothing.
    TeachingAssignmentsDialog::Reload reload = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    };
    // The dialog starts from the years and assignments last loaded; the page's own copies are
    // renewed through the reload function.
    QPointer<TeachingAssignmentsDialog> dialog = new TeachingAssignmentsDialog(
        this, id, nameOr(teacher, QStringLiteral("full_name"), QStringLiteral("Teacher")), m_years,
        m_assignments, std::move(reload));
    co_await dialog->run();
    if (dialog)
        dialog->deleteLater();
}

} // namespace velmora::app
