/*
 * Builds a fixed notice that a school's workspace is suspended, with the school's name, an
 * optional reason and a sign-out button. Everything is laid out once in the constructor from the
 * two strings passed in, and the page keeps no state of its own. It does not sign out itself: the
 * button's click is passed on as signOutRequested, for the owner of the page to act on.
 */
#include "app/widgets/suspended_school_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QLabel* centred(const QString& text, theme::TextRole role, theme::Tone tone = theme::Tone::Normal) {
    QLabel* label = theme::label(text, role, tone);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* blockBadge() {
    QLabel* badge =
        theme::iconLabel(QStringLiteral("block"), theme::toneColour(theme::Tone::Danger), 34, 64);
    theme::setSurface(badge, theme::Surface::DangerBadge);
    return badge;
}

} // namespace

SuspendedSchoolPage::SuspendedSchoolPage(const QString& schoolName, const QString& reason,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("suspendedSchoolPage"));
    // A plain QWidget paints no background of its own by default; with this set, Qt fills it with
    // the palette's Window colour chosen below.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colors::argb(colors::pageBackground));
    setPalette(background);

    auto* body = new QWidget;
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(28, 28, 28, 28);
    content->setSpacing(12);
    content->addWidget(blockBadge(), 0, Qt::AlignHCenter);
    content->addWidget(
        centred(QStringLiteral("School workspace suspended"), theme::TextRole::Title));
    content->addWidget(centred(schoolName.isEmpty() ? QStringLiteral("School") : schoolName,
                               theme::TextRole::Subtitle));
    content->addWidget(
        centred(QStringLiteral("Velmora has temporarily suspended access to this school workspace. "
                               "School data remains retained."),
                theme::TextRole::Body));
    // A reason of spaces alone is treated as none, so no empty red box appears.
    const QString trimmedReason = reason.trimmed();
    if (!trimmedReason.isEmpty()) {
        QLabel* reasonLine = centred(QStringLiteral("Reason: ") + trimmedReason,
                                     theme::TextRole::Body, theme::Tone::Danger);
        theme::setSurface(reasonLine, theme::Surface::DangerBox);
        reasonLine->setObjectName(QStringLiteral("suspensionReason"));
        content->addWidget(reasonLine);
    }
    content->addWidget(centred(QStringLiteral("Contact Velmora Support if your school "
                                              "administrator needs assistance."),
                               theme::TextRole::Body, theme::Tone::Secondary));
    QPushButton* signOut = theme::button(QStringLiteral("Sign out"));
    connect(signOut, &QPushButton::clicked, this, &SuspendedSchoolPage::signOutRequested);
    content->addWidget(signOut);
    auto* card = new GlassCard(body);
    card->setMaximumWidth(560);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The card's stretch of 100 against 1 on each side gives it nearly the whole row until it
    // reaches its maximum of 560. Beyond that the side stretches share the rest: in a row 960
    // wide, about 200 on each side. The outer stretches centre it vertically in the same way.
    row->addWidget(card, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch();
}

} // namespace velmora::app
