/*
 * Shows one support ticket as a sheet and turns edits made there into SupportService calls. The
 * constructor copies what it needs from the ticket JSON, builds the widgets, draws them once and
 * then starts load(), which fills the thread and, in platform mode, the operator list. Clicks and
 * ticks change the member state first, and the show methods redraw from it, so the widgets follow
 * the members. Each coroutine that posts a change locks the controls through setBusy() and, after
 * its wait, checks that the sheet still exists before touching it.
 */
#include "app/widgets/support_ticket_detail_sheet.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/when_all.h"
#include "app/core/support/support_records.h"
#include "app/core/support/support_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/support_sheet_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

using support::SupportService;

// Share of the window's height the sheet takes: in a window 800 pixels high it is 720.
constexpr double kHeightShare = 0.9;

// Stands in for the operators read outside platform mode, so load() can wait for two tasks of the
// same type in either case.
QCoro::Task<QJsonArray> noRows() {
    co_return QJsonArray();
}

// The note test comes first, so an internal note gets the warning surface even where
// isFromSupport() would also be true of it.
QWidget* messageCard(const QJsonObject& message) {
    auto* card = new QWidget;
    theme::setSurface(card, support::isInternalNote(message)  ? theme::Surface::WarningBox
                            : support::isFromSupport(message) ? theme::Surface::AccentBox
                                                              : theme::Surface::PaleBox);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(theme::label(support::messageTitle(message), theme::TextRole::BodyStrong), 1);
    top->addWidget(theme::label(support::timeText(message.value(QStringLiteral("created_at"))),
                                theme::TextRole::Caption, theme::Tone::Secondary, false),
                   0, Qt::AlignTop);
    column->addLayout(top);
    QLabel* text = theme::label(message.value(QStringLiteral("message")).toString());
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    return card;
}

// Each entry keeps its code as item data behind the visible label. The handlers read the code back
// with itemData(), and showState() finds the entry again with findData().
QComboBox* choiceField(const QList<support::CodeLabel>& codes) {
    auto* field = new QComboBox;
    for (const support::CodeLabel& entry : codes)
        field->addItem(entry.label, entry.code);
    return field;
}

} // namespace

// The ticket argument is moved into m_ticket first, so the later initialisers must read m_ticket
// and not the parameter. The id goes through QVariant, which gives text whether the JSON holds a
// string or a number.
SupportTicketDetailSheet::SupportTicketDetailSheet(QJsonObject ticket, bool platformMode,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_ticket(std::move(ticket))
    , m_ticketId(m_ticket.value(QStringLiteral("id")).toVariant().toString())
    , m_platformMode(platformMode)
    , m_status(support::statusOf(m_ticket))
    , m_priority(support::priorityOf(m_ticket)) {
    // A null or absent assignee leaves m_assignee empty, meaning unassigned. This has to come
    // before buildPanel(), whose showOperators() call already reads it.
    const QJsonValue assigned = m_ticket.value(QStringLiteral("assigned_to"));
    if (assigned.isString())
        m_assignee = assigned.toString();
    setWindowTitle(support::sheetTitle(m_ticket));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(12);
    column->addWidget(grabHandle(), 0, Qt::AlignHCenter);
    column->addWidget(buildHeader());
    auto* chips = new QWidget;
    m_chips = new FlowLayout(chips, 8);
    column->addWidget(chips);
    if (m_platformMode)
        column->addWidget(buildPanel());
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    theme::setSurface(divider, theme::Surface::Divider);
    column->addWidget(divider);

    m_progress = new QProgressBar;
    // An empty range makes the bar run without a percentage, as the length of the load is not
    // known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    column->addWidget(m_progress);
    auto* list = new QWidget;
    m_thread = new QVBoxLayout(list);
    m_thread->setContentsMargins(0, 0, 4, 0);
    m_thread->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The thread alone has a stretch factor, so it takes the height left over by the fixed parts
    // and scrolls within it.
    column->addWidget(scroll, 1);

    m_reopen = theme::button(QStringLiteral("Reopen ticket"), theme::ButtonStyle::Outlined);
    m_reopen->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    sendOnPress(m_reopen, [this] { return reopen(); });
    column->addWidget(m_reopen);
    column->addWidget(buildComposer());

    // These calls use m_thread, m_progress, m_reopen and the composer's fields, so they follow the
    // building of all of them. load() comes last because the task starts running at once, up to
    // its first wait.
    showThread();
    showState();
    load();
}

QWidget* SupportTicketDetailSheet::buildHeader() {
    auto* titles = new QWidget;
    auto* lines = new QVBoxLayout(titles);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(theme::label(support::sheetTitle(m_ticket), theme::TextRole::Subtitle));
    lines->addWidget(
        theme::label(m_ticket.value(QStringLiteral("subject")).toString(), theme::TextRole::Body));
    if (m_platformMode)
        lines->addWidget(theme::label(support::ticketOrigin(m_ticket, true),
                                      theme::TextRole::BodySmall, theme::Tone::Secondary));
    QPushButton* close = sheetIconButton(QStringLiteral("close"), QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { closeSheet(this); });
    return sheetHeader(supportAvatar(QStringLiteral("support_agent")), titles, {close});
}

// Built in platform mode only; otherwise its fields stay null, which showState() and setBusy()
// test for.
QWidget* SupportTicketDetailSheet::buildPanel() {
    m_statusField = choiceField(support::statuses());
    m_priorityField = choiceField(support::priorities());
    m_assigneeField = new QComboBox;
    // Keeps the field's width tied to a minimum of 12 characters, so a long operator name does not
    // widen the row.
    m_assigneeField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_assigneeField->setMinimumContentsLength(12);
    // activated fires for a choice made by the user and not for setCurrentIndex(). That lets
    // showState() set the fields without calling back into these handlers.
    connect(m_statusField, &QComboBox::activated, this, [this](int index) {
        m_status = m_statusField->itemData(index).toString();
        showState();
    });
    connect(m_priorityField, &QComboBox::activated, this, [this](int index) {
        m_priority = m_priorityField->itemData(index).toString();
        showChips();
    });
    connect(m_assigneeField, &QComboBox::activated, this, [this](int index) {
        // The "Unassigned" entry carries a null QVariant, which becomes nullopt here; any other
        // entry gives its id as text.
        const QVariant id = m_assigneeField->itemData(index);
        m_assignee = id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
    });

    // Two buttons do the same save: one ends the row when the fields stand side by side, the other
    // lies below them when they are stacked. One of them is visible at a time.
    m_saveInRow = theme::button(QStringLiteral("Save"));
    m_saveInRow->setIcon(
        theme::icon(QStringLiteral("save"), theme::toneColour(theme::Tone::OnAccent)));
    m_saveBelow = theme::button(QStringLiteral("Save ticket"));
    m_saveBelow->setIcon(
        theme::icon(QStringLiteral("save"), theme::toneColour(theme::Tone::OnAccent)));
    for (QPushButton* save : {m_saveInRow, m_saveBelow})
        sendOnPress(save, [this] { return saveManagement(); });

    m_panelRow = new ResponsiveRow(breakpoint::row(700), 12);
    m_panelRow->addPart(captioned(QStringLiteral("Status"), m_statusField), 1);
    m_panelRow->addPart(captioned(QStringLiteral("Priority"), m_priorityField), 1);
    m_panelRow->addPart(captioned(QStringLiteral("Assigned to"), m_assigneeField), 1);
    m_panelRow->addPart(m_saveInRow, 0, Qt::AlignBottom);
    m_panelRow->onArrangementChanged([this](bool sideBySide) {
        m_saveInRow->setVisible(sideBySide);
        m_saveBelow->setVisible(!sideBySide);
    });
    // Sets the pair for the arrangement at hand, without waiting for a change to report it.
    m_saveInRow->setVisible(m_panelRow->isSideBySide());
    m_saveBelow->setVisible(!m_panelRow->isSideBySide());

    auto* panel = new QWidget;
    theme::setSurface(panel, theme::Surface::PaleBox);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    column->addWidget(m_panelRow);
    column->addWidget(m_saveBelow);
    // No operators are loaded yet, so this gives the field its "Unassigned" entry; load() calls it
    // again with the real rows.
    showOperators();
    return panel;
}

// The note tick and its hint are built in both modes and merely hidden outside platform mode,
// because showState() and send() use m_internalNote without a null test.
QWidget* SupportTicketDetailSheet::buildComposer() {
    m_composer = new QWidget;
    auto* column = new QVBoxLayout(m_composer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_internalNote = checkBox(QStringLiteral("Private internal note"));
    connect(m_internalNote, &QCheckBox::toggled, this, [this] { showState(); });
    column->addWidget(m_internalNote);
    QLabel* hint = theme::label(QStringLiteral("School users cannot see internal notes."),
                                theme::TextRole::Caption, theme::Tone::Secondary);
    column->addWidget(hint);
    m_internalNote->setVisible(m_platformMode);
    hint->setVisible(m_platformMode);

    auto* row = new QWidget;
    auto* input = new QHBoxLayout(row);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(8);
    m_input = new QPlainTextEdit;
    // Tab leaves the field for the next control and types no tab character.
    m_input->setTabChangesFocus(true);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { fitInput(); });
    input->addWidget(m_input, 1);
    m_send = theme::button(QString());
    m_send->setIcon(theme::icon(QStringLiteral("send"), theme::toneColour(theme::Tone::OnAccent)));
    m_send->setToolTip(QStringLiteral("Send"));
    // The button has an icon and no text, so a screen reader needs the name given here.
    m_send->setAccessibleName(QStringLiteral("Send"));
    sendOnPress(m_send, [this] { return send(); });
    // Keeps the button level with the bottom of the input as that grows.
    input->addWidget(m_send, 0, Qt::AlignBottom);
    column->addWidget(row);
    fitInput();
    return m_composer;
}

// Status and priority come from the members, so a choice shows here before it is saved; category
// and route are read from the ticket as it was passed in. An empty route adds no chip, leaving
// three.
void SupportTicketDetailSheet::showChips() {
    parts::clearLater(m_chips);
    m_chips->addWidget(supportTag(support::statusText(m_status)));
    m_chips->addWidget(supportTag(m_priority));
    m_chips->addWidget(supportTag(support::categoryOf(m_ticket)));
    const QString route = m_ticket.value(QStringLiteral("current_route")).toString();
    if (!route.isEmpty())
        m_chips->addWidget(supportTag(route));
    showLayoutWidgets(m_chips);
}

// Redraws the whole thread from m_messages. While m_loading is set it leaves the list blank under
// the progress bar, so an unfinished first load is not mistaken for an empty thread.
void SupportTicketDetailSheet::showThread() {
    parts::clearLater(m_thread);
    m_progress->setVisible(m_loading);
    if (m_loading) {
        m_thread->addStretch(1);
        return;
    }
    if (m_messages.isEmpty()) {
        m_thread->addWidget(theme::label(QStringLiteral("No support messages yet."),
                                         theme::TextRole::Body, theme::Tone::Secondary));
    }
    for (const QJsonValue& message : m_messages)
        m_thread->addWidget(messageCard(message.toObject()));
    // The stretch takes the spare height, so a few cards stay at the top instead of spreading out.
    m_thread->addStretch(1);
    showLayoutWidgets(m_thread);
}

void SupportTicketDetailSheet::showOperators() {
    m_assigneeField->clear();
    m_assigneeField->addItem(QStringLiteral("Unassigned"), QVariant());
    // Index 0 is "Unassigned". With an assignee set the start is -1, no selection, until a row
    // matches: for assignee "7" and operator ids 3 and 7, the count is 2 when 7 is met, which is
    // the index its item then gets.
    int chosen = m_assignee ? -1 : 0;
    for (const QJsonValue& row : m_operators) {
        const QString id = row[QStringLiteral("id")].toVariant().toString();
        QString name = row[QStringLiteral("full_name")].toString();
        if (name.isEmpty())
            name = QStringLiteral("Platform admin");
        if (m_assignee == id)
            chosen = m_assigneeField->count();
        m_assigneeField->addItem(name, id);
    }
    // An assignee missing from the list leaves the field blank, but m_assignee is untouched, so a
    // save still sends the same id.
    m_assigneeField->setCurrentIndex(chosen);
}

// What depends on the status, the note tick and busy: the chips, the panel's choices, the reopen
// button and the composer.
void SupportTicketDetailSheet::showState() {
    showChips();
    if (m_statusField) {
        // A code not among the choices gives -1 from findData() and so a blank field, while the
        // member keeps its value.
        m_statusField->setCurrentIndex(m_statusField->findData(m_status));
        m_priorityField->setCurrentIndex(m_priorityField->findData(m_priority));
    }
    const bool settled =
        m_status == QLatin1String("resolved") || m_status == QLatin1String("closed");
    // For a school user, "resolved" shows both the reopen button and the composer, "closed" the
    // button alone, and "open" the composer alone. In platform mode the composer stays and the
    // button is hidden, as the status is set in the panel.
    m_reopen->setVisible(!m_platformMode && settled);
    m_composer->setVisible(m_platformMode || m_status != QLatin1String("closed"));
    const QString hint = m_internalNote->isChecked()
                             ? QStringLiteral("Add an internal support note…")
                             : QStringLiteral("Write a reply…");
    m_input->setPlaceholderText(hint);
    m_input->setAccessibleName(hint);
    setBusy(m_busy);
}

// The close button is not in this list, so the sheet can be closed during a request. The
// coroutines that call this therefore hold a QPointer across their waits.
void SupportTicketDetailSheet::setBusy(bool busy) {
    m_busy = busy;
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_statusField, m_priorityField, m_assigneeField, m_saveInRow, m_saveBelow, m_reopen,
             m_internalNote, m_input, m_send}) {
        if (control)
            control->setEnabled(!busy);
    }
}

// One line, growing with what is typed up to four.
void SupportTicketDetailSheet::fitInput() {
    // The style's padding (13 pixels above and below) and border come on top of the lines.
    const int lines = std::clamp(m_input->document()->lineCount(), 1, 4);
    // With a line spacing of 16 pixels, one line gives 50 and four or more give 98. From four
    // lines on, the scroll bar is allowed to appear.
    m_input->setFixedHeight(lines * m_input->fontMetrics().lineSpacing() + 34);
    m_input->setVerticalScrollBarPolicy(lines < 4 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// The height is taken when the sheet is shown, since only then is it surely placed in its window.
// A sheet that is its own window is left alone, or it would shrink to a share of itself.
void SupportTicketDetailSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWidget* top = window(); top && top != this)
        setFixedHeight(static_cast<int>(top->height() * kHeightShare));
}

QCoro::Task<void> SupportTicketDetailSheet::load() {
    // Taken before the wait, so that a later call to load() makes this ticket outdated.
    const LatestRequest::Ticket latest = m_loads.next();
    const QString id = m_ticketId;
    const bool platform = m_platformMode;
    QJsonArray messages;
    QJsonArray operators;
    std::exception_ptr failure;
    try {
        SupportService service;
        // Both reads are awaited together, and the two arrays are assigned only when both succeed.
        QCoro::Task<std::tuple<QJsonArray, QJsonArray>> reads =
            whenAll(service.messages(id), platform ? service.platformAdmins() : noRows());
        std::tie(messages, operators) = co_await std::move(reads);
    } catch (...) {
        // The error is stored and not shown here, because the sheet must first be known to exist.
        failure = std::current_exception();
    }
    // Nothing of the sheet may be touched between the wait and this test, as it may be gone by
    // now.
    if (!latest.isLatest())
        co_return; // closed, or a newer load answers instead
    m_loading = false;
    if (failure) {
        // m_messages is not changed on failure, so after a failed reload the earlier thread stays
        // in view.
        showThread();
        SnackBar::showError(this, FriendlyError::message(failure));
        co_return;
    }
    m_messages = messages;
    m_operators = operators;
    showThread();
    if (m_platformMode)
        showOperators();
}

// Text of spaces alone counts as empty and is not sent. On failure the typed text and the note
// tick stay for another try; on success both are cleared and the thread is loaded again, which
// brings in the new message.
QCoro::Task<void> SupportTicketDetailSheet::send() {
    const QString text = m_input->toPlainText().trimmed();
    if (text.isEmpty() || m_busy)
        co_return;
    const bool note = m_platformMode && m_internalNote->isChecked();
    setBusy(true);
    QPointer<SupportTicketDetailSheet> self(this);
    std::exception_ptr failure;
    try {
        SupportService service;
        co_await service.postMessage(m_ticketId, text, note);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        SnackBar::showError(this, FriendlyError::message(failure));
    } else {
        m_input->clear();
        m_internalNote->setChecked(false);
        // load() deals with its own failure, so a posted message is not reported as unsent when
        // only the reload fails. The controls stay locked until it ends, and the sheet may close
        // meanwhile, hence the second test of self.
        co_await load();
        if (!self)
            co_return;
    }
    setBusy(false);
}

QCoro::Task<void> SupportTicketDetailSheet::reopen() {
    setBusy(true);
    QPointer<SupportTicketDetailSheet> self(this);
    std::exception_ptr failure;
    try {
        SupportService service;
        co_await service.reopen(m_ticketId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        SnackBar::showError(this, FriendlyError::message(failure));
    } else {
        // The new status is set by hand after the service accepts it. showState() then hides the
        // reopen button and brings back the composer of a closed ticket; it keeps the controls
        // locked, since m_busy is still true until the last line.
        m_status = QStringLiteral("open");
        showState();
        SnackBar::show(this, QStringLiteral("Ticket reopened."));
    }
    setBusy(false);
}

// Sends assignee, priority and status together, whichever of them changed. A failure leaves the
// choices as they are, so Save can be pressed again.
QCoro::Task<void> SupportTicketDetailSheet::saveManagement() {
    setBusy(true);
    QPointer<SupportTicketDetailSheet> self(this);
    std::exception_ptr failure;
    try {
        SupportService service;
        co_await service.updateTicket(m_ticketId, m_assignee, m_priority, m_status);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        SnackBar::showError(this, FriendlyError::message(failure));
    else
        SnackBar::show(this, QStringLiteral("Support ticket updated."));
    setBusy(false);
}

} // namespace velmora::app
