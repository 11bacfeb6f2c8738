/*
 * Turns the JSON of one learner's fee statement into widgets: a card for the learner, three
 * totals, the list of charges and the list of payments. It keeps no state, so a changed statement
 * means a new set of widgets, and the caller places the result in a layout of its own. The helpers
 * read the JSON by key and pass finished text to the shared card, figure, row and list builders. A
 * posted payment gets a button that hands that payment back through the caller's callback; any
 * other payment shows its status instead.
 */
#include "app/features/fees/fee_statement_view.h"

#include "app/core/common/money.h"
#include "app/core/common/row_values.h"
#include "app/core/fees/fee_statement.h"
#include "app/features/fees/fees_cards.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/photo_thumb.h"
#include "app/widgets/status_pill.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app::fee_statement_view {

using namespace fees_cards;

namespace {

// Goes through Money so that the amounts of a statement share one format. The key is taken as
// Latin-1, so keep it to plain names such as "amount_due".
QString amountOf(const QJsonObject& row, const char* key) {
    return Money::of(row.value(QLatin1String(key))).format();
}

QWidget* identity(const QJsonObject& statement) {
    const QJsonObject student = rowOf(statement, QStringLiteral("student"));
    const QString name = textOf(student.value(QStringLiteral("full_name")));
    // The class name lies two rows deep: enrolment, then classes, then name. An empty result
    // counts as no class and is replaced in the line under the learner's name.
    const QString className =
        textOf(rowOf(rowOf(statement, QStringLiteral("enrolment")), QStringLiteral("classes"))
                   .value(QStringLiteral("name")));
    auto* photo = new PhotoThumb(QSize(64, 64), 32);
    photo->setFallbackIcon(QStringLiteral("person"));
    const QString reference = textOf(student.value(QStringLiteral("photo_url")));
    // With no photo reference nothing is loaded and the thumb is left with the fallback icon set
    // above.
    if (!reference.isEmpty())
        photo->loadLearnerPhoto(reference);

    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(photo, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        theme::label(name.isEmpty() ? QStringLiteral("Learner") : name, theme::TextRole::Title));
    // With the code "A12" and no class this reads "A12 • Class not assigned". The bullet is
    // written even when the code is empty.
    texts->addWidget(
        theme::label(textOf(student.value(QStringLiteral("student_code"))) + QStringLiteral(" • ") +
                         (className.isEmpty() ? QStringLiteral("Class not assigned") : className),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The stretch of 1 gives the texts the spare width, which keeps the pill at the right edge.
    layout->addLayout(texts, 1);
    const bool cleared = fees::isCleared(statement);
    layout->addWidget(
        new StatusPill(cleared ? QStringLiteral("Cleared") : QStringLiteral("Balance"),
                       cleared ? theme::Tone::Success : theme::Tone::Danger),
        0, Qt::AlignVCenter);
    return card(content);
}

// Shows the totals the statement carries. Nothing is summed from the charges here, so the figures
// are only as current as the statement itself.
QWidget* totals(const QJsonObject& statement) {
    auto* content = new QWidget;
    auto* flow = new FlowLayout(content, 12);
    flow->addWidget(figure(QStringLiteral("Total Due"), amountOf(statement, "amount_due")));
    flow->addWidget(figure(QStringLiteral("Total Paid"), amountOf(statement, "amount_paid")));
    flow->addWidget(figure(QStringLiteral("Outstanding"), amountOf(statement, "balance")));
    return content;
}

} // namespace

// Blank text gives "-", and text that does not parse comes back trimmed but otherwise as it was,
// so the result is never empty. For example, "2025-03-04T09:05:00Z" on a machine two hours ahead
// of UTC becomes "04 Mar 2025, 11:05".
QString paymentDate(const QJsonValue& paidAt) {
    const QString text = textOf(paidAt).trimmed();
    if (text.isEmpty())
        return QStringLiteral("-");
    const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!instant.isValid())
        return text;
    // The English locale is named so that the month does not follow the system language.
    return QLocale(QLocale::English)
        .toString(instant.toLocalTime(), QStringLiteral("dd MMM yyyy, HH:mm"));
}

QWidget* statement(const QJsonObject& statement,
                   const std::function<void(QJsonObject payment)>& printReceipt) {
    // The rows are built before the page around them and have no parent until list() lays them out
    // below, so each one has to reach it.
    QList<QWidget*> charges;
    for (const QJsonValue& value : statement.value(QStringLiteral("charges")).toArray()) {
        const QJsonObject charge = value.toObject();
        const QString item =
            textOf(rowOf(charge, QStringLiteral("fee_items")).value(QStringLiteral("name")));
        // The balance is read from the charge, not worked out as due less paid.
        charges.append(
            row(item.isEmpty() ? QStringLiteral("Fee") : item,
                QStringLiteral("Due ") + amountOf(charge, "amount_due") +
                    QStringLiteral(" • Paid ") + amountOf(charge, "paid"),
                {theme::label(amountOf(charge, "balance"), theme::TextRole::BodyStrong)}));
    }
    QList<QWidget*> payments;
    for (const QJsonValue& value : statement.value(QStringLiteral("payments")).toArray()) {
        const QJsonObject payment = value.toObject();
        QString subtitle = textOf(payment.value(QStringLiteral("payment_method")));
        const QString reference = textOf(payment.value(QStringLiteral("reference")));
        if (!reference.isEmpty())
            subtitle += QStringLiteral(" • Ref ") + reference;
        // Method "cash" with reference "R7" gives "cash • Ref R7 • 04 Mar 2025, 11:05"; without a
        // reference the middle part is left out.
        subtitle += QStringLiteral(" • ") + paymentDate(payment.value(QStringLiteral("paid_at")));
        const QString status = textOf(payment.value(QStringLiteral("status")));
        QWidget* trailing = nullptr;
        if (status == QLatin1String("posted")) {
            QPushButton* receipt =
                theme::button(QStringLiteral("Receipt"), theme::ButtonStyle::Outlined);
            receipt->setIcon(
                theme::icon(QStringLiteral("print"), theme::toneColour(theme::Tone::Accent)));
            // The lambda holds copies of the payment and the callback, because the references
            // passed in may be gone by the time of a press. With the button as context, the
            // connection ends when the button is deleted.
            QObject::connect(receipt, &QPushButton::clicked, receipt,
                             [payment, printReceipt] { printReceipt(payment); });
            trailing = receipt;
        } else {
            trailing = new StatusPill(status, theme::Tone::Secondary);
        }
        payments.append(row(amountOf(payment, "amount"), subtitle, {trailing}));
    }

    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(identity(statement));
    layout->addWidget(totals(statement));
    layout->addWidget(list(QStringLiteral("Charges"), QString(), charges,
                           QStringLiteral("No charges for this learner and academic year.")));
    layout->addWidget(list(QStringLiteral("Payment history"), QString(), payments,
                           QStringLiteral("No payments recorded for these charges.")));
    return view;
}

QWidget* emptyState() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(10);
    layout->addWidget(theme::iconLabel(QStringLiteral("receipt_long"),
                                       theme::toneColour(theme::Tone::Accent), 36, 48),
                      0, Qt::AlignHCenter);
    // Centred within the full width, where it wraps only when the card is narrower than it.
    QLabel* prompt = theme::label(QStringLiteral("Choose a learner to view the fee statement."),
                                  theme::TextRole::BodyStrong);
    prompt->setAlignment(Qt::AlignHCenter);
    layout->addWidget(prompt);
    return card(content);
}

} // namespace velmora::app::fee_statement_view
