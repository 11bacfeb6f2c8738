/*
 * Builds a support sheet in one of two forms, fixed at construction by the role: a ticket form
 * over the user's own tickets, or filters over the operator's queue. Every reading of tickets goes
 * through load(), whether it is started by opening the sheet, refreshing, changing a filter,
 * submitting a ticket or closing a detail sheet. showList() then draws whatever m_loading and
 * m_tickets hold. The service calls are awaited, so the sheet can be gone when they answer: load()
 * and submit() check for that before they touch a member again.
 */
#include "app/widgets/velmora_support_sheet.h"

#include "app/core/common/friendly_error.h"
#include "app/core/support/support_records.h"
#include "app/core/support/support_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/long_list.h"
#include "app/widgets/modal_bottom_sheet.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/support_sheet_parts.h"
#include "app/widgets/support_ticket_detail_sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

using support::CodeLabel;
using support::SupportService;

// The part of the host window's height the sheet takes: 880 pixels of a window 1000 high.
constexpr double kHeightShare = 0.88;
constexpr int kSubjectLimit = 160;
constexpr int kDescriptionLimit = 4000;
// Both the data of the "All ..." entries and the filter value sent to the service. The filter
// members in the header start with the same text, so the two must change together.
const QString all = QStringLiteral("all");

// The user sees the label, while the code is kept as item data, which is what the handlers read
// back. Without allLabel there is no extra entry, and the first code stands at index 0.
QComboBox* choiceField(const QList<CodeLabel>& codes, const QString& allLabel = {}) {
    auto* field = new QComboBox;
    if (!allLabel.isEmpty())
        field->addItem(allLabel, all);
    for (const CodeLabel& entry : codes)
        field->addItem(entry.label, entry.code);
    return field;
}

QString counterText(qsizetype used, int limit) {
    return QStringLiteral("%1/%2").arg(used).arg(limit);
}

} // namespace

// The arguments are moved into the members, so the mode is worked out from m_role, not from the
// emptied role. That relies on m_role being declared before m_platformMode in the class.
VelmoraSupportSheet::VelmoraSupportSheet(QString role, QString route, QString schoolName,
                                         QWidget* parent)
    : QWidget(parent)
    , m_role(std::move(role))
    , m_route(std::move(route))
    , m_schoolName(std::move(schoolName))
    , m_platformMode(m_role == QLatin1String("platform_admin")) {
    setWindowTitle(QStringLiteral("Contact support"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(12);
    column->addWidget(grabHandle(), 0, Qt::AlignHCenter);
    column->addWidget(buildHeader());

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 6, 0);
    body->setSpacing(12);
    body->addWidget(m_platformMode ? buildFilters() : buildForm());
    auto* heading = new QHBoxLayout;
    heading->addWidget(theme::label(m_platformMode ? QStringLiteral("Support queue")
                                                   : QStringLiteral("My tickets"),
                                    theme::TextRole::Heading),
                       1);
    m_count = theme::label(QStringLiteral("0"), theme::TextRole::BodyStrong, theme::Tone::Secondary,
                           false);
    heading->addWidget(m_count);
    body->addLayout(heading);
    m_progress = new QProgressBar;
    // An empty range makes the bar a busy indicator, as the length of a load is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    body->addWidget(m_progress);
    m_list = new LongList(8);
    m_list->setEmpty(theme::label(m_platformMode ? QStringLiteral("No tickets match these filters.")
                                                 : QStringLiteral("No support tickets yet."),
                                  theme::TextRole::Body, theme::Tone::Secondary));
    body->addWidget(m_list);
    body->addStretch(1);
    // Only the content scrolls; the grab handle and the header stay in view above it.
    column->addWidget(new KeptScrollArea(content), 1);

    showList();
    // The task is not awaited: it runs on by itself, and load() reports a failed request to the
    // user instead of throwing it to a caller.
    load();
}

QWidget* VelmoraSupportSheet::buildHeader() {
    auto* titles = new QWidget;
    auto* lines = new QVBoxLayout(titles);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(theme::label(m_platformMode ? QStringLiteral("Velmora Support Dashboard")
                                                 : QStringLiteral("Velmora Support"),
                                  theme::TextRole::Subtitle));
    lines->addWidget(theme::label(
        m_platformMode ? QStringLiteral("Manage support requests across schools")
                       : QStringLiteral("Create a ticket and follow replies inside Velmora"),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    QPushButton* refresh = sheetIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"));
    connect(refresh, &QPushButton::clicked, this, [this] { load(); });
    QPushButton* close = sheetIconButton(QStringLiteral("close"), QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { closeSheet(this); });
    return sheetHeader(supportAvatar(QStringLiteral("support_agent")), titles, {refresh, close});
}

QWidget* VelmoraSupportSheet::buildForm() {
    m_categoryField = choiceField(support::categories());
    // Selects the entry by its code, so that the field shows the category a ticket would be sent
    // with before the user has chosen one.
    m_categoryField->setCurrentIndex(m_categoryField->findData(m_category));
    m_priorityField = choiceField(support::priorities());
    // activated comes only from a choice by the user, not from setCurrentIndex, so m_category
    // needs its own starting value. The member, not the field, is what submit() reads.
    connect(m_categoryField, &QComboBox::activated, this, [this](int index) {
        m_category =
            index < 0 ? QStringLiteral("other") : m_categoryField->itemData(index).toString();
    });
    connect(m_priorityField, &QComboBox::activated, this, [this](int index) {
        m_priority =
            index < 0 ? QStringLiteral("normal") : m_priorityField->itemData(index).toString();
    });
    m_choices = new ResponsiveRow(breakpoint::row(620), 12);
    m_choices->addPart(captioned(QStringLiteral("Category"), m_categoryField), 2);
    m_choices->addPart(captioned(QStringLiteral("Priority"), m_priorityField), 1);

    m_subject = textField(QStringLiteral("Subject"));
    m_subject->setPlaceholderText(
        QStringLiteral("Example: Learners are not appearing in Marks Entry"));
    // The field itself enforces this limit, also on pasted text, so submit() does not check it
    // again.
    m_subject->setMaxLength(kSubjectLimit);
    QLabel* subjectCount = theme::label(counterText(0, kSubjectLimit), theme::TextRole::Caption,
                                        theme::Tone::Secondary, false);
    // The label is the connection's context as well as its target, so the handler cannot run once
    // the label is gone.
    connect(m_subject, &QLineEdit::textChanged, subjectCount, [subjectCount](const QString& text) {
        subjectCount->setText(counterText(text.size(), kSubjectLimit));
    });

    m_description = notesField(QStringLiteral("Describe the issue"), 3);
    m_description->setPlaceholderText(
        QStringLiteral("Tell Velmora Support what you expected and what happened."));
    m_descriptionCount = theme::label(counterText(0, kDescriptionLimit), theme::TextRole::Caption,
                                      theme::Tone::Secondary, false);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_description->toPlainText();
        // QPlainTextEdit has no length limit of its own, so longer text is cut here. Setting the
        // cut text emits textChanged again, and that inner run updates the counter and the height:
        // pasting 4100 characters ends at "4000/4000". The outer run must return, since its text
        // is the old, long one.
        if (text.size() > kDescriptionLimit) {
            m_description->setPlainText(text.left(kDescriptionLimit));
            // setPlainText puts the cursor at the start; without this the user would go on typing
            // in front of the text.
            m_description->moveCursor(QTextCursor::End);
            return;
        }
        m_descriptionCount->setText(counterText(text.size(), kDescriptionLimit));
        // Three lines, growing with what is typed up to six; the style's padding comes on top.
        const int lines = std::clamp(m_description->document()->lineCount(), 3, 6);
        // With a line spacing of 17, a line count of two gives 3 * 17 + 34 = 85 pixels, and a
        // count of nine gives 6 * 17 + 34 = 136.
        m_description->setFixedHeight(lines * m_description->fontMetrics().lineSpacing() + 34);
    });

    m_submit = theme::button(QStringLiteral("Submit ticket"));
    m_submit->setIcon(
        theme::icon(QStringLiteral("send"), theme::toneColour(theme::Tone::OnAccent)));
    sendOnPress(m_submit, [this] { return submit(); });
    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    footer->addWidget(theme::label(QStringLiteral("Safe diagnostics such as page, role and school "
                                                  "are attached automatically. Passwords and API "
                                                  "keys are never requested."),
                                   theme::TextRole::Caption, theme::Tone::Secondary),
                      1);
    footer->addWidget(m_submit, 0, Qt::AlignBottom);

    auto* panel = new QWidget;
    theme::setSurface(panel, theme::Surface::OutlinedCard);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    column->addWidget(m_choices);
    column->addWidget(captioned(QStringLiteral("Subject"), m_subject));
    column->addWidget(subjectCount, 0, Qt::AlignRight);
    column->addWidget(captioned(QStringLiteral("Describe the issue"), m_description));
    column->addWidget(m_descriptionCount, 0, Qt::AlignRight);
    column->addLayout(footer);
    return panel;
}

// Each choice is stored in its filter member and the list is read again at once. The form's fields
// stay null in this mode, so submit() and setSubmitting() may be called only when buildForm() has
// run.
QWidget* VelmoraSupportSheet::buildFilters() {
    QComboBox* status = choiceField(support::statuses(), QStringLiteral("All statuses"));
    QComboBox* priority = choiceField(support::priorities(), QStringLiteral("All priorities"));
    connect(status, &QComboBox::activated, this, [this, status](int index) {
        m_statusFilter = index < 0 ? all : status->itemData(index).toString();
        load();
    });
    connect(priority, &QComboBox::activated, this, [this, priority](int index) {
        m_priorityFilter = index < 0 ? all : priority->itemData(index).toString();
        load();
    });
    m_choices = new ResponsiveRow(breakpoint::row(620), 12);
    m_choices->addPart(captioned(QStringLiteral("Status"), status), 1);
    m_choices->addPart(captioned(QStringLiteral("Priority"), priority), 1);
    return m_choices;
}

void VelmoraSupportSheet::showList() {
    m_progress->setVisible(m_loading);
    m_list->setVisible(!m_loading);
    // During a load this is still the number of tickets read last, because m_tickets is replaced
    // only when a load succeeds.
    m_count->setText(QString::number(m_tickets.size()));
    if (m_loading)
        return;
    // The two lists run in parallel: the key at an index belongs to the ticket at the same index.
    QList<QJsonObject> tickets;
    QStringList keys;
    for (const QJsonValue& value : std::as_const(m_tickets)) {
        tickets.append(value.toObject());
        keys.append(LongList::keyOf(tickets.last()));
    }
    const SupportTicketEntry::Look look =
        m_platformMode ? SupportTicketEntry::Look::Operator : SupportTicketEntry::Look::SchoolUser;
    // The callbacks hold their own copies of the lists, so an index means the same ticket whenever
    // they are called, even after a later load has replaced m_tickets.
    m_list->setRows(
        static_cast<int>(tickets.size()),
        [this, tickets, look](int index) {
            const QJsonObject& ticket = tickets.at(index);
            auto* entry = new SupportTicketEntry(ticket, look);
            // The handler carries the ticket itself, not its index, which could point to another
            // ticket after a reload.
            connect(entry, &SupportTicketEntry::clicked, this,
                    [this, ticket] { openTicket(ticket); });
            return entry;
        },
        [keys](int index) { return keys.at(index); });
}

// Several loads can be under way at once, for instance after two quick filter changes. Each takes
// a number from m_loads, and only the latest may change the sheet.
QCoro::Task<void> VelmoraSupportSheet::load() {
    const LatestRequest::Ticket latest = m_loads.next();
    // The list is hidden while it loads: the place the user had scrolled to comes back with it.
    const KeptScrollArea::Hold keeping(this);
    m_loading = true;
    showList();
    // What the request needs is copied into the coroutine before it waits, so a filter changed
    // meanwhile, or a closed sheet, does not affect a request already made.
    const bool platform = m_platformMode;
    const QString status = m_statusFilter;
    const QString priority = m_priorityFilter;
    QJsonArray tickets;
    // Kept until the check below, so that the error of a replaced load is not shown and a closed
    // sheet is not used to show it.
    std::exception_ptr failure;
    try {
        SupportService service;
        if (platform)
            tickets = co_await service.platformTickets(status, priority);
        else
            tickets = co_await service.myTickets();
    } catch (...) {
        failure = std::current_exception();
    }
    // A replaced load leaves m_loading set: the newer one is still running and clears it when it
    // answers.
    if (!latest.isLatest())
        co_return; // closed, or a newer load answers instead
    m_loading = false;
    // After a failure m_tickets keeps its old value, so the previous list comes back together with
    // the error message.
    if (failure)
        SnackBar::showError(this, FriendlyError::message(failure));
    else
        m_tickets = tickets;
    showList();
}

// Checks the input, sends the ticket with the form disabled, then clears the form and waits for
// the list to be read again. Invalid input returns before anything is disabled or sent.
QCoro::Task<void> VelmoraSupportSheet::submit() {
    // Guards against a second call while the first one waits, which would create the ticket twice.
    if (m_submitting)
        co_return;
    const QString subject = m_subject->text().trimmed();
    const QString description = m_description->toPlainText().trimmed();
    // The length is taken after trimming, so "  ab  " counts as 2 and is refused. The description
    // is measured the same way, against 5.
    if (subject.size() < 3) {
        SnackBar::show(this, QStringLiteral("Enter a short subject for the issue."));
        co_return;
    }
    if (description.size() < 5) {
        SnackBar::show(this, QStringLiteral("Describe the issue in a little more detail."));
        co_return;
    }
    setSubmitting(true);
    // The user can close the sheet while the request runs. The pointer then turns null, and
    // neither this nor a member may be used.
    QPointer<VelmoraSupportSheet> self(this);
    QJsonObject created;
    std::exception_ptr failure;
    try {
        SupportService service;
        // The values are matched to the struct's fields by position alone. Many of them are
        // strings, so two in the wrong order would still compile.
        support::NewTicket ticket{m_category,  m_route,
                                  description, service.diagnostics(m_route, m_role, m_schoolName),
                                  m_priority,  m_schoolName,
                                  subject};
        created = co_await service.createTicket(std::move(ticket));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The typed text stays in the form after a failure, so the user can press submit again
        // without writing it anew.
        SnackBar::showError(this, FriendlyError::message(failure));
    } else {
        // Clearing emits textChanged in both fields, which sets the counters back to 0 and the
        // description back to its three lines.
        m_subject->clear();
        m_description->clear();
        SnackBar::show(this, QStringLiteral("Ticket ") +
                                 created.value(QStringLiteral("ticket_number")).toString() +
                                 QStringLiteral(" created."));
        // The form stays disabled until the list has been read again. This is a second wait, so
        // the sheet has to be checked once more after it.
        co_await load();
        if (!self)
            co_return;
    }
    setSubmitting(false);
}

// Keeps the flag, the enabled state and the button's icon in step. Every path through submit()
// that calls this with true must call it with false at the end, unless the sheet is gone.
void VelmoraSupportSheet::setSubmitting(bool submitting) {
    m_submitting = submitting;
    for (QWidget* control : std::initializer_list<QWidget*>{m_categoryField, m_priorityField,
                                                            m_subject, m_description, m_submit})
        control->setEnabled(!submitting);
    m_submit->setIcon(
        theme::icon(submitting ? QStringLiteral("hourglass_top") : QStringLiteral("send"),
                    theme::toneColour(theme::Tone::OnAccent)));
}

void VelmoraSupportSheet::openTicket(const QJsonObject& ticket) {
    ModalBottomSheet* sheet =
        ModalBottomSheet::present(this, new SupportTicketDetailSheet(ticket, m_platformMode));
    // finished is emitted however the sheet is closed, so the list is read again even when nothing
    // in the ticket was changed.
    connect(sheet, &QDialog::finished, this, [this] { load(); });
}

void VelmoraSupportSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The host window is known only once the sheet is shown in it, so the height cannot be set in
    // the constructor. A sheet that is a window of its own keeps its own height.
    if (QWidget* top = window(); top && top != this)
        setFixedHeight(static_cast<int>(top->height() * kHeightShare));
}

} // namespace velmora::app
