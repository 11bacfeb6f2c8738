/*
 * Reads the platform's analytics, schools and support tickets in one go and draws them as figure
 * tiles, a filterable registry and a short ticket list. The constructor builds the empty sections
 * first and then calls load(), which stores the answer in members and has the show methods draw
 * from them. Typing in the search or picking an access filter redraws from the rows already held,
 * without a new read. An accepted status change, or closing a ticket or the support queue, starts
 * load() again, so the figures and both lists stay in step.
 */
#include "app/features/platform_admin/platform_admin_home_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/when_all.h"
#include "app/core/platform_admin/platform_admin_presentation.h"
#include "app/core/platform_admin/platform_admin_service.h"
#include "app/core/support/support_service.h"
#include "app/features/platform_admin/platform_school_detail_sheet.h"
#include "app/features/platform_admin/school_status_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/long_list.h"
#include "app/widgets/modal_bottom_sheet.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/status_pill.h"
#include "app/widgets/support_sheet_parts.h"
#include "app/widgets/support_ticket_detail_sheet.h"
#include "app/widgets/velmora_support_sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

using platform_admin::countOf;
using platform_admin::PlatformAdminService;

// Upper bound for the ticket list: with 20 tickets the first 6 of the answer are drawn, with 4 all
// 4. Nothing is sorted here, so the order is the one the service returns.
constexpr int kRecentTickets = 6;

// The result of one load, carried as a single value so that the three parts reach the page
// together.
struct ConsoleData {
    QJsonObject analytics;
    QJsonArray schools;
    QJsonArray tickets;
};

// One tile's fixed part. The key is the field looked up in the analytics object, so it has to
// match the service's spelling; the strings are read as Latin-1, so keep them to plain ASCII.
struct Figure {
    const char* label;
    const char* key;
    const char* icon;
};

// The order here is the order on screen. A new row adds a tile with no other change, though the
// widest grid arrangement has five columns for these five entries.
constexpr Figure figures[] = {
    {"Schools", "schools_total", "domain"},
    {"Active", "schools_active", "check_circle"},
    {"Suspended", "schools_suspended", "block"},
    {"Open support", "open_support", "support_agent"},
    {"Urgent", "urgent_support", "priority_high"},
};

// The tile is created without a parent; the grid it is added to takes it over.
QWidget* figureTile(const Figure& figure, const QJsonValue& value) {
    auto* tile = new QWidget;
    theme::setSurface(tile, theme::Surface::OutlinedCard);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    column->addWidget(theme::iconLabel(QString::fromLatin1(figure.icon),
                                       theme::toneColour(theme::Tone::Accent), 22));
    column->addWidget(theme::label(QString::number(countOf(value)), theme::TextRole::Headline,
                                   theme::Tone::Normal, false));
    column->addWidget(theme::label(QString::fromLatin1(figure.label), theme::TextRole::BodySmall,
                                   theme::Tone::Secondary));
    return tile;
}

QPushButton* iconButton(const QString& text, const QString& icon, theme::ButtonStyle style) {
    QPushButton* button = theme::button(text, style);
    button->setIcon(theme::icon(icon, theme::toneColour(theme::Tone::Accent)));
    return button;
}

} // namespace

// The order matters: the show methods use m_figures, m_schoolList, m_search and m_ticketList
// without a null check, so the sections must be built before load() runs.
PlatformAdminHomePage::PlatformAdminHomePage(QWidget* parent)
    : WorkspacePage(parent) {
    setWindowTitle(QStringLiteral("Platform Home"));
    setBusyLook(Busy::InPage);
    setReload([this] { load(); });
    body()->addWidget(buildHeaderBand());
    m_progress = new QProgressBar;
    // An equal minimum and maximum puts the bar into Qt's busy look, as the read gives no progress
    // to count.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    body()->addWidget(m_progress);

    m_sections = new QWidget;
    auto* sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(20);
    auto* grid = new QWidget;
    // Five columns from the first breakpoint, three from the second and two below both, so the
    // five tiles stand as 5, as 3 + 2, or as 2 + 2 + 1.
    m_figures = new ColumnGridLayout(
        ColumnGridLayout::thresholds({{breakpoint::row(1050), 5}, {breakpoint::row(720), 3}}, 2),
        12, {}, grid);
    sections->addWidget(grid);
    sections->addWidget(buildRegistry());
    sections->addWidget(buildSupportPanel());
    body()->addWidget(m_sections);

    // Follows every later change of the loading state; the direct call below sets the first state,
    // before any signal has come.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { showSections(); });
    showSections();
    load();
}

QWidget* PlatformAdminHomePage::buildHeaderBand() {
    auto* band = new QWidget;
    theme::setSurface(band, theme::Surface::Hero);
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(20, 18, 20, 18);
    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(theme::label(QStringLiteral("VELMORA PLATFORM"), theme::TextRole::SectionLabel,
                                  theme::Tone::OnHeroMuted));
    lines->addWidget(theme::label(QStringLiteral("Platform Administration"), theme::TextRole::Title,
                                  theme::Tone::OnHero));
    QPushButton* queue = iconButton(QStringLiteral("Support Queue"),
                                    QStringLiteral("support_agent"), theme::ButtonStyle::Light);
    connect(queue, &QPushButton::clicked, this, [this] { openSupportQueue(); });
    auto* row = new ResponsiveRow(breakpoint::row(680), 12);
    row->addPart(texts, 1);
    row->addPart(queue, 0);
    layout->addWidget(row);
    return band;
}

// Creates m_search and m_schoolList but draws no school; showSchools() fills the list once rows
// have been loaded.
QWidget* PlatformAdminHomePage::buildRegistry() {
    auto* panel = new QWidget;
    theme::setSurface(panel, theme::Surface::Card);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);

    m_search = textField(QStringLiteral("Search schools…"));
    m_search->setPlaceholderText(QStringLiteral("Search schools…"));
    m_search->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // Runs on every change of the text, the clear button included. That is affordable because the
    // filter only walks rows held in memory.
    connect(m_search, &QLineEdit::textChanged, this, [this] { showSchools(); });
    auto* heading = new ResponsiveRow(breakpoint::row(650), 12);
    heading->addPart(theme::label(QStringLiteral("School registry"), theme::TextRole::Heading), 1,
                     Qt::AlignVCenter);
    heading->addPart(m_search, 0);
    // The search field needs a different width rule in each arrangement, so it is set again
    // whenever the row switches between side by side and stacked.
    heading->onArrangementChanged([this](bool sideBySide) {
        if (sideBySide) {
            m_search->setFixedWidth(310);
        } else {
            // setFixedWidth() sets both the minimum and the maximum, so both have to be released
            // here; otherwise the stacked field would stay 310 wide.
            m_search->setMinimumWidth(0);
            m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    });
    column->addWidget(heading);

    auto* access = new QComboBox;

    // The filter works on the item data, not on the visible text. "all" comes first because a
    // combo box selects its first item, which then agrees with the initial value of m_access.
    access->addItem(QStringLiteral("All"), QStringLiteral("all"));
    access->addItem(platform_admin::label(QStringLiteral("active")), QStringLiteral("active"));
    access->addItem(platform_admin::label(QStringLiteral("suspended")),
                    QStringLiteral("suspended"));
    // activated is sent only when the user picks an item, not when code changes the index. A
    // negative index falls back to showing all schools.
    connect(access, &QComboBox::activated, this, [this, access](int index) {
        m_access = index < 0 ? QStringLiteral("all") : access->itemData(index).toString();
        showSchools();
    });
    column->addWidget(captioned(QStringLiteral("Platform access"), access), 0, Qt::AlignLeft);

    m_schoolList = new LongList(10);
    m_schoolList->setEmpty(parts::centredText(QStringLiteral("No schools found."),
                                              theme::TextRole::Body, theme::Tone::Secondary));
    column->addWidget(m_schoolList);
    return panel;
}

QWidget* PlatformAdminHomePage::buildSupportPanel() {
    auto* panel = new QWidget;
    theme::setSurface(panel, theme::Surface::Card);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->addWidget(
        theme::label(QStringLiteral("Recent support activity"), theme::TextRole::Heading), 1);
    QPushButton* all = theme::button(QStringLiteral("View all"), theme::ButtonStyle::Text);
    connect(all, &QPushButton::clicked, this, [this] { openSupportQueue(); });
    heading->addWidget(all);
    column->addLayout(heading);
    // Stays empty until showTickets() fills it after a load.
    m_ticketList = new QVBoxLayout;
    m_ticketList->setSpacing(8);
    column->addLayout(m_ticketList);
    return panel;
}

// Called by the school list for a row it wants built. The suspended flag decides the surface, the
// pill, whether a reason may show, and which way the second button goes, so these can't disagree
// within a card.
QWidget* PlatformAdminHomePage::schoolCard(const QJsonObject& school) {
    const bool suspended = platform_admin::isSuspended(school);
    auto* card = new QWidget;
    theme::setSurface(card, suspended ? theme::Surface::DangerBox : theme::Surface::OutlinedCard);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);

    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(theme::label(school.value(QStringLiteral("school_name")).toString(),
                                  theme::TextRole::BodyStrong),
                     1);
    first->addWidget(
        new StatusPill(suspended ? QStringLiteral("SUSPENDED") : QStringLiteral("ACTIVE"),
                       suspended ? theme::Tone::Danger : theme::Tone::Success),
        0, Qt::AlignTop);
    lines->addLayout(first);
    lines->addWidget(theme::label(platform_admin::schoolPlace(school), theme::TextRole::BodySmall,
                                  theme::Tone::Secondary));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    pills->addWidget(
        supportTag(QString::number(countOf(school.value(QStringLiteral("staff_count")))) +
                   QStringLiteral(" staff")));
    pills->addWidget(
        supportTag(QString::number(countOf(school.value(QStringLiteral("open_support_count")))) +
                   QStringLiteral(" open tickets")));
    pills->addStretch(1);
    lines->addLayout(pills);
    // A reason still stored on an active school is not shown, and one made only of spaces counts
    // as none.
    const QString reason = school.value(QStringLiteral("suspension_reason")).toString();
    if (suspended && !reason.trimmed().isEmpty())
        lines->addWidget(theme::label(QStringLiteral("Reason: ") + reason,
                                      theme::TextRole::BodySmall, theme::Tone::Error));

    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    QPushButton* details =
        iconButton(QStringLiteral("Details"), QStringLiteral("info"), theme::ButtonStyle::Outlined);
    // Both buttons capture their own copy of the row, so a card keeps acting on its school even
    // after a load has replaced m_registry. QJsonObject shares its data, so the copy is cheap.
    connect(details, &QPushButton::clicked, this, [this, school] { openSchool(school); });
    QPushButton* change =
        iconButton(suspended ? QStringLiteral("Restore access") : QStringLiteral("Suspend"),
                   suspended ? QStringLiteral("lock_open") : QStringLiteral("block"),
                   theme::ButtonStyle::Outlined);
    // The lambda returns the task of changeStatus() instead of dropping it, which lets sendOnPress
    // follow the change to its end.
    sendOnPress(change, [this, school] { return changeStatus(school); });
    buttonRow->addWidget(details);
    buttonRow->addWidget(change);
    buttonRow->addStretch(1);

    auto* row = new ResponsiveRow(breakpoint::row(800), 12);
    row->addPart(texts, 1);
    row->addPart(buttons, 0);
    layout->addWidget(row);
    return card;
}

// Loading shows the band and the progress bar; a failure the band and the banner; else all.
void PlatformAdminHomePage::showSections() {
    // Both lines read the page's current state rather than take arguments, so this can be called
    // again at any time with the same result.
    m_progress->setVisible(isLoading());
    m_sections->setVisible(!isLoading() && errorShown().isEmpty());
}

void PlatformAdminHomePage::showFigures() {
    // Without this a reload would add a second set of tiles behind the first.
    parts::clearLater(m_figures);
    for (const Figure& figure : figures)
        m_figures->addWidget(
            figureTile(figure, m_analytics.value(QString::fromLatin1(figure.key))));
    showLayoutWidgets(m_figures);
}

// Returns positions in m_registry, valid only until the next load rebuilds it. Both filters must
// pass: if rows 1 and 3 are suspended, the access is "suspended" and only row 3's text contains
// "acc", then typing " Acc " gives {3}. An empty query matches every text, leaving the access
// filter alone to decide.
QList<int> PlatformAdminHomePage::shownSchools() const {
    const QString query = m_search->text().trimmed().toLower();
    QList<int> shown;
    for (int index = 0; index < m_registry.size(); ++index) {
        const RegistryEntry& entry = m_registry.at(index);
        // contains() is case-sensitive and the query has been lowered, so the stored search text
        // has to be lower case too.
        if (platform_admin::passesAccess(entry.row, m_access) && entry.searchText.contains(query))
            shown.append(index);
    }
    return shown;
}

// The rows behind the positions, in registry order, so callers get the same selection the list
// draws.
QList<QJsonObject> PlatformAdminHomePage::filteredSchools() const {
    QList<QJsonObject> schools;
    for (int index : shownSchools())
        schools.append(m_registry.at(index).row);
    return schools;
}

// Only the cards in sight are built: a key typed in the search filters the rows kept since the
// load, and the cards it keeps in sight stay as they are.
void PlatformAdminHomePage::showSchools() {
    const QList<int> shown = shownSchools();
    // The list calls these functions later, when it builds a row, so they hold their own copy of
    // the registry. The positions in shown then still fit after load() clears m_registry. The copy
    // shares its storage until one side changes.
    const QList<RegistryEntry> registry = m_registry;
    // A list row is mapped twice: with shown = {2, 5}, list row 1 is registry entry 5. The key
    // identifies the school, not its position, so a card can be recognised after filtering moves
    // it.
    m_schoolList->setRows(
        static_cast<int>(shown.size()),
        [this, shown, registry](int index) { return schoolCard(registry.at(shown.at(index)).row); },
        [shown, registry](int index) { return registry.at(shown.at(index)).key; });
}

void PlatformAdminHomePage::showTickets() {
    parts::clearLater(m_ticketList);
    if (m_tickets.isEmpty())
        m_ticketList->addWidget(theme::label(QStringLiteral("No support tickets yet."),
                                             theme::TextRole::Body, theme::Tone::Secondary));
    // The type is spelled out because size() is a qsizetype and the limit an int, which std::min
    // would not accept together. With no tickets the loop does not run and only the sentence above
    // is shown.
    for (qsizetype i = 0; i < std::min<qsizetype>(m_tickets.size(), kRecentTickets); ++i) {
        const QJsonObject ticket = m_tickets.at(i).toObject();
        auto* entry = new SupportTicketEntry(ticket, SupportTicketEntry::Look::Recent);
        connect(entry, &SupportTicketEntry::clicked, this, [this, ticket] { openTicket(ticket); });
        m_ticketList->addWidget(entry);
    }
    showLayoutWidgets(m_ticketList);
}

// Callers in this class start it without awaiting it. It is the one place where the data members
// are replaced.
QCoro::Task<void> PlatformAdminHomePage::load() {
    // Captures nothing, not even the page, so the read does not depend on the page still existing.
    // The two services are locals of the coroutine and so live until the awaited reads are done.
    Read<ConsoleData> read = []() -> QCoro::Task<ConsoleData> {
        PlatformAdminService platform;
        support::SupportService support;
        QCoro::Task<std::tuple<QJsonObject, QJsonArray, QJsonArray>> reads =
            whenAll(platform.analytics(), platform.schools(), support.platformTickets());
        ConsoleData data;
        // The targets must stand in the order of the whenAll arguments. If the await throws, the
        // function is left before co_return, so no half-filled data is handed on.
        std::tie(data.analytics, data.schools, data.tickets) = co_await std::move(reads);
        co_return data;
    };
    // Taken before the first wait, because the page can be deleted while the read is running.
    QPointer<PlatformAdminHomePage> self(this);
    co_await loadLatest<ConsoleData>(std::move(read), [this](ConsoleData data) {
        m_analytics = data.analytics;
        m_schools = data.schools;
        // The key and search text are worked out here once per row, so that typing in the search
        // does not compute them again.
        m_registry.clear();
        for (const QJsonValue& value : std::as_const(m_schools)) {
            const QJsonObject row = value.toObject();
            m_registry.append({row, LongList::keyOf(row), platform_admin::schoolSearchText(row)});
        }
        m_tickets = data.tickets;
        // Drawing starts only after all members are set: showSchools() reads m_registry, not
        // m_schools.
        showFigures();
        showSchools();
        showTickets();
    });
    // Covers the failed load as well, where the function above has no data to draw but the
    // sections must be hidden. Without the check a deleted page would be touched.
    if (self)
        showSections();
}

void PlatformAdminHomePage::openSchool(const QJsonObject& row) {
    // Going through QVariant accepts a number as well as a string: 42 becomes "42", where
    // toString() on the JSON value itself would give an empty string.
    const QString id = row.value(QStringLiteral("school_id")).toVariant().toString();
    ModalBottomSheet::present(this, new PlatformSchoolDetailSheet(id));
}

// The row is taken by value because the coroutine outlives the caller's argument while the dialog
// is open.
QCoro::Task<void> PlatformAdminHomePage::changeStatus(QJsonObject row) {
    const QString id = row.value(QStringLiteral("school_id")).toVariant().toString();
    // The request itself is handed to the dialog, which supplies the direction and the optional
    // reason. Only the id is captured, not the page.
    SchoolStatusDialog::Change change = [id](bool restoring,
                                             std::optional<QString> reason) -> QCoro::Task<void> {
        co_await PlatformAdminService().setSchoolStatus(
            id, restoring ? QStringLiteral("active") : QStringLiteral("suspended"), reason);
    };
    auto* dialog = new SchoolStatusDialog(this, row, std::move(change));
    // Read before the dialog runs, so the message afterwards does not need the dialog to exist
    // still.
    const bool restoring = dialog->isRestoring();
    QPointer<PlatformAdminHomePage> self(this);
    // A cancelled dialog changes nothing, so it brings neither a message nor a reload. The page is
    // checked after the wait, since it may have gone meanwhile.
    if (co_await dialog->run() != QDialog::Accepted || !self)
        co_return;
    SnackBar::show(this, restoring ? QStringLiteral("School access restored.")
                                   : QStringLiteral("School suspended."));
    // Not awaited: this task ends here while the fresh read goes on by itself.
    load();
}

void PlatformAdminHomePage::openTicket(const QJsonObject& row) {
    ModalBottomSheet* sheet =
        ModalBottomSheet::present(this, new SupportTicketDetailSheet(row, true));
    // finished is sent however the sheet is closed, so the page reloads whether or not the ticket
    // was changed. Naming the page as context drops the connection if the page goes first.
    connect(sheet, &QDialog::finished, this, [this] { load(); });
}

void PlatformAdminHomePage::openSupportQueue() {
    ModalBottomSheet* sheet = ModalBottomSheet::present(
        this, new VelmoraSupportSheet(QStringLiteral("platform_admin"), QStringLiteral("/"),
                                      QStringLiteral("Velmora Platform")));
    connect(sheet, &QDialog::finished, this, [this] { load(); });
}

} // namespace velmora::app
