/*
 * Lays out the user guide once, in the constructor, from constant tables and small card helpers.
 * The sections stand in one centred column inside a scroll area; the public view puts a bar above
 * that area and a footer at the end of the scrolled page, while the workspace view adds a heading
 * to the column. Buttons either open an outside address through openOrExplain or change the in-app
 * route through goTo. After construction only the width matters: resizeEvent leads to applyWidth,
 * and the hero row takes its measure from the window.
 */
#include "app/features/help/help_manual_page.h"

#include "app/core/config/app_config.h"
#include "app/core/routing/paths.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/page_title.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/responsive_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora::app {

using theme::ButtonStyle;
using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// The order counts: the constructor numbers the cards by position, so the first entry becomes step
// 1 and the sixth step 6. Six entries also fill whole rows in both the three-column and the
// two-column arrangement.
constexpr page_parts::IconText guides[] = {
    {"school", "Set up your school",
     "Configure your school profile, academic year, terms, classes and subjects."},
    {"groups", "Add staff and students",
     "Invite teachers, manage staff profiles and enrol students into the correct classes."},
    {"assignment_ind", "Assign teachers",
     "Assign teachers to the classes and subjects they teach."},
    {"edit_note", "Enter assessments",
     "Create assessment periods and enter Class Score and Exam Score."},
    {"analytics", "Review results",
     "Check totals, grades, performance and finalization before publishing."},
    {"description", "Generate reports",
     "Create report cards, academic reports and printable school documents."},
};

// Plain pointers to literals keep the table constexpr; the texts become QString only when a tile
// is built, through page_parts::utf8.
struct Module {
    const char* icon;
    const char* name;
};

// Tiles appear in this order, row by row. The twenty entries make five full rows of four; with
// three columns the last row holds two.
constexpr Module modules[] = {
    {"dashboard", "Dashboard"},
    {"how_to_reg", "Admissions"},
    {"people", "Students"},
    {"badge", "Staff & HR"},
    {"class", "Classes"},
    {"menu_book", "Subjects"},
    {"assignment_ind", "Teacher assignments"},
    {"fact_check", "Attendance"},
    {"assignment", "Assessments"},
    {"edit_note", "Marks"},
    {"insert_chart", "Results & analytics"},
    {"description", "Report cards"},
    {"quiz", "Exams"},
    {"auto_awesome", "Velmora AI"},
    {"campaign", "Communications"},
    {"family_restroom", "Guardian portal"},
    {"payments", "Fees"},
    {"account_balance_wallet", "Payroll"},
    {"local_library", "Library"},
    {"support_agent", "Support"},
};

struct Role {
    const char* name;
    const char* text;
};

// roleGuide walks this table and sets the dividers itself, so a role can be added here alone.
constexpr Role roles[] = {
    {"School administrators", "Manage the school, staff, students, academic structure, reports, "
                              "settings and administrative workflows."},
    {"Teachers", "Use assigned classes and subjects, enter assessments, work with examinations "
                 "and complete teacher workflows."},
    {"Parents and guardians",
     "Access permitted information for linked learners through the guardian portal."},
};

// Takes over the filled layout: setLayout makes the card the parent of the layout and of the
// widgets already in it, which have no parent until then. The margins are set here, so any a
// caller gave the layout are replaced by 18 on each side.
QWidget* cardOf(QLayout* content, Surface surface = Surface::OutlinedCard) {
    auto* card = new QWidget;
    theme::setSurface(card, surface);
    card->setAttribute(Qt::WA_StyledBackground);
    content->setContentsMargins(18, 18, 18, 18);
    card->setLayout(content);
    return card;
}

QWidget* heading(const QString& title, const QString& line) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    // The 12 on top adds to the column's spacing of 18, so a heading stands 30 below the section
    // before it but 18 above its own cards, and is seen to belong to them.
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(theme::label(title, TextRole::Headline, Tone::Navy));
    layout->addWidget(theme::label(line, TextRole::Body, Tone::Secondary));
    return block;
}

QWidget* guideCard(int number, const page_parts::IconText& guide) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(page_parts::iconTile(page_parts::utf8(guide.icon), 42));
    // Pushes the step number to the right edge, opposite the icon.
    top->addStretch(1);
    top->addWidget(theme::label(QString::number(number), TextRole::Heading, Tone::Accent, false));
    layout->addLayout(top);
    layout->addWidget(theme::label(page_parts::utf8(guide.title), TextRole::BodyStrong));
    layout->addWidget(
        theme::label(page_parts::utf8(guide.text), TextRole::BodySmall, Tone::Secondary));
    // Takes up the spare height when a card is made taller than its text, so icon and texts stay
    // at the top and line up with those of neighbouring cards.
    layout->addStretch(1);
    return cardOf(layout);
}

QWidget* moduleTile(const Module& module) {
    auto* layout = new QVBoxLayout;
    // The name stands under its icon in a tile too narrow for both side by side.
    layout->addWidget(
        new AdaptiveRow({page_parts::iconTile(page_parts::utf8(module.icon), 36, 20),
                         theme::label(page_parts::utf8(module.name), TextRole::BodyStrong)},
                        0, AdaptiveRow::Growth::None));
    return cardOf(layout);
}

// Gives the grid a widget of its own, so it can be added to a column like any other section. The
// holder owns the layout and, through it, the tiles.
QWidget* grid(ColumnGridLayout* layout) {
    auto* holder = new QWidget;
    holder->setLayout(layout);
    return holder;
}

QWidget* assessmentBox(const QString& label, const QString& figure, const QString& note) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(4);
    layout->addWidget(theme::label(label, TextRole::BodyStrong, Tone::Accent));
    layout->addWidget(theme::label(figure, TextRole::Headline, Tone::Navy));
    layout->addWidget(theme::label(note, TextRole::BodySmall, Tone::Secondary));
    return cardOf(layout, Surface::PaleBox);
}

// The figures are fixed texts, not read from the school's settings: 30 and 70 add up to the 100 in
// the third box, so a change to one means changing the total or the other as well.
QWidget* assessmentGuide() {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(10);
    layout->addWidget(theme::label(QStringLiteral("Velmora assessment structure"),
                                   TextRole::Heading, Tone::Navy));
    layout->addWidget(theme::label(
        QStringLiteral(
            "Velmora uses the configured three-term assessment workflow for the school."),
        TextRole::Body, Tone::Secondary));
    auto* boxes = new ColumnGridLayout(ColumnGridLayout::thresholds({{560, 3}}), 12);
    // The boxes are added in the order of the sum they show: class score, exam score, then their
    // total.
    boxes->addWidget(assessmentBox(QStringLiteral("Class Score"), QStringLiteral("30"),
                                   QStringLiteral("School-Based Assessment")));
    boxes->addWidget(assessmentBox(QStringLiteral("Exam Score"), QStringLiteral("70"),
                                   QStringLiteral("End-of-Term Examination")));
    boxes->addWidget(assessmentBox(QStringLiteral("Total Score"), QStringLiteral("100"),
                                   QStringLiteral("Class Score + Exam Score")));
    layout->addWidget(grid(boxes));
    return cardOf(layout);
}

QWidget* roleGuide() {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(12);
    layout->addWidget(
        theme::label(QStringLiteral("Who uses Velmora?"), TextRole::Heading, Tone::Navy));
    // The divider goes in before every role but the first, so three roles get two lines and none
    // stands at the top or bottom of the card.
    bool first = true;
    for (const Role& role : roles) {
        if (!first) {
            auto* line = new QFrame;
            theme::setSurface(line, Surface::Divider);
            layout->addWidget(line);
        }
        first = false;
        layout->addWidget(theme::label(page_parts::utf8(role.name), TextRole::BodyStrong));
        layout->addWidget(
            theme::label(page_parts::utf8(role.text), TextRole::Body, Tone::Secondary));
    }
    return cardOf(layout);
}

} // namespace

// Nests three layers: content is the column of sections, page adds the footer below it, and the
// page widget's own layout puts the bar above the scroll area. Which layer a part is added to
// decides whether it is centred, scrolls, or stays in place.
HelpManualPage::HelpManualPage(bool publicView, QWidget* parent)
    : QWidget(parent)
    , m_publicView(publicView) {
    setObjectName(QStringLiteral("helpManualPage"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(18);
    // Stands in both views; only the heading below depends on publicView.
    column->addWidget(linkRow());
    if (!publicView)
        column->addWidget(workspaceHeading());
    column->addWidget(hero());

    column->addWidget(heading(
        QStringLiteral("Getting started"),
        QStringLiteral("Use these steps when setting up or learning Velmora for the first time.")));
    // The function picks the cards' ratio from the column count: 2.25 for one column, 1.45 for two
    // and 1.28 for three. A single column makes the widest cards, so it needs the largest value to
    // keep them from growing tall.
    auto* guideGrid = new ColumnGridLayout(
        ColumnGridLayout::thresholds({{950, 3}, {620, 2}}), 14, [](int columns) {
            return columns == 1 ? 2.25 : columns == 2 ? 1.45 : 1.28;
        });
    // Counts up in step with the table, so the cards read 1 to 6 without the numbers being stored
    // in it.
    int number = 1;
    for (const page_parts::IconText& guide : guides)
        guideGrid->addWidget(guideCard(number++, guide));
    column->addWidget(grid(guideGrid));

    column->addWidget(heading(QStringLiteral("Main Velmora modules"),
                              QStringLiteral("The manual covers the major tools available to "
                                             "school administrators, teachers and families.")));
    // Two columns use the ratio 1.55; three and four both use 1.8.
    auto* moduleGrid =
        new ColumnGridLayout(ColumnGridLayout::thresholds({{1000, 4}, {650, 3}}, 2), 12,
                             [](int columns) { return columns == 2 ? 1.55 : 1.8; });
    for (const Module& module : modules)
        moduleGrid->addWidget(moduleTile(module));
    // The tiles stay low: the ratio only sets the least height of a row.
    column->addWidget(grid(moduleGrid));

    column->addWidget(assessmentGuide());
    column->addWidget(roleGuide());

    // This panel is painted with the Hero surface, so its labels use the OnHero tone and its
    // buttons the styles made for that ground. Surface and tones have to be changed together to
    // stay readable.
    auto* support = new QVBoxLayout;
    support->setSpacing(10);
    support->addWidget(
        theme::label(QStringLiteral("Need more help?"), TextRole::Heading, Tone::OnHero));
    support->addWidget(theme::label(QStringLiteral("Open the complete Velmora User Manual or "
                                                   "contact support if you need assistance."),
                                    TextRole::Body, Tone::OnHero));
    auto* supportButtons = new QWidget;
    auto* supportButtonsLayout = new FlowLayout(supportButtons, 8);
    supportButtonsLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton* openManual = theme::button(QStringLiteral("Open manual"), ButtonStyle::Light);
    // The button's text is the address itself, so it can still be read and typed elsewhere when no
    // email application opens.
    QPushButton* mail = theme::button(AppConfig::supportEmail(), ButtonStyle::OutlinedOnHero);
    // Passing the page as the connection's context ends the connection with the page, so the
    // lambda cannot run on a destroyed one.
    connect(openManual, &QPushButton::clicked, this, [this] {
        page_parts::openOrExplain(this, manualAddress(),
                                  QStringLiteral("The Velmora User Manual could not be opened."));
    });
    connect(mail, &QPushButton::clicked, this, [this] {
        page_parts::openOrExplain(this, supportAddress(),
                                  QStringLiteral("Could not open your email application."));
    });
    supportButtonsLayout->addWidget(openManual);
    supportButtonsLayout->addWidget(mail);
    support->addWidget(supportButtons);
    column->addWidget(cardOf(support, Surface::Hero));
    // Spare height collects below the last section instead of spreading between the sections.
    column->addStretch(1);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    // Only the content is held to the width of 1180. The footer is added beside it, not inside it,
    // so its band spans the whole page.
    pageLayout->addWidget(page_parts::centred(content, 1180, QMargins(20, 18, 20, 0)));
    if (publicView)
        pageLayout->addWidget(footer());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Qt does not paint a style-sheet background for a QWidget subclass by itself; the attribute
    // asks for it. In the workspace view neither is set, so the surroundings provide the ground.
    if (publicView) {
        theme::setSurface(this, Surface::Band);
        setAttribute(Qt::WA_StyledBackground);
        // Added outside the scroll area, so the bar stays in view while the guide scrolls under
        // it.
        outer->addWidget(topBar());
    }
    // The stretch of 1 gives the scroll area all the height the bar leaves.
    outer->addWidget(page_parts::scrollArea(page), 1);
    // Sets the first state of the bar's buttons without waiting for a resize event.
    applyWidth();
}

// The leading slash makes resolved() replace the whole path of the website address: with a base
// path of /site/ the result still starts at /manual/. The file name carries the edition, so a new
// edition needs a change here and to the version text on the hero's cover.
QUrl HelpManualPage::manualAddress() {
    return AppConfig::websiteAddress().resolved(
        QUrl(QStringLiteral("/manual/Velmora_User_Manual_v1.0.pdf")));
}

// Opening a mailto address needs an email application, which is why the callers word their failure
// message differently from the one for the manual.
QUrl HelpManualPage::supportAddress() {
    return QUrl(QStringLiteral("mailto:") + AppConfig::supportEmail());
}

// A name without a leading slash resolves against the folder of the website address: a base path
// of /site/ gives /site/terms.html, while /site without the closing slash gives /terms.html.
QUrl HelpManualPage::publicPageAddress(const QString& page) {
    return AppConfig::websiteAddress().resolved(QUrl(page));
}

// Called only for the public view. In the workspace view m_topBarButtons therefore stays null, and
// applyWidth has to test for that.
QWidget* HelpManualPage::topBar() {
    auto* bar = new QWidget;
    theme::setSurface(bar, Surface::TopBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 10, 20, 10);
    QLabel* badge =
        theme::iconLabel(QStringLiteral("school"), theme::toneColour(Tone::OnAccent), 20, 34);
    theme::setSurface(badge, Surface::BrandBadge);
    layout->addWidget(badge);
    layout->addWidget(theme::label(QStringLiteral("Velmora"), TextRole::Brand, Tone::Navy, false));
    layout->addSpacing(14);
    // Outside the workspace the route's title stands beside the brand.
    auto* title = new PageTitle(this, TextRole::Subtitle);
    theme::setTone(title, Tone::Secondary);
    layout->addWidget(title);
    // Keeps brand and title at the left and moves the buttons to the right edge.
    layout->addStretch(1);
    // Both buttons share one widget, so applyWidth hides or shows them with a single call.
    m_topBarButtons = new QWidget;
    auto* buttons = new QHBoxLayout(m_topBarButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    QPushButton* home = theme::button(QStringLiteral("Home"), ButtonStyle::Text);
    QPushButton* signIn = theme::button(QStringLiteral("Sign in"));
    // These two change the route inside the app; unlike the manual and website buttons they have
    // no failure message, since nothing outside is opened.
    connect(home, &QPushButton::clicked, this, [this] { page_parts::goTo(this, paths::root); });
    connect(signIn, &QPushButton::clicked, this, [this] { page_parts::goTo(this, paths::login); });
    buttons->addWidget(home);
    buttons->addWidget(signIn);
    layout->addWidget(m_topBarButtons);
    return bar;
}

// Each link opens a page of the website. A failed opening names the website in the message, so the
// reader can go there by hand.
QWidget* HelpManualPage::linkRow() {
    auto* row = new QWidget;
    // The links wrap onto a second line on a narrow window.
    auto* layout = new FlowLayout(row, 4);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, const char*> links[] = {{"Privacy", "privacy.html"},
                                                         {"Terms", "terms.html"},
                                                         {"Contact", "contact.html"},
                                                         {"Product walkthrough", "demo.html"}};
    for (const auto& [label, page] : links) {
        QPushButton* link = theme::button(page_parts::utf8(label), ButtonStyle::Text);
        // Worked out once while the row is built and copied into the lambda, which runs long after
        // the loop's variables are gone.
        const QUrl address = publicPageAddress(page_parts::utf8(page));
        connect(link, &QPushButton::clicked, this, [this, address] {
            page_parts::openOrExplain(this, address,
                                      QStringLiteral("This page could not be opened. Visit ") +
                                          AppConfig::websiteName() + QLatin1Char('.'));
        });
        layout->addWidget(link);
    }
    return row;
}

QWidget* HelpManualPage::workspaceHeading() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(theme::label(QStringLiteral("Help & User Manual"), TextRole::PageTitle,
                                   Tone::Normal, false));
    // The button has only an icon, so the tooltip explains it on hover and the accessible name
    // gives screen readers something to say.
    auto* open = new QToolButton;
    open->setIcon(theme::icon(QStringLiteral("open_in_new"), theme::toneColour(Tone::Accent)));
    open->setIconSize(QSize(22, 22));
    open->setAutoRaise(true);
    open->setToolTip(QStringLiteral("Open full manual"));
    open->setAccessibleName(QStringLiteral("Open full manual"));
    connect(open, &QToolButton::clicked, this, [this] {
        page_parts::openOrExplain(this, manualAddress(),
                                  QStringLiteral("The Velmora User Manual could not be opened."));
    });
    layout->addWidget(open);
    // Keeps the manual button next to the heading instead of letting it drift to the far edge.
    layout->addStretch(1);
    return row;
}

// Builds a copy part and a cover part inside a ResponsiveRow, so their arrangement can follow the
// width without this page rebuilding either of them.
QWidget* HelpManualPage::hero() {
    auto* panel = new QWidget;
    theme::setSurface(panel, Surface::LightHero);
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(26, 26, 26, 26);
    m_hero = new ResponsiveRow(narrowBelow, 24);
    // The row is given the window's width and not its own, so it uses the same measure and the
    // same limit of 760 as applyWidth. The window is looked up on each call, because the page has
    // not been placed in one yet while the constructor runs.
    m_hero->setMeasure([this] { return window()->width(); });

    auto* copy = new QWidget;
    auto* copyLayout = new QVBoxLayout(copy);
    copyLayout->setContentsMargins(0, 0, 0, 0);
    copyLayout->setSpacing(12);
    // The alignment keeps the badge at its natural width; without it the column would stretch it
    // across.
    copyLayout->addWidget(
        page_parts::eyebrow(QStringLiteral("menu_book"), QStringLiteral("VELMORA USER GUIDE")), 0,
        Qt::AlignLeft);
    copyLayout->addWidget(
        theme::label(QStringLiteral("Everything you need to use Velmora confidently."),
                     TextRole::Display, Tone::Navy));
    copyLayout->addWidget(theme::label(
        QStringLiteral("Learn how to manage your school, teachers, students, assessments, "
                       "results, reports, communication and other daily Velmora workflows."),
        TextRole::Lead, Tone::Secondary));
    auto* buttons = new QWidget;
    auto* buttonsLayout = new FlowLayout(buttons, 8);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton* pdf = theme::button(QStringLiteral("Open full PDF manual"));
    QPushButton* contact = theme::button(QStringLiteral("Contact support"), ButtonStyle::Outlined);
    connect(pdf, &QPushButton::clicked, this, [this] {
        page_parts::openOrExplain(this, manualAddress(),
                                  QStringLiteral("The Velmora User Manual could not be opened."));
    });
    connect(contact, &QPushButton::clicked, this, [this] {
        page_parts::openOrExplain(this, supportAddress(),
                                  QStringLiteral("Could not open your email application."));
    });
    buttonsLayout->addWidget(pdf);
    buttonsLayout->addWidget(contact);
    copyLayout->addWidget(buttons);
    // The weights 3 here and 2 for the cover give the text the larger share when both stand side
    // by side.
    m_hero->addPart(copy, 3);

    auto* cover = new QWidget;
    theme::setSurface(cover, Surface::Hero);
    cover->setAttribute(Qt::WA_StyledBackground);
    // The cover holds one icon and two short lines; the minimum height keeps it looking like a
    // cover when nothing beside it makes it taller.
    cover->setMinimumHeight(150);
    auto* coverLayout = new QVBoxLayout(cover);
    coverLayout->setContentsMargins(22, 22, 22, 22);
    coverLayout->addWidget(
        theme::iconLabel(QStringLiteral("menu_book"), theme::toneColour(Tone::OnHero), 36));
    coverLayout->addStretch(1);
    coverLayout->addWidget(
        theme::label(QStringLiteral("Velmora User Manual"), TextRole::Title, Tone::OnHero));
    // The manual's own edition, not the installed build's version.
    coverLayout->addWidget(
        theme::label(QStringLiteral("Version 1.0"), TextRole::Body, Tone::OnHeroMuted));
    m_hero->addPart(cover, 2);
    panelLayout->addWidget(m_hero);
    return panel;
}

// Built for the public view only, and the place where "Home" and "Sign in" remain available when a
// narrow window hides them in the top bar.
QWidget* HelpManualPage::footer() {
    auto* band = new QWidget;
    theme::setSurface(band, Surface::FooterBand);
    band->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(24, 20, 24, 20);
    // The stretch on the label fills the band's free width, which puts the two buttons at the
    // right edge.
    layout->addWidget(theme::label(QStringLiteral("© Velmora. School workflows in one place."),
                                   TextRole::BodySmall, Tone::OnNavyMuted),
                      1);
    QPushButton* home = theme::button(QStringLiteral("Home"), ButtonStyle::TextOnDark);
    QPushButton* signIn = theme::button(QStringLiteral("Sign in"), ButtonStyle::TextOnDark);
    connect(home, &QPushButton::clicked, this, [this] { page_parts::goTo(this, paths::root); });
    connect(signIn, &QPushButton::clicked, this, [this] { page_parts::goTo(this, paths::login); });
    layout->addWidget(home);
    layout->addWidget(signIn);
    return band;
}

// The base class handles the event first; the event's own size is not used, since the limit
// applies to the window.
void HelpManualPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

// The top bar's buttons follow the window's width class; the hero measures the window itself.
void HelpManualPage::applyWidth() {
    // The limit itself still counts as wide: at 760 the buttons show, at 759 they are hidden.
    if (m_topBarButtons)
        m_topBarButtons->setVisible(window()->width() >= narrowBelow);
}

} // namespace velmora::app
