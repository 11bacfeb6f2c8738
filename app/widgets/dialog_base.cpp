#include "widgets/dialog_base.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

DialogBase::DialogBase(QWidget* parent, const QString& title)
    : ModalOverlay(parent, Placement::Centre)
    , m_title(new QLabel(title))
    , m_actions(new QHBoxLayout) {
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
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
    auto* button = new QPushButton(text);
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

bool DialogBase::confirm(QWidget* parent, const QString& title, const QString& message,
                         const QString& confirmText, bool dismissible) {
    DialogBase dialog(parent, title);
    dialog.setDismissible(dismissible);
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    dialog.setContent(text);
    dialog.addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog.addAction(confirmText, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace velmora::app
