// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#include "tests/app/widgets/lists_before/payroll_tabs.h"

#include "app/core/common/money.h"
#include "app/core/common/row_values.h"
#include "app/core/payroll/payroll_figures.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::before::payroll_tabs {

namespace {

using namespace payroll::payroll_figures;

// Puts the content on a padded card. An empty onTap tests as false, so a card made without one
// keeps the default options and is not marked interactive.
QWidget* card(QWidget* content, std::function<void()> onTap = {}) {
    GlassCardOptions options;
    options.padding = QMargins(18, 16, 18, 16);
    if (onTap) {
        options.interactive = true;
        options.onTap = std::move(onTap);
    }
    return new GlassCard(content, options);
}

// The parts come in without a parent. Adding them to the layout makes them children of the new
// widget, which then deletes them with itself, so a part must not be passed to two containers. The
// same holds for the other helpers that take a list of parts.
QWidget* vertical(const QList<QWidget*>& parts, int spacing = 12) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* part : parts)
        layout->addWidget(part);
    return widget;
}

// One card per figure, the label above the value.
QWidget* figures(const QList<std::pair<QString, QString>>& items) {
    auto* grid = new QWidget;
    auto* flow = new FlowLayout(grid, 12);
    for (const auto& [label, value] : items) {
        // The value may be a long amount and the card below has a fixed width, so the label has to
        // wrap instead of widening the card.
        QLabel* shown = theme::label(value, theme::TextRole::Title);
        shown->setWordWrap(true);
        auto* figure = card(vertical(
            {theme::label(label, theme::TextRole::BodySmall, theme::Tone::Secondary), shown}, 4));
        // One width for every card keeps the figures in even columns however long their values
        // are.
        figure->setFixedWidth(200);
        flow->addWidget(figure);
    }
    return grid;
}

// The parts side by side, the one at stretchAt taking the spare width.
QWidget* horizontal(const QList<QWidget*>& parts, int stretchAt = -1) {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Only the index equal to stretchAt gets stretch 1. With stretchAt 1 and two parts, a badge at
    // 0 keeps its size and the text at 1 takes the rest. The default of -1 matches no index, so no
    // part is favoured.
    for (int i = 0; i < parts.size(); ++i)
        layout->addWidget(parts.at(i), i == stretchAt ? 1 : 0, Qt::AlignVCenter);
    return widget;
}

// The parts in a row that wraps onto further lines where it is narrow.
QWidget* wrapping(const QList<QWidget*>& parts) {
    auto* widget = new QWidget;
    auto* flow = new FlowLayout(widget, 10);
    for (QWidget* part : parts)
        flow->addWidget(part);
    return widget;
}

// The icon is coloured to suit the background: a filled button is painted in the accent colour, so
// its icon takes the tone meant to lie on it, while other styles carry the accent colour itself.
QPushButton* button(const QString& text, const QString& iconName, theme::ButtonStyle style) {
    QPushButton* control = theme::button(text, style);
    const theme::Tone tone =
        style == theme::ButtonStyle::Filled ? theme::Tone::OnAccent : theme::Tone::Accent;
    control->setIcon(theme::icon(iconName, theme::toneColour(tone)));
    return control;
}

// Stacks the rows on one card, with the empty text standing in when there are none.
QWidget* listCard(const QList<QWidget*>& rows, const QString& empty) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (rows.isEmpty())
        layout->addWidget(theme::label(empty, theme::TextRole::Body, theme::Tone::Secondary));
    // The divider goes before each row but the first, so three rows get two dividers and none
    // hangs at the top or bottom.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            layout->addWidget(parts::divider());
        layout->addWidget(rows.at(i));
    }
    return card(content);
}

// The size is fixed at 40 by 40 so that the texts beside the badges line up from row to row. It
// suits only very short texts, such as the initial or the position number passed to it here.
QWidget* badge(const QString& text) {
    QLabel* round = theme::label(text, theme::TextRole::BodyStrong, theme::Tone::Accent);
    round->setAlignment(Qt::AlignCenter);
    round->setFixedSize(40, 40);
    theme::setSurface(round, theme::Surface::Avatar);
    return round;
}

// The capitals are for display only. Callers keep the status as they read it and pass that form on
// to decide which actions apply.
QWidget* statusChip(const QString& status) {
    return new StatusPill(status.toUpper(), theme::Tone::Secondary);
}

} // namespace

// None has two causes: no run is selected, or the selected id is not among the runs held now.
// Callers need not tell them apart. Ids are compared as text, through the same textOf that yields
// the id handed to the select action.
std::optional<QJsonObject> selectedRun(const State& state) {
    if (!state.selectedRun)
        return std::nullopt;
    for (const QJsonValue& run : state.runs)
        if (textOf(run.toObject().value(QStringLiteral("id"))) == *state.selectedRun)
            return run.toObject();
    return std::nullopt;
}

// Builds the tab anew from the state on each call and keeps nothing between calls. The rows cover
// active staff only, while the counts are worked out from the full staff and compensation lists.
QWidget* compensation(const State& state, const Actions& actions) {
    const StaffCounts counts = staffCounts(state.staff, state.compensation);
    QList<QWidget*> rows;
    for (const QJsonValue& value : activeStaff(state.staff)) {
        const QJsonObject staff = value.toObject();
        const QJsonObject profile = profileOf(staff);
        const QString name = textOf(staff.value(QStringLiteral("full_name")));
        const QString trimmed = name.trimmed();
        const std::optional<QJsonObject> pay =
            compensationFor(state.compensation, textOf(staff.value(QStringLiteral("id"))));
        // Without a compensation record the total is a default Money, so the label below needs
        // just one test, whether the total is positive, to choose between the amount and "Not
        // configured".
        const Money total = pay ? payTotal(*pay) : Money();
        const QString code = textOf(profile.value(QStringLiteral("staff_code")));
        const QString title = textOf(profile.value(QStringLiteral("job_title")));

        // The initial comes from the trimmed name, so that "  jane" gives "J" and not a blank
        // badge. With no name at all the badge shows "S" and the label "Staff". The stretch index
        // of 1 gives the spare width to the names, not to the badge.
        QWidget* who = horizontal(
            {badge(trimmed.isEmpty() ? QStringLiteral("S") : trimmed.left(1).toUpper()),
             vertical({theme::label(name.isEmpty() ? QStringLiteral("Staff") : name,
                                    theme::TextRole::BodyStrong),
                       theme::label((code.isEmpty() ? QStringLiteral("-") : code) +
                                        QStringLiteral(" • ") +
                                        (title.isEmpty() ? QStringLiteral("Staff") : title),
                                    theme::TextRole::BodySmall, theme::Tone::Secondary)},
                      2)},
            1);
        QPushButton* manage =
            button(QStringLiteral("Manage"), QStringLiteral("edit"), theme::ButtonStyle::Outlined);
        // The click comes long after this function has returned, so the lambda holds its own
        // copies of the staff record and the callback, not references to the loop's variables or
        // to actions. Naming the button as the context ends the connection when the button is
        // deleted.
        QObject::connect(manage, &QPushButton::clicked, manage,
                         [staff, call = actions.manage] { call(staff); });
        // The tone follows the same test as the text, so a missing amount also looks fainter than
        // a real one.
        QLabel* amount =
            theme::label(total.isPositive() ? ghs(total) : QStringLiteral("Not configured"),
                         theme::TextRole::BodyStrong,
                         total.isPositive() ? theme::Tone::Normal : theme::Tone::Secondary);
        // From 620 wide on one line, the amount and button at the end; narrower stacked, the
        // button across the full width.
        auto* row = new AdaptiveRow({who, amount, manage}, breakpoint::row(620),
                                    AdaptiveRow::Growth::Leading, Qt::Alignment());
        row->setContentsMargins(0, 6, 0, 6);
        rows.append(row);
    }
    // The figures stay above the list even when it has no rows. The spacing of 16 sets the two
    // blocks further apart than the rows within the list.
    return vertical(
        {figures({{QStringLiteral("Active staff"), QString::number(counts.active)},
                  {QStringLiteral("Configured"), QString::number(counts.configured)},
                  {QStringLiteral("Needs setup"), QString::number(counts.needsSetup())}}),
         listCard(rows, QStringLiteral("No active staff records."))},
        16);
}

// Lists one card per payroll run under a header that acts on the selected run. Tapping a card
// selects its run, and the buttons on a card act on that card's run whether it is selected or not.
QWidget* runs(const State& state, const Actions& actions) {
    const std::optional<QJsonObject> selected = selectedRun(state);
    QPushButton* refresh = button(QStringLiteral("Generate / refresh"),
                                  QStringLiteral("auto_fix_high"), theme::ButtonStyle::Outlined);
    // The button needs a selected id and no operation in progress. The status chip next to it
    // needs more: the run itself must be found in the list.
    refresh->setEnabled(state.selectedRun.has_value() && !state.busy);
    QObject::connect(refresh, &QPushButton::clicked, refresh,
                     [call = actions.generateSelected] { call(); });
    QList<QWidget*> headerParts{refresh};
    if (selected)
        headerParts.append(statusChip(statusOf(*selected)));
    // From 520 wide the button and the selected run's status side by side; narrower stacked.
    auto* header = new AdaptiveRow(headerParts, breakpoint::row(520), AdaptiveRow::Growth::None);

    QList<QWidget*> cards;
    // Numbers the cards from 1 in the order of state.runs. The number belongs to the place in the
    // list and not to the run, so it must not be used to identify one.
    int position = 0;
    for (const QJsonValue& value : state.runs) {
        const QJsonObject run = value.toObject();
        const QString id = textOf(run.value(QStringLiteral("id")));
        const QString label = textOf(run.value(QStringLiteral("label")));
        const QString status = statusOf(run);
        // The chip goes in first, so the status stands ahead of the buttons, and a run whose
        // status allows no action still shows it.
        QList<QWidget*> moves{statusChip(status)};
        QWidget* details = horizontal(
            {badge(QString::number(++position)),
             vertical(
                 {theme::label(label.isEmpty() ? QStringLiteral("Payroll") : label,
                               theme::TextRole::BodyStrong),
                  theme::label(period(run), theme::TextRole::BodySmall, theme::Tone::Secondary),
                  theme::label(QStringLiteral("Gross ") +
                                   ghs(Money::of(run.value(QStringLiteral("total_gross")))) +
                                   QStringLiteral(" • Net ") +
                                   ghs(Money::of(run.value(QStringLiteral("total_net")))),
                               theme::TextRole::BodySmall)},
                 2)},
            1);
        // The status alone decides which buttons a run gets, and their order is the order
        // actionsFor returns. A rule about which move is allowed when belongs there, not in this
        // loop.
        for (const RunAction action : actionsFor(status)) {
            // Held as the common base class, because the icon button and the text buttons come
            // from different helpers. Every case must set both control and move: control is used
            // right after the switch, so a new RunAction needs its own case here.
            QAbstractButton* control = nullptr;
            QString move;
            switch (action) {
            case RunAction::Generate:
                control = button(QStringLiteral("Generate"), QStringLiteral("auto_fix_high"),
                                 theme::ButtonStyle::Outlined);
                move = QStringLiteral("generate");
                break;
            case RunAction::Approve:
                control = button(QStringLiteral("Approve"), QStringLiteral("check"),
                                 theme::ButtonStyle::Filled);
                move = QStringLiteral("approve");
                break;
            case RunAction::Void:
                control = parts::iconButton(QStringLiteral("delete"), QStringLiteral("Void draft"),
                                            theme::Tone::Danger);
                move = QStringLiteral("void");
                break;
            case RunAction::MarkPaid:
                control = button(QStringLiteral("Mark paid"), QStringLiteral("paid"),
                                 theme::ButtonStyle::Filled);
                // The word passed on is the kind of move, not the button's caption: "Mark paid"
                // sends "paid". The code that receives the moves must know these exact words, so
                // change them in both places together.
                move = QStringLiteral("paid");
                break;
            case RunAction::Reopen:
                control = button(QStringLiteral("Reopen"), QStringLiteral("undo"),
                                 theme::ButtonStyle::Outlined);
                move = QStringLiteral("reopen");
                break;
            }
            // Greying out the moves of every run, not just the one being worked on, keeps a second
            // move from being started by these buttons while one is in progress.
            control->setEnabled(!state.busy);
            // Both id and move are locals of this turn of the loop, so they are copied into the
            // lambda. Each button then keeps its own pair.
            QObject::connect(control, &QAbstractButton::clicked, control,
                             [id, move, call = actions.move] { call(id, move); });
            moves.append(control);
        }
        // From 760 wide the details and the actions side by side; narrower stacked.
        auto* content = new AdaptiveRow({details, wrapping(moves)}, breakpoint::row(760));
        // The tap handler is set whatever state.busy says, so it does not follow the enabled state
        // of the buttons.
        cards.append(card(content, [id, call = actions.select] { call(id); }));
    }
    // This test has to come before the header is put at the front. Afterwards the list would hold
    // at least the header, and the text for no runs would never show.
    if (cards.isEmpty())
        cards.append(
            card(theme::label(QStringLiteral("No payroll runs yet. Create the first period."),
                              theme::TextRole::Body, theme::Tone::Secondary)));
    cards.prepend(header);
    return vertical(cards, 12);
}

// Shows the entries of the selected run with their totals. Without a run there is no status to
// judge editing by, so the function returns a prompt before it looks at the entries.
QWidget* payslips(const State& state, const Actions& actions) {
    const std::optional<QJsonObject> selected = selectedRun(state);
    if (!selected)
        return card(theme::label(QStringLiteral("Select or create a payroll run first."),
                                 theme::TextRole::Body, theme::Tone::Secondary));
    // The totals are taken from the same entries as the rows, not from the run's own gross and net
    // fields, which the runs tab shows.
    const EntryTotals totals = entryTotals(state.entries);
    // Whether deductions may change depends on the run's status and not on the entry, so it is
    // worked out once and holds for each row.
    const bool editable = deductionsEditable(statusOf(*selected));
    QList<QWidget*> rows;
    for (const QJsonValue& value : state.entries) {
        const QJsonObject entry = value.toObject();
        // The name sits on the staff record inside the entry, and the staff code one level deeper
        // in that record's profile. Either may be empty, hence the fallbacks "Staff" and "-".
        const QJsonObject staff = staffOfEntry(entry);
        const QString name = textOf(staff.value(QStringLiteral("full_name")));
        const QString code = textOf(profileOf(staff).value(QStringLiteral("staff_code")));
        QWidget* details = vertical(
            {theme::label(name.isEmpty() ? QStringLiteral("Staff") : name,
                          theme::TextRole::BodyStrong),
             theme::label((code.isEmpty() ? QStringLiteral("-") : code) +
                              QStringLiteral(" • Gross ") +
                              ghs(Money::of(entry.value(QStringLiteral("gross_salary")))),
                          theme::TextRole::BodySmall, theme::Tone::Secondary),
             theme::label(QStringLiteral("Deductions ") +
                              ghs(Money::of(entry.value(QStringLiteral("total_deductions")))),
                          theme::TextRole::BodySmall, theme::Tone::Secondary),
             theme::label(QStringLiteral("Net ") +
                              ghs(Money::of(entry.value(QStringLiteral("net_salary")))),
                          theme::TextRole::Subtitle)},
            2);
        QList<QWidget*> buttons;
        // Where the status does not allow editing, the button is left out and not just disabled,
        // so the payslip button stands alone.
        if (editable) {
            QPushButton* edit = button(QStringLiteral("Deductions"), QStringLiteral("edit"),
                                       theme::ButtonStyle::Outlined);
            QObject::connect(edit, &QPushButton::clicked, edit,
                             [entry, call = actions.editDeductions] { call(entry); });
            buttons.append(edit);
        }
        QPushButton* print = button(QStringLiteral("Payslip"), QStringLiteral("print"),
                                    theme::ButtonStyle::Outlined);
        // The whole entry is copied into the lambda, so the callback gets the figures this row
        // shows even if the state is replaced before the click.
        QObject::connect(print, &QPushButton::clicked, print,
                         [entry, call = actions.printPayslip] { call(entry); });
        buttons.append(print);
        // From 720 wide the buttons beside the details; narrower under them.
        auto* row = new AdaptiveRow({details, wrapping(buttons)}, breakpoint::row(720));
        row->setContentsMargins(0, 6, 0, 6);
        rows.append(row);
    }
    QWidget* list =
        state.entriesLoading
            ? parts::busyPanel()
            : listCard(rows,
                       QStringLiteral(
                           "No payroll entries. Generate the draft from Compensation first."));
    // The staff figure is a plain count, while the other three are money and go through ghs, like
    // the amounts in the rows.
    return vertical({figures({{QStringLiteral("Staff"), QString::number(totals.staff)},
                              {QStringLiteral("Gross"), ghs(totals.gross)},
                              {QStringLiteral("Deductions"), ghs(totals.deductions)},
                              {QStringLiteral("Net"), ghs(totals.net)}}),
                     list},
                    16);
}

} // namespace velmora::app::before::payroll_tabs
