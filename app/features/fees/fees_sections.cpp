/*
 * Builds the four blocks of the fees page: the year chooser with its figures, the fee items, the
 * learner balances and the recent payments. Each function makes new widgets from the lists it is
 * given and keeps nothing between calls. A press or a choice goes out through the callbacks in
 * Actions, and the page answers by loading and drawing anew. The controls hold their own copies of
 * ids, payments and callbacks, since the lists and Actions passed in may be gone by then.
 */
#include "app/features/fees/fees_sections.h"

#include "app/core/common/money.h"
#include "app/core/common/row_values.h"
#include "app/core/fees/fees_figures.h"
#include "app/features/fees/fees_cards.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/status_pill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace velmora::app::fees_sections {

using namespace fees::fees_figures;
using namespace fees_cards;

QWidget* summary(const Lists& lists, const Actions& actions) {
    auto* years = new QComboBox;
    years->setAccessibleName(QStringLiteral("Academic year"));
    years->setMinimumContentsLength(12);
    years->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const QJsonValue& value : lists.years) {
        const QJsonObject year = value.toObject();
        years->addItem(textOf(year.value(QStringLiteral("name"))),
                       textOf(year.value(QStringLiteral("id"))));
    }
    // A year that is not among the entries gives -1, as does no year at all, and the box then
    // shows no selection.
    years->setCurrentIndex(lists.year ? years->findData(*lists.year) : -1);
    // Only the user's pick emits activated, so the selection made just above does not start
    // another load.
    QObject::connect(years, &QComboBox::activated, years, [years, choose = actions.chooseYear] {
        choose(years->currentData().toString());
    });

    auto* content = new QWidget;
    auto* flow = new FlowLayout(content, 12);
    auto* chooser = captioned(QStringLiteral("Academic year"), years);
    chooser->setFixedWidth(220);
    flow->addWidget(chooser);
    // The figures are worked out from the complete lists, while the blocks below stop at a limit,
    // so the rows shown need not add up to them.
    flow->addWidget(figure(QStringLiteral("Collected"), collected(lists.payments).format()));
    flow->addWidget(figure(QStringLiteral("Outstanding"), outstanding(lists.balances).format()));
    flow->addWidget(figure(QStringLiteral("Learners with balances"),
                           QString::number(learnersWithBalances(lists.balances))));
    return card(content);
}

QWidget* feeItems(const Lists& lists, const Actions& actions) {
    QList<QWidget*> rows;
    for (const QJsonValue& value : lists.items) {
        const QJsonObject item = value.toObject();
        const QString id = textOf(item.value(QStringLiteral("id")));
        const bool active = item.value(QStringLiteral("active")).toBool();
        QPushButton* generate =
            theme::button(QStringLiteral("Generate charges"), theme::ButtonStyle::Outlined);
        // An item that is switched off cannot generate charges until it is switched on again.
        generate->setEnabled(active);
        // The last argument ends in the item's id, which tells one row's request from another's.
        sendOnPress(
            generate, [id, call = actions.generate] { return call(id); },
            QStringLiteral("fee charges ") + id);
        auto* toggle = new QCheckBox;
        toggle->setChecked(active);
        toggle->setAccessibleName(QStringLiteral("Active"));
        toggle->setToolTip(active ? QStringLiteral("Switch off") : QStringLiteral("Switch on"));
        // The box is read when the call runs, not when the row is drawn, so the state sent is the
        // one the user has just set. If the box was on, a press sends false.
        sendOnPress(
            toggle,
            [id, toggle, call = actions.setActive] { return call(id, toggle->isChecked()); },
            QStringLiteral("fee item ") + id);
        rows.append(row(feeItemTitle(item), feeItemSubtitle(item), {generate, toggle}));
    }
    return list(QStringLiteral("Fee items"),
                QStringLiteral("Create the charges that apply to the selected academic year."),
                rows, QStringLiteral("No fee items yet."));
}

QWidget* balances(const Lists& lists) {
    QList<QWidget*> rows;
    for (const QJsonValue& value : lists.balances) {
        // Stops at the limit and keeps the order of the list; nothing is sorted or filtered here,
        // so a learner who owes nothing can take up a row.
        if (rows.size() == listed)
            break;
        const QJsonObject balance = value.toObject();
        QLabel* amount = theme::label(Money::of(balance.value(QStringLiteral("balance"))).format(),
                                      theme::TextRole::BodyStrong);
        rows.append(row(textOf(balance.value(QStringLiteral("full_name"))),
                        balanceSubtitle(balance), {amount}));
    }
    return list(QStringLiteral("Learner balances"),
                QStringLiteral("Outstanding balances are calculated from posted payments."), rows,
                QStringLiteral("No balances yet. Generate charges for a fee item to begin."));
}

QWidget* payments(const Lists& lists, const Actions& actions) {
    QList<QWidget*> rows;
    for (const QJsonValue& value : lists.payments) {
        if (rows.size() == listed)
            break;
        const QJsonObject payment = value.toObject();
        const QString status = textOf(payment.value(QStringLiteral("status")));
        QWidget* trailing = nullptr;
        // Only a posted payment can be reversed. One already reversed shows its status as text and
        // has no button, so it cannot be reversed twice from here.
        if (status == QLatin1String("posted")) {
            QToolButton* undo = parts::iconButton(
                QStringLiteral("undo"), QStringLiteral("Reverse payment"), theme::Tone::Danger);
            // The whole payment is captured, not just its id, because the question asked before
            // reversing names the payment.
            sendOnPress(
                undo, [payment, call = actions.reverse] { return call(payment); },
                QStringLiteral("payment ") + textOf(payment.value(QStringLiteral("id"))));
            trailing = undo;
        } else {
            trailing = new StatusPill(status, theme::Tone::Secondary);
        }
        rows.append(row(paymentTitle(payment), paymentSubtitle(payment), {trailing}));
    }
    return list(QStringLiteral("Recent payments"), QString(), rows,
                QStringLiteral("No payments recorded yet."));
}

} // namespace velmora::app::fees_sections
