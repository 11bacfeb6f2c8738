/*
 * Runs a small form that records one fee payment through two requests to the fees service. Picking
 * a learner starts loadCharges, which refills the charge box; pressing "Record" runs save, which
 * checks the inputs, derives a request key from them and hands the write to saveThenClose. The
 * boxes show readable texts but carry ids and stored values as item data, and that data is what
 * both coroutines read. An index of -1 means "nothing chosen" throughout, so each refill has to
 * end by setting it.
 */
#include "app/features/fees/payment_dialog.h"

#include "app/core/common/row_values.h"
#include "app/core/fees/fees_figures.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The width hint comes from 16 characters plus an icon, not from the longest item, so a long
// learner name or charge cannot widen the dialog. The placeholder is seen only while the current
// index is -1.
QComboBox* choices(const QString& name, const QString& placeholder) {
    auto* box = new QComboBox;
    box->setAccessibleName(name);
    box->setPlaceholderText(placeholder);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    return box;
}

} // namespace

PaymentDialog::PaymentDialog(QWidget* parent, const QJsonArray& learners)
    : DialogBase(parent, QStringLiteral("Record payment"))
    , m_learner(choices(QStringLiteral("Learner"), QStringLiteral("Choose a learner")))
    , m_learnerError(fieldError())
    , m_charge(choices(QStringLiteral("Fee charge"), QStringLiteral("Choose a fee charge")))
    , m_chargeError(fieldError())
    , m_amount(textField(QStringLiteral("Amount received")))
    , m_amountError(fieldError())
    , m_method(choices(QStringLiteral("Payment method"), QString()))
    , m_reference(textField(QStringLiteral("Reference (optional)")))
    , m_saveError(fieldError()) {
    setPanelMaxWidth(520);
    for (const QJsonValue& value : learners) {
        const QJsonObject row = value.toObject();
        m_learner->addItem(textOf(row.value(QStringLiteral("full_name"))) + QStringLiteral(" • ") +
                               textOf(row.value(QStringLiteral("student_code"))),
                           textOf(row.value(QStringLiteral("id"))));
    }
    // Leaves the learner open, so save can tell that nobody was picked. It runs before the signal
    // is connected below, so it starts no charge load.
    m_learner->setCurrentIndex(-1);
    for (const fees::fees_figures::PaymentMethod& method : fees::fees_figures::paymentMethods)
        m_method->addItem(QString::fromUtf8(method.shown), QString::fromLatin1(method.stored));
    // The hint only steers on-screen keyboards; typed or pasted text is not restricted, which is
    // why save still has to parse it.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    // The task from loadCharges is dropped on purpose: a QCoro task starts at once and runs on
    // without being awaited.
    connect(m_learner, &QComboBox::currentIndexChanged, this, [this] {
        m_learnerError->hide();
        loadCharges();
    });
    // A field's refusal stays until the field is changed (withError sees to the user's changes),
    // also by a new learner's charges; the form is checked again on "Record".
    connect(m_charge, &QComboBox::currentIndexChanged, m_chargeError, &QWidget::hide);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(withError(captioned(QStringLiteral("Learner"), m_learner), m_learnerError));
    layout->addWidget(withError(captioned(QStringLiteral("Fee charge"), m_charge), m_chargeError));
    layout->addWidget(
        withError(captioned(QStringLiteral("Amount received"), m_amount), m_amountError));
    layout->addWidget(captioned(QStringLiteral("Payment method"), m_method));
    layout->addWidget(captioned(QStringLiteral("Reference (optional)"), m_reference));
    layout->addWidget(m_saveError);
    setContent(scrollingForm(form, 340));

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_record = addButton(QStringLiteral("Record"));
    m_record->setDefault(true);
    connect(m_record, &QPushButton::clicked, this, [this] { save(); });
}

// The part before the co_await runs within the learner's change signal, so the former learner's
// charges are gone before the new request is sent.
QCoro::Task<void> PaymentDialog::loadCharges() {
    m_charge->clear();
    const QString learner = m_learner->currentData().toString();
    // Taken before the empty check, so that clearing the learner also outdates a request still
    // under way.
    const LatestRequest::Ticket ticket = m_chargeLoads.next();
    if (learner.isEmpty())
        co_return;
    QJsonArray charges;
    try {
        charges = co_await fees::FeesService().charges(learner);
    } catch (const std::exception&) {
        // Not told: the charge list stays empty, so nothing can be recorded against it.
        co_return;
    }
    // Example: learner A is picked, then B before A's reply. B's call took a newer ticket, so A's
    // reply ends here and only B's charges are added.
    if (!ticket.isLatest())
        co_return;
    for (const QJsonValue& value : charges) {
        const QJsonObject charge = value.toObject();
        m_charge->addItem(fees::fees_figures::chargeChoice(charge),
                          textOf(charge.value(QStringLiteral("id"))));
    }
    // No charge is preselected, even when there is just one; the user has to name it.
    m_charge->setCurrentIndex(-1);
}

// The three checks are made together, so one press marks every field that needs attention instead
// of one at a time.
QCoro::Task<void> PaymentDialog::save() {
    const bool learner = m_learner->currentIndex() >= 0;
    const bool charge = m_charge->currentIndex() >= 0;
    // The form does not weigh the amount (zero and below pass, so does more than is due): the
    // backend's rule answers for it.
    const std::optional<Money> amount = Money::parseSigned(m_amount->text());
    // Each label gets its text every time and only its visibility follows the check, so a second
    // press also hides the marks of fields put right since.
    m_learnerError->setText(QStringLiteral("Select a learner"));
    m_learnerError->setVisible(!learner);
    m_chargeError->setText(QStringLiteral("Select a fee charge"));
    m_chargeError->setVisible(!charge);
    m_amountError->setText(QStringLiteral("Enter a valid amount"));
    m_amountError->setVisible(!amount);
    if (!learner || !charge || !amount)
        co_return;
    const QString learnerId = m_learner->currentData().toString();
    const QString chargeId = m_charge->currentData().toString();
    const QString method = m_method->currentData().toString();
    // Nothing is stored for a refused request, so its key may be sent again; only other details
    // make another payment.
    const QString key = m_attempt.keyFor(learnerId + QLatin1Char('/') + chargeId,
                                         amount->plain() + QLatin1Char('/') + method +
                                             QLatin1Char('/') + m_reference->text().trimmed());
    const fees::NewPayment payment{learnerId, chargeId, *amount, method, m_reference->text(), key};
    // The action holds its own copy of the payment, so edits made in the form while the request
    // runs do not alter what is sent.
    PageAction write = [payment]() -> QCoro::Task<void> {
        co_await fees::FeesService().recordPayment(payment);
    };
    co_await saveThenClose(std::move(write), formFeedback(m_record, m_saveError));
}

// Only an Accepted result gives true; closing the dialog with any other result gives false, so
// callers can use the value to decide whether to reload.
QCoro::Task<bool> PaymentDialog::record(QWidget* parent, QJsonArray learners) {
    auto* dialog = new PaymentDialog(parent, learners);
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
