#include "app/widgets/dialog_base.h"

#include "app/theme/styles.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

DialogBase::DialogBase(QWidget* parent, const QString& title)
    : ModalOverlay(parent, Placement::Centre)
    , m_title(theme::label(title, theme::TextRole::Title))
    , m_actions(new QHBoxLayout) {
    m_title->setVisible(!title.isEmpty());
    panelLayout()->setSpacing(16);
    panelLayout()->addWidget(m_title);
    m_actions->addStretch(1);
    panelLayout()->addLayout(m_actions);
}

void DialogBase::setContent(QWidget* content) {
    panelLayout()->insertWidget(panelLayout()->count() - 1, content);
}

QPushButton* DialogBase::addButton(const QString& text, const QString& variant) {
    QPushButton* button = theme::button(text);
    if (!variant.isEmpty())
        button->setProperty("variant", variant);
    m_actions->addWidget(button);
    return button;
}

QPushButton* DialogBase::addAction(const QString& text, bool accepts, const QString& variant) {
    QPushButton* button = addButton(text, variant);
    connect(button, &QPushButton::clicked, this, accepts ? &QDialog::accept : &QDialog::reject);
    return button;
}

DialogBase* DialogBase::question(QWidget* parent, const QString& title, const QString& message,
                                 const QString& confirmText, bool dismissible) {
    auto* dialog = new DialogBase(parent, title);
    dialog->setDismissible(dismissible);
    dialog->setContent(theme::label(message));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addAction(confirmText, true);
    return dialog;
}

QCoro::Task<int> DialogBase::run() {
    QPointer<DialogBase> self(this);
    open();
    // Deleted only after the wait: deleting on close would drop the queued finished signal.
    const int result = co_await qCoro(this, &QDialog::finished);
    if (!self)
        co_return QDialog::Rejected;
    deleteLater();
    co_return result;
}

QCoro::Task<bool> DialogBase::saveThenClose(PageAction save, SubmitFeedback feedback) {
    if (m_saving)
        co_return false;
    QPointer<DialogBase> self(this);
    m_saving = true;
    const bool saved = co_await submit(this, std::move(feedback), std::move(save));
    if (!self)
        co_return false;
    m_saving = false;
    if (saved)
        accept();
    co_return saved;
}

void DialogBase::reject() {
    if (!m_saving)
        ModalOverlay::reject();
}

QCoro::Task<bool> DialogBase::ask(QWidget* parent, QString title, QString message,
                                  QString confirmText, Question kind) {
    DialogBase* dialog = question(parent, title, message, confirmText, kind == Question::Ordinary);
    co_return co_await dialog->run() == QDialog::Accepted;
}

bool DialogBase::confirm(QWidget* parent, const QString& title, const QString& message,
                         const QString& confirmText, bool dismissible) {
    DialogBase* dialog = question(parent, title, message, confirmText, dismissible);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return confirmed;
}

} // namespace velmora::app
