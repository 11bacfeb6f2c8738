/*
 * Shows the school's announcements as cards and lets the user create, publish, delete and archive
 * them, or start a bulk SMS. load reads four lists together, stores them in members and calls
 * render, which builds a new column around the one lasting m_list. The card buttons go through act
 * and the create button through compose; both load again after a success, so the cards show what
 * the server holds rather than a local edit. composeSms takes its classes from the same load but
 * only reports the reply's counts and does not reload.
 */
#include "app/features/communications/communications_page.h"

#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/communications/communications_service.h"
#include "app/features/communications/announcement_dialog.h"
#include "app/features/communications/bulk_sms_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace velmora::app {

using communications::CommunicationsService;
using theme::TextRole;
using theme::Tone;

namespace {

GlassCard* card(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt, false, {}});
}

// An empty iconName gives a chip with text alone, as the academic year uses it.
QWidget* chip(const QString& iconName, const QString& text) {
    auto* chip = new QWidget;
    theme::setSurface(chip, theme::Surface::Tag);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(6);
    if (!iconName.isEmpty())
        layout->addWidget(theme::iconLabel(iconName, theme::toneColour(Tone::Accent), 16));
    layout->addWidget(theme::label(text, TextRole::CaptionStrong, Tone::Accent, false));
    return chip;
}

// Prefers the name from the joined class or learner row and falls back to the plain word when that
// name is empty. Every other audience type, a missing one included, reads as all portal accounts.
QString audienceOf(const QJsonObject& row) {
    const QString type = textOf(row.value(QStringLiteral("audience_type")));
    if (type == QLatin1String("class")) {
        const QString name =
            textOf(rowOf(row, QStringLiteral("classes")).value(QStringLiteral("name")));
        return name.isEmpty() ? QStringLiteral("Class") : name;
    }
    if (type == QLatin1String("learner")) {
        const QString name =
            textOf(rowOf(row, QStringLiteral("students")).value(QStringLiteral("full_name")));
        return name.isEmpty() ? QStringLiteral("Learner") : name;
    }
    return QStringLiteral("All active portal accounts");
}

QPushButton* actionButton(const QString& text, const QString& iconName, Tone tone = Tone::Accent) {
    QPushButton* button = theme::button(text, theme::ButtonStyle::Text);
    button->setIcon(theme::icon(iconName, theme::toneColour(tone)));
    return button;
}

} // namespace

// What one load reads.
struct CommunicationsPage::Loaded {
    QJsonArray announcements;
    QJsonArray classes;
    QJsonArray learners;
    QJsonArray years;
};

// Starts the first load without waiting for it. The create button is in place before that load
// ends, so compose can run while the class, learner and year lists are still empty.
CommunicationsPage::CommunicationsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_list(new LongList(16)) {
    m_list->setEmpty(card(
        theme::label(QStringLiteral("No announcements yet."), TextRole::Body, Tone::Secondary)));
    // Each render puts this same list into a new column, so it must not be lost with the column it
    // sat in before.
    keepAcrossRedraws(m_list, this);
    setSubtitle(QStringLiteral(
        "Create and publish notices to approved parent, guardian and learner portal accounts."));
    QPushButton* create = theme::button(QStringLiteral("Create announcement"));
    create->setIcon(theme::icon(QStringLiteral("campaign"), theme::toneColour(Tone::OnAccent)));
    sendOnPress(create, [this] { return compose(); });
    addAction(create);
    setActionsBesideFrom(breakpoint::row(720));
    setReload([this] { load(); });
    load();
}

// The read fills a local Loaded and touches no member. The callback then sets all four members
// before it calls render, so a drawing never mixes the lists of two loads.
QCoro::Task<void> CommunicationsPage::load() {
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        // Lives in this coroutine until the reads have ended; the four calls are made on it and
        // may still need it while they wait.
        CommunicationsService service;
        QCoro::Task<std::tuple<QJsonArray, QJsonArray, QJsonArray, QJsonArray>> reads =
            whenAll(service.adminAnnouncements(), service.adminClasses(), service.adminStudents(),
                    service.adminYears());
        Loaded loaded;
        // The order must match the calls in whenAll. All four are QJsonArray, so a swap would
        // still compile and, for instance, put learners into the class drop-down.
        std::tie(loaded.announcements, loaded.classes, loaded.learners, loaded.years) =
            co_await std::move(reads);
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        m_announcements = loaded.announcements;
        m_classes = loaded.classes;
        m_learners = loaded.learners;
        m_years = loaded.years;
        render();
    });
}

// A change to the announcements: its failure in a snack bar, a success reloads the list.
QCoro::Task<void> CommunicationsPage::act(PageAction action) {
    if (co_await submit(this, snackBarFeedback(this), std::move(action)))
        co_await load();
}

QCoro::Task<void> CommunicationsPage::compose() {
    QPointer<CommunicationsPage> self(this);
    // Captures nothing, so a save that is still running does not depend on this page. A failure
    // passes through to the dialog, which shows it and stays open.
    SaveAnnouncement save = [](communications::AnnouncementDraft draft) -> QCoro::Task<void> {
        co_await CommunicationsService().createAnnouncement(draft);
    };
    // The page may be destroyed while the dialog is open, so self is tested after the wait and
    // before load uses the page. A cancelled dialog gives false and skips the reload.
    if (co_await askAnnouncement(this, m_classes, m_learners, m_years, std::move(save)) && self)
        co_await load();
}

QCoro::Task<void> CommunicationsPage::composeSms() {
    QPointer<CommunicationsPage> self(this);
    const std::optional<QJsonObject> reply = co_await askBulkSms(this, m_classes);
    // No reply means that the dialog closed without a send, so there is nothing to report.
    if (!self || !reply)
        co_return;
    // The counts tell what the gateway took, not what reached a phone: 48 submitted and 2 failed
    // reads "Gateway submissions: 48; failed: 2. Delivery not confirmed."
    SnackBar::show(this,
                   QStringLiteral("Gateway submissions: %1; failed: %2. Delivery not confirmed.")
                       .arg(textOf(reply->value(QStringLiteral("submitted"))),
                            textOf(reply->value(QStringLiteral("failed")))));
}

// Draws the whole page from the members and reads nothing from the server, so the members must be
// set first. Everything except m_list is built anew each time.
void CommunicationsPage::render() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    QPushButton* sms = theme::button(QStringLiteral("Send bulk SMS"), theme::ButtonStyle::Outlined);
    sms->setIcon(theme::icon(QStringLiteral("sms"), theme::toneColour(Tone::Accent)));
    sendOnPress(sms, [this] { return composeSms(); });
    layout->addWidget(sms, 0, Qt::AlignRight);

    auto* notice = new QWidget;
    auto* noticeLayout = new QHBoxLayout(notice);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(12);
    noticeLayout->addWidget(
        theme::iconLabel(QStringLiteral("admin_panel_settings"), theme::toneColour(Tone::Accent)),
        0, Qt::AlignTop);
    noticeLayout->addWidget(
        theme::label(
            QStringLiteral(
                "Only school administrators can create, publish or archive portal announcements. "
                "Portal users can only read announcements that are published and targeted to "
                "their linked learners."),
            TextRole::Body),
        1);
    layout->addWidget(card(notice));

    // Only the cards in sight are built; a card drawn again the same is kept.
    QList<QJsonObject> announcements;
    for (const QJsonValue& value : std::as_const(m_announcements))
        announcements.append(value.toObject());
    // The list calls these functions later, as cards come into sight, so both hold their own copy
    // of the rows. Count, card and key then agree by index even after a newer load has replaced
    // m_announcements. The key is made from the whole row, so a changed status gives another key
    // and a newly built card.
    m_list->setRows(
        static_cast<int>(announcements.size()),
        [this, announcements](int index) { return announcementCard(announcements.at(index)); },
        [announcements](int index) { return LongList::keyOf(announcements.at(index)); });
    layout->addWidget(m_list);
    showContent(column);
}

// Builds one card from its row alone: title and status on top, then the message, the audience and
// year chips, and the buttons that the status allows.
QWidget* CommunicationsPage::announcementCard(const QJsonObject& announcement) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A row without a status counts as a draft, so it shows DRAFT and gets the draft buttons.
    const QString status = textOf(announcement.value(QStringLiteral("status"))).isEmpty()
                               ? QStringLiteral("draft")
                               : textOf(announcement.value(QStringLiteral("status")));
    auto* top = new QHBoxLayout;
    top->addWidget(
        theme::label(textOf(announcement.value(QStringLiteral("title"))), TextRole::BodyStrong), 1);
    top->addWidget(new StatusPill(status.toUpper(), status == QLatin1String("published")
                                                        ? Tone::Success
                                                        : Tone::Secondary),
                   0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(
        theme::label(textOf(announcement.value(QStringLiteral("message"))), TextRole::Body));

    auto* chips = new QWidget;
    auto* chipLayout = new FlowLayout(chips, 8);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->addWidget(chip(QStringLiteral("groups"), audienceOf(announcement)));
    const QString year =
        textOf(rowOf(announcement, QStringLiteral("academic_years")).value(QStringLiteral("name")));
    // The year is optional; without this check an announcement with no year would show an empty
    // chip.
    if (!year.isEmpty())
        chipLayout->addWidget(chip(QString(), year));
    layout->addWidget(chips);

    const QString id = textOf(announcement.value(QStringLiteral("id")));
    // One change at a time per announcement, also across the redraw that follows it.
    const QString changing = QStringLiteral("announcement ") + id;
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The status decides the buttons: a draft can be published or deleted, a published
    // announcement can only be archived, and any other status, such as "archived", gets none.
    if (status == QLatin1String("draft")) {
        QPushButton* publish = actionButton(QStringLiteral("Publish"), QStringLiteral("publish"));
        // Publish and Delete draft pass the same changing key, so while one runs for this
        // announcement the other cannot start; cards with other ids have keys of their own.
        sendOnPress(
            publish,
            [this, id] {
                // The id is copied into the action because the card and its buttons may be rebuilt
                // while the request is running. act reloads after a success, and that is what
                // changes the pill and the buttons.
                return act(
                    [id]() -> QCoro::Task<void> { co_await CommunicationsService().publish(id); });
            },
            changing);
        actions->addWidget(publish);
        QPushButton* remove =
            actionButton(QStringLiteral("Delete draft"), QStringLiteral("delete"), Tone::Error);
        theme::setTone(remove, Tone::Error);
        sendOnPress(
            remove,
            [this, id] {
                return act([id]() -> QCoro::Task<void> {
                    co_await CommunicationsService().deleteDraft(id);
                });
            },
            changing);
        actions->addWidget(remove);
    } else if (status == QLatin1String("published")) {
        QPushButton* archive = actionButton(QStringLiteral("Archive"), QStringLiteral("archive"));
        sendOnPress(
            archive,
            [this, id] {
                // Archiving takes the same path through act: a failure appears in the snack bar
                // and leaves the card as it was, while a success brings the new status with the
                // reload.
                return act(
                    [id]() -> QCoro::Task<void> { co_await CommunicationsService().archive(id); });
            },
            changing);
        actions->addWidget(archive);
    }
    // Takes up the spare width, so the buttons stay together at the start of the row.
    actions->addStretch(1);
    layout->addLayout(actions);
    return card(content);
}

} // namespace velmora::app
