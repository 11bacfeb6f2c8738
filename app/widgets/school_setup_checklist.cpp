/*
 * Turns a status map into a list of setup steps with a progress bar, a shortcut to the first
 * unfinished one and a refresh button. The constructor and setStatus() both store the map and call
 * rebuild(), which derives the steps, updates the section's subtitle and replaces everything in
 * the body. The section and its body widget are made once, so a new status changes only what they
 * show. The step buttons lead to screens by route, while the refresh button runs the callback
 * given by the host.
 */
#include "app/widgets/school_setup_checklist.h"

#include "app/core/school/school_setup_progress.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/expandable_section.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/reading_page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The total in the subtitle and the maximum of the progress bar. It is fixed here and not taken
// from the list, so it must match the number of steps schoolSetupSteps() returns.
constexpr int kStepCount = 9;

// With three steps done the text is "3 of 9 ready", followed by the next step's title when next is
// set; null means no step is left.
QString subtitle(qsizetype done, const school::SchoolSetupStep* next) {
    QString text = QString::number(done) + QStringLiteral(" of ") + QString::number(kStepCount) +
                   QStringLiteral(" ready");
    if (next)
        text += QStringLiteral(" • Next: ") + next->title;
    return text;
}

} // namespace

SchoolSetupChecklist::SchoolSetupChecklist(const QVariantMap& status,
                                           std::function<void()> onRefresh, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_onRefresh(std::move(onRefresh))
    , m_body(new QWidget) {
    // Must exist before rebuild() runs, which casts this layout to QVBoxLayout without a check.
    new QVBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    m_section = new ExpandableSection(QStringLiteral("Your school setup"), QString(), m_body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GlassCard(m_section, {QMargins(20, 16, 20, 16), {}, false, {}}));
    rebuild();
}

void SchoolSetupChecklist::setStatus(const QVariantMap& status) {
    m_status = status;
    rebuild();
}

void SchoolSetupChecklist::rebuild() {
    const QList<school::SchoolSetupStep> steps = school::schoolSetupSteps(m_status);
    qsizetype done = 0;
    // Points into steps, so it is valid only until this function returns. The first step not done
    // wins, even when later ones are done.
    const school::SchoolSetupStep* next = nullptr;
    for (const school::SchoolSetupStep& step : steps) {
        if (step.done)
            ++done;
        else if (!next)
            next = &step;
    }
    m_section->setSubtitle(subtitle(done, next));

    auto* body = static_cast<QVBoxLayout*>(m_body->layout());
    parts::clear(body);
    body->setSpacing(12);
    auto* progress = new QProgressBar;
    progress->setRange(0, kStepCount);
    progress->setValue(int(done));
    progress->setTextVisible(false);
    progress->setMaximumHeight(8);
    body->addWidget(progress);
    if (next) {
        auto* go = theme::button(QStringLiteral("Continue: ") + next->title);
        // The route is copied by itself because the step is gone by the time of a click. The view
        // does not own its characters, so they need storage that outlives the button, as string
        // literals have.
        const QLatin1StringView route = next->route;
        connect(go, &QPushButton::clicked, this, [this, route] { page_parts::goTo(this, route); });
        body->addWidget(go, 0, Qt::AlignLeft);
    }
    body->addWidget(theme::label(
        QStringLiteral("These checks confirm that setup records exist. Review dates, enrolments "
                       "and assignments before entering marks."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    for (const school::SchoolSetupStep& step : steps) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(theme::iconLabel(step.done ? QStringLiteral("check_circle")
                                                   : QStringLiteral("radio_button_unchecked"),
                                         theme::toneColour(step.done ? theme::Tone::Success
                                                                     : theme::Tone::Secondary)),
                        0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(theme::label(step.title, theme::TextRole::BodyStrong));
        texts->addWidget(
            theme::label(step.description, theme::TextRole::BodySmall, theme::Tone::Secondary));
        line->addLayout(texts, 1);
        auto* open = theme::button(step.done ? QStringLiteral("Review") : QStringLiteral("Set up"),
                                   theme::ButtonStyle::Outlined);
        // Rows share the same button words, so the accessible name adds the step's title to tell
        // them apart.
        open->setAccessibleName(open->text() + QStringLiteral(": ") + step.title);
        const QLatin1StringView route = step.route;
        connect(open, &QPushButton::clicked, this,
                [this, route] { page_parts::goTo(this, route); });
        line->addWidget(open, 0, Qt::AlignVCenter);
        body->addWidget(row);
    }
    auto* refresh = theme::button(QStringLiteral("Refresh setup checks"), theme::ButtonStyle::Text);
    refresh->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    refresh->setEnabled(bool(m_onRefresh));
    // Queued: the host may draw a new status at once, which replaces this button.
    connect(
        refresh, &QPushButton::clicked, this,
        [this] {
            if (m_onRefresh)
                m_onRefresh();
        },
        Qt::QueuedConnection);
    body->addWidget(refresh, 0, Qt::AlignRight);
}

} // namespace velmora::app
