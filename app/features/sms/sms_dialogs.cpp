/*
 * Builds and runs the modal questions of the SMS page: confirming a send, recording or withdrawing
 * permission for one contact or for many, and changing a phone number. Each function makes its
 * dialog, waits for the answer and gives back a bool. The three saving dialogs never write
 * anything themselves: they read the chosen value and hand it to the caller's save function. Both
 * forms that record permission keep their save button off until the confirmation box is ticked.
 * The helpers at the top build the parts they share.
 */
#include "app/features/sms/sms_dialogs.h"

#include "app/core/common/row_values.h"
#include "app/core/sms/sms_management_rules.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// One choice of the permission box: the text shown, read as UTF-8, and the code saved for it, read
// as Latin-1. Both are bare pointers, so they should point to literals; the box keeps its own
// QString copies.
struct Source {
    const char* shown;
    const char* value;
};

// Qt selects the first item added to an empty box, so the order of the list also sets the default.
// The single form starts at "verbal" and the bulk form at "written". The box has no parent until a
// layout takes it in.
QComboBox* sourceBox(std::initializer_list<Source> sources) {
    auto* box = new QComboBox;
    box->setAccessibleName(QStringLiteral("Permission obtained through"));
    box->setFocusPolicy(Qt::StrongFocus);
    for (const Source& source : sources)
        box->addItem(QString::fromUtf8(source.shown), QString::fromLatin1(source.value));
    return box;
}

// Adding a part to the layout makes the new widget its parent, so the parts are freed with the
// column and must not be deleted by the caller.
QWidget* column(std::initializer_list<QWidget*> parts) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* part : parts)
        layout->addWidget(part);
    return content;
}

// A key absent from the row reaches textOf as an undefined JSON value, the same path as for a key
// that is present.
QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

} // namespace

// The texts and the preview are taken by value because this is a coroutine: a reference could
// outlive its object while the dialog waits for an answer.
QCoro::Task<bool> confirmGuardianSend(QWidget* parent, QString audience, QJsonObject preview) {
    const QString message = QStringLiteral("Audience: %1\nSend to %2 unique opted-in phone "
                                           "numbers?\nEstimated SMS units: %3\n\nOnly "
                                           "proceed after confirming recipients and message. The "
                                           "server may still block live sending.")
                                .arg(audience)
                                .arg(sms::replyCount(preview, QStringLiteral("eligible")))
                                .arg(sms::replyText(preview, QStringLiteral("estimatedSmsUnits")));
    co_return co_await DialogBase::ask(parent, QStringLiteral("Confirm chargeable Arkesel SMS"),
                                       message, QStringLiteral("Confirm and send"));
}

QCoro::Task<bool> askConsent(QWidget* parent, QJsonObject contact, SaveChoice save) {
    // Only a JSON true counts as opted in. A missing field, null, 1 or the text "true" all lead to
    // the form that records permission.
    const bool withdraw = contact.value(QStringLiteral("optedIn")) == QJsonValue(true);
    auto* dialog =
        new DialogBase(parent, withdraw ? QStringLiteral("Withdraw SMS permission")
                                        : QStringLiteral("Record guardian SMS permission"));
    dialog->setPanelMaxWidth(480);
    QWidget* who = theme::label(field(contact, "studentName") + QStringLiteral(" \u00b7 ") +
                                    field(contact, "phone"),
                                theme::TextRole::BodyStrong);
    if (withdraw) {
        dialog->setContent(column({who, theme::label(QStringLiteral(
                                            "This contact will no longer be eligible for SMS."))}));
        dialog->addSafeAnswer();
        // Withdrawing offers no choice of source, so the saved value is fixed. The outer function
        // only makes the work; the save starts when the inner one is run.
        dialog->addSaveAction(QStringLiteral("Withdraw permission"), [save]() -> PageAction {
            return [save]() -> QCoro::Task<void> { co_await save(QStringLiteral("verbal")); };
        });
        co_return co_await dialog->run() == QDialog::Accepted;
    }
    // Verbal permission stands first here and is therefore what gets saved if the user leaves the
    // box alone.
    QPointer<QComboBox> source = sourceBox({{"Verbal permission", "verbal"},
                                            {"Written permission", "written"},
                                            {"Digital permission", "digital"}});
    auto* confirmed = checkBox(QStringLiteral("I confirm the guardian gave permission."));
    dialog->setContent(
        column({who,
                theme::label(QStringLiteral(
                    "Only enable after the guardian has actually agreed to receive school SMS.")),
                captioned(QStringLiteral("Permission obtained through"), source), confirmed}));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPushButton* record =
        dialog->addSaveAction(QStringLiteral("Record permission"), [save, source]() -> PageAction {
            // The source is read when the outer function is called and is copied into the inner
            // one. A later change in the box cannot alter a save already made up.
            return [save, chosen = source->currentData().toString()]() -> QCoro::Task<void> {
                co_await save(chosen);
            };
        });
    // The confirmation box starts unticked, so the button has to start disabled to match. From
    // then on toggled drives it both ways, and clearing the tick disables it again.
    record->setEnabled(false);
    QObject::connect(confirmed, &QCheckBox::toggled, record, &QPushButton::setEnabled);
    co_return co_await dialog->run() == QDialog::Accepted;
}

// The count is used for the title alone, and save receives just the source. The caller's save
// function must therefore know itself which contacts were selected.
QCoro::Task<bool> askBulkConsent(QWidget* parent, int selected, SaveChoice save) {
    auto* dialog = new DialogBase(
        parent, QStringLiteral("Record permission for %1 selected guardians").arg(selected));
    dialog->setPanelMaxWidth(520);
    QPointer<QComboBox> source = sourceBox({{"Written permission", "written"},
                                            {"Verbal permission", "verbal"},
                                            {"Digital permission", "digital"}});
    auto* confirmed = checkBox(
        QStringLiteral("I confirm every selected guardian has actually given permission."));
    dialog->setContent(
        column({theme::label(QStringLiteral("Only continue if EACH selected guardian already gave "
                                            "permission. Selecting all contacts does not mean they "
                                            "agreed.")),
                captioned(QStringLiteral("Permission obtained through"), source), confirmed}));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPushButton* record = dialog->addSaveAction(
        QStringLiteral("Record verified permissions"), [save, source]() -> PageAction {
            return [save, chosen = source->currentData().toString()]() -> QCoro::Task<void> {
                co_await save(chosen);
            };
        });
    record->setEnabled(false);
    QObject::connect(confirmed, &QCheckBox::toggled, record, &QPushButton::setEnabled);
    co_return co_await dialog->run() == QDialog::Accepted;
}

QCoro::Task<bool> askGuardianPhone(QWidget* parent, QJsonObject contact, SaveChoice save) {
    auto* dialog = new DialogBase(parent, QStringLiteral("Update guardian phone"));
    dialog->setPanelMaxWidth(460);
    QPointer<QLineEdit> phone =
        textField(QStringLiteral("Ghana mobile number"), field(contact, "phone"));
    // The hint only suggests a keypad to on-screen keyboards and rejects no character. The length
    // limit of 40 is the one restriction on typing set here.
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone->setMaxLength(40);
    dialog->setContent(
        column({theme::label(QStringLiteral("Student: ") + field(contact, "studentName")),
                captioned(QStringLiteral("Ghana mobile number"), phone),
                theme::label(QStringLiteral("Changing a phone number resets SMS consent until the "
                                            "guardian is verified again."),
                             theme::TextRole::BodySmall, theme::Tone::Secondary)}));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addSaveAction(QStringLiteral("Save phone"), [save, phone]() -> PageAction {
        // The number goes to save trimmed but otherwise as typed: " 024 000 " becomes "024 000",
        // with its inner space kept.
        return [save, typed = phone->text().trimmed()]() -> QCoro::Task<void> {
            co_await save(typed);
        };
    });
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
