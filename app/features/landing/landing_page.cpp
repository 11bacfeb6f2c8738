/*
 * Builds the public landing page: a fixed top bar above one scrolling column of bands, with
 * actions that jump to a section, open another route or fetch an installer. Construction registers
 * some sections under an anchor, and the top bar, the footer and the menu sheet later find them
 * through that shared map when they scroll. The window's width decides whether the bar shows its
 * row of links or the menu button, and the same width is given to the hero and footer rows for
 * their arrangement. Downloads run as a coroutine that may finish after the page has gone, so it
 * holds the page through a guarded pointer.
 */
#include "app/features/landing/landing_page.h"

#include "app/core/app/installer_downloads.h"
#include "app/core/routing/paths.h"
#include "app/features/landing/landing_parts.h"
#include "app/features/landing/landing_sections.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/external_links.h"
#include "app/widgets/modal_bottom_sheet.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace velmora::app {

using theme::ButtonStyle;
using theme::Surface;
using theme::TextRole;
using theme::Tone;

// Builds the content first, then the scroll area around it, then the top bar, and sets the
// width-dependent parts last. The scrolling code relies on the anchors and m_scroll that are
// filled in here.
LandingPage::LandingPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("landingPage"));
    theme::setSurface(this, Surface::Band);
    // A QWidget subclass does not draw a style sheet's background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // These four actions are shared: the manual goes to both app sections, and the downloads go to
    // their own section and again to the closing band.
    const auto readManual = [this] { go(paths::manual); };
    const auto windows = [this] { downloadWindows(); };
    const auto android = [this] { downloadAndroid(); };
    const auto createAccount = [this] { go(paths::registerSchool); };
    // The list's order is the order down the page, and a braced list is also evaluated from left
    // to right. Only sections wrapped in anchored() can be scroll targets; a new jump needs its
    // section wrapped here as well.
    for (QWidget* band :
         {hero(), landing::proofStrip(), anchored(Anchor::features, landing::featuresSection()),
          anchored(Anchor::windowsApp, landing::windowsSection(windows, readManual)),
          anchored(Anchor::androidApp, landing::androidSection(android, readManual)),
          anchored(Anchor::howItWorks, landing::workflowSection()), landing::rolesSection(),
          landing::aiSection(), landing::securitySection(),
          anchored(Anchor::faq, landing::faqSection()),
          landing::finalCta(createAccount, windows, android), footer()})
        column->addWidget(band);
    // Called after the loop, when the content holds all its bands.
    page_parts::makeTextSelectable(content);

    m_scroll = page_parts::scrollArea(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(topBar());
    // The bar stays outside the scroll area, so it keeps its place while the content moves; the
    // stretch of 1 gives the remaining height to the scroll area.
    outer->addWidget(m_scroll, 1);
    // Must come after topBar(), which creates the two widgets that applyWidth() shows and hides.
    applyWidth();
}

// The label opens the sentence, so it has to be a capitalised platform name: "Windows" gives
// "Windows installer is not currently available."
QString LandingPage::unavailableText(const QString& platformLabel) {
    return platformLabel + QStringLiteral(" installer is not currently available. Use the web "
                                          "workspace or contact your school administrator.");
}

// Records the section and hands back the same pointer, so a call can stand directly in the
// constructor's list of bands. The map takes no ownership, and a second section under the same
// anchor would replace the first.
QWidget* LandingPage::anchored(Anchor anchor, QWidget* section) {
    m_anchors[anchor] = section;
    return section;
}

void LandingPage::go(QLatin1StringView path) {
    page_parts::goTo(this, path);
}

// Puts both the link row and the menu button into the bar and stores them in members; applyWidth()
// then picks the one to show.
QWidget* LandingPage::topBar() {
    auto* bar = new QWidget;
    theme::setSurface(bar, Surface::TopBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 12);
    row->addWidget(landing::brand(false));
    row->addStretch(1);

    m_wideNavigation = new QWidget;
    auto* navigation = new QHBoxLayout(m_wideNavigation);
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(2);
    // "Apps" jumps to the Windows section; the Android section has its own jump only in the menu
    // sheet.
    const std::pair<const char*, Anchor> jumps[] = {{"Features", Anchor::features},
                                                    {"Apps", Anchor::windowsApp},
                                                    {"How it works", Anchor::howItWorks},
                                                    {"FAQ", Anchor::faq}};
    for (const auto& [label, anchor] : jumps) {
        QPushButton* jump = theme::button(QString::fromUtf8(label), ButtonStyle::Text);
        // The anchor is captured by value because the table is local and is gone by the time the
        // button is clicked.
        connect(jump, &QPushButton::clicked, this, [this, anchor] { scrollTo(anchor); });
        navigation->addWidget(jump);
    }
    QPushButton* manual = theme::button(QStringLiteral("Manual"), ButtonStyle::Text);
    connect(manual, &QPushButton::clicked, this, [this] { go(paths::manual); });
    navigation->addWidget(manual);
    navigation->addSpacing(8);
    QPushButton* signIn = theme::button(QStringLiteral("Sign in"), ButtonStyle::Text);
    connect(signIn, &QPushButton::clicked, this, [this] { go(paths::login); });
    navigation->addWidget(signIn);
    QPushButton* start = theme::button(QStringLiteral("Get started"));
    connect(start, &QPushButton::clicked, this, [this] { go(paths::registerSchool); });
    navigation->addWidget(start);
    row->addWidget(m_wideNavigation);

    auto* menu = new QToolButton;
    menu->setIcon(theme::icon(QStringLiteral("menu"), theme::toneColour(Tone::Navy)));
    menu->setIconSize(QSize(26, 26));
    menu->setAutoRaise(true);
    menu->setToolTip(QStringLiteral("Menu"));
    menu->setAccessibleName(QStringLiteral("Menu"));
    connect(menu, &QToolButton::clicked, this, &LandingPage::openMenu);
    m_menuButton = menu;
    row->addWidget(menu);
    return bar;
}

QWidget* LandingPage::hero() {
    auto* band = new QWidget;
    theme::setSurface(band, Surface::LightHero);
    band->setAttribute(Qt::WA_StyledBackground);
    m_heroRow = new ResponsiveRow(compactBelow, 40);
    // The row gets the same limit, and below the same measured width, as applyWidth(). Measuring
    // the window instead of the row keeps both decisions based on one number.
    m_heroRow->setMeasure([this] { return window()->width(); });

    auto* copy = new QWidget;
    auto* layout = new QVBoxLayout(copy);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(page_parts::eyebrow(QStringLiteral("school"),
                                          QStringLiteral("Built for modern school operations")),
                      0, Qt::AlignLeft);
    QLabel* headline = theme::label(QStringLiteral("Run your school with clarity."),
                                    TextRole::HeroHeadline, Tone::Navy);
    QLabel* second = theme::label(QStringLiteral("Teach. Assess. Report. All in one place."),
                                  TextRole::HeroHeadline, Tone::Accent);
    layout->addWidget(headline);
    layout->addWidget(second);
    QLabel* lead = theme::label(
        QStringLiteral("Velmora gives school administrators, teachers and families a secure "
                       "workflow for students, attendance, assessments, marks, results, reports "
                       "and everyday school management."),
        TextRole::Lead, Tone::Secondary);
    lead->setMaximumWidth(620);
    // In a row of its own, so that its lines are counted at the width it is drawn at, not at the
    // column's.
    auto* leadRow = new QHBoxLayout;
    leadRow->addWidget(lead, 1);
    leadRow->addStretch(0);
    layout->addLayout(leadRow);
    QPushButton* start = theme::button(QStringLiteral("Start with Velmora"));
    start->setIcon(theme::icon(QStringLiteral("arrow_forward"), theme::toneColour(Tone::OnAccent)));
    // Reversing the button's direction puts the arrow after the text instead of before it.
    start->setLayoutDirection(Qt::RightToLeft);
    connect(start, &QPushButton::clicked, this, [this] { go(paths::registerSchool); });
    QPushButton* windows = theme::button(QStringLiteral("Windows"), ButtonStyle::Outlined);
    windows->setIcon(theme::icon(QStringLiteral("laptop"), theme::toneColour(Tone::Accent)));
    connect(windows, &QPushButton::clicked, this, &LandingPage::downloadWindows);
    QPushButton* android = theme::button(QStringLiteral("Android APK"), ButtonStyle::Outlined);
    android->setIcon(theme::icon(QStringLiteral("android"), theme::toneColour(Tone::Accent)));
    connect(android, &QPushButton::clicked, this, &LandingPage::downloadAndroid);
    layout->addWidget(landing::wrapping({start, windows, android}, 10));
    layout->addWidget(landing::wrapping(
        {landing::microTrust(QStringLiteral("lock"), QStringLiteral("Secure school access")),
         landing::microTrust(QStringLiteral("cloud_done"), QStringLiteral("Cloud connected")),
         landing::microTrust(QStringLiteral("devices"), QStringLiteral("Web + Windows + Android"))},
        18));
    layout->addStretch(1);

    m_heroRow->addPart(copy, 10);
    m_heroRow->addPart(landing::dashboardPreview(), 11);
    // The two headline lines change size together: 50 pixels when the copy stands beside the
    // preview, 36 when they are stacked. The font is copied from the label first, so its other
    // properties survive.
    m_heroRow->onArrangementChanged([headline, second](bool sideBySide) {
        for (QLabel* line : {headline, second}) {
            QFont font = line->font();
            font.setPixelSize(sideBySide ? 50 : 36);
            line->setFont(font);
        }
    });
    return landing::band(m_heroRow, QMargins(20, 56, 20, 64), band);
}

QWidget* LandingPage::footer() {
    auto* band = new QWidget;
    theme::setSurface(band, Surface::FooterBand);
    band->setAttribute(Qt::WA_StyledBackground);
    m_footerRow = new ResponsiveRow(compactBelow, 24);
    m_footerRow->setMeasure([this] { return window()->width(); });
    m_footerRow->addPart(landing::brand(true), 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The links wrap into rows on a narrow window instead of widening the page.
    auto* links = new QWidget;
    // There are seven links, so seven columns hold them in one row, four columns in two rows and
    // two columns in four rows. Adding a link changes these sums.
    auto* flow = new ColumnGridLayout(ColumnGridLayout::thresholds({{720, 7}, {420, 4}}, 2), 2);
    links->setLayout(flow);
    // The action is taken by value and moved into the connection, which outlives this function.
    // Links fill the grid in the order of the calls below.
    const auto link = [this, flow](const QString& text, std::function<void()> action) {
        QPushButton* button = theme::button(text, ButtonStyle::TextOnDark);
        connect(button, &QPushButton::clicked, this, std::move(action));
        flow->addWidget(button);
    };
    link(QStringLiteral("Features"), [this] { scrollTo(Anchor::features); });
    link(QStringLiteral("Windows"), [this] { downloadWindows(); });
    link(QStringLiteral("Android"), [this] { downloadAndroid(); });
    link(QStringLiteral("User Manual"), [this] { go(paths::manual); });
    link(QStringLiteral("About"), [this] { go(paths::about); });
    link(QStringLiteral("Sign in"), [this] { go(paths::login); });
    link(QStringLiteral("Get started"), [this] { go(paths::registerSchool); });
    m_footerRow->addPart(links, 2);
    return landing::band(m_footerRow, QMargins(20, 32, 20, 32), band);
}

// The window's width can only be compared anew when a resize arrives, so the navigation is chosen
// again each time.
void LandingPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

// Exactly one of the two navigations is left visible. The comparison is strict, so a window
// exactly compactBelow wide still gets the full row.
void LandingPage::applyWidth() {
    m_compact = window()->width() < compactBelow;
    m_wideNavigation->setVisible(!m_compact);
    m_menuButton->setVisible(m_compact);
}

// Gives the scroll bar value that brings a section near the top, or -1 when the anchor has no
// section. The position is mapped into the content widget, so it does not depend on how far the
// page is scrolled now. A gap of 4% of the visible height stays above the section: a top of 1000
// in a view 800 high gives 1000 - 32 = 968. Clamping then keeps it in the bar's range, so with a
// maximum of 700 the result is 700.
int LandingPage::scrollTarget(Anchor anchor) const {
    const auto found = m_anchors.find(anchor);
    if (found == m_anchors.end() || !found->second)
        return -1;
    const QWidget* section = found->second;
    const int top = section->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    const int visible = m_scroll->viewport()->height();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    return std::clamp(top - qRound(visible * 0.04), bar->minimum(), bar->maximum());
}

void LandingPage::scrollTo(Anchor anchor) {
    const int target = scrollTarget(anchor);
    // A scroll area's bar starts at 0, so a real target is never negative and -1 can stand for
    // "not found".
    if (target < 0)
        return;
    // Stops a scroll that is still running, or two animations would both write to the bar and pull
    // it in different directions.
    if (m_scrolling)
        m_scrolling->stop();
    auto* animation = new QVariantAnimation(this);
    // Starting from the bar's present value lets a second click carry on from wherever the stopped
    // scroll had got to, without a jump.
    animation->setStartValue(m_scroll->verticalScrollBar()->value());
    animation->setEndValue(target);
    animation->setDuration(scrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The bar is the connection's context, so no value is written to it once it has been
    // destroyed.
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    m_scrolling = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LandingPage::openMenu() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 8, 20, 20);
    layout->setSpacing(4);
    auto* handle = new QFrame;
    theme::setSurface(handle, Surface::Divider);
    handle->setFixedSize(44, 4);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    // The sheet is presented while it holds only the handle, because the handlers added below need
    // a pointer to it. The entries join the same layout afterwards.
    ModalBottomSheet* sheet = ModalBottomSheet::present(this, content);
    // Becomes null when the sheet is destroyed, so a handler can test it before closing the sheet.
    QPointer<ModalBottomSheet> guard(sheet);
    // An entry closes the sheet first and acts a moment later, once the sheet has gone.
    const auto entry = [this, layout, guard](const QString& iconName, const QString& text,
                                             std::function<void()> action) {
        QPushButton* button = theme::button(text, ButtonStyle::MenuEntry);
        button->setIcon(theme::icon(iconName, theme::toneColour(Tone::Accent)));
        // The handler keeps its own copy of the action, since the entry helper and its arguments
        // end with openMenu().
        connect(button, &QPushButton::clicked, this, [this, guard, action] {
            if (guard)
                guard->close();
            // With the page as its context, the timer drops the action if the page is destroyed
            // during the delay.
            QTimer::singleShot(menuActionDelayMs, this, action);
        });
        layout->addWidget(button);
    };
    entry(QStringLiteral("auto_awesome"), QStringLiteral("Features"),
          [this] { scrollTo(Anchor::features); });
    entry(QStringLiteral("laptop"), QStringLiteral("Windows app"),
          [this] { scrollTo(Anchor::windowsApp); });
    entry(QStringLiteral("android"), QStringLiteral("Android app"),
          [this] { scrollTo(Anchor::androidApp); });
    entry(QStringLiteral("route"), QStringLiteral("How it works"),
          [this] { scrollTo(Anchor::howItWorks); });
    entry(QStringLiteral("help"), QStringLiteral("FAQ"), [this] { scrollTo(Anchor::faq); });
    entry(QStringLiteral("menu_book"), QStringLiteral("User Manual"),
          [this] { go(paths::manual); });
    auto* divider = new QFrame;
    theme::setSurface(divider, Surface::Divider);
    layout->addSpacing(8);
    layout->addWidget(divider);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    QPushButton* signIn = theme::button(QStringLiteral("Sign in"), ButtonStyle::Outlined);
    QPushButton* start = theme::button(QStringLiteral("Get started"));
    // These two leave the page at once; the sheet goes with them instead of staying over the
    // next page.
    connect(signIn, &QPushButton::clicked, this, [this, guard] {
        if (guard)
            guard->close();
        go(paths::login);
    });
    connect(start, &QPushButton::clicked, this, [this, guard] {
        if (guard)
            guard->close();
        go(paths::registerSchool);
    });
    buttons->addWidget(signIn, 1);
    buttons->addWidget(start, 1);
    layout->addLayout(buttons);
}

// The task that comes back is not kept: a QCoro task starts running at the call and carries on
// after its task object is dropped.
void LandingPage::downloadWindows() {
    downloadPackage(windowsFile(), QStringLiteral("Windows"));
}

void LandingPage::downloadAndroid() {
    downloadPackage(androidFile(), QStringLiteral("Android"));
}

// Both strings are taken by value so that the coroutine owns them across the wait; references
// could point to temporaries that no longer exist when it resumes.
QCoro::Task<void> LandingPage::downloadPackage(QString fileName, QString platformLabel) {
    // The page can be destroyed while the check is awaited, so after that point it is reached only
    // through this pointer.
    QPointer<LandingPage> self(this);
    const QUrl address = app::InstallerDownloads::address(fileName);
    const bool available = co_await app::InstallerDownloads::isAvailable(address);
    // An installer that is unavailable and an address that could not be opened end in the same
    // message. The address is opened without looking at the page, so a download still starts if
    // the user has moved on meanwhile.
    if (available && openExternally(address))
        co_return;
    // The message is shown only while the page still exists and is visible, so it does not turn up
    // after the user has left.
    if (self && self->isVisible())
        SnackBar::show(self, unavailableText(platformLabel));
}

} // namespace velmora::app
