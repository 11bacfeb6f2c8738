/*
 * Builds the navigation column once, in the constructor, from a ShellNavigationState. It does not
 * change the page itself: a click emits routeChosen or signOutRequested, and the highlight moves
 * when the owner calls setCurrent. m_entries runs parallel to m_menu, so one index serves both.
 * Scrolling to the current entry is tried after each change and again once the widget has been
 * shown.
 */
#include "app/shell/app_shell_navigation.h"

#include "app/core/routing/staff_roles.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/bring_into_view.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/focus_reveal.h"
#include "app/widgets/velmora_logo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

constexpr int entryIconSize = 20;

// A missing key, a value that is not a string and a string of blanks all give an empty string, so
// callers need to test isEmpty() alone.
QString text(const QJsonObject& row, const char* key) {
    return row.value(QLatin1String(key)).toString().trimmed();
}

QWidget* logoBadge() {
    auto* badge = new QWidget;
    badge->setFixedSize(42, 42);
    theme::setSurface(badge, theme::Surface::BrandBadge);
    auto* layout = new QVBoxLayout(badge);
    // Three pixels on each side of 42 leave 36 for the logo.
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(new VelmoraLogo(36));
    return badge;
}

// The brand text beside the icon: the operator's console, a teacher's workspace of an unnamed
// school, or the school's name (two lines at most) over its code.
QWidget* brandText(const ShellNavigationState& state) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const auto strong = [](const QString& line) {
        return theme::label(line, theme::TextRole::BodyStrong, theme::Tone::Normal, false);
    };
    const QString name = text(state.school, "name");
    // The order matters: an operator sees the platform's name even when a school is set. A teacher
    // of a named school falls through to the last branch and sees that name.
    if (staff_roles::isPlatformAdmin(state.role)) {
        layout->addWidget(strong(QStringLiteral("Velmora Platform")));
    } else if (staff_roles::isTeacher(state.role) && name.isEmpty()) {
        layout->addWidget(strong(QStringLiteral("Teacher")));
        layout->addWidget(strong(QStringLiteral("Workspace")));
    } else {
        // A longer name ends its second line with an ellipsis, whole in its tooltip.
        auto* title = new ClampedLabel(name.isEmpty() ? QStringLiteral("Velmora") : name, 2);
        theme::setTextRole(title, theme::TextRole::BodyStrong);
        layout->addWidget(title);
        const QString code = text(state.school, "school_code");
        if (!code.isEmpty())
            layout->addWidget(
                theme::label(code, theme::TextRole::Caption, theme::Tone::Secondary, false));
    }
    return column;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    theme::setSurface(line, theme::Surface::Divider);
    return line;
}

QPushButton* entryButton(const QString& caption, const QString& iconName) {
    QPushButton* button = theme::button(caption, theme::ButtonStyle::MenuEntry);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(theme::icon(iconName, theme::toneColour(theme::Tone::Secondary)));
    button->setIconSize(QSize(entryIconSize, entryIconSize));
    button->setAccessibleName(caption);
    return button;
}

void setHighlighted(QPushButton* button, const QString& iconName, bool highlighted) {
    // Read by the style sheet; the highlight follows the location, not the click.
    button->setProperty("current", highlighted);
    // The icon carries its own colour, which the style sheet's text colour does not reach, so it
    // is made anew.
    button->setIcon(theme::icon(
        iconName, theme::toneColour(highlighted ? theme::Tone::Accent : theme::Tone::Secondary)));
    // Qt does not evaluate property selectors again when a dynamic property changes; without this
    // pair the button would keep its former look.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

} // namespace

AppShellNavigation::AppShellNavigation(const ShellNavigationState& state, QWidget* parent)
    : QWidget(parent)
    , m_menu(state.menu) {
    setObjectName(QStringLiteral("shellNavigation"));
    theme::setSurface(this, theme::Surface::Sidebar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 16, 10, 12);
    outer->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(logoBadge(), 0, Qt::AlignTop);
    header->addWidget(brandText(state), 1);
    outer->addLayout(header);
    if (!state.fullName.isEmpty())
        outer->addWidget(
            theme::label(state.fullName, theme::TextRole::BodySmall, theme::Tone::Secondary));
    outer->addWidget(divider());

    auto* entries = new QWidget;
    entries->setObjectName(QStringLiteral("shellMenuEntries"));
    auto* list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 4, 4, 4);
    list->setSpacing(1);
    // A section gets its header at its first entry only. With sections A, B, A the third entry
    // stands under B, so the menu has to keep the entries of a section together.
    QSet<QString> sectionsShown;
    for (const ShellMenuEntry& entry : m_menu) {
        if (!entry.section.isEmpty() && !sectionsShown.contains(entry.section)) {
            sectionsShown.insert(entry.section);
            QLabel* sectionHeader = theme::label(entry.section.toUpper(), theme::TextRole::Overline,
                                                 theme::Tone::Secondary, false);
            sectionHeader->setObjectName(QStringLiteral("shellSection"));
            sectionHeader->setContentsMargins(10, 10, 10, 2);
            list->addWidget(sectionHeader);
        }
        QPushButton* button = entryButton(entry.label, entry.icon);
        connect(button, &QPushButton::clicked, this,
                [this, route = entry.route] { emit routeChosen(route); });
        list->addWidget(button);
        m_entries.append(button);
    }
    // Takes up spare height, so a short menu stays at the top.
    list->addStretch();
    m_scroll = new QScrollArea;
    m_scroll->setWidget(entries);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Tab goes from entry to entry, each brought into view, also where it comes into the list from
    // outside (from the help button, the last stop of the window); the list is no stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    revealOnFocus(m_scroll, AfterAClick::Stay,
                  [scroll = m_scroll](QWidget* focused) { bringIntoView(scroll, focused, 0, 24); });
    // setWidget() switches this fill on, so the call has to come after it for the sidebar's
    // surface to show through.
    entries->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    outer->addWidget(divider());
    QPushButton* signOut = entryButton(QStringLiteral("Sign out"), QStringLiteral("logout"));
    connect(signOut, &QPushButton::clicked, this, &AppShellNavigation::signOutRequested);
    outer->addWidget(signOut);

    // Comes last because it works on m_entries and m_scroll. As m_current is still -1, entry 0 is
    // highlighted too and not taken for unchanged.
    setCurrent(state.current);
}

// Restyles two buttons at most: going from 2 to 5 clears entry 2 and marks entry 5. An index
// outside the list clears the highlight and is stored as it is; revealCurrent checks the range
// before using it.
void AppShellNavigation::setCurrent(qsizetype index) {
    if (index == m_current)
        return;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (i == m_current || i == index)
            setHighlighted(m_entries[i], m_menu[i].icon, i == index);
    }
    m_current = index;
    revealCurrent();
}

void AppShellNavigation::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the first layout, so the entries have their places.
    QTimer::singleShot(0, this, &AppShellNavigation::revealCurrent);
}

void AppShellNavigation::revealCurrent() {
    // Skips the call made by the constructor, before the widget is shown, and a timer that fires
    // after it was hidden again.
    if (m_current >= 0 && m_current < m_entries.size() && isVisible())
        bringIntoView(m_scroll, m_entries[m_current], 0, 24);
}

} // namespace velmora::app
