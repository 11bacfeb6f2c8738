/*
 * Turns the page's state into the widgets of the three tabs and keeps nothing between calls. The
 * page calls one builder per draw and puts the returned widget in place of the old one. Every
 * button copies the row or id it needs together with a callback, so a press goes to the page,
 * which changes the state and draws again. Staff and entries go through a LongList owned by the
 * page, which is given a row builder and a key per row. Totals, statuses and the moves a run
 * allows come from payroll_figures.
 */
#include "app/features/payroll/payroll_tabs.h"

#include "app/core/common/money.h"
#include "app/core/common/row_values.h"
#include "app/core/payroll/payroll_figures.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::payroll_tabs {

namespace {

using namespace payroll::payroll_figures;

// Without a callback the card is plain; with one it becomes interactive and reports taps.
QWidget* card(QWidget* content, std::function<void()> onTap = {}) {
    GlassCardOptions options;
    options.padding = QMargins(18, 16, 18, 16);
    if (onTap) {
        options.interactive = true;
        options.onTap = std::move(onTap);
    }
    return new GlassCard(content, options);
}

// Stacks the parts in list order and becomes their parent, so a whole tab is freed through its
// outermost widget.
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
        QLabel* shown = theme::label(value, theme::TextRole::Title);
        // The card has a fixed width, so a long amount wraps onto a second line instead of being
        // cut off.
        shown->setWordWrap(true);
        auto* figure = card(vertical(
            {theme::label(label, theme::TextRole::BodySmall, theme::Tone::Secondary), shown}, 4));
        figure->setFixedWidth(200);
        flow->addWidget(figure);
    }
    return grid;
}

// The parts side by side, the one at stretchAt taking the spare width.
QWidget* horizontal(const QList<QWidget*>& parts, int stretchAt = -1) {
    // The default of -1 matches no position, so no part is favoured with the spare width.
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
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

QPushButton* button(const QString& text, const QString& iconName, theme::ButtonStyle style) {
    QPushButton* control = theme::button(text, style);
    // The icon has to contrast with its background: a filled button is painted in the accent
    // colour, so an accent icon would vanish on it.
    const theme::Tone tone =
        style == theme::ButtonStyle::Filled ? theme::Tone::OnAccent : theme::Tone::Accent;
    control->setIcon(theme::icon(iconName, theme::toneColour(tone)));
    return control;
}

// The rows in a card, parted by lines; empty tells there are none.
QWidget* listCard(LongList* list, int count, const std::function<QWidget*(int)>& row,
                  const QStringList& keys, const QString& empty) {
    // The list may call the row builder and the key function after this returns, so both must own
    // their data; the keys are copied for that reason. keys needs one entry for each of the count
    // rows, in the same order.
    list->setBetween(13, LongList::Between::Line);
    list->setEmpty(theme::label(empty, theme::TextRole::Body, theme::Tone::Secondary));
    list->setRows(count, row, [keys](int index) { return keys.at(index); });
    return card(list);
}

// Holds one short text, a staff initial or a run's position, centred in a fixed 40 by 40 square.
QWidget* badge(const QString& text) {
    QLabel* round = theme::label(text, theme::TextRole::BodyStrong, theme::Tone::Accent);
    round->setAlignment(Qt::AlignCenter);
    round->setFixedSize(40, 40);
    theme::setSurface(round, theme::Surface::Avatar);
    return round;
}

QWidget* statusChip(const QString& status) {
    return new StatusPill(status.toUpper(), theme::Tone::Secondary);
}

} // namespace

// Gives none both when nothing is selected and when the selected id is not among the runs, as
// happens after creating a run until the list is read again. A set state.selectedRun therefore
// does not mean that there is a row.
std::optional<QJsonObject> selectedRun(const State& state) {
    if (!state.selectedRun)
        return std::nullopt;
    for (const QJsonValue& run : state.runs)
        if (textOf(run.toObject().value(QStringLiteral("id"))) == *state.selectedRun)
            return run.toObject();
    return std::nullopt;
}

QWidget* staffRow(const QJsonObject& staff, const std::optional<QJsonObject>& pay,
                  const Actions& actions) {
    const QJsonObject profile = profileOf(staff);
    const QString name = textOf(staff.value(QStringLiteral("full_name")));
    const QString trimmed = name.trimmed();
    // No pay row gives a default Money. The amount label tests for a positive total, so a pay row
    // that adds up to nothing also reads "Not configured".
    const Money total = pay ? payTotal(*pay) : Money();
    const QString code = textOf(profile.value(QStringLiteral("staff_code")));
    const QString title = textOf(profile.value(QStringLiteral("job_title")));

    // The badge shows the first letter of the trimmed name in upper case: "  jane" gives "J", and
    // a blank name gives "S".
    QWidget* who =
        horizontal({badge(trimmed.isEmpty() ? QStringLiteral("S") : trimmed.left(1).toUpper()),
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
    // The staff row and the callback are copied, because the references passed in need not last
    // until the click.
    QObject::connect(manage, &QPushButton::clicked, manage,
                     [staff, call = actions.manage] { call(staff); });
    QLabel* amount =
        theme::label(total.isPositive() ? ghs(total) : QStringLiteral("Not configured"),
                     theme::TextRole::BodyStrong,
                     total.isPositive() ? theme::Tone::Normal : theme::Tone::Secondary);
    // From 620 wide on one line, the amount and button at the end; narrower stacked, the
    // button across the full width.
    auto* row = new AdaptiveRow({who, amount, manage}, breakpoint::row(620),
                                AdaptiveRow::Growth::Leading, Qt::Alignment());
    row->setContentsMargins(0, 6, 0, 6);
    return row;
}

// The three lists built here run in parallel: the same index gives a staff member, their pay and
// their row key. Only active staff are listed, while the counts are worked out from the full
// lists.
QWidget* compensation(const State& state, const Actions& actions, LongList* staffList) {
    const StaffCounts counts = staffCounts(state.staff, state.compensation);
    QList<QJsonObject> staff;
    QList<std::optional<QJsonObject>> pays;
    QStringList keys;
    for (const QJsonValue& value : activeStaff(state.staff)) {
        const QJsonObject member = value.toObject();
        staff.append(member);
        // A member without a pay row still gets an empty entry, which keeps the indexes in step.
        pays.append(
            compensationFor(state.compensation, textOf(member.value(QStringLiteral("id")))));
        // The row shows both the staff record and the pay, so the key is made of both. Saving a
        // salary leaves the staff record alone, and without the second part the key would not tell
        // that the row changed.
        keys.append(LongList::keyOf(member) +
                    (pays.last() ? LongList::keyOf(*pays.last()) : QString()));
    }
    return vertical(
        {figures({{QStringLiteral("Active staff"), QString::number(counts.active)},
                  {QStringLiteral("Configured"), QString::number(counts.configured)},
                  {QStringLiteral("Needs setup"), QString::number(counts.needsSetup())}}),
         listCard(
             staffList, static_cast<int>(staff.size()),
             [staff, pays, actions](int index) {
                 return staffRow(staff.at(index), pays.at(index), actions);
             },
             keys, QStringLiteral("No active staff records."))},
        16);
}

// Puts the header for the selected run first, then one card per run in the order of state.runs.
QWidget* runs(const State& state, const Actions& actions) {
    const std::optional<QJsonObject> selected = selectedRun(state);
    QPushButton* refresh = button(QStringLiteral("Generate / refresh"),
                                  QStringLiteral("auto_fix_high"), theme::ButtonStyle::Outlined);
    // Goes by the selected id and not by the row found for it, so a run that is selected but not
    // yet listed can be generated. It is off while a change is being sent.
    refresh->setEnabled(state.selectedRun.has_value() && !state.busy);
    QObject::connect(refresh, &QPushButton::clicked, refresh,
                     [call = actions.generateSelected] { call(); });
    QList<QWidget*> headerParts{refresh};
    // The status needs the run's row, so it is left out while the selected run is not in the list.
    if (selected)
        headerParts.append(statusChip(statusOf(*selected)));
    // From 520 wide the button and the selected run's status side by side; narrower stacked.
    auto* header = new AdaptiveRow(headerParts, breakpoint::row(520), AdaptiveRow::Growth::None);

    QList<QWidget*> cards;
    // Counts from one in list order; it is a place in the list, not part of the run.
    int position = 0;
    for (const QJsonValue& value : state.runs) {
        const QJsonObject run = value.toObject();
        const QString id = textOf(run.value(QStringLiteral("id")));
        const QString label = textOf(run.value(QStringLiteral("label")));
        const QString status = statusOf(run);
        // The status comes first, so a run that allows no moves still shows it.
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
        // The run's status alone decides which moves are offered. The switch only gives each its
        // look and the word that PayrollPage::moveRun compares, so the words must be the same in
        // both places.
        for (const RunAction action : actionsFor(status)) {
            // Held as the base class, since the void move is an icon button and the others are
            // push buttons. A new RunAction needs a case below: without one this stays null and is
            // used right after the switch.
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
                move = QStringLiteral("paid");
                break;
            case RunAction::Reopen:
                control = button(QStringLiteral("Reopen"), QStringLiteral("undo"),
                                 theme::ButtonStyle::Outlined);
                move = QStringLiteral("reopen");
                break;
            }
            // One change in progress disables the moves of every run, not only those of the run
            // being changed.
            control->setEnabled(!state.busy);
            // The id and the word are copied, since both are locals of a loop pass that has ended
            // by the time of a click.
            QObject::connect(control, &QAbstractButton::clicked, control,
                             [id, move, call = actions.move] { call(id, move); });
            moves.append(control);
        }
        // From 760 wide the details and the actions side by side; narrower stacked.
        auto* content = new AdaptiveRow({details, wrapping(moves)}, breakpoint::row(760));
        // A tap on the card selects the run, and its entries are then what the payslips tab shows.
        cards.append(card(content, [id, call = actions.select] { call(id); }));
    }
    // Tested before the header is put in front, because afterwards the list would not be empty and
    // the message would not appear.
    if (cards.isEmpty())
        cards.append(
            card(theme::label(QStringLiteral("No payroll runs yet. Create the first period."),
                              theme::TextRole::Body, theme::Tone::Secondary)));
    cards.prepend(header);
    return vertical(cards, 12);
}

// The pay figures are shown as the entry holds them; nothing is added up here. editable only
// decides whether the "Deductions" button is there, while "Payslip" is offered either way.
QWidget* entryRow(const QJsonObject& entry, bool editable, const Actions& actions) {
    const QJsonObject staff = staffOfEntry(entry);
    const QString name = textOf(staff.value(QStringLiteral("full_name")));
    const QString code = textOf(profileOf(staff).value(QStringLiteral("staff_code")));
    QWidget* details = vertical(
        {theme::label(name.isEmpty() ? QStringLiteral("Staff") : name, theme::TextRole::BodyStrong),
         theme::label((code.isEmpty() ? QStringLiteral("-") : code) + QStringLiteral(" • Gross ") +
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
    if (editable) {
        QPushButton* edit = button(QStringLiteral("Deductions"), QStringLiteral("edit"),
                                   theme::ButtonStyle::Outlined);
        // The copied entry is the one the dialog opens with, so the form starts from the figures
        // this row shows.
        QObject::connect(edit, &QPushButton::clicked, edit,
                         [entry, call = actions.editDeductions] { call(entry); });
        buttons.append(edit);
    }
    QPushButton* print =
        button(QStringLiteral("Payslip"), QStringLiteral("print"), theme::ButtonStyle::Outlined);
    // Only the entry is passed. The page adds the run itself, from the one it read the entries
    // for.
    QObject::connect(print, &QPushButton::clicked, print,
                     [entry, call = actions.printPayslip] { call(entry); });
    buttons.append(print);
    // From 720 wide the buttons beside the details; narrower under them.
    auto* row = new AdaptiveRow({details, wrapping(buttons)}, breakpoint::row(720));
    row->setContentsMargins(0, 6, 0, 6);
    return row;
}

// Shows the selected run's totals above its entries. Without a row for that run there is no status
// to go by, so only a hint is returned and the entry list is left unused for this draw.
QWidget* payslips(const State& state, const Actions& actions, LongList* entryList) {
    const std::optional<QJsonObject> selected = selectedRun(state);
    if (!selected)
        return card(theme::label(QStringLiteral("Select or create a payroll run first."),
                                 theme::TextRole::Body, theme::Tone::Secondary));
    // Added up from the entries held now. After another run is selected they are empty until the
    // read ends; when the same run is read again, the earlier totals stay in view meanwhile.
    const EntryTotals totals = entryTotals(state.entries);
    // Worked out once from the run's status and applied to all its entries.
    const bool editable = deductionsEditable(statusOf(*selected));
    QList<QJsonObject> entries;
    QStringList keys;
    for (const QJsonValue& value : state.entries) {
        entries.append(value.toObject());
        // Approving a run can take away the "Deductions" button while the entry itself stays the
        // same. The suffix makes the key change with it: a row keyed "k|editable" becomes "k".
        keys.append(LongList::keyOf(entries.last()) +
                    (editable ? QStringLiteral("|editable") : QString()));
    }
    // While the entries are being read, a busy panel takes the list's place and the list is not
    // given new rows.
    QWidget* list =
        state.entriesLoading
            ? parts::busyPanel()
            : listCard(
                  entryList, static_cast<int>(entries.size()),
                  [entries, editable, actions](int index) {
                      // The builder holds copies of the entries and callbacks, so a row can be
                      // made after this function has returned.
                      return entryRow(entries.at(index), editable, actions);
                  },
                  keys,
                  QStringLiteral(
                      "No payroll entries. Generate the draft from Compensation first."));
    return vertical({figures({{QStringLiteral("Staff"), QString::number(totals.staff)},
                              {QStringLiteral("Gross"), ghs(totals.gross)},
                              {QStringLiteral("Deductions"), ghs(totals.deductions)},
                              {QStringLiteral("Net"), ghs(totals.net)}}),
                     list},
                    16);
}

} // namespace velmora::app::payroll_tabs
