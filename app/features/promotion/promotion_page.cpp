/*
 * Plans and applies the move of learners from one academic year to another. load() fills m_plan
 * with years, classes and enrolments; the selectors change m_plan and call render(), which builds
 * the page's content anew from it. applyPromotion() takes the decisions out of m_plan, has them
 * previewed, asks the user and then applies the same rows. The flags m_switching, m_checking and
 * m_applying mark a running step, and render() is called after they change. Code that resumes
 * after a wait checks that the page still exists before it touches a member.
 */
#include "app/features/promotion/promotion_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/learners/learners_service.h"
#include "app/core/school/classes_service.h"
#include "app/core/term/promotion_plan_service.h"
#include "app/core/term/promotion_years.h"
#include "app/features/promotion/promotion_review_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/expandable_section.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using theme::TextRole;
using theme::Tone;

// These words are the values behind the decision selectors and are also compared with the
// decisions m_plan returns, so both sides must use the same spelling.
const QString promote = QStringLiteral("promote");
const QString repeat = QStringLiteral("repeat");
const QString complete = QStringLiteral("complete");

using Items = QList<std::pair<QString, QString>>; // shown text, value

GlassCard* panel(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 18, 18, 18), std::nullopt, false, {}});
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A selector showing value, or nothing when value is not among the items.
QComboBox* selector(const Items& items, const std::optional<QString>& value, bool enabled) {
    auto* box = new QComboBox;
    for (const auto& [text, data] : items)
        box->addItem(text, data);
    // QComboBox selects the first item by itself when it is added to an empty box, so the index is
    // set after the loop. Without this line a missing choice would look like the first item had
    // been chosen.
    box->setCurrentIndex(value ? box->findData(*value) : -1);
    // A list without items stays disabled even when the page is idle.
    box->setEnabled(enabled && !items.isEmpty());
    return box;
}

Items rowsAsItems(const QJsonArray& rows) {
    Items items;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        items.append({row.value(QStringLiteral("name")).toString(),
                      row.value(QStringLiteral("id")).toString()});
    }
    return items;
}

// The level decides what can be chosen: level 6 offers Promote and Repeat class, level 9 offers
// Repeat class and Complete Basic 9. Above 9 just Repeat class is left.
Items decisionItems(int level) {
    Items items;
    if (level < 9)
        items.append({QStringLiteral("Promote"), promote});
    items.append({QStringLiteral("Repeat class"), repeat});
    if (level == 9)
        items.append({QStringLiteral("Complete Basic 9"), complete});
    return items;
}

// Runs onChoice with the chosen item's value when the user picks one.
template <typename Receiver, typename Slot>
void onChoice(QComboBox* box, Receiver* receiver, Slot slot) {
    // activated is sent for the user's choice and not for setCurrentIndex, so filling a selector
    // during render() does not start a change. Picking the item already shown sends it too. With
    // receiver as the context, the connection ends when the receiver is destroyed.
    QObject::connect(box, &QComboBox::activated, receiver, [box, slot](int index) {
        const QString value = box->itemData(index).toString();
        if (!value.isEmpty())
            slot(value);
    });
}

QWidget* metricCard(const QString& icon, const QString& label, int value) {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel* square = theme::iconLabel(icon, theme::toneColour(Tone::Accent), 22, 40);
    theme::setSurface(square, theme::Surface::AccentBox);
    layout->addWidget(square, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(label, TextRole::BodySmall, Tone::Secondary));
    texts->addWidget(theme::label(QString::number(value), TextRole::Title, Tone::Normal, false));
    layout->addLayout(texts, 1);
    return panel(content);
}

// A field with an icon beside its caption.
QWidget* iconField(const QString& icon, const QString& caption, QWidget* field) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::iconLabel(icon, theme::toneColour(Tone::Accent), 20), 0,
                      Qt::AlignBottom);
    layout->addWidget(captioned(caption, field), 1);
    return holder;
}

} // namespace

PromotionPage::PromotionPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_preview(theme::button(QStringLiteral("Preview plan"), theme::ButtonStyle::Filled)) {
    setSubtitle(QStringLiteral("Move learners into the next academic year without recreating "
                               "their student records."));
    setFailureLook(Failure::SnackBar);
    addAction(m_preview);
    setReload([this] { load(); });
    sendOnPress(m_preview, [this] { return applyPromotion(); });
    // The page's controls follow whether it reads.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { render(); });
    // render() lays out by m_compact, so the width is taken first. This first drawing shows the
    // page before load() has any rows.
    m_compact = isCompact();
    render();
    load();
}

void PromotionPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    // Redraws when the width crosses the compact limit, not on each step of a resize, because
    // render() rebuilds all the content.
    if (isCompact() != m_compact) {
        m_compact = isCompact();
        render();
    }
}

// Reads everything into a separate Loaded value and moves it into m_plan after the whole read has
// succeeded, so a failure halfway leaves the plan as it was. The years chosen before are passed
// in, which lets a reload take them into account.
QCoro::Task<void> PromotionPage::load() {
    struct Loaded {
        bool administrator = false;
        QJsonArray years;
        QJsonArray schoolClasses;
        term::promotion_years::Choice choice;
        QJsonArray enrolments;
    };
    Read<Loaded> read = [source = m_plan.sourceYearId,
                         target = m_plan.targetYearId]() -> QCoro::Task<Loaded> {
        Loaded loaded;
        loaded.administrator = co_await callerIsAdmin();
        // Without administrator rights the read ends here, before years, classes or enrolments are
        // asked for.
        if (!loaded.administrator)
            co_return loaded;
        school::ClassesService classes;
        loaded.years = co_await classes.currentYears();
        loaded.schoolClasses = co_await classes.classes(true);
        loaded.choice = term::promotion_years::choose(loaded.years, source, target);
        // Without a source year there is nothing to read enrolments for, and the list stays empty.
        if (loaded.choice.source)
            loaded.enrolments =
                co_await learners::LearnersService().enrolments(*loaded.choice.source);
        co_return loaded;
    };
    // The page draws itself again when the load ends.
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        m_isAdministrator = loaded.administrator;
        m_accessDenied = !loaded.administrator;
        if (!loaded.administrator)
            return;
        // The old plan is cleared before the new rows go in. The mappings and the first class are
        // worked out last, when years, classes, enrolments and both chosen years are in place.
        m_plan.clearPlan();
        m_plan.years = loaded.years;
        m_plan.schoolClasses = loaded.schoolClasses;
        m_plan.enrolments = loaded.enrolments;
        m_plan.sourceYearId = loaded.choice.source;
        m_plan.targetYearId = loaded.choice.target;
        m_plan.initializeMappings();
        m_plan.chooseInitialClass();
    });
}

// Switches the source year and reads its enrolments; the classes and years already loaded are
// kept. The id is taken by value because the caller's text may be gone when the coroutine resumes.
QCoro::Task<void> PromotionPage::changeSource(QString yearId) {
    if (isBusy())
        co_return;
    // The page can be destroyed while the read runs. The pointer then turns null, and the checks
    // below keep the code from touching its members.
    QPointer<PromotionPage> self(this);
    m_plan.clearPlan();
    // The target is chosen again for the new source, with the present target passed in, since a
    // year that could follow the old source may not follow the new one.
    m_plan.targetYearId =
        term::promotion_years::choose(m_plan.years, yearId, m_plan.targetYearId).target;
    m_plan.sourceYearId = yearId;
    m_switching = true;
    render();
    try {
        const QJsonArray enrolments = co_await learners::LearnersService().enrolments(yearId);
        if (!self)
            co_return;
        m_plan.enrolments = enrolments;
        m_plan.initializeMappings();
        m_plan.chooseInitialClass();
    } catch (const std::exception& error) {
        if (self)
            tellFailure(error);
    }
    // Success and failure both come through here, so the switching state also ends after an error.
    // The newly picked year stays selected in either case.
    if (!self)
        co_return;
    m_switching = false;
    render();
}

// Takes an id only if it is among the target years on offer; another id changes nothing. No read
// is needed, since the enrolments belong to the source year.
void PromotionPage::changeTarget(const QString& yearId) {
    if (isBusy())
        return;
    for (const QJsonValue& year : m_plan.targetYears()) {
        if (year.toObject().value(QStringLiteral("id")).toString() == yearId) {
            m_plan.targetYearId = yearId;
            render();
            return;
        }
    }
}

// Needs an idle page, both years and at least one learner in the chosen scope. It enables the
// button and is asked again when applyPromotion() starts.
bool PromotionPage::canPreview() const {
    return !isBusy() && m_plan.sourceYearId && m_plan.targetYearId &&
           !m_plan.selectedEnrolments().isEmpty();
}

// Runs the whole promotion: check, preview, question, apply, message. Cancelling the question
// changes nothing in the school's records, because apply() is called after a confirmation alone.
QCoro::Task<void> PromotionPage::applyPromotion() {
    // canPreview() also makes sure that both years are set, which the dereferences below depend
    // on.
    if (!m_isAdministrator || !canPreview())
        co_return;
    // The target must still be one of the years offered for this source; otherwise the press ends
    // before anything is sent.
    bool targetIsLater = false;
    for (const QJsonValue& year : m_plan.targetYears())
        targetIsLater |=
            year.toObject().value(QStringLiteral("id")).toString() == *m_plan.targetYearId;
    if (!targetIsLater)
        co_return;
    QPointer<PromotionPage> self(this);
    // Years, scope and decisions are copied once, and preview and apply get the same copies. What
    // the user confirms is therefore what is applied, even if m_plan changes during a wait.
    const QString sourceId = *m_plan.sourceYearId;
    const QString targetId = *m_plan.targetYearId;
    const QString scope = m_plan.scopeName();
    const QJsonArray decisions = m_plan.decisionRows();
    m_checking = true;
    render();
    try {
        term::PromotionPlanService plans;
        const QJsonObject preview = co_await plans.preview(sourceId, targetId, decisions);
        if (!self)
            co_return;
        const QJsonValue rowsValue = preview.value(QStringLiteral("rows"));
        // A reply without a list of rows ends the attempt here, before the question is asked; an
        // empty list is accepted.
        if (!rowsValue.isArray())
            throw FormatError(QStringLiteral("The promotion preview could not be read."));
        QList<QJsonObject> rows;
        for (const QJsonValue& row : rowsValue.toArray())
            rows.append(row.toObject());
        // m_checking is still set while the question is open, so the button keeps reading
        // "Checking…" until the user answers.
        const bool confirmed = co_await askToApplyPromotion(this, scope, preview, rows);
        if (self && confirmed) {
            // The two flags change together before the redraw, so the button goes straight from
            // "Checking…" to "Applying…".
            m_checking = false;
            m_applying = true;
            render();
            const QJsonObject result = co_await plans.apply(sourceId, targetId, decisions);
            if (!self)
                co_return;
            const auto shown = [&result](const char* key) {
                // Going through QVariant shows a count sent as a number as well as one sent as
                // text: both 12 and "12" give "12". A missing key gives an empty text.
                return result.value(QLatin1String(key)).toVariant().toString();
            };
            SnackBar::show(this, QStringLiteral("Promotion completed: ") + shown("processed") +
                                     QStringLiteral(" learners · ") + shown("promoted") +
                                     QStringLiteral(" promoted · ") + shown("repeated") +
                                     QStringLiteral(" repeating · ") + shown("completed") +
                                     QStringLiteral(" completed."));
        }
    } catch (const std::exception& error) {
        if (self)
            tellFailure(error);
    }
    // A refusal by the user, an error and a finished promotion all end here, so neither flag stays
    // set and the controls follow the idle page again.
    if (!self)
        co_return;
    m_checking = false;
    m_applying = false;
    render();
}

void PromotionPage::tellFailure(const std::exception& error) {
    SnackBar::show(this, FriendlyError::message(error));
}

// Draws the whole page from m_plan and the flags. Because the content is made anew, nothing may be
// kept in its widgets: choices live in m_plan and the opened learner lists in m_openReviews. The
// preview button is made once in the constructor, so it is updated instead.
void PromotionPage::render() {
    showPreviewState();
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 16);
    // While a reload runs, an earlier refusal is not shown; the usual layout stands in until the
    // answer arrives. showPreviewState() uses the same condition, so the button and the content
    // agree.
    if (m_accessDenied && !isLoading()) {
        layout->addStretch(1);
        layout->addWidget(accessDenied(), 0, Qt::AlignHCenter);
        layout->addStretch(1);
    } else {
        layout->addWidget(note());
        layout->addWidget(yearPanel());
        layout->addWidget(stats());
        layout->addWidget(planPanel());
        layout->addStretch(1);
    }
    showContent(content);
}

QWidget* PromotionPage::accessDenied() const {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 10);
    layout->addWidget(theme::iconLabel(QStringLiteral("lock"), theme::toneColour(Tone::Accent), 40),
                      0, Qt::AlignHCenter);
    QLabel* title = theme::label(QStringLiteral("Administrator access required"), TextRole::Title);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* line =
        theme::label(QStringLiteral("Student promotion is managed by the school administrator."),
                     TextRole::Body, Tone::Secondary);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    return panel(content);
}

QWidget* PromotionPage::note() {
    auto* note = new QWidget;
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(theme::iconLabel(QStringLiteral("admin_panel_settings"),
                                    theme::toneColour(Tone::Accent), 18));
    row->addWidget(theme::label(QStringLiteral("Administrator-controlled promotion • class "
                                               "defaults + individual learner overrides"),
                                TextRole::BodySmall, Tone::Secondary),
                   1);
    return note;
}

void PromotionPage::showPreviewState() {
    m_preview->setVisible(!(m_accessDenied && !isLoading()));
    // The first state that holds wins: a running check, then a running apply, then the short text
    // for a narrow page.
    m_preview->setText(m_checking   ? QStringLiteral("Checking…")
                       : m_applying ? QStringLiteral("Applying…")
                       : m_compact  ? QStringLiteral("Preview")
                                    : QStringLiteral("Preview plan"));
    m_preview->setIcon(
        theme::icon(m_applying ? QStringLiteral("hourglass_top") : QStringLiteral("rocket_launch"),
                    theme::toneColour(Tone::OnAccent)));
    m_preview->setEnabled(canPreview());
}

QWidget* PromotionPage::yearPanel() {
    const bool enabled = !isBusy();
    QComboBox* from = selector(rowsAsItems(m_plan.years), m_plan.sourceYearId, enabled);
    // A QCoro task starts at once and runs on when the returned object is dropped, so the lambda
    // need not wait for it. Errors from the read are told inside changeSource().
    onChoice(from, this, [this](const QString& id) { changeSource(id); });
    const QJsonArray targets = m_plan.targetYears();
    QComboBox* to = selector(rowsAsItems(targets), m_plan.targetYearId, enabled);
    onChoice(to, this, [this](const QString& id) { changeTarget(id); });

    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 12);
    if (m_compact) {
        layout->addWidget(
            iconField(QStringLiteral("history"), QStringLiteral("From academic year"), from));
        layout->addWidget(
            iconField(QStringLiteral("trending_up"), QStringLiteral("To academic year"), to));
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        // Fixed widths keep the two selectors equal, whatever the length of the year names; the
        // stretch takes the rest of the row.
        from->setFixedWidth(240);
        to->setFixedWidth(240);
        row->addWidget(
            iconField(QStringLiteral("history"), QStringLiteral("From academic year"), from));
        row->addWidget(
            iconField(QStringLiteral("trending_up"), QStringLiteral("To academic year"), to));
        row->addStretch(1);
        layout->addLayout(row);
    }
    QLabel* planning =
        theme::label(QStringLiteral("Planning ") + m_plan.yearName(m_plan.sourceYearId) +
                         QStringLiteral(" → ") + m_plan.yearName(m_plan.targetYearId),
                     TextRole::BodyStrong, Tone::Accent);
    theme::setSurface(planning, theme::Surface::AccentBox);
    planning->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(planning);
    // Shown once reading has ended, a source year is chosen and no target year is offered for it.
    // Before that, an empty list may just mean that the years have not arrived.
    if (!isReading() && m_plan.sourceYearId && targets.isEmpty())
        layout->addWidget(theme::label(
            QStringLiteral("Learners are shown from the source year. Add the next academic year "
                           "in Settings before applying promotion. You do not need to change the "
                           "current year to preview learners."),
            TextRole::BodySmall, Tone::Warning));

    Items scopes;
    // Uses all groups of the source year and not just the chosen scope, since the selector must
    // still offer the other classes. A class "Basic 3" with 28 learners reads "Basic 3 (28
    // learners)".
    const QList<term::SourceGroup> groups = m_plan.allSourceGroups();
    for (const term::SourceGroup& group : groups)
        scopes.append({group.name + QStringLiteral(" (") + QString::number(group.count) +
                           QStringLiteral(" learners)"),
                       group.classId});
    // Offered only when there is a class to include, so an empty year leaves the selector empty
    // and disabled.
    if (!groups.isEmpty())
        scopes.append({QStringLiteral("All source classes"), term::PromotionPlan::allClasses});
    QComboBox* scope = selector(scopes, m_plan.sourceClassId, enabled);
    onChoice(scope, this, [this](const QString& id) {
        if (isBusy())
            return;
        // The enrolments of all classes are already loaded, so a new scope needs a redraw and no
        // read.
        m_plan.sourceClassId = id;
        render();
    });
    if (!m_compact)
        scope->setFixedWidth(320);
    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(captioned(QStringLiteral("Source class to process"), scope),
                        m_compact ? 1 : 0);
    if (!m_compact)
        scopeRow->addStretch(1);
    layout->addLayout(scopeRow);
    layout->addWidget(theme::label(
        m_plan.sourceClassId ? QStringLiteral("Scope: ") + m_plan.scopeName() +
                                   QStringLiteral(". Only learners in this selection will be "
                                                  "sent for review.")
                             : QStringLiteral("Choose a source class to build a promotion plan."),
        TextRole::BodySmall, Tone::Secondary));
    return panel(content);
}

QWidget* PromotionPage::stats() const {
    const QList<std::tuple<QString, QString, int>> metrics{
        {QStringLiteral("groups"), QStringLiteral("Learners"),
         int(m_plan.selectedEnrolments().size())},
        {QStringLiteral("arrow_upward"), QStringLiteral("Promoting"), m_plan.count(promote)},
        {QStringLiteral("replay"), QStringLiteral("Repeating"), m_plan.count(repeat)},
        {QStringLiteral("verified"), QStringLiteral("Completing"), m_plan.count(complete)},
        {QStringLiteral("manage_accounts"), QStringLiteral("Individual overrides"),
         m_plan.overrideCount()}};
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The index gives the cell: with two columns the fifth card, index 4, goes to row 2, column 0;
    // with five columns it goes to row 0, column 4.
    const int columns = m_compact ? 2 : 5;
    for (int i = 0; i < metrics.size(); ++i) {
        const auto& [icon, label, value] = metrics[i];
        layout->addWidget(metricCard(icon, label, value), i / columns, i % columns);
    }
    // Equal stretch gives the columns the same share of the spare width.
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    return grid;
}

// Shows one of four bodies, tested in this order: a progress bar while reading, a hint when
// classes exist but none is chosen, the rows of the chosen classes, or a line saying that no
// enrolments were found. The hint must come before the last case, or a year with learners could be
// reported as empty.
QWidget* PromotionPage::planPanel() {
    const QList<term::SourceGroup> groups = m_plan.sourceGroups();
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(parts::heading(QStringLiteral("Promotion plan"),
                                   QStringLiteral("Set a class-wide default, then use Review "
                                                  "learners to override individual students "
                                                  "before applying the plan."),
                                   TextRole::Heading),
                    1);
    head->addWidget(theme::label(QString::number(groups.size()) +
                                     (groups.size() == 1 ? QStringLiteral(" class")
                                                         : QStringLiteral(" classes")),
                                 TextRole::CaptionStrong, Tone::Secondary, false),
                    0, Qt::AlignTop);
    layout->addLayout(head);
    layout->addWidget(parts::divider());
    if (isReading()) {
        auto* progress = new QProgressBar;
        // A range from 0 to 0 makes QProgressBar show a busy indicator, as the length of the read
        // is not known.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        layout->addWidget(progress);
    } else if (!m_plan.sourceClassId && !m_plan.allSourceGroups().isEmpty()) {
        layout->addWidget(theme::label(
            QStringLiteral("Choose a source class above. All classes are included only when you "
                           "explicitly select All source classes."),
            TextRole::Body, Tone::Secondary));
    } else if (!groups.isEmpty()) {
        for (int i = 0; i < groups.size(); ++i) {
            if (i > 0)
                layout->addWidget(parts::divider());
            layout->addWidget(planRow(groups[i]));
        }
    } else {
        layout->addWidget(theme::label(QStringLiteral("No source-year enrolments found."),
                                       TextRole::Body, Tone::Secondary));
    }
    return panel(content);
}

// Builds one class's row: its default decision, the class its learners go to and the list for
// single exceptions. A change is written to m_plan and the page redrawn, so the destinations, the
// counts and the learners' rows follow it.
QWidget* PromotionPage::planRow(const term::SourceGroup& group) {
    const bool enabled = !isBusy();
    const QString decision = m_plan.classDecision(group.classId);
    auto* row = new QWidget;
    QVBoxLayout* layout = column(row, 10);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(12);
    QLabel* badge = theme::label(QString::number(group.level), TextRole::Heading, Tone::Accent);
    theme::setSurface(badge, theme::Surface::AccentBox);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(44, 44);
    identity->addWidget(badge);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(theme::label(group.name, TextRole::BodyStrong));
    names->addWidget(theme::label(QString::number(group.count) + QStringLiteral(" learners"),
                                  TextRole::BodySmall, Tone::Secondary));
    identity->addLayout(names, 1);

    QComboBox* decisions = selector(decisionItems(group.level), decision, enabled);
    // The group is captured by value: the list it comes from is local to planPanel() and is gone
    // by the time the user picks something.
    onChoice(decisions, this, [this, group](const QString& value) {
        m_plan.setClassDecision(group.classId, group.level, value);
        render();
    });
    QWidget* destination;
    // Completing leads to no next class, so a fixed box takes the place of the target selector.
    // Both kinds end up in destination, which lets the layout below treat them alike.
    if (decision == complete) {
        auto* box = new QWidget;
        theme::setSurface(box, theme::Surface::SuccessBox);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(12, 8, 12, 8);
        boxLayout->addWidget(
            theme::iconLabel(QStringLiteral("verified"), theme::toneColour(Tone::Success), 18));
        boxLayout->addWidget(theme::label(QStringLiteral("No next-class enrolment"),
                                          TextRole::BodyStrong, Tone::Success),
                             1);
        destination = box;
    } else {
        // The classes on offer depend on the decision as well as on the class and level. If the
        // stored target is not among them, the selector shows nothing.
        QComboBox* targets =
            selector(rowsAsItems(m_plan.destinations(group.classId, group.level, decision)),
                     m_plan.classTarget(group.classId), enabled);
        onChoice(targets, this, [this, group](const QString& value) {
            m_plan.setClassTarget(group.classId, value);
            render();
        });
        destination = captioned(decision == repeat ? QStringLiteral("Repeating class")
                                                   : QStringLiteral("Next class"),
                                targets);
    }
    QWidget* decisionField = captioned(QStringLiteral("Decision"), decisions);
    if (m_compact) {
        layout->addLayout(identity);
        layout->addWidget(decisionField);
        layout->addWidget(destination);
    } else {
        decisionField->setFixedWidth(200);
        destination->setFixedWidth(260);
        identity->addWidget(decisionField, 0, Qt::AlignBottom);
        identity->addWidget(destination, 0, Qt::AlignBottom);
        layout->addLayout(identity);
    }
    layout->addWidget(reviewLearners(group));
    if (group.level == 9)
        layout->addWidget(theme::label(QStringLiteral("Basic 9 is the final Basic level"),
                                       TextRole::BodySmall, Tone::Secondary));
    return row;
}

// Lists the class's learners in a section that can be folded away. All their rows are built at
// each drawing, also while the section is closed.
QWidget* PromotionPage::reviewLearners(const term::SourceGroup& group) {
    auto* body = new QWidget;
    QVBoxLayout* rows = column(body, 6);
    for (const QJsonObject& enrolment : m_plan.enrolmentsOf(group.classId))
        rows->addWidget(learnerRow(enrolment, group.level));
    const int overrides = m_plan.overridesIn(group.classId);
    // The subtitle tells the exceptions without opening the section: 0 gives "Class default
    // applies to all", 1 gives "1 individual override" and 3 gives "3 individual overrides".
    const QString subtitle = overrides == 0 ? QStringLiteral("Class default applies to all")
                                            : QString::number(overrides) +
                                                  QStringLiteral(" individual override") +
                                                  (overrides > 1 ? QStringLiteral("s") : QString());
    auto* section = new ExpandableSection(QStringLiteral("Review learners"), subtitle, body);
    // Every redraw makes a new section, and this brings back its open state by class id. Without
    // it, changing one learner's decision would fold the list being worked on. It comes before the
    // connect, so restoring the state does not write to m_openReviews.
    section->setExpanded(m_openReviews.contains(group.classId));
    connect(section, &ExpandableSection::expandedChanged, this,
            [this, classId = group.classId](bool open) {
                if (open)
                    m_openReviews.insert(classId);
                else
                    m_openReviews.remove(classId);
            });
    auto* holder = new QWidget;
    theme::setSurface(holder, theme::Surface::Tile);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(
        theme::iconLabel(QStringLiteral("manage_accounts"), theme::toneColour(Tone::Accent), 20), 0,
        Qt::AlignTop);
    layout->addWidget(section, 1);
    return holder;
}

// Builds one learner's row from the effective decision and target, not straight from the class
// default. A choice made here is stored for this learner's enrolment and leaves the class's
// setting alone.
QWidget* PromotionPage::learnerRow(const QJsonObject& enrolment, int level) {
    const bool enabled = !isBusy();
    const QString decision = m_plan.effectiveDecision(enrolment);
    const QJsonObject student = enrolment.value(QStringLiteral("students")).toObject();
    const QJsonValue name = student.value(QStringLiteral("full_name"));
    auto* row = new QWidget;
    // The two layout classes are cast to their common base because both branches of the
    // conditional must have one type. The calls below then work for either direction.
    auto* layout = m_compact ? static_cast<QBoxLayout*>(new QVBoxLayout(row))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(row));
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    // "Learner" stands in when the name is missing or null; an empty text is shown as it is.
    names->addWidget(theme::label(name.isString() ? name.toString() : QStringLiteral("Learner"),
                                  TextRole::BodyStrong));
    names->addWidget(theme::label(student.value(QStringLiteral("student_code")).toString(),
                                  TextRole::Caption, Tone::Secondary));
    layout->addLayout(names, 1);

    QComboBox* decisions = selector(decisionItems(level), decision, enabled);
    // The enrolment is copied into the lambda, since the reference passed in need not outlive this
    // call.
    onChoice(decisions, this, [this, enrolment, level](const QString& value) {
        m_plan.setLearnerDecision(enrolment, level, value);
        render();
    });
    QWidget* decisionField = captioned(QStringLiteral("Decision"), decisions);
    if (!m_compact)
        decisionField->setFixedWidth(180);
    layout->addWidget(decisionField, 0, Qt::AlignBottom);
    // A learner who completes gets no target field. The test uses the learner's own decision, so
    // in a completing class a learner set to repeat still gets one.
    if (decision != complete) {
        const QString classId = enrolment.value(QStringLiteral("class_id")).toString();
        // The learner's own decision picks the list: repeating offers the destinations for a
        // repeat even when the class as a whole is promoted.
        QComboBox* targets = selector(rowsAsItems(m_plan.destinations(classId, level, decision)),
                                      m_plan.effectiveTarget(enrolment), enabled);
        onChoice(targets, this, [this, enrolment](const QString& value) {
            m_plan.setLearnerTarget(enrolment, value);
            render();
        });
        QWidget* targetField = captioned(decision == repeat ? QStringLiteral("Repeating class")
                                                            : QStringLiteral("Next class"),
                                         targets);
        if (!m_compact)
            targetField->setFixedWidth(220);
        layout->addWidget(targetField, 0, Qt::AlignBottom);
    }
    return row;
}

} // namespace velmora::app
