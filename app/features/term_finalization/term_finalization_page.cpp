/*
 * Shows whether a school term is ready to be locked, and lets the user finalize or reopen it. The
 * state is a chosen year, its terms, a chosen term and that term's overview; render() builds the
 * whole column anew from these members, so a method that changes them calls render() afterwards.
 * Picking a year reads its terms and then an overview, while picking a term reads just the
 * overview. Replies can arrive out of order, so reads take tickets and an outdated reply is
 * dropped. finalize() and reopen() ask first, then share moveTerm(), which sets m_busy to switch
 * the controls off during the request.
 */
#include "app/features/term_finalization/term_finalization_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/term/term_finalization_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using theme::TextRole;
using theme::Tone;

const QString idKey = QStringLiteral("id");
const QString notReady =
    QStringLiteral("This term is not ready. Every assessment period must be approved and there "
                   "must be no incomplete results.");

// The padding of 18 on the left and right is the 36 that isWide() subtracts, so the two must
// change together.
GlassCard* card(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 18, 18, 18), std::nullopt, false, {}});
}

// No rows gives nullopt, which callers take as nothing to read. A first row without an id gives an
// empty string instead, which still counts as a value.
std::optional<QString> firstId(const QJsonArray& rows) {
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().toObject().value(idKey).toString();
}

// The current year, else the first.
std::optional<QString> currentYear(const QJsonArray& years) {
    for (const QJsonValue& year : years) {
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return year.toObject().value(idKey).toString();
    }
    return firstId(years);
}

QComboBox* dropDown(const QJsonArray& rows, const std::optional<QString>& chosen) {
    auto* box = new QComboBox;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        box->addItem(row.value(QStringLiteral("name")).toString(), row.value(idKey).toString());
    }
    // A combo box selects its first entry by itself when filled, so -1 is set explicitly to show
    // that nothing is chosen. findData() also gives -1 when the chosen id is not among the rows.
    box->setCurrentIndex(chosen ? box->findData(*chosen) : -1);
    return box;
}

QPushButton* actionButton(const QString& text, const QString& icon, theme::ButtonStyle style) {
    QPushButton* button = theme::button(text, style);
    button->setIcon(theme::icon(
        icon,
        theme::toneColour(style == theme::ButtonStyle::Filled ? Tone::OnAccent : Tone::Accent)));
    return button;
}

QWidget* countTile(const QString& icon, const QString& label, const QJsonValue& count) {
    auto* tile = new QWidget;
    theme::setSurface(tile, theme::Surface::Tile);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(theme::iconLabel(icon, theme::toneColour(Tone::Accent), 22));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(label, TextRole::BodySmall, Tone::Secondary));
    // toInt() gives 0 for a count that is missing or not a whole number, so the tile still shows a
    // figure.
    texts->addWidget(
        theme::label(QString::number(count.toInt()), TextRole::Title, Tone::Normal, false));
    layout->addLayout(texts, 1);
    return tile;
}

QWidget* periodRow(const QJsonObject& period) {
    const QJsonValue status = period.value(QStringLiteral("status"));
    // Just the exact text "approved" earns the green tick; any other status, or none, is shown as
    // pending.
    const bool approved = status.toString() == QLatin1String("approved");
    const QJsonObject subject = period.value(QStringLiteral("subjects")).toObject();
    auto* row = new QWidget;
    theme::setSurface(row, theme::Surface::Tile);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    layout->addWidget(
        theme::iconLabel(approved ? QStringLiteral("check_circle") : QStringLiteral("pending"),
                         theme::toneColour(approved ? Tone::Success : Tone::Warning), 22));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = period.value(QStringLiteral("classes"))
                              .toObject()
                              .value(QStringLiteral("name"))
                              .toString() +
                          QStringLiteral(" · ") + subject.value(QStringLiteral("name")).toString();
    texts->addWidget(theme::label(title, TextRole::BodyStrong));
    // A status that is missing, not text or empty is shown as a dash.
    const QString shownStatus =
        status.isString() && !status.toString().isEmpty() ? status.toString() : QStringLiteral("—");
    texts->addWidget(theme::label(QStringLiteral("Status: ") + shownStatus, TextRole::BodySmall,
                                  Tone::Secondary));
    layout->addLayout(texts, 1);
    layout->addWidget(theme::label(subject.value(QStringLiteral("code")).toString(),
                                   TextRole::CaptionStrong, Tone::Secondary, false));
    return row;
}

} // namespace

TermFinalizationPage::TermFinalizationPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_refresh(actionButton(QStringLiteral("Refresh"), QStringLiteral("refresh"),
                             theme::ButtonStyle::Outlined)) {
    setSubtitle(QStringLiteral("Review assessment readiness before the administrator locks a term "
                               "for reporting."));
    setReload([this] { reload(); }, m_refresh);
    // m_wide has to be set before the first render(), as controls() and summary() choose their
    // layout by it.
    m_wide = isWide();
    render();
    loadYears();
}

void TermFinalizationPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    // A redraw replaces all the panels, so it is done when the width crosses the limit and not on
    // every resize. m_wide is updated first because render() reads it.
    if (isWide() != m_wide) {
        m_wide = isWide();
        render();
    }
}

// The panels' width: the page's less its margins and the cards' padding and shadow.
bool TermFinalizationPage::isWide() const {
    const QMargins shadow = GlassCard::shadowMargins();
    // The 36 is the padding of card(), 18 on both sides. With a page 1000 wide and shadow margins
    // of 10 left and right, 1000 - 48 - 36 - 10 - 10 = 896 is compared with wideWidth.
    return width() - 48 - 36 - shadow.left() - shadow.right() >= wideWidth;
}

bool TermFinalizationPage::isClosed() const {
    // An overview without a closure gives an empty object and so an empty status, which counts as
    // open. No overview at all counts as open too.
    return m_overview && m_overview->value(QStringLiteral("closure"))
                                 .toObject()
                                 .value(QStringLiteral("status"))
                                 .toString() == QLatin1String("closed");
}

bool TermFinalizationPage::isReady() const {
    return m_overview && m_overview->value(QStringLiteral("ready")).toBool();
}

QCoro::Task<void> TermFinalizationPage::loadYears() {
    // The replies are gathered here and copied to the members together, so a failure halfway
    // leaves the page's year, terms and overview matching one another.
    struct Loaded {
        QJsonArray years;
        std::optional<QString> year;
        QJsonArray terms;
        std::optional<QJsonObject> overview;
    };
    // The lambda captures nothing, so the chain of reads does not depend on the page while it
    // waits.
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        term::TermFinalizationService service;
        Loaded loaded;
        loaded.years = co_await service.academicYears();
        loaded.year = currentYear(loaded.years);
        // Each step needs the one before: without a year the terms stay empty, firstId() then
        // gives nullopt, and no overview is asked for.
        if (loaded.year)
            loaded.terms = co_await service.terms(*loaded.year);
        if (const std::optional<QString> term = firstId(loaded.terms))
            loaded.overview = co_await service.overview(*term);
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        // An overview read that began before this reply is older than it.
        m_overviewReads.invalidate();
        m_years = loaded.years;
        m_year = loaded.year;
        m_terms = loaded.terms;
        // This is the same choice the read made, so m_term names the term that the overview
        // belongs to.
        m_term = firstId(m_terms);
        m_overview = loaded.overview;
        render();
    });
}

void TermFinalizationPage::reload() {
    // An empty list means the years have not arrived or there are none, so the whole chain is run.
    // Otherwise the overview alone is read again, which keeps the chosen year and term.
    if (m_years.isEmpty())
        loadYears();
    else
        refresh();
}

QCoro::Task<void> TermFinalizationPage::loadOverview() {
    // The ticket is taken before m_term is tested, so that a call without a term also outdates a
    // read still under way. Its late reply then cannot fill the overview cleared here.
    const LatestRequest::Ticket ticket = m_overviewReads.next();
    if (!m_term) {
        m_overview.reset();
        co_return;
    }
    try {
        term::TermFinalizationService service;
        const QJsonObject overview = co_await service.overview(*m_term);
        if (ticket.isLatest())
            m_overview = overview;
    } catch (...) {
        // The failure of an outdated read is swallowed, since a newer one decides what is shown.
        // The latest one's failure goes on to the caller, which reports it.
        if (ticket.isLatest())
            throw;
    }
}

// The id is taken by value because the coroutine goes on using it after the caller's string has
// gone.
QCoro::Task<void> TermFinalizationPage::changeYear(QString yearId) {
    const LatestRequest::Ticket ticket = m_termReads.next();
    // An overview still being read belongs to the year being left. Without this its reply would
    // pass the ticket test in loadOverview() and appear under the new year.
    m_overviewReads.invalidate();
    m_year = yearId;
    m_terms = QJsonArray();
    m_term.reset();
    m_overview.reset();
    // The emptied page is drawn at once, so the old year's terms cannot be picked while the new
    // ones are read.
    render();
    try {
        term::TermFinalizationService service;
        const QJsonArray terms = co_await service.terms(yearId);
        // If another year was picked during the wait, that later call owns the members and this
        // one leaves them alone.
        if (!ticket.isLatest())
            co_return;
        m_terms = terms;
        m_term = firstId(terms);
        // A year without terms has left m_term empty here, and loadOverview() then clears the
        // overview without a request.
        co_await loadOverview();
    } catch (const std::exception& error) {
        if (ticket.isLatest())
            tellFailure(error);
    }
    if (ticket.isLatest())
        render();
}

QCoro::Task<void> TermFinalizationPage::changeTerm(QString termId) {
    m_term = termId;
    // The old term's figures must not stand under the new term's name. Until the new overview
    // arrives, finalize() also returns early, because it needs one.
    m_overview.reset();
    render();
    co_await refresh();
}

QCoro::Task<void> TermFinalizationPage::refresh() {
    QPointer<TermFinalizationPage> self(this);
    try {
        // The overview on show is not cleared first, so a failed refresh leaves the earlier
        // figures in place beside the message.
        co_await loadOverview();
    } catch (const std::exception& error) {
        if (self)
            tellFailure(error);
    }
    if (self)
        render();
}

QCoro::Task<void> TermFinalizationPage::finalize() {
    if (!m_term || !m_overview)
        co_return;
    // The button stays enabled for a term that is not ready, and pressing it explains why instead
    // of asking for confirmation.
    if (!isReady()) {
        SnackBar::show(this, notReady);
        co_return;
    }
    // The question waits for the user's answer, and the page may be gone by then; moveTerm() is a
    // member and needs it alive.
    QPointer<TermFinalizationPage> self(this);
    // Finalizing locks the whole school's term at once: Return gives "Cancel". Reopening, which
    // one step takes back, goes ahead on Return.
    const bool confirmed = co_await DialogBase::ask(
        this, QStringLiteral("Finalize this term?"),
        QStringLiteral("Finalizing locks assessment and attendance changes for this term. An "
                       "administrator can reopen it later when a correction is required."),
        QStringLiteral("Finalize term"), DialogBase::Question::Ordinary);
    if (self && confirmed)
        co_await moveTerm(true);
}

QCoro::Task<void> TermFinalizationPage::reopen() {
    if (!m_term)
        co_return;
    QPointer<TermFinalizationPage> self(this);
    const bool confirmed = co_await DialogBase::ask(
        this, QStringLiteral("Reopen this term?"),
        QStringLiteral("Reopening returns the term to an editable state so an administrator can "
                       "make corrections."),
        QStringLiteral("Reopen term"), DialogBase::Question::Storing);
    if (self && confirmed)
        co_await moveTerm(false);
}

// Sends the change, reads the overview again and redraws. m_term must hold a value on entry, which
// finalize() and reopen() check before they ask.
QCoro::Task<void> TermFinalizationPage::moveTerm(bool finalizing) {
    QPointer<TermFinalizationPage> self(this);
    const QString termId = *m_term;
    m_busy = true;
    // Drawn with m_busy set, the drop-downs, the action button and "Refresh" are disabled, so
    // neither the term nor the request can be changed from them during the wait.
    render();
    try {
        term::TermFinalizationService service;
        if (finalizing)
            co_await service.finalize(termId);
        else
            co_await service.reopen(termId);
        if (!self)
            co_return;
        // The new closure status comes from the server's overview and is not assumed; it is what
        // turns the button from "Finalize term" to "Reopen term" or back.
        co_await loadOverview();
        if (!self)
            co_return;
        render();
        SnackBar::show(this, finalizing ? QStringLiteral("Term finalized successfully.")
                                        : QStringLiteral("Term reopened."));
    } catch (const std::exception& error) {
        if (self)
            tellFailure(error);
    }
    if (!self)
        co_return;
    // Success and failure both reach this point, so a failed request does not leave the controls
    // disabled.
    m_busy = false;
    render();
}

void TermFinalizationPage::tellFailure(const std::exception& error) {
    SnackBar::show(this, FriendlyError::message(error));
}

void TermFinalizationPage::render() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(controls());
    // summary() reads m_overview without testing it, so this test has to stay. periods() copes
    // without an overview.
    if (m_overview)
        layout->addWidget(summary());
    layout->addWidget(periods());
    layout->addStretch(1);

    // The new column replaces the old one here. controls() must have run before this, because it
    // moves m_refresh out of the old column.
    showContent(column);
}

QWidget* TermFinalizationPage::controls() {
    QComboBox* years = dropDown(m_years, m_year);
    QComboBox* terms = dropDown(m_terms, m_term);
    // activated fires for the user's choice alone, so setting the index in dropDown() starts no
    // read. It also fires when the same entry is picked again, which reads that year afresh.
    connect(years, &QComboBox::activated, this, [this, years](int index) {
        const QString id = years->itemData(index).toString();
        if (!id.isEmpty())
            changeYear(id);
    });
    connect(terms, &QComboBox::activated, this, [this, terms](int index) {
        const QString id = terms->itemData(index).toString();
        if (!id.isEmpty())
            changeTerm(id);
    });

    const bool closed = isClosed();
    QPushButton* move =
        closed ? actionButton(QStringLiteral("Reopen term"), QStringLiteral("lock_open"),
                              theme::ButtonStyle::Outlined)
               : actionButton(m_busy ? QStringLiteral("Working…") : QStringLiteral("Finalize term"),
                              QStringLiteral("lock"), theme::ButtonStyle::Filled);
    // closed is captured as it was when the button was drawn, so a press does what its label says.
    sendOnPress(move, [this, closed] { return closed ? reopen() : finalize(); });
    for (QWidget* control : QList<QWidget*>{years, terms, move})
        control->setEnabled(!m_busy);
    m_refresh->setEnabled(!m_busy && !isLoading());

    auto* content = new QWidget;
    auto* buttons = new FlowLayout(nullptr, 8);
    buttons->addWidget(move);
    // Taken into this redraw's column, so that the old column's deletion spares it.
    buttons->addWidget(m_refresh);
    if (m_wide) {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(captioned(QStringLiteral("Academic year"), years), 1);
        row->addWidget(captioned(QStringLiteral("Term"), terms), 1);
        // The flow layout is wrapped in a widget so that the buttons can line up with the bottom
        // of the drop-downs, below their captions. In the narrow layout it is simply nested.
        auto* holder = new QWidget;
        holder->setLayout(buttons);
        row->addWidget(holder, 0, Qt::AlignBottom);
    } else {
        auto* stacked = new QVBoxLayout(content);
        stacked->setContentsMargins(0, 0, 0, 0);
        stacked->setSpacing(12);
        stacked->addWidget(captioned(QStringLiteral("Academic year"), years));
        stacked->addWidget(captioned(QStringLiteral("Term"), terms));
        stacked->addLayout(buttons);
    }
    return card(content);
}

QWidget* TermFinalizationPage::summary() {
    const bool closed = isClosed();
    const bool ready = isReady();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    // Closed is tested before ready here and below, so a locked term whose overview still says
    // ready is shown as locked.
    const QString icon = closed  ? QStringLiteral("lock")
                         : ready ? QStringLiteral("verified")
                                 : QStringLiteral("warning");
    const Tone tone = closed ? Tone::Accent : ready ? Tone::Success : Tone::Warning;
    heading->addWidget(theme::iconLabel(icon, theme::toneColour(tone), 24));
    heading->addWidget(theme::label(closed  ? QStringLiteral("Term locked")
                                    : ready ? QStringLiteral("Ready to finalize")
                                            : QStringLiteral("Not ready"),
                                    TextRole::Heading),
                       1);
    layout->addLayout(heading);

    const QList<QWidget*> tiles{
        countTile(QStringLiteral("assignment"), QStringLiteral("Assessment periods"),
                  m_overview->value(QStringLiteral("total_periods"))),
        countTile(QStringLiteral("check_circle"), QStringLiteral("Approved"),
                  m_overview->value(QStringLiteral("approved_periods"))),
        countTile(QStringLiteral("error_outline"), QStringLiteral("Incomplete results"),
                  m_overview->value(QStringLiteral("incomplete_results")))};
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const int columns = m_wide ? 3 : 2;
    // Tiles fill row by row. Of the three, i = 2 lands in row 0, column 2 when wide; with two
    // columns it goes to row 2 / 2 = 1, column 2 % 2 = 0.
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles[i], i / columns, i % columns);
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
    layout->addLayout(grid);
    if (!closed && !ready)
        layout->addWidget(theme::label(QStringLiteral("Resolve all unapproved assessment periods "
                                                      "and incomplete learner results before "
                                                      "finalizing the term."),
                                       TextRole::Body, Tone::Warning));
    return card(content);
}

QWidget* TermFinalizationPage::periods() {
    const QJsonArray rows =
        m_overview ? m_overview->value(QStringLiteral("periods")).toArray() : QJsonArray();
    // A missing overview and one without periods both give an empty array, so they show the same
    // message.
    if (rows.isEmpty()) {
        QLabel* empty =
            theme::label(QStringLiteral("No assessment periods exist for this term yet."),
                         TextRole::Body, Tone::Secondary);
        empty->setAlignment(Qt::AlignCenter);
        return card(empty);
    }
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(parts::heading(
        QStringLiteral("Assessment periods"),
        QStringLiteral("Every period must be approved before the term can be finalized."),
        TextRole::Heading));
    for (const QJsonValue& period : rows)
        layout->addWidget(periodRow(period.toObject()));
    return card(content);
}

} // namespace velmora::app
