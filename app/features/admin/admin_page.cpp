/*
 * Builds the administration page: a fixed column of entry cards, then three review cards filled
 * from the school service. The constructor lays out the fixed part once, draws the review cards
 * empty and starts load(). That reads the three lists together, stores them in the members and
 * calls rebuild(), which throws the review cards away and makes them again from those members.
 * Creating a year runs through a dialog and, when it succeeds, ends in the same load(), so the
 * review cards are never edited in place.
 */
#include "app/features/admin/admin_page.h"

#include "app/core/routing/paths.h"
#include "app/core/school/admin_service.h"
#include "app/features/admin/new_year_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The texts are bare pointers to UTF-8 string literals and become QStrings only when entryCard()
// builds the card, so whatever they point to must live as long as the table.
struct EntryCard {
    const char* icon;
    const char* title;
    const char* text;
    const char* button;
    QLatin1StringView route;
};

// The constructor walks this table from top to bottom, so its order is the order on the page, and
// a new row here is enough to get a new card.
const EntryCard kEntries[] = {
    {"how_to_reg", "Admissions & Student Onboarding",
     "Review applications, make admission decisions and convert accepted applicants into "
     "learners.",
     "Manage", paths::admissions},
    {"campaign", "School Communications",
     "Create and publish notices for approved parent, guardian and learner portal accounts.",
     "Open", paths::communications},
    {"family_restroom", "Parent & Learner Portal",
     "Create, link, activate, suspend or revoke portal access.", "Manage access",
     paths::portalAccess},
    {"schedule", "School Timetable",
     "Create, review and publish class periods linked to teacher assignments.", "Manage",
     paths::timetable},
    {"badge", "Staff & HR",
     "Manage staff profiles, employment status, attendance and leave under administrator "
     "control.",
     "Manage", paths::staff},
    {"payments", "Fees & Finance",
     "Control fee items, learner charges, balances and payment records.", "Manage", paths::fees},
    {"account_balance_wallet", "Payroll & Salary Management",
     "Configure staff compensation, generate controlled payroll runs and issue payslips.", "Manage",
     paths::payroll},
    {"receipt_long", "Fee Statements & Receipts",
     "Generate learner fee statements and official receipts from posted finance records.", "Open",
     paths::feeStatements},
    {"local_library", "School Library",
     "Manage the book catalogue, issue books and track outstanding or overdue loans.", "Manage",
     paths::library},
};

// A missing key or a value that is not a string gives an empty string, so an incomplete row is
// still shown, with that text blank.
QString textOf(const QJsonObject& row, const char* key) {
    return row.value(QString::fromUtf8(key)).toString();
}

// The page is not made the parent of the card here; it serves as the starting point for navigation
// and as the receiver that bounds the life of the click connection.
QWidget* entryCard(QWidget* page, const EntryCard& entry) {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    QLabel* icon = theme::iconLabel(QString::fromUtf8(entry.icon),
                                    theme::toneColour(theme::Tone::Accent), 22, 44);
    theme::setSurface(icon, theme::Surface::Avatar);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(QString::fromUtf8(entry.title), theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(QString::fromUtf8(entry.text), theme::TextRole::BodySmall,
                                  theme::Tone::Secondary));
    layout->addLayout(texts, 1);
    QPushButton* open =
        theme::button(QString::fromUtf8(entry.button), theme::ButtonStyle::Outlined);
    // Copying the view keeps the handler from holding a reference to the entry parameter. The
    // characters themselves are not copied and must outlive the page.
    const QLatin1StringView route = entry.route;
    // With page as the context object, Qt drops the connection when the page is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(open, &QPushButton::clicked, page,
                     [page, route] { page_parts::goTo(page, route); });
    layout->addWidget(open, 0, Qt::AlignVCenter);
    return paddedCard(content, 18);
}

// A review card: its title, a line, and its rows (or "Nothing to show yet.").
QWidget* reviewCard(const QString& title, const QList<QWidget*>& rows) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::label(title, theme::TextRole::Subtitle));
    layout->addWidget(rowDivider());
    if (rows.isEmpty())
        layout->addWidget(theme::label(QStringLiteral("Nothing to show yet."),
                                       theme::TextRole::Body, theme::Tone::Secondary));
    for (QWidget* row : rows)
        layout->addWidget(row);
    return paddedCard(content, 18);
}

// An empty icon name leaves out the icon and its space, so the texts start at the left edge. A
// null trailing widget is skipped; otherwise the row takes ownership of it through the layout.
QWidget* reviewRow(const QString& icon, const QString& title, const QString& line,
                   QWidget* trailing = nullptr) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (!icon.isEmpty())
        layout->addWidget(theme::iconLabel(icon, theme::toneColour(theme::Tone::Secondary), 20, 28),
                          0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(title, theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(line, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addLayout(texts, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

AdminPage::AdminPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_reviews(new QVBoxLayout) {
    setSubtitle(QStringLiteral("Manage school-level configuration and review administrative "
                               "activity."));
    setActionsBesideFrom(breakpoint::row(620));
    setActionsFullWidthBelow(breakpoint::row(620));
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });

    QPushButton* addYear = theme::button(QStringLiteral("Academic year"));
    addYear->setIcon(theme::icon(QStringLiteral("add"), theme::toneColour(theme::Tone::OnAccent)));
    addAction(addYear);
    for (const EntryCard& entry : kEntries)
        body()->addWidget(entryCard(this, entry));
    m_reviews->setContentsMargins(0, 0, 0, 0);
    m_reviews->setSpacing(12);
    // This gives m_reviews, created without a parent, its place in the page. It comes before
    // rebuild() so that the cards added later get a parent as soon as they enter the layout.
    body()->addLayout(m_reviews);

    sendOnPress(addYear, [this] { return createYear(); });
    // The three arrays are still empty here, so this draws each review card with its placeholder
    // line and the page has its full shape while the first read runs.
    rebuild();
    // The returned task is dropped on purpose: a QCoro task starts when it is called and carries
    // on without its handle, so the constructor does not wait for the service.
    load();
}

QCoro::Task<void> AdminPage::load() {
    struct Loaded {
        QJsonArray years;
        QJsonArray users;
        QJsonArray invitations;
    };
    // The reader captures nothing and so cannot touch the page while it is suspended. The service
    // is a local of the coroutine and therefore lives until all three reads have been awaited.
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        school::AdminService service;
        // Calling these starts them, so all three calls must stay above the first co_await.
        // Awaiting each call directly would run them one after another.
        QCoro::Task<QJsonArray> years = service.academicYears();
        QCoro::Task<QJsonArray> users = service.users();
        QCoro::Task<QJsonArray> invitations = service.invitations();
        // The three reads run at once; each is awaited in turn.
        Loaded loaded;
        // An exception from one of these awaits leaves before co_return, so a partly filled Loaded
        // never reaches the members.
        loaded.years = co_await std::move(years);
        loaded.users = co_await std::move(users);
        loaded.invitations = co_await std::move(invitations);
        co_return loaded;
    };
    // The members are written only here, all three together and right before the redraw, so the
    // cards show lists from one and the same load.
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        m_years = loaded.years;
        m_users = loaded.users;
        m_invitations = loaded.invitations;
        rebuild();
    });
}

// Works from the members alone and may be called at any time. Clearing comes first, since
// otherwise each call would add another three cards below the old ones.
void AdminPage::rebuild() {
    parts::clear(m_reviews);
    QList<QWidget*> years;
    for (const QJsonValue& value : m_years) {
        const QJsonObject year = value.toObject();
        // A missing or non-boolean flag counts as false. A year named "2026/2027" with is_current
        // true gets the line "Current academic year" and the pill; without the flag it gets "Not
        // current" and no pill.
        const bool current = year.value(QStringLiteral("is_current")).toBool();
        years.append(reviewRow(
            QStringLiteral("calendar_today"), textOf(year, "name"),
            current ? QStringLiteral("Current academic year") : QStringLiteral("Not current"),
            current ? new StatusPill(QStringLiteral("Current"), theme::Tone::Success) : nullptr));
    }
    QList<QWidget*> users;
    for (const QJsonValue& value : m_users)
        users.append(reviewRow(QStringLiteral("person"), textOf(value.toObject(), "full_name"),
                               textOf(value.toObject(), "role")));
    QList<QWidget*> invitations;
    for (const QJsonValue& value : m_invitations)
        invitations.append(reviewRow(QStringLiteral("mail"), textOf(value.toObject(), "full_name"),
                                     textOf(value.toObject(), "email")));
    // The rows have no parent until reviewCard() puts them in its layout, so every row built above
    // must be handed on to a card.
    m_reviews->addWidget(reviewCard(QStringLiteral("Academic years"), years));
    m_reviews->addWidget(reviewCard(QStringLiteral("School users"), users));
    m_reviews->addWidget(reviewCard(QStringLiteral("Teacher invitations"), invitations));
}

QCoro::Task<void> AdminPage::createYear() {
    QPointer<AdminPage> self(this);
    // The name is taken by value because the coroutine needs its own copy across the wait. The
    // temporary service lives until the end of the whole co_await expression, so it outlasts the
    // request.
    const auto create = [](QString name) -> QCoro::Task<void> {
        co_await school::AdminService().createAcademicYear(name);
    };
    // The page may be destroyed while the dialog is open, so self is tested after the wait and
    // before load() uses the page. A cancelled dialog gives false and skips the reload.
    if (co_await askNewYear(this, create) && self)
        co_await load();
}

} // namespace velmora::app
