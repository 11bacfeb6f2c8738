/*
 * Builds the widgets of the schedule from session rows: the card of a session, the count tiles and
 * the card for an empty year. sessionCard() stacks the title, details, invigilators and notes, and
 * adds buttons only when it is given callbacks. No state is kept here and nothing is written: a
 * press goes to the callbacks, and a changed session shows when the caller builds its cards again.
 */
#include "app/features/exam_schedule/exam_session_card.h"

#include "app/core/common/row_values.h"
#include "app/core/exams/exam_schedule_rules.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/status_pill.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::exam_schedule_views {

using namespace exams::exam_schedule;
using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// Trimming lets a status or id stored with stray spaces still match the exact comparisons below.
QString tx(const QJsonValue& value) {
    return textOf(value).trimmed();
}

GlassCard* padded(QWidget* content) {
    GlassCardOptions options;
    options.padding = QMargins(18, 16, 18, 16);
    return new GlassCard(content, options);
}

// The comparison is exact and in lower case. Draft and any value not named here fall through to
// the accent tone.
Tone statusTone(const QString& status) {
    if (status == QLatin1String("published"))
        return Tone::Success;
    if (status == QLatin1String("cancelled"))
        return Tone::Danger;
    if (status == QLatin1String("review"))
        return Tone::Warning;
    return Tone::Accent;
}

// An icon and a text side by side.
QWidget* detail(const QString& iconName, const QString& text) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(6);
    row->addWidget(theme::iconLabel(iconName, theme::toneColour(Tone::Accent), 18, 20));
    row->addWidget(theme::label(text, TextRole::BodySmall, Tone::Normal, false));
    return box;
}

QWidget* titleRow(const QJsonObject& session) {
    const QJsonObject paper = paperOf(session);
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(tx(paper.value(QStringLiteral("title"))), TextRole::Heading));
    const QString bullet = QStringLiteral(" • ");
    texts->addWidget(theme::label(classNameOf(session) + bullet + subjectNameOf(session) + bullet +
                                      tx(paper.value(QStringLiteral("paper_code"))),
                                  TextRole::BodySmall, Tone::Secondary));
    // The stretch gives the texts all spare width, which keeps the pill at the right edge.
    row->addLayout(texts, 1);
    const QString status = tx(session.value(QStringLiteral("status")));
    // The tone is chosen from the stored status and only the shown text is in capitals:
    // "published" appears as "PUBLISHED" in the success tone.
    row->addWidget(new StatusPill(status.toUpper(), statusTone(status)), 0, Qt::AlignTop);
    return box;
}

QWidget* details(const QJsonObject& session) {
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(detail(QStringLiteral("calendar_today"),
                           shownDate(session.value(QStringLiteral("exam_date")))));
    flow->addWidget(detail(QStringLiteral("schedule"),
                           shownTime(session.value(QStringLiteral("start_time"))) +
                               QStringLiteral(" – ") +
                               shownTime(session.value(QStringLiteral("end_time")))));
    flow->addWidget(
        detail(QStringLiteral("location_on"), tx(session.value(QStringLiteral("venue")))));
    // The marks belong to the paper, so they are read from the paper's row and not from the
    // session's own.
    flow->addWidget(
        detail(QStringLiteral("score"), tx(paperOf(session).value(QStringLiteral("total_marks"))) +
                                            QStringLiteral(" marks")));
    return box;
}

// The status decides the buttons. A draft gets Edit, Publish, Cancel and Delete; one in review
// gets Edit, Publish and Cancel; a published one gets Edit, Reopen and Cancel; a cancelled one
// keeps Edit alone. A status not named here gets Edit and Cancel.
QWidget* actionRow(const QJsonObject& session, const SessionActions& actions) {
    const QString status = tx(session.value(QStringLiteral("status")));
    const QString id = tx(session.value(QStringLiteral("id")));
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // One change at a time per session, also across the redraw that follows it.
    const QString changing = QStringLiteral("exam session ") + id;
    // Capturing by reference is fine because add is called only while this function runs; what the
    // button needs later is handed over by value.
    auto add = [&](const QString& text, theme::ButtonStyle style, PressWork onClick) {
        QPushButton* button = theme::button(text, style);
        sendOnPress(button, std::move(onClick), changing);
        flow->addWidget(button);
    };
    // The caller's actions may be gone by the time a button is pressed, so the handlers hold their
    // own copy of the callbacks, the session and the id.
    const SessionActions copy = actions;
    add(QStringLiteral("Edit"), theme::ButtonStyle::Outlined,
        [copy, session] { return copy.edit(session); });
    // Binds an action name to this session without running anything: the inner function calls the
    // callback when the button is pressed. The names must be those ExamSchedulePage::act()
    // compares with, since it ignores others.
    auto act = [copy, id](const QString& action) -> PressWork {
        return [copy, id, action] { return copy.act(action, id); };
    };
    if (status == QLatin1String("draft") || status == QLatin1String("review"))
        add(QStringLiteral("Publish"), theme::ButtonStyle::Filled, act(QStringLiteral("publish")));
    if (status == QLatin1String("published"))
        add(QStringLiteral("Reopen"), theme::ButtonStyle::Outlined, act(QStringLiteral("reopen")));
    if (status != QLatin1String("cancelled"))
        add(QStringLiteral("Cancel"), theme::ButtonStyle::Text, act(QStringLiteral("cancel")));
    if (status == QLatin1String("draft")) {
        // An icon button is a QToolButton, which add() does not make, so it is connected by hand
        // with the same key.
        QToolButton* remove =
            parts::iconButton(QStringLiteral("delete"), QStringLiteral("Delete"), Tone::Error);
        sendOnPress(remove, act(QStringLiteral("delete")), changing);
        flow->addWidget(remove);
    }
    return box;
}

} // namespace

// actions may be null, which gives a card to read only. It is used during the call and the pointer
// is not kept.
QWidget* sessionCard(const QJsonObject& session, const SessionActions* actions) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(titleRow(session));
    column->addWidget(details(session));
    column->addWidget(
        theme::label(QStringLiteral("Invigilators"), TextRole::CaptionStrong, Tone::Secondary));
    const QStringList names = invigilatorNames(session);
    // Decided by the linked rows and not by the names, so a session that has invigilator rows is
    // not described as unassigned, whatever names could be read from them.
    const bool none =
        session.value(QStringLiteral("exam_session_invigilators")).toArray().isEmpty();
    column->addWidget(
        theme::label(none ? QStringLiteral("Not assigned") : names.join(QStringLiteral(" • ")),
                     TextRole::BodySmall));
    const QString notes = tx(session.value(QStringLiteral("notes")));
    // Without notes no label is added, as an empty one would still take up the column's spacing.
    if (!notes.isEmpty())
        column->addWidget(theme::label(notes, TextRole::Caption, Tone::Secondary));
    // The divider belongs to the buttons, so both are left out together.
    if (actions) {
        column->addWidget(parts::divider());
        column->addWidget(actionRow(session, *actions));
    }
    return padded(content);
}

// Takes the value as finished text, so the caller formats its own numbers.
QWidget* figure(const QString& label, const QString& value) {
    auto* box = new QFrame;
    theme::setSurface(box, Surface::Tile);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    column->addWidget(theme::label(label, TextRole::Caption, Tone::Secondary));
    column->addWidget(theme::label(value, TextRole::Headline, Tone::Normal, false));
    return box;
}

// The heading is the same for everyone; admin only chooses the hint, as a teacher cannot act on
// advice to publish and schedule.
QWidget* noSessionsCard(bool admin) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    // Centred as text across the full width: a wrapping label placed by the layout at its own
    // width is given too few lines and clipped.
    QLabel* heading = theme::label(QStringLiteral("No examination sessions scheduled yet."),
                                   TextRole::BodyStrong);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel* hint = theme::label(
        admin ? QStringLiteral("Publish an examination paper, then schedule its date, time, venue "
                               "and invigilators.")
              : QStringLiteral("Published sessions will appear here."),
        TextRole::BodySmall, Tone::Secondary);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    return padded(content);
}

} // namespace velmora::app::exam_schedule_views
