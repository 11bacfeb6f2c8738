/*
 * Builds the school settings page once and then refreshes its changing parts from the latest load.
 * load() reads the school, its years and the set-up counts, fills the form and keeps the arrays,
 * and the end of loading triggers a redraw of the readiness card and the year cards. The user's
 * actions run as coroutines that send one change through submitAction() or a dialog, then either
 * load again or, for the profile, take over the saved logo address. As the page can be deleted
 * during any wait, they hold a QPointer and test it before touching members.
 */
#include "app/features/settings/settings_page.h"

#include "app/core/common/value_notifier.h"
#include "app/core/common/when_all.h"
#include "app/core/routing/paths.h"
#include "app/core/school/admin_service.h"
#include "app/core/school/school_branding_state.h"
#include "app/core/school/school_profile_save.h"
#include "app/core/school/settings_rules.h"
#include "app/features/settings/academic_year_card.h"
#include "app/features/settings/report_style_settings.h"
#include "app/features/settings/school_logo_picker.h"
#include "app/features/settings/term_dates_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page/page_header.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/school_audit_history.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Width handed to AdaptiveRow for the paired form fields, so that the three pairs switch between
// their arrangements at the same point.
constexpr int kFieldPairWidth = breakpoint::row(760);

GlassCard* card(QWidget* content) {
    return new GlassCard(content, {QMargins(22, 20, 22, 20), {}, false, {}});
}

// "1" in a circle, the section's title and the line under it.
QWidget* sectionHeading(const QString& number, const QString& title, const QString& line) {
    auto* heading = new QWidget;
    auto* layout = new QHBoxLayout(heading);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(12);
    QLabel* circle = theme::label(number, theme::TextRole::BodyStrong, theme::Tone::Accent, false);
    theme::setSurface(circle, theme::Surface::Avatar);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFixedSize(32, 32);
    layout->addWidget(circle, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(title, theme::TextRole::Heading));
    texts->addWidget(theme::label(line, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addLayout(texts, 1);
    return heading;
}

// Takes widgets only. A caller that also needs a nested layout adds it to the returned block's
// layout afterwards, as identitySection() does.
QWidget* column(const QList<QWidget*>& parts, int spacing) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* part : parts)
        layout->addWidget(part);
    return block;
}

// Returns the bare field for reading and filling, while the captioned wrapper goes into the list
// for layout. The order of calls fixes each wrapper's index, which identitySection() relies on.
QLineEdit* fieldIn(QList<QWidget*>& captions, const QString& label) {
    QLineEdit* field = textField(label);
    captions.append(captioned(label, field));
    return field;
}

// Plain pointers and a view, so the table below needs no strings built at start-up; the texts
// become QString when the rows are made.
struct AreaLink {
    const char* title;
    const char* text;
    QLatin1StringView route;
};

// The rows appear in this order, and the section's heading tells the user to follow it, so a new
// area belongs where it falls in the set-up sequence.
const AreaLink kNextAreas[] = {
    {"Students", "Register learners and place them in classes.", paths::students},
    {"Teachers", "Invite teachers and manage teaching access.", paths::teachers},
    {"Classes & subjects", "Create classes and assign the subject catalogue.", paths::classes},
    {"Teacher assignments", "Connect teachers to classes and subjects for the active year.",
     paths::assignments},
};

} // namespace

// The widgets made in the initialiser list are placed later by the section builders, so they must
// exist before those run. The form fields work the other way round: identitySection() and
// yearsSection() create them, and the connections at the end need them to be there.
SettingsPage::SettingsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_refresh(parts::iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                  theme::Tone::Accent))
    , m_busyCard(card(busyBar()))
    , m_content(new QWidget)
    , m_readiness(new QVBoxLayout)
    , m_history(new QVBoxLayout)
    , m_logo(new SchoolLogoPicker)
    , m_save(theme::button(QStringLiteral("Save school profile")))
    , m_createYear(theme::button(QStringLiteral("Create year")))
    , m_currentPill(new QVBoxLayout)
    , m_yearCards(new QVBoxLayout) {
    setSubtitle(QStringLiteral("Set up your school identity and academic calendar before "
                               "teachers enter marks."));
    // While loading, the rest of the page is one card with a progress bar.
    setBusyLook(Busy::InPage);
    setFailureLook(Failure::SnackBar);
    header()->addTitleTool(m_refresh);
    setReload([this] { load(); }, m_refresh);
    body()->addWidget(m_busyCard);
    body()->addWidget(m_content);

    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(14);
    m_readiness->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_readiness);
    content->addWidget(new ReportStyleSettings);
    m_history->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_history);
    content->addWidget(sectionHeading(
        QStringLiteral("1"), QStringLiteral("School identity"),
        QStringLiteral("This information appears across dashboards, reports and future report "
                       "cards.")));
    content->addWidget(identitySection());
    content->addWidget(sectionHeading(
        QStringLiteral("2"), QStringLiteral("Academic year & terms"),
        QStringLiteral("Create the academic year, then manage Term 1, Term 2 and Term 3 "
                       "underneath it.")));
    content->addWidget(yearsSection());
    content->addWidget(sectionHeading(
        QStringLiteral("3"), QStringLiteral("Next setup areas"),
        QStringLiteral("Build the school structure in this order so later assessment workflows "
                       "have clean data.")));
    content->addWidget(nextAreasSection());

    // Connected before the first load() below, so that its loading changes are handled too. When
    // loading ends, both redraws run on the data then held in m_years and m_counts.
    connect(this, &WorkspacePage::loadingChanged, this, [this](bool loading) {
        showLoading(loading);
        if (!loading) {
            rebuildReadiness();
            rebuildYears();
        }
    });
    sendOnPress(m_save, [this] { return saveSchool(); });
    sendOnPress(m_createYear, [this] { return addYear(); });
    // Readiness is worked out from the name as typed, not as stored, so the count can change
    // before the profile is saved.
    connect(m_name, &QLineEdit::textChanged, this, [this] { rebuildReadiness(); });
    // The returned task is dropped on purpose of a constructor not being able to wait; a QCoro
    // task starts at once and goes on by itself.
    load();
}

// Creates the profile fields and lays them out around the logo picker and save button that the
// constructor has already made.
QWidget* SettingsPage::identitySection() {
    QList<QWidget*> fields;
    m_name = fieldIn(fields, QStringLiteral("School name"));
    m_code = fieldIn(fields, QStringLiteral("School code"));
    m_region = fieldIn(fields, QStringLiteral("Region"));
    m_district = fieldIn(fields, QStringLiteral("District"));
    m_phone = fieldIn(fields, QStringLiteral("Phone"));
    m_email = fieldIn(fields, QStringLiteral("Email"));
    m_address = notesField(QStringLiteral("Address"), 2);
    // Puts two neighbouring entries of fields in one row: pair(0) is name and code, pair(2) region
    // and district, pair(4) phone and email. A field added in the middle shifts the later indexes,
    // so these calls must change with it.
    const auto pair = [&](int first) {
        return new AdaptiveRow({fields[first], fields[first + 1]}, kFieldPairWidth,
                               AdaptiveRow::Growth::Equal);
    };
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveRow->addWidget(m_save);
    QWidget* form =
        column({pair(0), pair(2), pair(4), captioned(QStringLiteral("Address"), m_address),
                parts::divider(), m_logo},
               14);
    // column() gives its block a QVBoxLayout, which makes this cast valid. The button row is a
    // layout, not a widget, so it can't be passed in the list above.
    static_cast<QVBoxLayout*>(form->layout())->addLayout(saveRow);
    submitOnReturn(form, m_save);
    return card(form);
}

// Leaves m_currentPill and m_yearCards as empty places in the card; rebuildYears() fills them and
// empties them again on later redraws.
QWidget* SettingsPage::yearsSection() {
    auto* title = new QHBoxLayout;
    title->addWidget(theme::label(QStringLiteral("Academic years"), theme::TextRole::Subtitle), 1);
    m_currentPill->setContentsMargins(0, 0, 0, 0);
    title->addLayout(m_currentPill);

    m_newYear = textField(QStringLiteral("New academic year"));
    m_newYear->setPlaceholderText(QStringLiteral("e.g. 2027/2028"));
    auto* create = new QWidget;
    auto* createLine = new QHBoxLayout(create);
    createLine->setContentsMargins(0, 0, 0, 0);
    createLine->setSpacing(10);
    createLine->addWidget(captioned(QStringLiteral("New academic year"), m_newYear), 1);
    // Bottom alignment puts the button level with the input and not with the caption above it.
    createLine->addWidget(m_createYear, 0, Qt::AlignBottom);
    submitOnReturn(create, m_createYear);

    m_yearCards->setContentsMargins(0, 0, 0, 0);
    m_yearCards->setSpacing(12);
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(title);
    layout->addWidget(create);
    layout->addLayout(m_yearCards);
    return card(block);
}

QWidget* SettingsPage::nextAreasSection() {
    QList<QWidget*> rows;
    for (const AreaLink& area : kNextAreas) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(theme::label(QString::fromUtf8(area.title), theme::TextRole::BodyStrong));
        texts->addWidget(theme::label(QString::fromUtf8(area.text), theme::TextRole::BodySmall,
                                      theme::Tone::Secondary));
        line->addLayout(texts, 1);
        line->addWidget(theme::iconLabel(QStringLiteral("chevron_right"),
                                         theme::toneColour(theme::Tone::Secondary)));
        // Copied so that the click handler holds the route itself and doesn't depend on the loop's
        // reference.
        const QLatin1StringView route = area.route;
        rows.append(new GlassCard(row, {QMargins(18, 12, 18, 12), {}, true, [this, route] {
                                            page_parts::goTo(this, route);
                                        }}));
    }
    return column(rows, 4);
}

// Shows either the progress card or the content, never both. The history is cleared on both calls
// and made anew when loading ends, so that a refresh also gives a fresh history widget and not the
// one from before.
void SettingsPage::showLoading(bool loading) {
    m_busyCard->setVisible(loading);
    m_content->setVisible(!loading);
    parts::clear(m_history);
    if (!loading)
        m_history->addWidget(new SchoolAuditHistory);
}

// Split in two: read fetches without touching the page, and apply is the one part that writes to
// widgets and members. loadLatest() gets both and runs them.
QCoro::Task<void> SettingsPage::load() {
    struct Loaded {
        QJsonObject school;
        QJsonArray years;
        QJsonArray counts;
    };
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        // Lives in the coroutine's frame, so it outlasts the three reads started on it, which are
        // waited for together and not one after another.
        school::AdminService service;
        QCoro::Task<std::tuple<QJsonObject, QJsonArray, QJsonArray>> reads =
            whenAll(service.school(), service.academicYears(), service.setupCounts());
        auto [school, years, counts] = co_await std::move(reads);
        co_return Loaded{std::move(school), std::move(years), std::move(counts)};
    };
    Apply<Loaded> apply = [this](Loaded loaded) {
        const QJsonObject& school = loaded.school;
        // A value that is missing or not a string becomes empty text, so the field is cleared and
        // doesn't keep the text of an earlier load.
        const auto fill = [&school](QLineEdit* field, const char* column) {
            field->setText(school.value(QString::fromUtf8(column)).toString());
        };
        // Changing the name fires textChanged and so redraws readiness while m_years and m_counts
        // still hold the earlier load; the redraw at the end of loading doesn't depend on that
        // one.
        fill(m_name, "name");
        fill(m_code, "school_code");
        fill(m_region, "region");
        fill(m_district, "district");
        fill(m_phone, "phone");
        fill(m_email, "email");
        m_address->setPlainText(school.value(QStringLiteral("address")).toString());
        // Also drops a picked image and a removal mark, so the picker starts again from what is
        // stored.
        m_logo->setStored(school.value(QStringLiteral("logo_url")).toString());
        m_years = loaded.years;
        m_counts = loaded.counts;
    };
    co_await loadLatest<Loaded>(std::move(read), std::move(apply));
}

// Replaces the whole card on each call, which includes each change to the name field, so nothing
// may keep a pointer to the widgets in it.
void SettingsPage::rebuildReadiness() {
    parts::clear(m_readiness);
    const int ready = school::settings_rules::readyItems(m_name->text(), m_years, m_counts);
    auto* block = new QWidget;
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(theme::iconLabel(QStringLiteral("fact_check"),
                                       theme::toneColour(theme::Tone::Accent), 26, 44));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(QStringLiteral("Setup readiness"), theme::TextRole::Subtitle));
    texts->addWidget(theme::label(QString::number(ready) + QStringLiteral(" of ") +
                                      QString::number(school::settings_rules::readinessItems) +
                                      QStringLiteral(" foundation items ready"),
                                  theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addLayout(texts, 1);
    auto* bar = new QProgressBar;
    // The bar uses the same total as the text beside it. With 3 items ready it is filled to 3 out
    // of readinessItems, so no percentage has to be worked out.
    bar->setRange(0, school::settings_rules::readinessItems);
    bar->setValue(ready);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 8);
    layout->addWidget(bar, 0, Qt::AlignVCenter);
    m_readiness->addWidget(card(block));
}

// Draws the two send buttons as well as the years, from m_saving and m_creating. Code that changes
// either flag must call this afterwards, or the button keeps its old text and enabled state.
void SettingsPage::rebuildYears() {
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save school profile"));
    m_createYear->setEnabled(!m_creating);
    m_createYear->setText(m_creating ? QStringLiteral("Creating…") : QStringLiteral("Create year"));
    parts::clear(m_currentPill);
    // Without a current year the place beside the title stays empty.
    if (const std::optional<QJsonObject> current = school::settings_rules::currentYear(m_years))
        m_currentPill->addWidget(new StatusPill(
            QStringLiteral("Current: ") + current->value(QStringLiteral("name")).toString(),
            theme::Tone::Accent));
    parts::clear(m_yearCards);
    if (m_years.isEmpty()) {
        m_yearCards->addWidget(theme::label(
            QStringLiteral("No academic years found. Create your first academic year above."),
            theme::TextRole::Body, theme::Tone::Secondary));
        return;
    }
    for (const QJsonValue& value : m_years) {
        const QJsonObject year = value.toObject();
        // Each card's handlers keep their own copy of the id, as year is gone after this pass of
        // the loop.
        const QString id = year.value(QStringLiteral("id")).toString();
        const YearCardActions actions{[this, id] { makeCurrent(id); },
                                      [this, id] { ensureYearTerms(id); },
                                      [this](const QJsonObject& term) { editTerm(term); }};
        m_yearCards->addWidget(academicYearCard(year, actions));
    }
}

// Checks the name before any flag is set, so a refused save leaves the buttons as they were. The
// form and the logo change are copied before the wait, and text typed while the save runs is not
// part of it.
QCoro::Task<void> SettingsPage::saveSchool() {
    if (m_name->text().trimmed().isEmpty()) {
        SnackBar::show(this, QStringLiteral("School name is required."));
        co_return;
    }
    QPointer<SettingsPage> self(this);
    // Filled by position, and the order differs from the one on screen: the address comes before
    // phone and email. A field moved in SchoolProfileForm has to be moved here too.
    const school::SchoolProfileForm form{
        m_name->text(),           m_code->text(),  m_region->text(), m_district->text(),
        m_address->toPlainText(), m_phone->text(), m_email->text(),  QString()};
    const school::LogoChange logo = m_logo->change();
    m_saving = true;
    m_logo->setSaving(true);
    rebuildYears();
    QString saved;
    // saved is held by reference. It lives in this coroutine's frame, which stays suspended on
    // submitAction() while the action writes to it.
    PageAction save = [form, logo, &saved]() -> QCoro::Task<void> {
        saved = co_await school::SchoolProfileSave().save(form, logo);
    };
    const bool done = co_await submitAction(std::move(save));
    if (!self)
        co_return;
    // Done before the result is looked at, so the form can be used again after a failed save, with
    // the picked logo still in place for another try.
    m_saving = false;
    m_logo->setSaving(false);
    rebuildYears();
    if (!done)
        co_return;
    // Makes the address returned by the save the stored one and drops the pick or removal mark.
    // Without this the next save would send the same logo change again.
    m_logo->setStored(saved);
    ValueNotifier& revision = school::schoolBrandingRevision();
    // A counter that signals a change and carries no branding data: a value of 4 becomes 5, and
    // the new number differs from the one before.
    revision.setValue(revision.value().toInt() + 1);
    SnackBar::show(this, QStringLiteral("School profile saved."));
}

// A blank name, or a press while a year is being created, ends without a message or a request.
QCoro::Task<void> SettingsPage::addYear() {
    const QString name = m_newYear->text();
    if (name.trimmed().isEmpty() || m_creating)
        co_return;
    QPointer<SettingsPage> self(this);
    m_creating = true;
    rebuildYears();
    PageAction create = [name]() -> QCoro::Task<void> {
        co_await school::AdminService().createAcademicYear(name);
    };
    const bool done = co_await submitAction(std::move(create));
    if (!self)
        co_return;
    m_creating = false;
    // Cleared only on success, so that a name whose creation failed stays in the field to be
    // corrected or sent again.
    if (done)
        m_newYear->clear();
    // Runs after a failure too, unlike in makeCurrent() and ensureYearTerms(), so the list is read
    // again whatever the outcome.
    co_await load();
    // The load is another wait in which the page can go, so self is tested a second time. The
    // message comes last and appears with the new list in place.
    if (self && done)
        SnackBar::show(this,
                       QStringLiteral("Academic year created with Term 1, Term 2 and Term 3."));
}

// The id is taken by value because the coroutine outlives the call. A reference could point into a
// card's handler, which goes when rebuildYears() replaces the cards.
QCoro::Task<void> SettingsPage::makeCurrent(QString yearId) {
    QPointer<SettingsPage> self(this);
    PageAction change = [yearId]() -> QCoro::Task<void> {
        co_await school::AdminService().setCurrentAcademicYear(yearId);
    };
    const bool done = co_await submitAction(std::move(change));
    if (self && done)
        co_await load();
}

QCoro::Task<void> SettingsPage::ensureYearTerms(QString yearId) {
    QPointer<SettingsPage> self(this);
    PageAction ensure = [yearId]() -> QCoro::Task<void> {
        co_await school::AdminService().ensureTerms(yearId);
    };
    const bool done = co_await submitAction(std::move(ensure));
    // After a failure nothing is loaded and the message of success is left out.
    if (!self || !done)
        co_return;
    co_await load();
    if (self)
        SnackBar::show(this, QStringLiteral("Term 1, Term 2 and Term 3 are ready."));
}

// The dialog does the saving through the function given to it, so this method only says how to
// store the dates and loads again once they are stored.
QCoro::Task<void> SettingsPage::editTerm(QJsonObject term) {
    QPointer<SettingsPage> self(this);
    const QString termId = term.value(QStringLiteral("id")).toString();
    const auto save = [termId](TermDates dates) -> QCoro::Task<void> {
        // Turns a day into its first moment in local time, for example 5 May 2025 into 5 May 2025
        // at 00:00. Where a clock change skips midnight, startOfDay() gives the first time that
        // exists on that day. No day stays no value and doesn't become a default date.
        const auto midnight = [](const std::optional<QDate>& day) -> std::optional<QDateTime> {
            if (!day)
                return std::nullopt;
            return day->startOfDay();
        };
        const std::optional<QDateTime> start = midnight(dates.start);
        const std::optional<QDateTime> end = midnight(dates.end);
        co_await school::AdminService().updateTerm(termId, start, end);
    };
    const bool done = co_await askTermDates(this, term, save);
    // A cancelled dialog gives false and so causes no load.
    if (self && done)
        co_await load();
}

} // namespace velmora::app
