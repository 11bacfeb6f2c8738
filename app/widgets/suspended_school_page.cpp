#include "widgets/suspended_school_page.h"

#include "core/theme/app_colors.h"
#include "widgets/glass_card.h"
#include "widgets/shell_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QLabel* centredText(const QString& text, const QString& style) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

QWidget* blockBadge() {
    auto* badge = new QLabel;
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(shell_icons::block(QColor(0xB9, 0x1C, 0x1C)).pixmap(34, 34));
    badge->setStyleSheet(QStringLiteral("background: #FEE2E2; border-radius: 32px;"));
    return badge;
}

} // namespace

SuspendedSchoolPage::SuspendedSchoolPage(const QString& schoolName, const QString& reason,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("suspendedSchoolPage"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colors::argb(colors::pageBackground));
    setPalette(background);

    auto* body = new QWidget;
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(28, 28, 28, 28);
    content->setSpacing(12);
    content->addWidget(blockBadge(), 0, Qt::AlignHCenter);
    content->addWidget(centredText(QStringLiteral("School workspace suspended"),
                                   QStringLiteral("font-size: 22px; font-weight: 700;")));
    content->addWidget(centredText(schoolName.isEmpty() ? QStringLiteral("School") : schoolName,
                                   QStringLiteral("font-size: 16px; font-weight: 600;")));
    content->addWidget(centredText(
        QStringLiteral("Velmora has temporarily suspended access to this school workspace. "
                       "School data remains retained."),
        QString()));
    const QString trimmedReason = reason.trimmed();
    if (!trimmedReason.isEmpty()) {
        auto* reasonLine = centredText(QStringLiteral("Reason: ") + trimmedReason,
                                       QStringLiteral("color: #B91C1C; background: #FEF2F2; "
                                                      "border-radius: 10px; padding: 10px;"));
        reasonLine->setObjectName(QStringLiteral("suspensionReason"));
        content->addWidget(reasonLine);
    }
    content->addWidget(
        centredText(QStringLiteral("Contact Velmora Support if your school administrator needs "
                                   "assistance."),
                    QStringLiteral("color: #6E6E73;")));
    auto* signOut = new QPushButton(QStringLiteral("Sign out"));
    signOut->setMinimumHeight(44);
    connect(signOut, &QPushButton::clicked, this, &SuspendedSchoolPage::signOutRequested);
    content->addWidget(signOut);
    auto* card = new GlassCard(body);
    card->setMaximumWidth(560);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch();
}

} // namespace velmora::app
