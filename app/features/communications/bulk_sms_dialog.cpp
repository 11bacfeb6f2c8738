/*
 * Sends one SMS text to a group of guardians in three steps: the server previews the recipients,
 * the user confirms the estimated units, and only then is the send requested. askBulkSms builds
 * the form and hands its controls to a BulkSms object, whose run coroutine does all three steps
 * from one button press. A success stores the server's reply and accepts the dialog, after which
 * askBulkSms resumes and passes the reply to its caller. A refused preview, a declined question or
 * an error leaves the dialog open for another try.
 */
#include "app/features/communications/bulk_sms_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/request_key.h"
#include "app/core/common/row_values.h"
#include "app/core/communications/communications_service.h"
#include "app/core/communications/sms_message.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The message field takes no more than the limit and shows its count.
void limitLength(QPlainTextEdit* field, QLabel* count) {
    // The text is cut after it has changed: a paste that makes it 330 characters long against a
    // limit of 320 is reset to the first 320, and the label reads 320/320. The size counts UTF-16
    // units, so most emoji take two.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, count] {
        const QString text = field->toPlainText();
        if (text.size() > communications::smsMessageLimit) {
            // setPlainText would emit textChanged again and re-enter this lambda, so the field's
            // signals are held back for the reset. The reset also puts the cursor at the start,
            // hence the move to the end.
            QSignalBlocker block(field);
            field->setPlainText(text.left(communications::smsMessageLimit));
            field->moveCursor(QTextCursor::End);
        }
        count->setText(QStringLiteral("%1/%2")
                           .arg(field->toPlainText().size())
                           .arg(communications::smsMessageLimit));
    });
}

QString chargesText(int eligible, int units) {
    return QStringLiteral("Eligible guardians: %1\nEstimated SMS units: %2\n\nNo messages were "
                          "sent in the preview. "
                          "Carrier charges may differ, particularly for special characters.")
        .arg(eligible)
        .arg(units);
}

// One dialog's send: the preview, the charges question and the send, with the request key of
// the attempt kept for a retry of the same message to the same recipients.
class BulkSms : public QObject {
public:
    // The dialog becomes the parent, so this object and the request key it keeps live as long as
    // the dialog; the widget pointers are borrowed.
    BulkSms(DialogBase* dialog, QComboBox* recipients, QPlainTextEdit* message,
            QPushButton* preview, QPushButton* cancel)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_recipients(recipients)
        , m_message(message)
        , m_preview(preview)
        , m_cancel(cancel) {}

    // Set just before the dialog is accepted and left empty on every other path.
    std::optional<QJsonObject> reply;

    QCoro::Task<void> run() {
        // Message and recipients are copied before the first wait. Preview, question and send then
        // work with the same values, although the message field stays editable meanwhile.
        const QString message = m_message->toPlainText().trimmed();
        // An empty message or one with a link stops here, before a control is disabled or a
        // request made.
        if (message.isEmpty() || communications::containsLink(message))
            co_return;
        // The dialog can be destroyed during a wait and takes this object with it, so self is
        // checked after every co_await before a member is touched.
        QPointer<BulkSms> self(this);
        const QString chosen = m_recipients->currentData().toString();
        // The entry "all" becomes nullopt, meaning no class filter; any other entry holds a class
        // id.
        const std::optional<QString> classId =
            chosen == QLatin1String("all") ? std::nullopt : std::optional(chosen);
        setProcessing(true);
        try {
            communications::CommunicationsService service;
            const QJsonObject preview = co_await service.previewBulkSms(classId, message);
            if (!self)
                co_return;
            const int eligible = int(numberOf(preview.value(QStringLiteral("eligible"))));
            const int units = int(numberOf(preview.value(QStringLiteral("estimatedSmsUnits"))));
            // The comparison is strict: a reply in which withinBatchLimit is missing, null or not
            // a boolean is treated like false, and nothing is sent.
            if (eligible == 0 ||
                preview.value(QStringLiteral("withinBatchLimit")) != QJsonValue(true)) {
                SnackBar::show(
                    m_dialog,
                    QStringLiteral("Eligible guardians: %1. Live sending supports 1\u2013100 "
                                   "recipients per request.")
                        .arg(eligible));
            } else {
                const bool confirmed = co_await DialogBase::ask(
                    m_dialog, QStringLiteral("Confirm SMS charges"), chargesText(eligible, units),
                    QStringLiteral("Send SMS"));
                if (!self)
                    co_return;
                if (confirmed) {
                    // Built from chosen rather than classId, so "all" is a value of its own. The
                    // same recipients and message after an unsettled failure ask for the key with
                    // the same arguments.
                    const QString key = m_attempt.keyFor(chosen, message);
                    try {
                        const QJsonObject sent =
                            co_await service.sendBulkSms(classId, message, key);
                        if (!self)
                            co_return;
                        // The reply must be stored before accept, because accepting ends the
                        // dialog's run and askBulkSms then reads it. Returning here skips
                        // setProcessing(false), so the buttons stay disabled while the dialog
                        // closes.
                        m_attempt.settle();
                        reply = sent;
                        m_dialog->accept();
                        co_return;
                    } catch (const std::exception& error) {
                        // After an unsettled failure the attempt stays open, so that pressing
                        // again can repeat it under its key instead of starting a second send.
                        // Other failures end the attempt.
                        if (self && !isUnsettledSendFailure(error))
                            m_attempt.settle();
                        // Passed on to the outer catch, which shows preview and send errors alike.
                        throw;
                    }
                }
            }
        } catch (const std::exception& error) {
            if (self)
                SnackBar::show(m_dialog, FriendlyError::message(error));
        }
        // Reached after a refused preview, a declined question or a shown error, so the user can
        // change the form and press again.
        if (self)
            setProcessing(false);
    }

private:
    void setProcessing(bool processing) {
        m_recipients->setEnabled(!processing);
        m_preview->setEnabled(!processing);
        m_cancel->setEnabled(!processing);
        m_preview->setText(processing ? QStringLiteral("Processing...")
                                      : QStringLiteral("Preview recipients"));
    }

    DialogBase* m_dialog;
    QComboBox* m_recipients;
    QPlainTextEdit* m_message;
    QPushButton* m_preview;
    QPushButton* m_cancel;
    RequestAttempt m_attempt;
};

} // namespace

QCoro::Task<std::optional<QJsonObject>> askBulkSms(QWidget* parent, QJsonArray classes) {
    auto* dialog = new DialogBase(parent, QStringLiteral("Bulk SMS to guardians"));
    dialog->setPanelMaxWidth(530);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        theme::label(QStringLiteral("Preview available while Hubtel approval is pending. Only "
                                    "active guardian accounts with a linked "
                                    "learner, phone number and recorded SMS consent are eligible. "
                                    "Maximum 100 recipients per send."),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    auto* recipients = new QComboBox;
    recipients->setAccessibleName(QStringLiteral("Recipients"));
    recipients->setFocusPolicy(Qt::StrongFocus);
    recipients->addItem(QStringLiteral("All opted-in guardians"), QStringLiteral("all"));
    for (const QJsonValue& value : classes)
        recipients->addItem(QStringLiteral("Class: ") +
                                textOf(value.toObject().value(QStringLiteral("name"))),
                            textOf(value.toObject().value(QStringLiteral("id"))));
    layout->addWidget(captioned(QStringLiteral("Recipients"), recipients));
    QPlainTextEdit* message = notesField(QStringLiteral("SMS message"), 3);
    layout->addWidget(captioned(QStringLiteral("SMS message"), message));
    // limitLength updates the label only when the text changes, so the starting text is written
    // out here and has to agree with smsMessageLimit.
    QLabel* count = theme::label(QStringLiteral("0/320"), theme::TextRole::Caption,
                                 theme::Tone::Secondary, false);
    limitLength(message, count);
    layout->addWidget(count, 0, Qt::AlignRight);
    layout->addWidget(
        theme::label(QStringLiteral("No links or passwords. SMS credits are chargeable."),
                     theme::TextRole::Caption, theme::Tone::Secondary));
    dialog->setContent(content);
    QPushButton* cancel =
        dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPushButton* preview = dialog->addButton(QStringLiteral("Preview recipients"));
    // Held in a QPointer because the object belongs to the dialog: once the dialog has run, it may
    // be gone, and the check below then answers nullopt.
    QPointer<BulkSms> sms = new BulkSms(dialog, recipients, message, preview, cancel);
    sendOnPress(preview, [sms] { return sms->run(); });
    const int answer = co_await dialog->run();
    if (answer != QDialog::Accepted || !sms)
        co_return std::nullopt;
    co_return sms->reply;
}

} // namespace velmora::app
