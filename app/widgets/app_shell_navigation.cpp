/*
 * Builds the whole navigation column once, in the constructor, from the state it is given. The
 * widget helpers return widgets without a parent, and the layouts they are added to give them one.
 * A click changes nothing here: it is only passed on as a signal, so the highlight stays where the
 * state put it. Showing another current entry takes a new widget built from a new state.
 */
#include "widgets/app_shell_navigation.h"

#include "core/theme/app_colors.h"
#include "widgets/shell_icons.h"
#include "widgets/velmora_logo.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// A missing key or a value that is not a string gives an empty text, and so does one of spaces
// only, so callers need just an isEmpty() check.
QString text(const QJsonObject& row, const char* key) {
    return row.value(QLatin1String(key)).toString().trimmed();
}

QLabel* label(const QString& text, const QString& style) {
    auto* shown = new QLabel(text);
    shown->setStyleSheet(style);
    return shown;
}

QWidget* logoBadge() {
    auto* badge = new QWidget;
    // The fixed 42 pixels less the 3-pixel margin on both sides leave 36, the size of the logo;
    // change the three numbers together.
    badge->setFixedSize(42, 42);
    badge->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0071E3, stop:1 #60A5FA);"
        "border-radius: 12px;"));
    auto* layout = new QVBoxLayout(badge);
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
    const QString strong = QStringLiteral("font-size: 15px; font-weight: 700;");
    const QString name = text(state.school, "name");
    // The operator's role is tested first, so a school in the state has no effect on that header.
    if (state.role == QLatin1String("platform_admin")) {
        layout->addWidget(label(QStringLiteral("Velmora Platform"), strong));
    } else if (isTeacherRole(state.role) && name.isEmpty()) {
        layout->addWidget(label(QStringLiteral("Teacher"), strong));
        layout->addWidget(label(QStringLiteral("Workspace"), strong));
    } else {
        auto* title = label(name.isEmpty() ? QStringLiteral("Velmora") : name, strong);
        title->setWordWrap(true);
        // Caps the wrapped name at two lines with 4 pixels to spare: a line spacing of 18 gives 18
        // * 2 + 4 = 40 pixels. A longer name is cut there instead of pushing the menu down.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
        layout->addWidget(title);
        const QString code = text(state.school, "school_code");
        if (!code.isEmpty())
            layout->addWidget(label(code, QStringLiteral("color: #6E6E73; font-size: 12px;")));
    }
    return column;
}

QPushButton* entryButton(const QString& caption, bool highlighted) {
    auto* button = new QPushButton(caption);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Read by the style sheet; the highlight follows the location, not the click.
    button->setProperty("current", highlighted);
    // Set after the property, so the [current="true"] rule already matches when the style is
    // applied; changing the property later would need the style to be polished again. The hover
    // rule comes last and so replaces the background of the current entry too, while its text
    // color stays.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 8px 12px; border: none; border-radius: 10px; }"
        "QPushButton[current=\"true\"] { background: rgba(0, 113, 227, 0.14); color: #0071E3;"
        " font-weight: 600; }"
        "QPushButton:hover { background: rgba(0, 0, 0, 0.05); }"));
    return button;
}

} // namespace

AppShellNavigation::AppShellNavigation(const ShellNavigationState& state, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shellNavigation"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 16, 14, 14);
    outer->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(logoBadge(), 0, Qt::AlignTop);
    header->addWidget(brandText(state), 1);
    outer->addLayout(header);
    if (!state.fullName.isEmpty())
        outer->addWidget(label(state.fullName, QStringLiteral("color: #6E6E73;")));

    auto* entries = new QWidget;
    auto* list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 4, 0, 4);
    list->setSpacing(2);
    // Sections that already have their header. Each gets one, above its first entry, so a menu has
    // to keep the entries of a section together: for sections A, A, B, A the last entry stands
    // under B.
    QSet<QString> sectionsShown;
    for (qsizetype i = 0; i < state.menu.size(); ++i) {
        const ShellMenuEntry& entry = state.menu[i];
        const QString section = shellSectionFor(entry.route);
        // An entry outside every section is listed without a header of its own.
        if (!section.isEmpty() && !sectionsShown.contains(section)) {
            sectionsShown.insert(section);
            QLabel* header = label(section.toUpper(),
                                   QStringLiteral("color: #6E6E73; font-size: 11px; "
                                                  "font-weight: 700; padding: 10px 12px 2px;"));
            header->setObjectName(QStringLiteral("shellSection"));
            list->addWidget(header);
        }
        // The index decides the highlight, so at most one entry has it, and none when current lies
        // outside the menu.
        auto* button = entryButton(entry.label, i == state.current);
        // The route is captured by value, because entry refers to the caller's state, which need
        // not outlive the constructor.
        connect(button, &QPushButton::clicked, this,
                [this, route = entry.route] { emit routeChosen(route); });
        list->addWidget(button);
    }
    // Takes up the spare height when the menu is shorter than the scroll area, so the entries stay
    // together at the top.
    list->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(entries);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    entries->setStyleSheet(QStringLiteral("background: transparent;"));
    // The only stretching item of the column: the menu takes the remaining height and scrolls, and
    // "Sign out" stays visible at the bottom.
    outer->addWidget(scroll, 1);

    auto* signOut = entryButton(QStringLiteral("Sign out"), false);
    signOut->setIcon(shell_icons::signOut(colors::argb(colors::onSurface)));
    connect(signOut, &QPushButton::clicked, this, &AppShellNavigation::signOutRequested);
    outer->addWidget(signOut);
}

} // namespace velmora::app
