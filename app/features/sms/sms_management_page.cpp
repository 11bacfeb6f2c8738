/*
 * Runs the page on which administrators pick an audience, preview and send SMS to guardians, and
 * read past attempts. load() fetches classes, contacts and history together into members, and the
 * render methods redraw the widgets from those members, so handlers change state first and redraw
 * after. Sending takes two steps: previewRecipients() stores the server's answer in m_preview, and
 * send() works from it after a confirmation. Changing the class, learner, mode or message text
 * drops the preview, so that a send cannot rest on counts for other recipients or another text.
 * m_busy disables the controls that would start a second request.
 */
#include "app/features/sms/sms_management_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/request_key.h"
#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/communications/communications_service.h"
#include "app/core/communications/sms_message.h"
#include "app/core/routing/paths.h"
#include "app/core/sms/sms_management_rules.h"
#include "app/features/sms/sms_dialogs.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/reading_page_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace velmora::app {

using communications::CommunicationsService;
using theme::TextRole;
using theme::Tone;

namespace {

// What one load reads.
struct SmsLoad {
    QJsonArray classes;
    // The one part read for the chosen class; classes and history are read without it.
    QJsonArray contacts;
    QJsonArray history;
};

// The checked flag and the filled style both express the selection. Code that changes the
// selection of a kept chip must set both, as render() and renderSend() do.
QPushButton* chip(const QString& text, bool selected) {
    QPushButton* button =
        theme::button(text, selected ? theme::ButtonStyle::Filled : theme::ButtonStyle::Outlined);
    button->setCheckable(true);
    button->setChecked(selected);
    return button;
}

GlassCard* card(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt, false, {}});
}

QWidget* chipRow(const QList<QWidget*>& chips) {
    auto* row = new QWidget;
    auto* layout = new FlowLayout(row, 8);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* item : chips)
        layout->addWidget(item);
    return row;
}

QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

} // namespace

SmsManagementPage::SmsManagementPage(QWidget* parent)
    : WorkspacePage(parent) {
    setSubtitle(QStringLiteral("Arkesel \u00b7 Sender: VELMORA \u00b7 School administrators only"));
    // The page shows a load in its own busy bar and keeps its tabs in view.
    setBusyLook(Busy::InPage);
    QVBoxLayout* layout = body();

    auto* audience = new QWidget;
    m_audience = new QVBoxLayout(audience);
    m_audience->setContentsMargins(0, 0, 0, 0);
    m_audience->setSpacing(8);
    layout->addWidget(card(audience));

    QList<QWidget*> tabs;
    // The order must match the values of Tab, because the click handler turns the index straight
    // into a Tab and render() compares it back.
    const QStringList tabNames{QStringLiteral("Guardian Contacts"), QStringLiteral("Send SMS"),
                               QStringLiteral("SMS History")};
    for (int index = 0; index < tabNames.size(); ++index) {
        QPushButton* tab = chip(tabNames.at(index), index == 0);
        connect(tab, &QPushButton::clicked, this, [this, index] {
            m_tab = Tab(index);
            render();
        });
        m_tabButtons.append(tab);
        tabs.append(tab);
    }
    m_refresh = theme::button(QStringLiteral("Refresh"), theme::ButtonStyle::Text);
    // Refresh shares the row with the tabs but stays out of m_tabButtons, so render() never gives
    // it the look of a selected tab.
    tabs.append(m_refresh);
    layout->addWidget(chipRow(tabs));

    m_busyBar = busyBar(4);
    layout->addWidget(m_busyBar);
    m_error = theme::label(QString(), TextRole::Body, Tone::Error);
    m_result = new StatusLine;
    layout->addWidget(m_error);
    layout->addWidget(m_result);

    // The tabs have to be built before the first render(), which uses their widgets without
    // checking most of them.
    m_contactsTab = buildContactsTab();
    m_sendTab = buildSendTab();
    m_historyTab = buildHistoryTab();
    layout->addWidget(m_contactsTab);
    layout->addWidget(m_sendTab);
    layout->addWidget(m_historyTab);

    layout->addWidget(
        theme::label(QStringLiteral("Parent portal accounts are optional for school SMS. Approved "
                                    "results notifications and parent portal invitations remain in "
                                    "their existing secure workflows."),
                     TextRole::BodySmall, Tone::Secondary));
    QPushButton* portal = theme::button(QStringLiteral("Portal Access"), theme::ButtonStyle::Text);
    connect(portal, &QPushButton::clicked, this,
            [this] { page_parts::goTo(this, paths::portalAccess); });
    layout->addWidget(portal, 0, Qt::AlignLeft);

    setReload([this] { load(); }, m_refresh);
    // Loads and the page's own requests both end up in setBusy(), so one flag governs the busy bar
    // and the buttons, and each change of it redraws the page.
    connect(this, &WorkspacePage::loadingChanged, this, [this](bool loading) { setBusy(loading); });
    // Drawing first gives the page its empty state before the first read begins.
    render();
    load();
}

QCoro::Task<void> SmsManagementPage::load() {
    setError(std::nullopt);
    // The class is copied into the read, so it asks for the audience that was chosen when the load
    // began, even if m_class changes afterwards.
    Read<SmsLoad> read = [classId = m_class]() -> QCoro::Task<SmsLoad> {
        CommunicationsService service;
        // The three results have the same type, so the compiler would not notice a swap. The order
        // of the calls here must stay that of the members in the tie below.
        QCoro::Task<std::tuple<QJsonArray, QJsonArray, QJsonArray>> reads =
            whenAll(service.adminClasses(), service.guardianSmsContacts(classId),
                    service.guardianSmsHistory());
        SmsLoad loaded;
        std::tie(loaded.classes, loaded.contacts, loaded.history) = co_await std::move(reads);
        co_return loaded;
    };
    co_await loadLatest<SmsLoad>(std::move(read), [this](SmsLoad loaded) {
        m_classes = loaded.classes;
        m_contacts = loaded.contacts;
        // The search is built from the contact list, so it has to be made anew whenever m_contacts
        // is replaced.
        m_contactSearch = sms::ContactSearch(m_contacts);
        m_history = loaded.history;
        m_loaded = true;
        // The preview was worked out before this data arrived; dropping it makes the user ask
        // again before sending.
        m_preview.reset();
        // The chosen learner is kept only while the new contacts still hold that student. If "s1"
        // was chosen and the new list has just "s2" and "s3", the choice is cleared. With no
        // learner chosen the loop finds nothing and the reset changes nothing.
        bool learnerFound = false;
        for (const QJsonValue& contact : m_contacts)
            learnerFound =
                learnerFound || (m_learner && field(contact.toObject(), "studentId") == *m_learner);
        if (!learnerFound)
            m_learner.reset();
    });
}

// No class id means all classes. A call made while busy or for the class already chosen does
// nothing, so the current choices and messages stay. Otherwise everything tied to the old audience
// is cleared before the new contacts are read.
QCoro::Task<void> SmsManagementPage::selectAudience(std::optional<QString> classId) {
    if (m_busy || classId == m_class)
        co_return;
    m_class = std::move(classId);
    m_learner.reset();
    m_page = 0;
    m_preview.reset();
    setError(std::nullopt);
    setResult(std::nullopt);
    // Clearing by code does not emit textEdited, so the handler that drops the learner and redraws
    // does not run here.
    m_learnerSearch->clear();
    co_await load();
}

QString SmsManagementPage::audienceLabel() const {
    return sms::audienceLabel(m_classes, m_class);
}

// Typing calls this at each change of the message. The early return spares a redraw of the whole
// send tab when there is no preview to drop.
void SmsManagementPage::invalidatePreview() {
    if (!m_preview)
        return;
    m_preview.reset();
    renderSend();
}

// Takes a learner from a suggestion, or nothing when the search text is edited after a choice. The
// preview goes in both cases, since it counted the guardian of the former choice.
void SmsManagementPage::chooseLearner(std::optional<QString> learnerId) {
    m_learner = std::move(learnerId);
    m_preview.reset();
    renderSend();
}

// Decides both whether the send button is enabled and whether send() goes ahead. It has to be
// false without a preview, because send() reads m_preview right after this check.
bool SmsManagementPage::sendingAllowed() const {
    return !m_busy && sms::sendingAllowed(m_preview, m_individual, m_learner);
}

// The checks run on the trimmed text, and that same text is sent to the server. A message of
// spaces alone is thus refused as empty, and blanks at either end do not count towards the limit.
// Both refusals return before the page turns busy, leaving the held preview as it was.
QCoro::Task<void> SmsManagementPage::previewRecipients() {
    const QString message = m_message->toPlainText().trimmed();
    if (message.isEmpty() || message.size() > communications::smsMessageLimit ||
        communications::containsLink(message)) {
        setError(QStringLiteral("Use 1\u2013320 characters without web links."));
        co_return;
    }
    if (m_individual && !m_learner) {
        setError(QStringLiteral("Select one student from the search results."));
        co_return;
    }
    // The page may be destroyed while the request is waiting. After each wait the guarded pointer
    // is tested before any member is touched, on the failure path as well.
    QPointer<SmsManagementPage> self(this);
    setBusy(true);
    setError(std::nullopt);
    setResult(std::nullopt);
    m_preview.reset();
    try {
        CommunicationsService service;
        // The learner can be read here without a test because individual mode with no learner has
        // already returned above.
        const QJsonObject reply =
            m_individual
                ? co_await service.previewIndividualGuardianSms(m_class, message, *m_learner)
                : co_await service.previewGuardianSms(m_class, message);
        if (!self)
            co_return;
        m_preview = reply;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        setError(FriendlyError::message(error));
    }
    // This redraw is what puts the new preview on the screen and enables sending; the lines above
    // only store the reply.
    setBusy(false);
}

QCoro::Task<void> SmsManagementPage::send() {
    if (!sendingAllowed())
        co_return;
    QPointer<SmsManagementPage> self(this);
    // A copy, because m_preview can be reset while the dialog is open, and both the audience text
    // and the dialog depend on it.
    const QJsonObject preview = *m_preview;
    const QString audience =
        m_individual ? QStringLiteral("Individual: ") +
                           sms::replyText(preview, QStringLiteral("selectedStudentName"))
                     : audienceLabel();
    const bool confirmed = co_await confirmGuardianSend(this, audience, preview);
    if (!self || !confirmed)
        co_return;
    const QString message = m_message->toPlainText().trimmed();
    const std::optional<QString> classId = m_class;
    // A learner chosen earlier stays in m_learner when the mode switches to bulk. Taking it only
    // in individual mode keeps it out of both the request and the key.
    const std::optional<QString> learner = m_individual ? m_learner : std::nullopt;
    // A retry of the same message to the same recipients keeps the key of the attempt, so the
    // server answers it from its record instead of sending again.
    const QString key = m_attempt.keyFor(
        classId.value_or(QString()) + QLatin1Char('/') + learner.value_or(QString()), message);
    setBusy(true);
    m_preview.reset();
    setError(std::nullopt);
    try {
        CommunicationsService service;
        const QJsonObject reply =
            learner ? co_await service.sendIndividualGuardianSms(classId, message, *learner, key)
                    : co_await service.sendGuardianSms(classId, message, key);
        if (!self)
            co_return;
        // The server has answered, so this attempt is over and its key is not held for a retry.
        m_attempt.settle();
        setResult(
            QStringLiteral(
                "Submitted: %1, failed: %2, duplicates blocked: %3. Submission is not handset "
                "delivery.")
                .arg(sms::replyCount(reply, QStringLiteral("submitted")))
                .arg(sms::replyCount(reply, QStringLiteral("failed")))
                .arg(sms::replyCount(reply, QStringLiteral("duplicates"))));
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // An unsettled failure leaves the attempt open, so that sending the same text to the same
        // recipients again uses the same key. Settling here in every case would lose that
        // protection against a double send.
        if (!isUnsettledSendFailure(error))
            m_attempt.settle();
        setError(FriendlyError::message(error));
    }
    setBusy(false);
}

void SmsManagementPage::setBusy(bool busy) {
    m_busy = busy;
    render();
}

// No value empties the label and hides it too, so it takes no room in the layout.
void SmsManagementPage::setError(std::optional<QString> error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void SmsManagementPage::setResult(std::optional<QString> result, StatusLine::Kind kind) {
    m_result->tell(result.value_or(QString()), kind);
}

// Redraws the page from its members and can be called at any time after construction. It starts no
// request, so a busy change may call it freely.
void SmsManagementPage::render() {
    m_busyBar->setVisible(m_busy);
    m_refresh->setEnabled(!m_busy);
    for (int index = 0; index < m_tabButtons.size(); ++index) {
        const bool selected = index == int(m_tab);
        // The tabs are checkable, so a click on the selected one unchecks it by itself. Setting
        // the flag from m_tab puts it back.
        m_tabButtons.at(index)->setChecked(selected);
        theme::setButtonStyle(m_tabButtons.at(index),
                              selected ? theme::ButtonStyle::Filled : theme::ButtonStyle::Outlined);
    }
    // The contacts stay hidden until a first load has succeeded, so an unread list is not taken
    // for an empty one.
    m_contactsTab->setVisible(m_tab == Tab::Contacts && m_loaded);
    m_sendTab->setVisible(m_tab == Tab::Send);
    m_historyTab->setVisible(m_tab == Tab::History);
    renderAudience();
    renderContacts();
    renderSend();
    renderHistory();
}

// Throws away the audience controls and builds them again, because the classes on offer come from
// the loaded data. Nothing outside this method may hold on to one of its widgets.
void SmsManagementPage::renderAudience() {
    parts::clearLater(m_audience);
    m_audience->addWidget(theme::label(QStringLiteral("Choose SMS recipients"), TextRole::Heading));
    m_audience->addWidget(
        theme::label(QStringLiteral("Choose one class or all classes. Only guardians with recorded "
                                    "permission are eligible to receive SMS."),
                     TextRole::Body, Tone::Secondary));
    QList<QWidget*> chips;
    QPushButton* all = chip(QStringLiteral("All classes \u00b7 Bulk"), !m_class);
    all->setEnabled(!m_busy);
    connect(all, &QPushButton::clicked, this, [this] { selectAudience(std::nullopt); });
    chips.append(all);
    for (const int number : {7, 8, 9}) {
        const std::optional<QJsonObject> bound = sms::basicClass(m_classes, number);
        // Without a matching class the id is empty, but the chip is then disabled and unselected,
        // so that empty id is not passed on by a click.
        const QString id = bound ? field(*bound, "id") : QString();
        QPushButton* basic = chip(QStringLiteral("Basic %1").arg(number), bound && m_class == id);
        basic->setEnabled(!m_busy && bound);
        connect(basic, &QPushButton::clicked, this, [this, id] { selectAudience(id); });
        chips.append(basic);
    }
    m_audience->addWidget(chipRow(chips));
    const QJsonArray others = sms::otherClasses(m_classes);
    if (!others.isEmpty()) {
        auto* other = new QComboBox;
        other->setAccessibleName(QStringLiteral("Other class (optional)"));
        other->setFocusPolicy(Qt::StrongFocus);
        other->addItem(QStringLiteral("Select another class"), QString());
        for (const QJsonValue& value : others)
            other->addItem(field(value.toObject(), "name"), field(value.toObject(), "id"));
        // Index 0 is the prompt, so a real class is found at 1 or above. With two classes listed,
        // the second is at 2 and is shown; a class not in the list gives -1 and falls back to the
        // prompt.
        const int shown = m_class ? other->findData(*m_class) : -1;
        other->setCurrentIndex(shown > 0 ? shown : 0);
        other->setEnabled(!m_busy);
        // activated comes only from a user's choice, so setting the index from code starts no
        // load. The prompt carries an empty id and is ignored.
        connect(other, &QComboBox::activated, this, [this, other] {
            const QString id = other->currentData().toString();
            if (!id.isEmpty())
                selectAudience(id);
        });
        m_audience->addWidget(captioned(QStringLiteral("Other class (optional)"), other));
    }
    m_audience->addWidget(
        theme::label(QStringLiteral("Selected: ") + audienceLabel(), TextRole::BodyStrong));
    if (!m_class)
        m_audience->addWidget(
            theme::label(QStringLiteral("Bulk means all eligible classes, not all stored phone "
                                        "numbers. The server limits each send batch to 100 unique "
                                        "numbers."),
                         TextRole::BodySmall, Tone::Secondary));
}

QWidget* SmsManagementPage::buildSendTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        theme::label(QStringLiteral("Send to one student guardian, a class, or all classes. Shared "
                                    "numbers are counted once; an opt-out on any linked record "
                                    "excludes that number."),
                     TextRole::Body, Tone::Secondary));
    m_modes = new QWidget;
    auto* modes = new FlowLayout(m_modes, 8);
    modes->setContentsMargins(0, 0, 0, 0);
    m_individualChip = chip(QStringLiteral("Individual student / guardian"), false);
    m_bulkChip = chip(QStringLiteral("Selected class / Bulk"), true);
    for (QPushButton* mode : {m_individualChip, m_bulkChip}) {
        // Each handler keeps its own copy of the mode it stands for, so one loop can serve both
        // chips.
        const bool individual = mode == m_individualChip;
        connect(mode, &QPushButton::clicked, this, [this, individual] {
            m_individual = individual;
            m_preview.reset();
            renderSend();
        });
        modes->addWidget(mode);
    }
    layout->addWidget(m_modes);

    // One learner's guardian: a search with suggestions and the learner chosen.
    m_individualBox = new QWidget;
    auto* individual = new QVBoxLayout(m_individualBox);
    individual->setContentsMargins(0, 0, 0, 0);
    individual->setSpacing(6);
    individual->addWidget(theme::label(
        QStringLiteral("Find one student (only their verified guardian will be considered)"),
        TextRole::Body));
    m_learnerSearch = textField(QStringLiteral("Search by student name"));
    // Editing the name after a choice withdraws that choice, so the learner used for sending never
    // differs from a name being typed. Both branches redraw, which refreshes the suggestions.
    connect(m_learnerSearch, &QLineEdit::textEdited, this, [this] {
        if (m_learner)
            chooseLearner(std::nullopt);
        else
            renderSend();
    });
    individual->addWidget(captioned(QStringLiteral("Search by student name"), m_learnerSearch));
    auto* suggestions = new QWidget;
    m_suggestions = new QVBoxLayout(suggestions);
    m_suggestions->setContentsMargins(0, 0, 0, 0);
    m_suggestions->setSpacing(0);
    individual->addWidget(suggestions);
    m_chosenLearner = theme::label(QString(), TextRole::Body);
    individual->addWidget(m_chosenLearner);
    layout->addWidget(m_individualBox);
    m_audienceLine = theme::label(QString(), TextRole::BodyStrong);
    layout->addWidget(m_audienceLine);

    m_message = notesField(QStringLiteral("School announcement"), 3);
    m_messageCount =
        theme::label(QStringLiteral("0/320"), TextRole::Caption, Tone::Secondary, false);
    // Cuts an overlong text, updates the counter and drops the preview. With a limit of 320,
    // pasting 325 characters keeps the first 320 and moves the cursor to the end.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_message->toPlainText();
        if (text.size() > communications::smsMessageLimit) {
            // Without the blocker, setPlainText would emit textChanged and enter this handler
            // again from within itself.
            QSignalBlocker block(m_message);
            m_message->setPlainText(text.left(communications::smsMessageLimit));
            m_message->moveCursor(QTextCursor::End);
        }
        // The count is read from the field again because the text taken above may since have been
        // cut.
        m_messageCount->setText(QStringLiteral("%1/%2")
                                    .arg(m_message->toPlainText().size())
                                    .arg(communications::smsMessageLimit));
        invalidatePreview();
    });
    connect(m_message, &QPlainTextEdit::selectionChanged, this, [this] { invalidatePreview(); });
    layout->addWidget(captioned(QStringLiteral("School announcement"), m_message));
    layout->addWidget(m_messageCount, 0, Qt::AlignRight);
    layout->addWidget(theme::label(
        QStringLiteral("Do not include marks, private student information, passwords or links."),
        TextRole::Caption, Tone::Secondary));
    m_previewButton =
        theme::button(QStringLiteral("Preview recipients and cost"), theme::ButtonStyle::Outlined);
    sendOnPress(m_previewButton, [this] { return previewRecipients(); });
    m_sendButton = theme::button(QStringLiteral("Confirm and send SMS"));
    sendOnPress(m_sendButton, [this] { return send(); });
    layout->addWidget(chipRow({m_previewButton, m_sendButton}));
    auto* previewLines = new QWidget;
    m_previewLines = new QVBoxLayout(previewLines);
    m_previewLines->setContentsMargins(0, 0, 0, 0);
    m_previewLines->setSpacing(4);
    layout->addWidget(previewLines);
    return tab;
}

// Brings the whole send tab in line with the mode, search text, learner and preview. It also runs
// on its own, without render(), when only this tab is affected.
void SmsManagementPage::renderSend() {
    // m_previewLines is the last member that buildSendTab() sets, so once it exists the other
    // widgets used here do too.
    if (!m_previewLines)
        return;
    for (QPushButton* mode : {m_individualChip, m_bulkChip}) {
        const bool selected = (mode == m_individualChip) == m_individual;
        mode->setEnabled(!m_busy);
        mode->setChecked(selected);
        theme::setButtonStyle(mode,
                              selected ? theme::ButtonStyle::Filled : theme::ButtonStyle::Outlined);
    }
    m_individualBox->setVisible(m_individual);
    m_audienceLine->setVisible(!m_individual);
    m_audienceLine->setText(QStringLiteral("Audience: ") + audienceLabel());

    parts::clearLater(m_suggestions);
    for (const QJsonValue& value : sms::learnerSuggestions(m_contacts, m_learnerSearch->text())) {
        const QJsonObject contact = value.toObject();
        QPushButton* suggestion =
            theme::button(field(contact, "studentName") + QStringLiteral(" (") +
                              field(contact, "className") + QLatin1Char(')'),
                          theme::ButtonStyle::Text);
        const QString id = field(contact, "studentId");
        connect(suggestion, &QPushButton::clicked, this, [this, id] { chooseLearner(id); });
        m_suggestions->addWidget(suggestion, 0, Qt::AlignLeft);
    }
    // Looks the learner up in the loaded contacts, so the name, class and permission shown are
    // those of the latest load. The label falls back to the prompt when no learner is chosen or
    // none matches.
    std::optional<QJsonObject> chosen;
    for (const QJsonValue& value : m_contacts)
        if (m_learner && field(value.toObject(), "studentId") == *m_learner)
            chosen = value.toObject();
    if (!chosen) {
        m_chosenLearner->setText(QStringLiteral("Choose a student from the search results."));
        theme::setTone(m_chosenLearner, Tone::Warning);
    } else {
        // Passing all three texts to one arg call fills the places in a single pass, so a "%2"
        // inside a name is left alone.
        m_chosenLearner->setText(QStringLiteral("Selected: %1 \u00b7 %2 \u00b7 SMS permission: %3")
                                     .arg(field(*chosen, "studentName"),
                                          field(*chosen, "className"),
                                          sms::permissionWord(*chosen)));
        theme::setTone(m_chosenLearner, Tone::Normal);
    }

    m_previewButton->setEnabled(!m_busy);
    m_sendButton->setEnabled(sendingAllowed());
    // The old lines are cleared before the test for a preview, so dropping the preview also
    // removes its figures from the screen.
    parts::clearLater(m_previewLines);
    if (!m_preview)
        return;
    const QJsonObject& reply = *m_preview;
    const QStringList lines{
        QStringLiteral("Audience: ") +
            (m_individual ? sms::replyText(reply, QStringLiteral("selectedStudentName"))
                          : audienceLabel()),
        QStringLiteral("Unique eligible numbers: ") +
            sms::replyText(reply, QStringLiteral("eligible")),
        QStringLiteral("Students with contacts in selected class: ") +
            sms::replyText(reply, QStringLiteral("linkedStudents")),
        QStringLiteral("Estimated SMS units: ") +
            sms::replyText(reply, QStringLiteral("estimatedSmsUnits")),
        QStringLiteral("SMS encoding: ") + sms::replyText(reply, QStringLiteral("encoding")),
        QStringLiteral("Sender approval configured: ") +
            (reply.value(QStringLiteral("senderIdApproved")) == QJsonValue(true)
                 ? QStringLiteral("Yes")
                 : QStringLiteral("No"))};
    for (const QString& line : lines)
        m_previewLines->addWidget(theme::label(line, TextRole::Body));
    m_previewLines->addWidget(
        theme::label(QStringLiteral("Preview only \u2014 nothing has been sent."),
                     TextRole::BodyStrong, Tone::Accent));
}

QWidget* SmsManagementPage::buildHistoryTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::label(
        QStringLiteral("Most recent 100 SMS attempts. For privacy, only the final four "
                       "digits are shown."),
        TextRole::Body, Tone::Secondary));
    m_historyList = new LongList(8);
    // This label stands in for the list when there are no rows, so renderHistory() needs no branch
    // for an empty history.
    m_historyList->setEmpty(theme::label(QStringLiteral("No school SMS attempts recorded yet."),
                                         TextRole::Body, Tone::Secondary));
    layout->addWidget(m_historyList);
    return tab;
}

void SmsManagementPage::renderHistory() {
    // Both functions below keep this copy, so rows and keys come from the same array even if
    // m_history is replaced before they are called. QJsonArray shares its data, which makes the
    // copies cheap.
    const QJsonArray history = m_history;
    m_historyList->setRows(
        int(history.size()),
        [history](int index) {
            const QJsonObject row = history.at(index).toObject();
            auto* content = new QWidget;
            auto* layout = new QVBoxLayout(content);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(2);
            layout->addWidget(
                theme::label(QStringLiteral("Phone ending %1 \u00b7 %2")
                                 .arg(field(row, "phone_last4"), field(row, "status")),
                             TextRole::BodyStrong));
            const QString subtitle = joinPresent(
                {field(row, "created_at"), field(row, "error_code")}, QStringLiteral(" \u00b7 "));
            layout->addWidget(theme::label(subtitle, TextRole::Caption, Tone::Secondary));
            // The cast fixes the return type of the function as QWidget*; without it the type
            // would be deduced as GlassCard*.
            return static_cast<QWidget*>(card(content));
        },
        [history](int index) { return LongList::keyOf(history.at(index).toObject()); });
}

} // namespace velmora::app
