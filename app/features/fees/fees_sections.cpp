#include "app/features/fees/fees_sections.h"

#include "app/core/common/money.h"
#include "app/core/common/row_values.h"
#include "app/core/fees/fees_figures.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/status_pill.h"
#include "app/widgets/wheel_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::fees_sections {

namespace {

using namespace fees::fees_figures;

QWidget* card(QWidget* content) {
    GlassCardOptions options;
    options.padding = QMargins(20, 18, 20, 18);
    return new GlassCard(content, options);
}

// A section card: its title, an optional line under it, then its rows or the empty text.
QWidget* section(const QString& title, const QString& line, const QList<QWidget*>& rows,
                 const QString& empty) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::label(title, theme::TextRole::Heading));
    if (!line.isEmpty())
        layout->addWidget(theme::label(line, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addSpacing(4);
    if (rows.isEmpty())
        layout->addWidget(theme::label(empty, theme::TextRole::Body, theme::Tone::Secondary));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            layout->addWidget(parts::divider());
        layout->addWidget(rows.at(i));
    }
    return card(content);
}

// A list row: title and subtitle at the left, controls at the right.
QWidget* row(const QString& title, const QString& subtitle, const QList<QWidget*>& trailing) {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(title, theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(subtitle, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addLayout(texts, 1);
    for (QWidget* control : trailing)
        layout->addWidget(control, 0, Qt::AlignVCenter);
    return widget;
}

QWidget* statCard(const QString& label, const QString& value) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(theme::label(label, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(theme::label(value, theme::TextRole::Title));
    GlassCardOptions options;
    options.padding = QMargins(16, 12, 16, 12);
    auto* stat = new GlassCard(content, options);
    stat->setFixedWidth(220);
    return stat;
}

} // namespace

QWidget* summary(const Lists& lists, const Actions& actions) {
    auto* years = new QComboBox;
    years->setAccessibleName(QStringLiteral("Academic year"));
    years->setMinimumContentsLength(12);
    years->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    keepWheelForScrolling(years);
    for (const QJsonValue& value : lists.years) {
        const QJsonObject year = value.toObject();
        years->addItem(textOf(year.value(QStringLiteral("name"))),
                       textOf(year.value(QStringLiteral("id"))));
    }
    years->setCurrentIndex(lists.year ? years->findData(*lists.year) : -1);
    QObject::connect(years, &QComboBox::activated, years, [years, choose = actions.chooseYear] {
        choose(years->currentData().toString());
    });

    auto* content = new QWidget;
    auto* flow = new FlowLayout(content, 12);
    auto* chooser = captioned(QStringLiteral("Academic year"), years);
    chooser->setFixedWidth(220);
    flow->addWidget(chooser);
    flow->addWidget(statCard(QStringLiteral("Collected"), collected(lists.payments).format()));
    flow->addWidget(statCard(QStringLiteral("Outstanding"), outstanding(lists.balances).format()));
    flow->addWidget(statCard(QStringLiteral("Learners with balances"),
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
        generate->setEnabled(active);
        QObject::connect(generate, &QPushButton::clicked, generate,
                         [id, generate, call = actions.generate] { call(id, generate); });
        auto* toggle = new QCheckBox;
        toggle->setChecked(active);
        toggle->setAccessibleName(QStringLiteral("Active"));
        toggle->setToolTip(active ? QStringLiteral("Switch off") : QStringLiteral("Switch on"));
        QObject::connect(toggle, &QCheckBox::clicked, toggle,
                         [id, call = actions.setActive](bool on) { call(id, on); });
        rows.append(row(feeItemTitle(item), feeItemSubtitle(item), {generate, toggle}));
    }
    return section(QStringLiteral("Fee items"),
                   QStringLiteral("Create the charges that apply to the selected academic year."),
                   rows, QStringLiteral("No fee items yet."));
}

QWidget* balances(const Lists& lists) {
    QList<QWidget*> rows;
    for (const QJsonValue& value : lists.balances) {
        if (rows.size() == listed)
            break;
        const QJsonObject balance = value.toObject();
        QLabel* amount = theme::label(Money::of(balance.value(QStringLiteral("balance"))).format(),
                                      theme::TextRole::BodyStrong);
        rows.append(row(textOf(balance.value(QStringLiteral("full_name"))),
                        balanceSubtitle(balance), {amount}));
    }
    return section(QStringLiteral("Learner balances"),
                   QStringLiteral("Outstanding balances are calculated from posted payments."),
                   rows,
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
        if (status == QLatin1String("posted")) {
            QToolButton* undo = parts::iconButton(
                QStringLiteral("undo"), QStringLiteral("Reverse payment"), theme::Tone::Danger);
            QObject::connect(undo, &QToolButton::clicked, undo,
                             [payment, call = actions.reverse] { call(payment); });
            trailing = undo;
        } else {
            trailing = new StatusPill(status, theme::Tone::Secondary);
        }
        rows.append(row(paymentTitle(payment), paymentSubtitle(payment), {trailing}));
    }
    return section(QStringLiteral("Recent payments"), QString(), rows,
                   QStringLiteral("No payments recorded yet."));
}

} // namespace velmora::app::fees_sections
