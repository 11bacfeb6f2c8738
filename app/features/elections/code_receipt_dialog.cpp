/*
 * Shows a set of voting codes and lets the user save them as CSV or print them as slips before
 * closing. The constructor lists each code under its voter's details and keeps the data in
 * members, from which action() makes either output on a button press. While an export runs,
 * setBusy() shows the bar and locks the buttons. show() creates the dialog and waits until it has
 * run.
 */
#include "app/features/elections/code_receipt_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/elections/election_document.h"
#include "app/core/elections/election_records.h"
#include "app/core/elections/guarded_csv.h"
#include "app/theme/styles.h"
#include "app/widgets/document_output.h"
#include "app/widgets/form_fields.h"
#include "platform/documents/document_presenter.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

CodeReceiptDialog::CodeReceiptDialog(QWidget* parent, const QJsonObject& detail,
                                     const QList<QJsonObject>& codes)
    : DialogBase(parent, QStringLiteral("Save voting codes now"))
    , m_detail(detail)
    , m_codes(codes)
    , m_error(fieldError())
    , m_progress(new QProgressBar) {
    // The codes are shown only once, so a stray dismissal must not lose them; Done is the
    // deliberate way out.
    setDismissible(false);
    setPanelMaxWidth(820);
    // An empty range turns the bar into a busy indicator, as an export reports no progress to
    // measure.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    for (const QJsonObject& code : codes) {
        rows->addWidget(theme::label(
            textOf(code.value(QStringLiteral("full_name"))) + QStringLiteral(" - ") +
                textOf(code.value(QStringLiteral("class_name"))) + QStringLiteral(" - ") +
                textOf(code.value(QStringLiteral("student_code"))),
            theme::TextRole::Body));
        QLabel* value = theme::label(textOf(code.value(QStringLiteral("voting_code"))),
                                     theme::TextRole::Subtitle, theme::Tone::Accent);
        // Lets a single code be copied by mouse or keyboard without an export.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        rows->addWidget(value);
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // As wide as the dialog's panel is at this window's width, no wider.
    scroll->setMinimumHeight(360);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        theme::label(QStringLiteral("Codes are shown only once. Keep this export private. If "
                                    "you lose an unused code, replace it from the voter register."),
                     theme::TextRole::Body, theme::Tone::Warning));
    layout->addWidget(m_error);
    layout->addWidget(m_progress);
    layout->addWidget(scroll);
    setContent(content);

    QPushButton* save = addButton(QStringLiteral("Save private CSV"), QStringLiteral("outlined"));
    QPushButton* print =
        addButton(QStringLiteral("Print private code slips"), QStringLiteral("outlined"));
    QPushButton* done = addAction(QStringLiteral("Done - I have saved the codes"), true);
    // Done is locked along with the others, so it cannot close the dialog in the middle of an
    // export.
    m_buttons = {save, print, done};
    sendOnPress(save, [this] { return action(false); });
    sendOnPress(print, [this] { return action(true); });
}

void CodeReceiptDialog::setBusy(bool busy) {
    m_progress->setVisible(busy);
    for (QPushButton* button : m_buttons)
        button->setEnabled(!busy);
}

QCoro::Task<void> CodeReceiptDialog::action(bool print) {
    // The dialog may be gone by the time the export returns, so self is checked before the members
    // are used again.
    QPointer<CodeReceiptDialog> self(this);
    setBusy(true);
    m_error->hide();
    // A failure is caught here and shown in the dialog, which stays open with its codes so that
    // the user can try again.
    try {
        if (print) {
            co_await documentPresenter().print(elections::electionDocument(m_detail, m_codes),
                                               QStringLiteral("Velmora election codes"), this);
        } else {
            co_await documentPresenter().saveTitled(
                elections::guardedCsv(elections::electionCodesRows(m_codes)),
                elections::electionCodesFileName(m_detail), QStringLiteral("Save election export"),
                this);
        }
    } catch (const std::exception& error) {
        if (self) {
            m_error->setText(FriendlyError::message(error));
            m_error->show();
        }
    }
    // Placed after the try block so that success and failure both unlock the buttons.
    if (self)
        setBusy(false);
}

// Takes its arguments by value, so the coroutine holds its own copies and does not depend on the
// caller's objects.
QCoro::Task<void> CodeReceiptDialog::show(QWidget* parent, QJsonObject detail,
                                          QList<QJsonObject> codes) {
    auto* dialog = new CodeReceiptDialog(parent, detail, codes);
    co_await dialog->run();
}

} // namespace velmora::app
