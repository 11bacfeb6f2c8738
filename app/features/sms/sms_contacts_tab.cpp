// The guardian contacts tab of the SMS management page: search, pages, consent for one contact
// or up to 100 at once, and the guardian's phone.
#include "app/core/common/row_values.h"
#include "app/core/communications/communications_service.h"
#include "app/core/sms/sms_management_rules.h"
#include "app/features/sms/sms_dialogs.h"
#include "app/features/sms/sms_management_page.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/expandable_section.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace velmora::app {

using communications::CommunicationsService;
using theme::TextRole;
using theme::Tone;

namespace {

// Short form for reading one column of a contact as text, used here for names, phones and ids
// alike.
QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

// Only a JSON true counts as permission. A missing key, null, the number 1 or the text "true" is
// read as no permission.
bool optedIn(const QJsonObject& contact) {
    return contact.value(QStringLiteral("optedIn")) == QJsonValue(true);
}

// The label and the icon telling a contact's permission: recorded, withdrawn for its number (by
// this guardian or through another learner on the same number), or not recorded.
QLabel* permissionLine(const QJsonObject& contact) {
    // Permission is tested before withdrawal, so a contact for which both hold is shown as
    // recorded. An empty source is written as "verified".
    if (optedIn(contact)) {
        const QString source = field(contact, "consentSource");
        return theme::label(QStringLiteral("SMS permission: recorded (%1)")
                                .arg(source.isEmpty() ? QStringLiteral("verified") : source),
                            TextRole::Body, Tone::Success);
    }
    if (sms::withdrawn(contact))
        return theme::label(QStringLiteral("SMS permission: withdrawn for this number"),
                            TextRole::Body, Tone::Danger);
    return theme::label(QStringLiteral("SMS permission: not recorded"), TextRole::Body,
                        Tone::Warning);
}

// Tests the same states in the same order as permissionLine(). A change to one must be made in the
// other, or a card's icon and text would disagree.
QLabel* permissionIcon(const QJsonObject& contact) {
    QLabel* status = nullptr;
    if (optedIn(contact)) {
        status = theme::iconLabel(QStringLiteral("check_circle"), theme::toneColour(Tone::Success));
        status->setToolTip(QStringLiteral("SMS permission recorded"));
    } else if (sms::withdrawn(contact)) {
        status = theme::iconLabel(QStringLiteral("block"), theme::toneColour(Tone::Danger));
        status->setToolTip(QStringLiteral("SMS permission withdrawn"));
    } else {
        status = theme::iconLabel(QStringLiteral("info"), theme::toneColour(Tone::Warning));
        status->setToolTip(QStringLiteral("SMS permission not recorded"));
    }
    return status;
}

QWidget* buttonRow(const QList<QWidget*>& buttons) {
    auto* row = new QWidget;
    auto* layout = new FlowLayout(row, 8);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* button : buttons)
        layout->addWidget(button);
    return row;
}

} // namespace

// Builds the parts that stay: the intro, the search field and three empty places for the header
// rows, the cards and the pager. renderContacts() fills those places. The search field is outside
// them, so it keeps its text and cursor while the results are redrawn on each keystroke.
QWidget* SmsManagementPage::buildContactsTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::label(
        QStringLiteral("Guardian contacts are available without parent portal accounts. "
                       "Only contacts with recorded SMS permission can receive messages."),
        TextRole::Body, Tone::Secondary));
    m_search = textField(QStringLiteral("Search guardian, student, phone or class"));
    m_search->setPlaceholderText(QStringLiteral("Search guardian, student, phone or class"));
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // A new search can leave fewer pages than the one being shown, so it starts again at the
        // first.
        m_page = 0;
        renderContacts();
    });
    layout->addWidget(m_search);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_contactsList = new QVBoxLayout;
    m_contactsList->setSpacing(8);
    // Keeps its cards between redraws by key, whereas the layouts above and below it are emptied
    // and filled anew each time.
    m_contactCards = new LongList(8);
    m_contactCards->setEmpty(theme::label(QStringLiteral("No contacts match this search or class."),
                                          TextRole::Body, Tone::Secondary));
    m_contactsPager = new QVBoxLayout;
    column->addLayout(m_contactsList);
    column->addWidget(m_contactCards);
    column->addLayout(m_contactsPager);
    layout->addWidget(list);
    return tab;
}

// Draws the tab from the search text, the page, the page size, the selection and the busy flag.
// Handlers change one of these and call this method; they don't alter the widgets themselves,
// apart from the tick that contactCard() takes back.
void SmsManagementPage::renderContacts() {
    // The list doesn't exist until buildContactsTab() has run, so a call before that does nothing.
    if (!m_contactsList)
        return;
    // The page size box and the buttons in these layouts call this method from their own signals.
    // Deleting them at once would destroy the sender while its signal is still being handled.
    parts::clearLater(m_contactsList);
    parts::clearLater(m_contactsPager);
    const QJsonArray matches = m_contactSearch.matching(m_search->text());
    // Counts over all matches and not just the page shown: with 60 matches on several pages, of
    // which 45 have permission, the line reads "60 contacts · 45 with SMS permission".
    int recorded = 0;
    for (const QJsonValue& value : matches)
        recorded += optedIn(value.toObject()) ? 1 : 0;

    auto* countRow = new QWidget;
    auto* countLayout = new QHBoxLayout(countRow);
    countLayout->setContentsMargins(0, 0, 0, 0);
    countLayout->addWidget(theme::label(QStringLiteral("%1 contacts \u00b7 %2 with SMS permission")
                                            .arg(matches.size())
                                            .arg(recorded),
                                        TextRole::BodyStrong),
                           1);
    auto* size = new QComboBox;
    size->setAccessibleName(QStringLiteral("Contacts per page"));
    size->setFocusPolicy(Qt::StrongFocus);
    for (const int choice : sms::pageSizes)
        size->addItem(QStringLiteral("%1 per page").arg(choice), choice);
    // The box is new on each redraw, so the choice in force has to be set again. It is found by
    // the number stored with the entry, not by its text.
    size->setCurrentIndex(size->findData(m_pageSize));
    // activated is sent for a choice by the user and not for setCurrentIndex(), so setting the box
    // up can't start another redraw.
    connect(size, &QComboBox::activated, this, [this, size] {
        m_pageSize = size->currentData().toInt();
        // The same page number would stand for other contacts under a new size, so paging starts
        // again.
        m_page = 0;
        renderContacts();
    });
    countLayout->addWidget(size);
    m_contactsList->addWidget(countRow);

    // Zero rows bring up the list's own empty text. The selection buttons and the pager are left
    // out, but m_selection keeps its ids for when the search is changed.
    if (matches.isEmpty()) {
        m_contactCards->setRows(0, {});
        showAddedRows(m_contactsList);
        return;
    }
    QPushButton* selectEligible =
        theme::button(QStringLiteral("Select eligible filtered contacts (max 100)"),
                      theme::ButtonStyle::Outlined);
    selectEligible->setEnabled(!m_busy);
    // Works on all the matches of this search, including those on other pages, and starts from the
    // current selection. The handler has its own copy of matches, so it acts on the list the
    // button was drawn for.
    connect(selectEligible, &QPushButton::clicked, this, [this, matches] {
        m_selection = sms::withEligibleSelected(m_selection, matches);
        renderContacts();
    });
    QPushButton* clear = theme::button(QStringLiteral("Clear selection"), theme::ButtonStyle::Text);
    clear->setEnabled(!m_busy);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_selection.clear();
        renderContacts();
    });
    // The number covers the whole selection, including contacts that the search hides or that are
    // on another page, as these are sent as well.
    QPushButton* record =
        theme::button(QStringLiteral("Record verified consent (%1)").arg(m_selection.size()),
                      theme::ButtonStyle::Filled);
    record->setEnabled(!m_busy && !m_selection.isEmpty());
    sendOnPress(record, [this] { return recordBulkConsent(); });
    m_contactsList->addWidget(buttonRow({selectEligible, clear, record}));
    m_contactsList->addWidget(
        theme::label(QStringLiteral("Select only contacts whose actual permission you can "
                                    "confirm. Existing opt-outs must be reviewed individually."),
                     TextRole::BodySmall, Tone::Secondary));

    // Gives the slice of matches to draw. If first is 50 and shown is 3, the loop takes the
    // indexes 50, 51 and 52, so a last page that isn't full never reads past the end.
    const sms::ContactsPage page = sms::contactsPage(int(matches.size()), m_pageSize, m_page);
    QList<QJsonObject> shown;
    for (int index = page.first; index < page.first + page.shown; ++index)
        shown.append(matches.at(index).toObject());
    // A card shows its contact, whether it is selected and whether the page is busy: a redraw
    // that changes none of these keeps it.
    m_contactCards->setRows(
        int(shown.size()), [this, shown](int index) { return contactCard(shown.at(index)); },
        [this, shown](int index) {
            // The marks are added to the contact's own key: a selected contact on a busy page ends
            // in "+~", and in "+" once the page is free again. That changed key is what makes the
            // list draw the card anew with its buttons enabled. A new kind of state shown on the
            // card needs a mark here as well.
            const QJsonObject& contact = shown.at(index);
            return LongList::keyOf(contact) +
                   (m_selection.contains(field(contact, "studentId")) ? QStringLiteral("+")
                                                                      : QString()) +
                   (m_busy ? QStringLiteral("~") : QString());
        });
    m_contactsPager->addWidget(contactsPager(int(matches.size())));
    showAddedRows(m_contactsList);
    showAddedRows(m_contactsPager);
}

// Draws one contact from its row plus m_selection and m_busy. Its handlers copy the contact or its
// id, as the reference passed in is not valid after the call.
QWidget* SmsManagementPage::contactCard(const QJsonObject& contact) {
    const QString id = field(contact, "studentId");
    // Trimmed first, so a name or phone made up of spaces is shown as missing and not as a blank.
    const QString guardian = field(contact, "guardianName").trimmed();
    const QString phone = field(contact, "phone").trimmed();

    auto* body = new QWidget;
    auto* details = new QVBoxLayout(body);
    details->setContentsMargins(0, 4, 0, 0);
    details->setSpacing(4);
    details->addWidget(
        theme::label(QStringLiteral("Guardian: ") +
                         (guardian.isEmpty() ? QStringLiteral("Not recorded") : guardian),
                     TextRole::Body));
    details->addWidget(theme::label(QStringLiteral("Phone: ") +
                                        (phone.isEmpty() ? QStringLiteral("Missing") : phone),
                                    TextRole::Body));
    details->addWidget(permissionLine(contact));
    QPushButton* edit = theme::button(QStringLiteral("Edit phone"), theme::ButtonStyle::Text);
    edit->setEnabled(!m_busy);
    sendOnPress(edit, [this, contact] { return editPhone(contact); });
    // The label follows optedIn(), the same test by which updateConsent() picks its direction, so
    // the button does what it says.
    QPushButton* consent = theme::button(optedIn(contact) ? QStringLiteral("Withdraw SMS consent")
                                                          : QStringLiteral("Record SMS consent"),
                                         theme::ButtonStyle::Text);
    consent->setEnabled(!m_busy);
    sendOnPress(consent, [this, contact] { return updateConsent(contact); });
    details->addWidget(buttonRow({edit, consent}));

    const QString learner = field(contact, "studentName");
    auto* section = new ExpandableSection(
        learner.isEmpty() ? QStringLiteral("Student") : learner,
        field(contact, "className") + QStringLiteral(" \u00b7 ") +
            (guardian.isEmpty() ? QStringLiteral("Guardian not named") : guardian),
        body);

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Contacts whose consent can't be recorded get no box at all, so they can't be ticked for the
    // bulk update.
    if (sms::canRecordConsent(contact)) {
        auto* pick = new QCheckBox;
        pick->setAccessibleName(QStringLiteral("Select ") + learner);
        pick->setChecked(m_selection.contains(id));
        pick->setEnabled(!m_busy);
        // clicked comes from the user's press and not from setChecked(), so taking the tick back
        // below doesn't run this handler again.
        connect(pick, &QCheckBox::clicked, this, [this, id, pick](bool checked) {
            // When the selection is already at the limit, a further tick is taken back and the id
            // is not added. Unticking is still possible at the limit, as this test applies to
            // ticks only.
            if (checked && m_selection.size() >= sms::consentBatchLimit)
                pick->setChecked(false);
            else if (checked)
                m_selection.insert(id);
            else
                m_selection.remove(id);
            // Brings the count on the record button up to date, and its enabled state when the
            // first contact is ticked or the last one unticked.
            renderContacts();
        });
        layout->addWidget(pick, 0, Qt::AlignTop);
    }
    layout->addWidget(section, 1);
    layout->addWidget(permissionIcon(contact), 0, Qt::AlignTop);
    return new GlassCard(row, GlassCardOptions{QMargins(16, 12, 16, 12), std::nullopt, false, {}});
}

// Works out the page from the same three values as renderContacts(), so the label and the buttons
// fit the cards shown. The buttons step from page.index, the page actually drawn, and not from
// m_page.
QWidget* SmsManagementPage::contactsPager(int count) {
    const sms::ContactsPage page = sms::contactsPage(count, m_pageSize, m_page);
    QPushButton* previous = theme::button(QStringLiteral("Previous"), theme::ButtonStyle::Text);
    previous->setEnabled(page.index > 0);
    connect(previous, &QPushButton::clicked, this, [this, page] {
        m_page = page.index - 1;
        renderContacts();
    });
    QPushButton* next = theme::button(QStringLiteral("Next"), theme::ButtonStyle::Text);
    // The index starts at 0: with 3 pages Next is on at 0 and 1 and off at 2.
    next->setEnabled(page.index < page.pages - 1);
    connect(next, &QPushButton::clicked, this, [this, page] {
        m_page = page.index + 1;
        renderContacts();
    });
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(previous);
    layout->addWidget(theme::label(page.label(count), TextRole::Body), 1, Qt::AlignCenter);
    layout->addWidget(next);
    return row;
}

// Loads first and tells the outcome afterwards, so the message appears with the new data. Both
// arguments are taken by value, as they are used only after the wait.
QCoro::Task<void> SmsManagementPage::reloadAfter(QString outcome, StatusLine::Kind kind) {
    QPointer<SmsManagementPage> self(this);
    co_await load();
    if (self)
        setResult(outcome, kind);
}

QCoro::Task<void> SmsManagementPage::updateConsent(QJsonObject contact) {
    // The direction is fixed here from the row as it was shown, and the save uses that same value
    // even if the data changes while the dialog is open.
    const bool withdraw = optedIn(contact);
    // A valid phone is required only for recording. Consent can be withdrawn even when the number
    // is missing or wrong.
    if (!withdraw && contact.value(QStringLiteral("phoneValid")) != QJsonValue(true)) {
        setError(QStringLiteral("Enter a valid guardian phone number first."));
        co_return;
    }
    QPointer<SmsManagementPage> self(this);
    setError(std::nullopt);
    SaveChoice save =
        [withdraw, studentId = field(contact, "studentId")](QString source) -> QCoro::Task<void> {
        // Both flags follow the direction: true and true when recording, false and false when
        // withdrawing.
        co_await CommunicationsService().updateGuardianSmsConsent(!withdraw, !withdraw, source,
                                                                  studentId);
    };
    // The wait comes first in the test, so self is looked at after the dialog has closed. A result
    // of false ends here with no reload and no message.
    if (!co_await askConsent(this, contact, std::move(save)) || !self)
        co_return;
    // Set only once the dialog is done, so it covers the reload, during which the old rows are
    // still on screen. It is lifted again if the page still exists.
    setBusy(true);
    co_await reloadAfter(QStringLiteral("SMS permission updated."));
    if (self)
        setBusy(false);
}

QCoro::Task<void> SmsManagementPage::recordBulkConsent() {
    if (m_selection.isEmpty())
        co_return;
    // A second guard behind the one on the tick boxes, as this is the last point before the ids
    // are sent. The message spells out 100, so it has to be changed together with
    // consentBatchLimit.
    if (m_selection.size() > sms::consentBatchLimit) {
        setError(QStringLiteral("Select no more than 100 students per consent update."));
        co_return;
    }
    // A copy of the selected student ids, so the number told in the dialog and the ids sent stay
    // the same whatever happens to m_selection in the meantime.
    const QStringList chosen(m_selection.cbegin(), m_selection.cend());
    QPointer<SmsManagementPage> self(this);
    // Shared between the save function, which fills it, and this method, which reads it after the
    // dialog. Each holds a share, so it stays valid whichever ends last.
    auto reply = std::make_shared<QJsonObject>();
    SaveChoice save = [chosen, reply](QString source) -> QCoro::Task<void> {
        *reply = co_await CommunicationsService().bulkRecordGuardianSmsConsent(source, chosen);
    };
    if (!co_await askBulkConsent(this, int(chosen.size()), std::move(save)) || !self)
        co_return;
    // Reached only after a save, so a cancelled dialog keeps the user's selection.
    m_selection.clear();
    // The server's own count is preferred. With 40 ids sent and "updated" given as 37, the message
    // says 37; without that key it says 40.
    const QString updated = reply->contains(QStringLiteral("updated"))
                                ? sms::replyText(*reply, QStringLiteral("updated"))
                                : QString::number(chosen.size());
    QString done = QStringLiteral("Permission recorded for %1 contacts.").arg(updated);
    // Guardians the server skipped are told as a warning: the user has some of them to review.
    const QString warning = sms::replyText(*reply, QStringLiteral("warning"));
    if (!warning.isEmpty())
        done += QStringLiteral(" Warning: ") + warning;
    setBusy(true);
    co_await reloadAfter(done,
                         warning.isEmpty() ? StatusLine::Kind::Success : StatusLine::Kind::Warning);
    if (self)
        setBusy(false);
}

// Saves the phone in the dialog, then follows the same path as updateConsent(): busy, reload,
// outcome, free again.
QCoro::Task<void> SmsManagementPage::editPhone(QJsonObject contact) {
    QPointer<SmsManagementPage> self(this);
    setError(std::nullopt);
    // Takes out the id beforehand, so the save function needs nothing else from the contact.
    SaveChoice save = [studentId =
                           field(contact, "studentId")](QString phone) -> QCoro::Task<void> {
        co_await CommunicationsService().updateGuardianSmsPhone(phone, studentId);
    };
    if (!co_await askGuardianPhone(this, contact, std::move(save)) || !self)
        co_return;
    setBusy(true);
    co_await reloadAfter(QStringLiteral("Phone saved. Reconfirm SMS permission before sending."));
    if (self)
        setBusy(false);
}

} // namespace velmora::app
