/*
 * Shows a library's titles and loans with four totals, and lets an administrator add, edit,
 * archive, issue and return. The constructor builds the views once, then load reads everything in
 * one go and apply stores it in the members from which redraw derives the totals and both lists.
 * Searching and the loan filter work on the rows already held, while the title filter reads again.
 * Each action waits for its dialog or its change and, when that succeeds, calls load instead of
 * patching the rows. The views must exist before applyFit or redraw runs, because both use their
 * widgets unchecked.
 */
#include "app/features/library/library_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/library/library_rules.h"
#include "app/core/library/library_service.h"
#include "app/core/routing/paths.h"
#include "app/features/library/library_issue_dialog.h"
#include "app/features/library/library_title_dialog.h"
#include "app/features/library/library_views.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/box_in_page.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/sideways_view.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/tab_strip.h"
#include "platform/base/clock.h"
#include "platform/router/router.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace velmora::app {

using library::LibraryService;

namespace {

QLabel* metricValue() {
    return theme::label(QStringLiteral("0"), theme::TextRole::Headline, theme::Tone::Normal, false);
}

// A list of rows separated by thin lines, made once into area.
LongList* rowsIn(KeptScrollArea* area) {
    auto* rows = new LongList(1, LongList::Between::Line);
    rows->setContentsMargins(0, 0, 8, 0);
    area->setWidget(rows);
    return rows;
}

QLabel* emptyLine(const QString& text) {
    QLabel* empty = theme::label(text, theme::TextRole::Body, theme::Tone::Secondary);
    empty->setContentsMargins(0, 16, 0, 16);
    return empty;
}

// Title and loan rows hold their actions beside the details from this width, else under them.
constexpr int rowsBesideFrom = breakpoint::row(680);

// The tab views take 68 % of a window at least 700 high, else 460, between 460 and 760.
int tabHeightFor(int windowHeight) {
    // In whole numbers, a window 800 high gives 544 and one 1200 high gives 816, cut to 760. At
    // 699 the height is 460 and at 700 it is 476, so only the upper limit ever takes effect.
    const int height = windowHeight >= 700 ? windowHeight * 68 / 100 : 460;
    return std::clamp(height, 460, 760);
}

} // namespace

LibraryPage::LibraryPage(QWidget* parent)
    : WorkspacePage(parent) {
    setSubtitle(
        QStringLiteral("Manage the catalogue, circulation and outstanding loans from one place."));
    QPushButton* issueButton =
        theme::button(QStringLiteral("Issue book"), theme::ButtonStyle::Outlined);
    issueButton->setIcon(
        theme::icon(QStringLiteral("outbox"), theme::toneColour(theme::Tone::Accent)));
    // A press before the first load has finished finds no titles, and issue then answers with a
    // message instead of a dialog.
    sendOnPress(issueButton, [this] { return issue(); });
    QPushButton* add = theme::button(QStringLiteral("Add title"));
    add->setIcon(theme::icon(QStringLiteral("add"), theme::toneColour(theme::Tone::OnAccent)));
    // The empty row means a new title; the same method gets a filled row when an existing title is
    // edited.
    sendOnPress(add, [this] { return editTitle({}); });
    addAction(issueButton);
    addAction(add);
    setActionsBesideFrom(breakpoint::row(800));
    setReload([this] { load(); });

    body()->setSpacing(18);
    body()->addWidget(metrics());
    body()->addWidget(tabsCard());
    // The order matters: the views above create the layouts and labels that applyFit and redraw
    // use. This first redraw works on empty arrays, so the page has its totals and empty lists in
    // place while load is still reading.
    applyFit();
    redraw();
    load();
}

// Creates the cards but places none of them: the grid stays empty until applyFit gives each card a
// cell. The value labels are kept as members so that redraw can set their text.
QWidget* LibraryPage::metrics() {
    m_titleCount = metricValue();
    m_copyCount = metricValue();
    m_availableCount = metricValue();
    m_overdueCount = metricValue();
    m_metricCards = {library_views::metricCard(QStringLiteral("library_books"),
                                               QStringLiteral("Titles"), m_titleCount),
                     library_views::metricCard(QStringLiteral("auto_stories"),
                                               QStringLiteral("Copies"), m_copyCount),
                     library_views::metricCard(QStringLiteral("inventory_2"),
                                               QStringLiteral("Available"), m_availableCount),
                     library_views::metricCard(QStringLiteral("assignment_late"),
                                               QStringLiteral("Overdue"), m_overdueCount)};
    // The cards take the width the grid gives them, so that four in a row never hold the page
    // wider than the window while it narrows to two or one.
    for (QWidget* card : m_metricCards)
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* grid = new QWidget;
    m_metricsGrid = new QGridLayout(grid);
    m_metricsGrid->setContentsMargins(0, 0, 0, 0);
    m_metricsGrid->setSpacing(12);
    return grid;
}

// Makes an exclusive row of buttons, each with its value in the "choice" property, so that a label
// can be reworded without touching the filters. The chosen value only sets the starting state;
// callers connect to the returned group and read the property of the pressed button. A chosen
// value that matches no entry leaves every button unchecked.
QButtonGroup* LibraryPage::segments(QBoxLayout* row, const QList<QPair<QString, QString>>& choices,
                                    const QString& chosen) {
    auto* group = new QButtonGroup(this);
    row->setSpacing(4);
    for (const auto& [label, value] : choices) {
        QPushButton* segment = theme::button(label, theme::ButtonStyle::Outlined);
        segment->setCheckable(true);
        segment->setChecked(value == chosen);
        segment->setProperty("choice", value);
        group->addButton(segment);
        row->addWidget(segment);
    }
    return group;
}

QWidget* LibraryPage::tabsCard() {
    m_tabBar = new TabStrip;
    m_tabBar->addTab(QStringLiteral("Catalogue"));
    m_tabBar->addTab(QStringLiteral("Circulation"));
    m_tabs = new QStackedWidget;
    // The views must be added in the order of the tabs, because the tab's index is passed straight
    // on as the index of the stack: 0 is the catalogue, 1 the circulation.
    m_tabs->addWidget(catalogueView());
    m_tabs->addWidget(circulationView());
    connect(m_tabBar, &QTabBar::currentChanged, m_tabs, &QStackedWidget::setCurrentIndex);

    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(m_tabBar, 0, Qt::AlignLeft);
    layout->addWidget(m_tabs);
    return paddedCard(inner, 18);
}

QWidget* LibraryPage::catalogueView() {
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Search title, author, ISBN, category or shelf…"));
    m_search->setAccessibleName(QStringLiteral("Search the catalogue"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaxLength(200);
    m_search->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    // Each change of the text filters the titles in memory; nothing is read from the service.
    connect(m_search, &QLineEdit::textChanged, this, [this] { redrawTitles(); });

    auto* filter = new QWidget;
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->setContentsMargins(0, 0, 0, 0);
    QButtonGroup* group = segments(filterRow,
                                   {{QStringLiteral("Active"), QStringLiteral("active")},
                                    {QStringLiteral("Archived"), QStringLiteral("archived")}},
                                   m_titleFilter);
    // The active view holds active titles only, so switching to the archived one needs another
    // read. The filter is set before load, which takes its value as it starts.
    connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* segment) {
        m_titleFilter = segment->property("choice").toString();
        load();
    });

    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Kept as a member because applyFit turns it from a row into a column on a narrow page.
    m_toolbarLayout = new QBoxLayout(QBoxLayout::LeftToRight);
    m_toolbarLayout->setSpacing(12);
    m_toolbarLayout->addWidget(m_search, 1);
    m_toolbarLayout->addWidget(filter, 0, Qt::AlignLeft);
    layout->addLayout(m_toolbarLayout);
    m_titleList = new KeptScrollArea;
    m_titleRows = rowsIn(m_titleList);
    layout->addWidget(m_titleList, 1);
    return view;
}

QWidget* LibraryPage::circulationView() {
    auto* filter = new QWidget;
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->setContentsMargins(0, 0, 0, 0);
    QButtonGroup* group = segments(filterRow,
                                   {{QStringLiteral("Active"), QStringLiteral("active")},
                                    {QStringLiteral("Overdue"), QStringLiteral("overdue")},
                                    {QStringLiteral("Returned"), QStringLiteral("returned")},
                                    {QStringLiteral("All"), QStringLiteral("all")}},
                                   m_loanFilter);
    filterRow->addStretch(1);
    // Every loan is already in m_loans whatever the filter, so a redraw is enough here, unlike
    // with the title filter.
    connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* segment) {
        m_loanFilter = segment->property("choice").toString();
        redrawLoans();
    });
    // The four filter buttons keep their widths and scroll sideways where the page is too narrow
    // for them.
    auto* filterScroll = new KeptScrollArea(filter, KeptScrollArea::Scrolls::Sideways);
    showAllRows(filterScroll, [filter] { return filter->sizeHint().height(); });

    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(filterScroll);
    m_loanList = new KeptScrollArea;
    m_loanRows = rowsIn(m_loanList);
    layout->addWidget(m_loanList, 1);
    return view;
}

// Fits the toolbar, the metric cards and the height of the tabs to the present size. It can be run
// any number of times, and each resize and each showing of the page does so.
void LibraryPage::applyFit() {
    const int width = this->width();
    m_toolbarLayout->setDirection(width >= breakpoint::row(760) ? QBoxLayout::LeftToRight
                                                                : QBoxLayout::TopToBottom);
    const int columns = width >= breakpoint::row(900) ? 4 : width >= breakpoint::row(520) ? 2 : 1;
    // All cards leave their old cells before any gets a new one, so that no card is placed twice.
    // On the first run none is in the grid and this does nothing.
    for (QWidget* card : m_metricCards)
        m_metricsGrid->removeWidget(card);
    // With two columns the card at index 3 goes to row 1, column 1; with four columns it goes to
    // row 0, column 3.
    for (int index = 0; index < m_metricCards.size(); ++index)
        m_metricsGrid->addWidget(m_metricCards.at(index), index / columns, index % columns);
    // All four columns are visited, not just those in use: after a change from four to two, the
    // empty third and fourth would otherwise keep their stretch and take half the width.
    for (int column = 0; column < 4; ++column)
        m_metricsGrid->setColumnStretch(column, column < columns ? 1 : 0);
    // A box of its own height, whose lists scroll inside it: never taller than the page's window.
    standInPage(m_tabs, tabHeightFor(window()->height()));
}

// The totals are computed from the rows held and today's date, so they can change only here, after
// a load or when the row layout switches.
void LibraryPage::redraw() {
    const library::Metrics metrics = library::metricsOf(m_titles, m_loans, Clock::today());
    m_titleCount->setText(QString::number(metrics.titles));
    m_copyCount->setText(QString::number(metrics.copies));
    m_availableCount->setText(QString::number(metrics.available));
    m_overdueCount->setText(QString::number(metrics.overdue));
    redrawTitles();
    redrawLoans();
}

void LibraryPage::redrawTitles() {
    const bool wide = width() >= rowsBesideFrom;
    // m_titleTexts was built from this same m_titles in apply; the two must always be replaced
    // together, or the search would work on the texts of other titles.
    const QJsonArray titles = library::visibleTitles(m_titles, m_titleTexts, m_search->text());
    m_titleRows->setEmpty(
        emptyLine(m_titleFilter == QLatin1String("archived")
                      ? QStringLiteral("No archived titles.")
                      : QStringLiteral(
                            "No library titles yet. Add your first book to begin the catalogue.")));
    // The builder holds its own copy of the filtered array, so a row built later still matches its
    // index even if m_titles has been replaced meanwhile. Each row's actions likewise keep their
    // own title.
    m_titleRows->setRows(static_cast<int>(titles.size()), [this, titles, wide](int index) {
        const QJsonObject title = titles.at(index).toObject();
        return library_views::titleRow(
            title, wide, [this, title] { return editTitle(title); },
            [this, title] { return toggleActive(title); });
    });
}

void LibraryPage::redrawLoans() {
    const bool wide = width() >= rowsBesideFrom;
    // Taken once, so that the filter and the rows judge overdue loans by the same day even around
    // midnight.
    const QDate today = Clock::today();
    const QJsonArray loans = library::visibleLoans(m_loans, m_loanFilter, today);
    m_loanRows->setEmpty(emptyLine(m_loanFilter == QLatin1String("returned")
                                       ? QStringLiteral("No returned loans yet.")
                                       : QStringLiteral("No loans match this filter.")));
    m_loanRows->setRows(static_cast<int>(loans.size()), [this, loans, today, wide](int index) {
        const QJsonObject loan = loans.at(index).toObject();
        return library_views::loanRow(loan, today, wide, [this, loan] { return giveBack(loan); });
    });
}

// Reads everything into one Loaded value and hands it to apply, so the page never shows new titles
// beside old loans. The filter is copied into the closure at the call, and the reading itself
// touches no member of the page.
QCoro::Task<void> LibraryPage::load() {
    Read<Loaded> read = [activeOnly =
                             m_titleFilter != QLatin1String("archived")]() -> QCoro::Task<Loaded> {
        Loaded loaded;
        loaded.admin = co_await callerIsAdmin();
        // Anyone who is not an administrator costs one check and no further reads; the result goes
        // back with empty arrays and admin false.
        if (!loaded.admin)
            co_return loaded;
        // A local of the coroutine, so it stays alive until the four reads below are done.
        LibraryService service;
        QCoro::Task<std::tuple<QJsonArray, QJsonArray, QJsonArray, QJsonArray>> reads = whenAll(
            service.books(activeOnly), service.loans(), service.students(), service.teachers());
        // The targets follow the order of the calls above: books, loans, students, teachers. The
        // last two have like types, so a swap would compile and offer teachers as learners.
        std::tie(loaded.titles, loaded.loans, loaded.learners, loaded.teachers) =
            co_await std::move(reads);
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) { apply(loaded); });
}

// The page is the administrators' own: anybody else is sent home.
void LibraryPage::apply(Loaded loaded) {
    // This returns before any row is stored, so nothing read for such a caller reaches the
    // members. Where the page has no router around it, it stays where it is.
    if (!loaded.admin) {
        if (router::Router* router = router::Router::of(this))
            router->go(router::Location(paths::root));
        return;
    }
    m_titles = loaded.titles;
    // Has to follow the line above, since the texts are made from the new titles.
    m_titleTexts = library::titleSearchTexts(m_titles);
    m_loans = loaded.loans;
    // Learners and teachers are not drawn on the page; they wait here for the issue dialog.
    m_learners = loaded.learners;
    m_teachers = loaded.teachers;
    redraw();
}

// The row is taken by value, which puts a copy into the coroutine: the button's closure that
// passed it may be gone by the time the dialog ends.
QCoro::Task<void> LibraryPage::editTitle(QJsonObject row) {
    QPointer<LibraryPage> self(this);
    auto* dialog = new LibraryTitleDialog(this, row);
    const int result = co_await dialog->run();
    // The page may have been destroyed while the dialog was open, hence the test of self before
    // load. Any result but Accepted leaves the rows as they are, without a read.
    if (self && result == QDialog::Accepted)
        co_await load();
}

QCoro::Task<void> LibraryPage::issue() {
    // Worked out from the titles last loaded, not read afresh; an empty result ends here, since
    // the dialog would have no book to offer.
    const QJsonArray lendable = library::lendableTitles(m_titles);
    if (lendable.isEmpty()) {
        SnackBar::show(this, QStringLiteral("There are no available copies to issue."));
        co_return;
    }
    QPointer<LibraryPage> self(this);
    auto* dialog = new LibraryIssueDialog(this, lendable, m_learners, m_teachers);
    const int result = co_await dialog->run();
    if (self && result == QDialog::Accepted)
        co_await load();
}

// The new state is the opposite of the one in the pressed row, settled before anything is sent: an
// archived row sends active as true, an active one sends false. The id and the state are copied
// into the closure, so a reload in the meantime does not affect them.
QCoro::Task<void> LibraryPage::toggleActive(QJsonObject row) {
    PageAction change = [bookId = textOf(row.value(QStringLiteral("id"))),
                         active = !library::isActive(row)]() -> QCoro::Task<void> {
        co_await LibraryService().setBookActive(bookId, active);
    };
    // The rows are read again only if submit yields true; otherwise the list stays as it was.
    if (co_await submit(this, snackBarFeedback(this), std::move(change)))
        co_await load();
}

QCoro::Task<void> LibraryPage::giveBack(QJsonObject loan) {
    QPointer<LibraryPage> self(this);
    const QString message =
        QStringLiteral("Mark “") + library::loanTitle(loan) + QStringLiteral("” as returned?");
    // It confirms the librarian's own press on the row, and issuing the book again undoes it:
    // Return goes ahead.
    const bool confirmed =
        co_await DialogBase::ask(this, QStringLiteral("Return book?"), message,
                                 QStringLiteral("Return"), DialogBase::Question::Storing);
    // Stops when the question was declined, and also when the page went away while it was open,
    // because submit below needs the page.
    if (!self || !confirmed)
        co_return;
    // This local hides the method of the same name. It carries just the loan's id, which is all
    // the service is given.
    PageAction giveBack = [loanId =
                               textOf(loan.value(QStringLiteral("id")))]() -> QCoro::Task<void> {
        co_await LibraryService().returnBook(loanId);
    };
    // A full load, not a removal of the row: a return can change the available and overdue totals
    // as well as the loans.
    if (co_await submit(this, snackBarFeedback(this), std::move(giveBack)))
        co_await load();
}

// In the constructor the page may not yet stand in its final window, so the height of the tabs is
// worked out again once it is shown.
void LibraryPage::showEvent(QShowEvent* event) {
    WorkspacePage::showEvent(event);
    applyFit();
}

void LibraryPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    // Compares the width of the last resize with the new one, so m_width may be updated only after
    // this line. It starts at 0, so a first resize to a wide page counts as a crossing.
    const bool rowsChange = (m_width >= rowsBesideFrom) != (width() >= rowsBesideFrom);
    m_width = width();
    applyFit();
    // Rows are rebuilt only when they switch between actions beside and actions below; other
    // resizes just refit, which keeps dragging the window's edge cheap.
    if (rowsChange)
        redraw();
}

} // namespace velmora::app
