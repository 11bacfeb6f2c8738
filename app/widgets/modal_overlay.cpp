#include "widgets/modal_overlay.h"

#include "widgets/responsive.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora::app {

ModalOverlay::ModalOverlay(QWidget* parent, Placement placement)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_placement(placement)
    , m_panel(new QWidget(this))
    , m_panelLayout(new QVBoxLayout(m_panel)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    m_panel->setObjectName(QStringLiteral("modalPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    const bool bottom = placement == Placement::Bottom;
    m_panel->setStyleSheet(
        bottom ? QStringLiteral("#modalPanel { background: #f7f9ff; border-top-left-radius: 28px;"
                                " border-top-right-radius: 28px; }")
               : QStringLiteral("#modalPanel { background: #f7f9ff; border-radius: 28px; }"));
    m_panelLayout->setContentsMargins(24, 24, 24, 24);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(bottom ? 0 : 24, 24, bottom ? 0 : 24, bottom ? 0 : 24);
    layout->addWidget(m_panel, 0, 0, bottom ? Qt::AlignBottom | Qt::AlignHCenter : Qt::AlignCenter);
    setPanelMaxWidth(bottom ? 640 : 560);
}

void ModalOverlay::setPanelMaxWidth(int width) {
    m_panel->setMaximumWidth(width);
}

void ModalOverlay::coverWindow() {
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        setGeometry(area);
        m_panel->setMinimumWidth(responsive::panelWidth(area.width(), m_panel->maximumWidth()));
    }
}

void ModalOverlay::showEvent(QShowEvent* event) {
    coverWindow();
    QDialog::showEvent(event);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_dismissible)
        reject();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !m_dismissible) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora::app
