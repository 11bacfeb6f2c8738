/*
 * Loads the assessment data into member lists and draws the whole page from them. load() reads
 * everything first and only then replaces the lists, settles the year and calls render(), which
 * builds a fresh column of counts, curriculum card and period list. Creating or preparing periods
 * ends in another load(), so the page shows what is stored and not a local guess. m_preparing bars
 * both administrator actions while a term is being prepared. The actions are coroutines that hold
 * a QPointer to the page, because it may be destroyed while they wait.
 */
#include "app/features/assessments/assessments_page.h"

#include "app/core/assessment/assessment_service.h"
#include "app/core/assessment/assessments_rules.h"
#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/routing/paths.h"
#include "app/core/school/classes_service.h"
#include "app/features/assessments/assessments_views.h"
#include "app/features/assessments/blueprint_dialog.h"
#include "app/features/assessments/create_period_dialog.h"
#include "app/features/assessments/prepare_term_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/router/router.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace rules = assessment::assessments_rules;

namespace {

// A missing key or a value that is not a string gives an empty string, which callers such as
// createPeriod() test for.
QString textOf(const QJsonObject& row, const char* key) {
    return row.value(QString::fromLatin1(key)).toString();
}

// Awaits every read, also after one failed, and then passes on the first failure.
template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> read, T& into, std::exception_ptr& failure) {
    try {
        // The target is written only on success, so a failed read leaves it as it was, here an
        // empty array.
        into = co_await std::move(read);
    } catch (...) {
        // A later failure must not replace the one already kept, since load() rethrows a single
        // exception.
        if (!failure)
            failure = std::current_exception();
    }
}

} // namespace

AssessmentsPage::AssessmentsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_prepare(
          theme::button(QStringLiteral("Prepare term assessments"), theme::ButtonStyle::Outlined))
    , m_create(theme::button(QStringLiteral("Create assessment"))) {
    setSubtitle(QStringLiteral("Build curriculum-aligned assessments, then enter marks and "
                               "publish results."));
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });
    // The buttons wrap onto further lines on a narrow page.
    setActionsBesideFrom(headerWidth);
    QPushButton* generator =
        theme::button(QStringLiteral("Question generator"), theme::ButtonStyle::Outlined);
    connect(generator, &QPushButton::clicked, this,
            [this] { go(QString(paths::aiQuestionGenerator)); });
    sendOnPress(m_prepare, [this] { return prepareTerm(); });
    sendOnPress(m_create, [this] { return createPeriod(); });
    for (QPushButton* action : {generator, m_prepare, m_create})
        addAction(action);
    // Whether the user is an administrator is known only after load(), so both buttons start
    // hidden and render() shows them once m_admin is true.
    m_prepare->hide();
    m_create->hide();
    // Drawn once with empty lists, so the page has its layout, with counts of 0, before the first
    // read returns.
    render();
    load();
}

// A failed load keeps every list as it was and says why.
QCoro::Task<void> AssessmentsPage::load() {
    // Gathers the result of one load so that the members change together, in one step, after every
    // read has succeeded.
    struct Loaded {
        QJsonArray schemes;
        QJsonArray assignments;
        QJsonArray years;
        QJsonArray periods;
        bool admin = false;
    };
    // The reading coroutine captures nothing and touches no member. The page is used only in the
    // second lambda, which receives the finished result.
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        assessment::AssessmentService assessments;
        school::ClassesService classes;
        const Caller me = co_await Caller::read();
        const bool admin = me.isAdmin();
        QJsonArray schemes;
        QJsonArray assignments;
        QJsonArray years;
        std::exception_ptr failure;
        // The three reads run side by side.
        QCoro::Task<void> schemeRead = collect(assessments.schemes(), schemes, failure);
        // Administrators get the assignments of the whole school, teachers their own. For teachers
        // this list also decides further down which periods they see.
        QCoro::Task<void> assignmentRead =
            collect(admin ? assessments.allAssignments() : assessments.teacherAssignments(),
                    assignments, failure);
        QCoro::Task<void> yearRead = collect(classes.currentYears(), years, failure);
        // The tasks started when they were created, so awaiting them in turn costs about as long
        // as the slowest one. All three must be finished before this coroutine can leave, because
        // they hold references to its local arrays and to failure.
        co_await std::move(schemeRead);
        co_await std::move(assignmentRead);
        co_await std::move(yearRead);
        // Rethrown only now, when no task can still write into the locals. The periods are then
        // not read at all.
        if (failure)
            std::rethrow_exception(failure);
        // The periods come last because narrowing them for a teacher needs the finished list of
        // assignments.
        QJsonArray periods = co_await assessments.schoolPeriods();
        if (!admin)
            periods = rules::periodsInScopes(periods, assignments);
        co_return Loaded{schemes, assignments, years, periods, admin};
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        m_schemes = loaded.schemes;
        m_assignments = loaded.assignments;
        m_years = loaded.years;
        m_periods = loaded.periods;
        m_admin = loaded.admin;
        // The year chosen so far goes in with the fresh list. This has to happen before render(),
        // which selects and filters by m_year.
        m_year = rules::settledYear(m_years, m_year);
        render();
    });
}

QCoro::Task<void> AssessmentsPage::createPeriod() {
    // Checked here as well as through the buttons' state, so a press that arrives during a
    // preparation does nothing.
    if (!m_admin || m_preparing)
        co_return;
    if (m_years.isEmpty() || m_assignments.isEmpty()) {
        SnackBar::show(this,
                       QStringLiteral("Set up an academic year and teacher assignment first."));
        co_return;
    }
    // The page may be destroyed during any co_await below. After each one, self is tested before a
    // member or the page itself is used.
    QPointer<AssessmentsPage> self(this);
    // The terms offered are those of the first assignment's year, not of the year selected on the
    // page. Without a year id the read is skipped and the dialog opens with an empty list of
    // terms.
    const QString year = textOf(m_assignments.first().toObject(), "academic_year_id");
    QJsonArray terms;
    try {
        if (!year.isEmpty()) {
            assessment::AssessmentService service;
            terms = co_await service.terms(year);
        }
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, FriendlyError::message(error));
        co_return;
    }
    if (!self)
        co_return;
    // The dialog runs this to store the choice. It captures nothing and makes its own service, so
    // it does not depend on this function's locals or on the page.
    CreatePeriodDialog::Save create = [](PeriodChoice choice) -> QCoro::Task<void> {
        assessment::AssessmentService service;
        co_await service.createPeriod(choice.assignmentId, choice.schemeId, choice.termId);
    };
    auto* dialog = new CreatePeriodDialog(this, m_assignments, m_schemes, terms,
                                          rules::preferredScheme(m_schemes), std::move(create));
    // A dismissed dialog changes nothing, so only an accepted one leads to the message and a new
    // load().
    if (co_await dialog->run() == QDialog::Accepted && self) {
        SnackBar::show(this, QStringLiteral("Assessment period created."));
        co_await load();
    }
}

QCoro::Task<void> AssessmentsPage::prepareTerm() {
    if (m_preparing || !m_admin)
        co_return;
    if (!m_year) {
        SnackBar::show(this, QStringLiteral("Set up and select an academic year first."));
        co_return;
    }
    QPointer<AssessmentsPage> self(this);
    // Copied because m_year can change while the terms are read, through the year drop-down or a
    // load.
    const QString year = *m_year;
    // Set before the first co_await, so that a second press already meets the check at the top.
    setPreparing(true);
    try {
        assessment::AssessmentService service;
        const QJsonArray terms = co_await service.terms(year);
        if (!self)
            co_return;
        if (terms.isEmpty()) {
            SnackBar::show(this, QStringLiteral("Add the academic terms for this year first."));
        } else {
            // The preview is read with the dialog open, which shows a refusal.
            auto reviewed =
                std::make_shared<std::tuple<QString, std::optional<QString>, QJsonObject>>();
            // The dialog runs this for each review, and the shared tuple carries the result out of
            // it. The tuple is written only after the preview has been read, so a failed read
            // leaves the previous review in place, and a later success replaces term, scheme and
            // preview together.
            PrepareTermDialog::Review review =
                [reviewed](QString term, std::optional<QString> scheme) -> QCoro::Task<void> {
                const QJsonObject preview =
                    co_await assessment::AssessmentService().prepareTermAssessments(scheme, term,
                                                                                    true);
                *reviewed = {term, scheme, preview};
            };
            auto* dialog = new PrepareTermDialog(this, terms, m_schemes, std::move(review));
            if (co_await dialog->run() == QDialog::Accepted && self) {
                // These names refer into the shared tuple, which the local pointer keeps alive to
                // the end of this block. The confirmation and the run therefore use exactly the
                // term and scheme that were previewed.
                const auto& [term, scheme, preview] = *reviewed;
                // It confirms the review just asked for, and only adds the periods missing,
                // keeping every mark there is: Return goes ahead.
                const bool confirmed = co_await DialogBase::ask(
                    this, QStringLiteral("Confirm term preparation"),
                    rules::previewQuestion(preview), QStringLiteral("Prepare"),
                    DialogBase::Question::Storing);
                if (self && confirmed) {
                    // The same call as for the preview, now with false as the last argument, where
                    // the review passed true.
                    const QJsonObject run =
                        co_await service.prepareTermAssessments(scheme, term, false);
                    if (!self)
                        co_return;
                    SnackBar::show(this, rules::preparedMessage(run));
                    // m_preparing is still true here. The render() inside this load() applies it
                    // again, so the buttons stay disabled until the lists are up to date.
                    co_await load();
                }
            }
        }
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, FriendlyError::message(error));
    }
    // Reached after success, a cancelled dialog, missing terms and a reported error alike. The
    // early returns above skip it only when the page is gone and there is no button left to
    // restore.
    if (self)
        setPreparing(false);
}

// The framework of the period's class level, the core competences and the stored blueprint are
// read before the dialog opens; a failed read opens nothing and says why.
QCoro::Task<void> AssessmentsPage::openBlueprint(QJsonObject period) {
    // The period arrives by value, so the coroutine keeps its own copy even if m_periods is
    // replaced while it waits.
    QPointer<AssessmentsPage> self(this);
    std::optional<QJsonObject> framework;
    QJsonArray competences;
    QJsonArray blueprints;
    try {
        assessment::AssessmentService service;
        framework = co_await service.curriculumFramework(rules::classLevel(period));
        // Without a framework the other two reads are pointless and are skipped; the message for
        // that case follows below, once the page is known to exist.
        if (framework) {
            competences = co_await service.coreCompetences();
            blueprints = co_await service.blueprintsForPeriod(textOf(period, "id"));
        }
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, FriendlyError::message(error));
        co_return;
    }
    if (!self)
        co_return;
    if (!framework) {
        SnackBar::show(this,
                       QStringLiteral("Run the NaCCA assessment migration in Supabase first."));
        co_return;
    }
    // Only the first blueprint returned is edited. With none, the dialog gets nullopt and starts a
    // new one.
    const std::optional<QJsonObject> stored =
        blueprints.isEmpty() ? std::nullopt
                             : std::optional<QJsonObject>(blueprints.first().toObject());
    QPointer<BlueprintDialog> dialog =
        new BlueprintDialog(this, period, *framework, competences, stored);
    const int answer = co_await dialog->run();
    if (self && answer == QDialog::Accepted)
        SnackBar::show(this, QStringLiteral("NaCCA assessment blueprint saved."));
}

void AssessmentsPage::go(const QString& path, const QString& periodId) {
    // Does nothing when the page has no router above it.
    router::Router* router = router::Router::of(this);
    if (!router)
        return;
    // The question generator is opened without a period, while marks and results pass the id under
    // the key "period". An empty id opens the bare path.
    if (periodId.isEmpty())
        router->go(router::Location(path));
    else
        router->go(router::Location(path, {{QStringLiteral("period"), periodId}}));
}

// Called by prepareTerm() at both ends and by render(), which reapplies the present state. The
// create button is disabled too, since createPeriod() refuses to run during a preparation.
void AssessmentsPage::setPreparing(bool preparing) {
    m_preparing = preparing;
    if (m_prepare) {
        m_prepare->setText(preparing ? QStringLiteral("Preparing…")
                                     : QStringLiteral("Prepare term assessments"));
        m_prepare->setEnabled(!preparing);
    }
    if (m_create)
        m_create->setEnabled(!preparing);
}

// Nothing is updated in place: each call builds a new column from the members and hands it to
// showContent(). Change the members first, then call this.
void AssessmentsPage::render() {
    m_prepare->setVisible(m_admin);
    m_create->setVisible(m_admin);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(counts());
    layout->addWidget(assessments_views::curriculumCard());
    layout->addWidget(periodList());
    layout->addStretch(1);
    showContent(column);
    setPreparing(m_preparing);
}

// Counts over all loaded periods, whichever year is selected; the list below them is the part that
// follows m_year.
QWidget* AssessmentsPage::counts() {
    auto* grid = new QWidget;
    auto* layout = new ColumnGridLayout(ColumnGridLayout::thresholds({{901, 4}, {601, 2}}), 12);
    grid->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(assessments_views::countCard(QStringLiteral("Assessment periods"),
                                                   static_cast<int>(m_periods.size()),
                                                   QStringLiteral("assignment")));
    layout->addWidget(assessments_views::countCard(
        QStringLiteral("Open"), rules::countWithStatus(m_periods, QStringLiteral("open")),
        QStringLiteral("edit_note")));
    layout->addWidget(assessments_views::countCard(
        QStringLiteral("Submitted"), rules::countWithStatus(m_periods, QStringLiteral("submitted")),
        QStringLiteral("task_alt")));
    layout->addWidget(assessments_views::countCard(QStringLiteral("Teaching assignments"),
                                                   static_cast<int>(m_assignments.size()),
                                                   QStringLiteral("school")));
    return grid;
}

QWidget* AssessmentsPage::periodList() {
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The heading always stands in the row; the year drop-down joins it only when there are years
    // to choose from.
    QList<QWidget*> headParts{parts::heading(
        QStringLiteral("Assessment periods"),
        QStringLiteral(
            "Each period is tied to class, subject, term and a NaCCA-aligned blueprint."),
        theme::TextRole::Heading)};
    if (!m_years.isEmpty()) {
        auto* years = new QComboBox;
        for (const QJsonValue& value : m_years) {
            const QJsonObject year = value.toObject();
            years->addItem(textOf(year, "name"), textOf(year, "id"));
        }
        // An index of -1 leaves the box without a selection, both when no year is settled and when
        // the settled one is not in the list.
        years->setCurrentIndex(m_year ? years->findData(*m_year) : -1);
        // activated is emitted only for a choice made by the user, so the setCurrentIndex() above
        // does not start another render().
        connect(years, &QComboBox::activated, this, [this, years](int index) {
            m_year = years->itemData(index).toString();
            render();
        });
        auto* yearField = captioned(QStringLiteral("Academic year"), years);
        yearField->setMinimumWidth(200);
        headParts.append(yearField);
    }
    layout->addWidget(new AdaptiveRow(headParts, breakpoint::row(640)));
    layout->addWidget(parts::divider());

    const QJsonArray visible = rules::periodsOfYear(m_periods, m_year);
    // The hint also appears when periods exist but none belongs to the selected year.
    if (visible.isEmpty())
        layout->addWidget(theme::label(
            QStringLiteral("No assessment periods yet. Create one from a teaching assignment."),
            theme::TextRole::Body, theme::Tone::Secondary));
    for (const QJsonValue& value : visible) {
        // The buttons below capture copies of the period and its id, so they do not rely on
        // m_periods staying unchanged.
        const QJsonObject period = value.toObject();
        const QString id = textOf(period, "id");
        layout->addWidget(assessments_views::periodCard(
            period, {[this, period] { openBlueprint(period); },
                     [this, id] { go(QString(paths::marks), id); },
                     [this, id] { go(QString(paths::results), id); }}));
    }
    return new GlassCard(inner,
                         GlassCardOptions{QMargins(18, 18, 18, 18), std::nullopt, false, {}});
}

} // namespace velmora::app
